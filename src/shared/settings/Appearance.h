#pragma once

// The appearance and panel-placement choices of the settings: light or dark windows, the accent
// colour, how the clipboard panel is shown and where its window opens. Each is stored by its raw
// name (case-sensitive; one that names no case gives nothing), offered in the order of its kAll...
// array, and shown with a label from the language tables.

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace tulvo {

// The colour scheme a window is asked to use.
enum class ColorScheme { light, dark };

enum class AppearanceMode { system, light, dark };
inline constexpr std::array kAllAppearanceModes{AppearanceMode::system, AppearanceMode::light,
                                                AppearanceMode::dark};
QString rawName(AppearanceMode mode);
std::optional<AppearanceMode> appearanceModeFromRaw(QStringView raw);
QString label(AppearanceMode mode);
// The scheme forced on the program's windows; none lets them follow the desktop.
std::optional<ColorScheme> preferredColorScheme(AppearanceMode mode);
// Whether a window that follows this choice is dark, given whether the desktop is.
bool resolvedIsDark(AppearanceMode mode, bool systemIsDark);

enum class AccentColor { graphite, amber, indigo, blue };
inline constexpr std::array kAllAccentColors{AccentColor::graphite, AccentColor::amber, AccentColor::indigo,
                                             AccentColor::blue};
QString rawName(AccentColor color);
std::optional<AccentColor> accentColorFromRaw(QStringView raw);
QString label(AccentColor color);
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
inline constexpr std::array kAllPanelDisplayModes{PanelDisplayMode::window, PanelDisplayMode::bottomBar,
                                                  PanelDisplayMode::topBar};
QString rawName(PanelDisplayMode mode);
std::optional<PanelDisplayMode> panelDisplayModeFromRaw(QStringView raw);
QString label(PanelDisplayMode mode);
bool isBar(PanelDisplayMode mode);
// Only meaningful for the bar modes; the window mode gives bottom.
BarEdge barEdge(PanelDisplayMode mode);

enum class OpenWindowPosition { activeScreenCenter, mainScreenCenter, nearMouse, lastPosition };
inline constexpr std::array kAllOpenWindowPositions{
    OpenWindowPosition::activeScreenCenter, OpenWindowPosition::mainScreenCenter,
    OpenWindowPosition::nearMouse, OpenWindowPosition::lastPosition};
QString rawName(OpenWindowPosition position);
std::optional<OpenWindowPosition> openWindowPositionFromRaw(QStringView raw);
QString label(OpenWindowPosition position);

} // namespace tulvo
