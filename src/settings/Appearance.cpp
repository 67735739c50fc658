#include "settings/Appearance.h"

#include "localization/Localizer.h"

namespace tulvo {

QString label(AppearanceMode mode, const Localizer& texts)
{
    return texts.text(QStringLiteral("appearance.") + rawName(mode));
}

std::optional<ColorScheme> preferredColorScheme(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system: return std::nullopt;
    case AppearanceMode::light: return ColorScheme::light;
    case AppearanceMode::dark: return ColorScheme::dark;
    }
    return std::nullopt;
}

bool resolvedIsDark(AppearanceMode mode, bool systemIsDark)
{
    switch (mode) {
    case AppearanceMode::system: return systemIsDark;
    case AppearanceMode::light: return false;
    case AppearanceMode::dark: return true;
    }
    return systemIsDark;
}

QString label(AccentColor color, const Localizer& texts)
{
    return texts.text(QStringLiteral("accent.") + rawName(color));
}

std::uint32_t hex(AccentColor color)
{
    switch (color) {
    case AccentColor::graphite: return 0x7C8190;
    case AccentColor::amber: return 0xF3B63A;
    case AccentColor::indigo: return 0x7A5AE0;
    case AccentColor::blue: return 0x2A99FE;
    }
    return 0x7C8190;
}

double softOpacity(AccentColor color)
{
    switch (color) {
    case AccentColor::graphite:
    case AccentColor::amber: return 0.2;
    case AccentColor::indigo:
    case AccentColor::blue: return 0.18;
    }
    return 0.2;
}

double lineOpacity(AccentColor)
{
    return 0.55;
}

std::uint32_t inkHex(AccentColor color)
{
    return color == AccentColor::amber ? 0x3D2E00 : 0xFFFFFF;
}

QString label(PanelDisplayMode mode, const Localizer& texts)
{
    return texts.text(QStringLiteral("panel.displayMode.") + rawName(mode));
}

bool isBar(PanelDisplayMode mode)
{
    return mode != PanelDisplayMode::window;
}

BarEdge barEdge(PanelDisplayMode mode)
{
    return mode == PanelDisplayMode::topBar ? BarEdge::top : BarEdge::bottom;
}

QString label(OpenWindowPosition position, const Localizer& texts)
{
    return texts.text(QStringLiteral("window.position.") + rawName(position));
}

} // namespace tulvo
