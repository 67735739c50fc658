#include "shared/settings/Appearance.h"

#include "shared/localization/Localization.h"
#include "shared/settings/RawNames.h"

namespace tulvo {

QString rawName(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system: return QStringLiteral("system");
    case AppearanceMode::light: return QStringLiteral("light");
    case AppearanceMode::dark: return QStringLiteral("dark");
    }
    return {};
}

std::optional<AppearanceMode> appearanceModeFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllAppearanceModes, raw);
}

QString label(AppearanceMode mode)
{
    return L(QStringLiteral("appearance.") + rawName(mode));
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

QString rawName(AccentColor color)
{
    switch (color) {
    case AccentColor::graphite: return QStringLiteral("graphite");
    case AccentColor::amber: return QStringLiteral("amber");
    case AccentColor::indigo: return QStringLiteral("indigo");
    case AccentColor::blue: return QStringLiteral("blue");
    }
    return {};
}

std::optional<AccentColor> accentColorFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllAccentColors, raw);
}

QString label(AccentColor color)
{
    return L(QStringLiteral("accent.") + rawName(color));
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

QString rawName(PanelDisplayMode mode)
{
    switch (mode) {
    case PanelDisplayMode::window: return QStringLiteral("window");
    case PanelDisplayMode::bottomBar: return QStringLiteral("bottomBar");
    case PanelDisplayMode::topBar: return QStringLiteral("topBar");
    }
    return {};
}

std::optional<PanelDisplayMode> panelDisplayModeFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllPanelDisplayModes, raw);
}

QString label(PanelDisplayMode mode)
{
    return L(QStringLiteral("panel.displayMode.") + rawName(mode));
}

bool isBar(PanelDisplayMode mode)
{
    return mode != PanelDisplayMode::window;
}

BarEdge barEdge(PanelDisplayMode mode)
{
    return mode == PanelDisplayMode::topBar ? BarEdge::top : BarEdge::bottom;
}

QString rawName(OpenWindowPosition position)
{
    switch (position) {
    case OpenWindowPosition::activeScreenCenter: return QStringLiteral("activeScreenCenter");
    case OpenWindowPosition::mainScreenCenter: return QStringLiteral("mainScreenCenter");
    case OpenWindowPosition::nearMouse: return QStringLiteral("nearMouse");
    case OpenWindowPosition::lastPosition: return QStringLiteral("lastPosition");
    }
    return {};
}

std::optional<OpenWindowPosition> openWindowPositionFromRaw(QStringView raw)
{
    return raw_names::caseNamed(kAllOpenWindowPositions, raw);
}

QString label(OpenWindowPosition position)
{
    return L(QStringLiteral("window.position.") + rawName(position));
}

} // namespace tulvo
