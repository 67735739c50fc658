#pragma once

// The appearance and panel-placement choices of the settings: light or dark windows, the accent
// colour, how the clipboard panel is shown and where its window opens. Each is stored by its raw
// name (case-sensitive; one that names no case gives nothing), offered in the order of its kAll...
// array, and shown with a label from the language tables.

#include "core/NameTable.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace tulvo {

class Localizer;

// The colour scheme a window is asked to use.
enum class ColorScheme { light, dark };

enum class AppearanceMode { system, light, dark };
inline constexpr auto kAppearanceModeNames = makeNameTable<AppearanceMode>({
    {AppearanceMode::system, u"system"},
    {AppearanceMode::light, u"light"},
    {AppearanceMode::dark, u"dark"},
});
constexpr const auto& nameTable(std::type_identity<AppearanceMode>)
{
    return kAppearanceModeNames;
}
inline constexpr auto kAllAppearanceModes = allCases<AppearanceMode>();
QString label(AppearanceMode mode, const Localizer& texts);
// The scheme forced on the program's windows; none lets them follow the desktop.
std::optional<ColorScheme> preferredColorScheme(AppearanceMode mode);
// Whether a window that follows this choice is dark, given whether the desktop is.
bool resolvedIsDark(AppearanceMode mode, bool systemIsDark);

enum class AccentColor { graphite, amber, indigo, blue };
inline constexpr auto kAccentColorNames = makeNameTable<AccentColor>({
    {AccentColor::graphite, u"graphite"},
    {AccentColor::amber, u"amber"},
    {AccentColor::indigo, u"indigo"},
    {AccentColor::blue, u"blue"},
});
constexpr const auto& nameTable(std::type_identity<AccentColor>)
{
    return kAccentColorNames;
}
inline constexpr auto kAllAccentColors = allCases<AccentColor>();
QString label(AccentColor color, const Localizer& texts);
// The accent itself as 0xRRGGBB (sRGB).
std::uint32_t hex(AccentColor color);
// Opacity of the soft accent tint.
double softOpacity(AccentColor color);
// Opacity of accent lines.
double lineOpacity(AccentColor color);
// Colour (0xRRGGBB) of content drawn on the full accent: dark on amber, white on the others.
std::uint32_t inkHex(AccentColor color);

// The screen edge a bar-mode panel sits on. Not stored.
enum class BarEdge { bottom, top };

enum class PanelDisplayMode { window, bottomBar, topBar };
inline constexpr auto kPanelDisplayModeNames = makeNameTable<PanelDisplayMode>({
    {PanelDisplayMode::window, u"window"},
    {PanelDisplayMode::bottomBar, u"bottomBar"},
    {PanelDisplayMode::topBar, u"topBar"},
});
constexpr const auto& nameTable(std::type_identity<PanelDisplayMode>)
{
    return kPanelDisplayModeNames;
}
inline constexpr auto kAllPanelDisplayModes = allCases<PanelDisplayMode>();
QString label(PanelDisplayMode mode, const Localizer& texts);
bool isBar(PanelDisplayMode mode);
// Only meaningful for the bar modes; the window mode gives bottom.
BarEdge barEdge(PanelDisplayMode mode);

enum class OpenWindowPosition { activeScreenCenter, mainScreenCenter, nearMouse, lastPosition };
inline constexpr auto kOpenWindowPositionNames = makeNameTable<OpenWindowPosition>({
    {OpenWindowPosition::activeScreenCenter, u"activeScreenCenter"},
    {OpenWindowPosition::mainScreenCenter, u"mainScreenCenter"},
    {OpenWindowPosition::nearMouse, u"nearMouse"},
    {OpenWindowPosition::lastPosition, u"lastPosition"},
});
constexpr const auto& nameTable(std::type_identity<OpenWindowPosition>)
{
    return kOpenWindowPositionNames;
}
inline constexpr auto kAllOpenWindowPositions = allCases<OpenWindowPosition>();
QString label(OpenWindowPosition position, const Localizer& texts);

} // namespace tulvo
