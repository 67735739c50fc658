#pragma once

// Where the clipboard panel goes: its bar frame, the placement rules of the window mode, the sizes it
// keeps and the sizes it saves, as pure geometry.
//
// Coordinates here are screen points with the origin at the bottom left of the primary screen and y
// growing upwards, the convention the stored window origin uses. ScreenCoordinates.h converts at the
// Qt boundary (origin top left, y growing downwards); nothing else does.
//
// Every rounding is to the nearest whole point, halves away from zero.

#include "panel/PanelSettings.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tulvo {

struct PanelPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PanelPoint&) const = default;
};

struct PanelSize {
    double width = 0;
    double height = 0;
    bool operator==(const PanelSize&) const = default;
};

struct PanelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    PanelPoint origin() const { return {x, y}; }
    PanelSize size() const { return {width, height}; }
    // The common part; an empty rectangle (zero width and height) when there is none.
    PanelRect intersected(const PanelRect& other) const;

    bool operator==(const PanelRect&) const = default;
};

// One connected screen: its whole frame, the part left by panels and docks, and the height at its
// top that windows should keep clear of (zero on X11 desktops).
struct PanelScreen {
    PanelRect frame;
    PanelRect visibleFrame;
    double topSafeAreaInset = 0;
    bool operator==(const PanelScreen&) const = default;
};

// The connected screens in the desktop's order, the pointer, and the screen the desktop considers
// the main one (none: no such screen).
struct ScreenLayout {
    std::vector<PanelScreen> screens;
    PanelPoint pointer;
    std::optional<std::size_t> mainScreen;
};

namespace panel_placement {

inline constexpr PanelSize kMinimumSizePreviewShown{560, 360};
inline constexpr PanelSize kMinimumSizePreviewHidden{200, 300};
inline constexpr PanelSettings::ClosedRange kSavedWidthRange = PanelSettings::windowWidthRange;
inline constexpr PanelSettings::ClosedRange kSavedHeightRange = PanelSettings::windowHeightRange;
inline constexpr PanelSettings::ClosedRange kBarHeightRange = PanelSettings::barHeightRange;
// Kept between a bar and the screen's edges (and below the top of the safe area).
inline constexpr double kBarMargin = 8;
// Kept free above a bar, besides the margin.
inline constexpr double kRoomAboveBar = 40;
// With the preview shown the window is this many list widths wide.
inline constexpr double kPreviewWidthFactor = 3;
// The centred panel sits this share of the visible height above the centre.
inline constexpr double kCentredUpwardShare = 0.10;
// The near-mouse panel opens this far right of and below the pointer.
inline constexpr double kPointerOffset = 8;
// A frame is grabbable when at least this much of it lies on one screen.
inline constexpr double kGrabbableSide = 120;
// Size changes up to this much in each dimension are not changes.
inline constexpr double kSizeTolerance = 0.5;

// Halves away from zero.
double roundPoint(double value);

// The first screen, in the desktop's order, whose frame holds the point.
std::optional<std::size_t> screenUnderPointer(const ScreenLayout& layout);
// The screen whose frame starts at (0, 0), else the first; none without screens.
std::optional<std::size_t> primaryScreen(const ScreenLayout& layout);

// The frame of a bar: on `preferred` (when given and connected), else on the screen under the pointer,
// the main screen or the first screen. Needs at least one screen.
PanelRect barTargetFrame(const ScreenLayout& layout, std::optional<std::size_t> preferred, double barHeight,
                         bool topBar);

// The origin of a window-mode panel of `size` by the settings' open-position rule; none when there
// is no screen to put it on (the panel then stays where it is). The result always lies on a
// connected screen: a remembered origin keeps the panel on the screen that holds most of it, and
// one whose screen is gone is replaced by the centred placement.
std::optional<PanelPoint> windowOrigin(const ScreenLayout& layout, const PanelSettings& settings,
                                       PanelSize size);

// The rules behind windowOrigin().
PanelPoint centredOrigin(const PanelScreen& screen, PanelSize size);
std::optional<PanelPoint> nearPointerOrigin(const ScreenLayout& layout, PanelSize size);
std::optional<PanelPoint> lastPositionOrigin(const ScreenLayout& layout, const PanelSettings& settings,
                                             PanelSize size);
// Whether at least kGrabbableSide × kGrabbableSide of the frame lies on one screen's visible frame.
bool frameIsGrabbable(const ScreenLayout& layout, const PanelRect& frame);
// The origin moved as little as possible so that the frame lies on the visible frame; a frame taller
// than the screen keeps its top edge on it, one wider keeps its left edge.
PanelPoint clampedToVisibleFrame(PanelPoint origin, PanelSize size, const PanelRect& visibleFrame);

// The minimum window size for the preview state.
PanelSize minimumSize(bool previewVisible);
// The stored window size raised to the minimum, unrounded.
PanelSize raisedSize(const PanelSettings& settings);
// The size a window-mode panel opens with: the raised size, rounded.
PanelSize openingSize(const PanelSettings& settings);
// What a live resize to `contentSize` saves: rounded and clamped to the saved ranges; none for an
// empty size.
std::optional<PanelSize> savedSize(PanelSize contentSize);
// The window size after the preview was switched on or off (unrounded).
PanelSize previewToggleSize(const PanelSettings& settings);
// After a resize the window is pulled back horizontally onto the visible frame; y stays.
double pulledBackX(const PanelRect& frame, const PanelRect& visibleFrame);
// Whether two sizes differ by more than the tolerance in either dimension.
bool sizeDiffers(PanelSize a, PanelSize b);

} // namespace panel_placement

} // namespace tulvo
