#pragma once

// Where the windows of a screen recording go and how big they are: the countdown badge over the
// region, the border window and its corner brackets, the heads-up display beside the region and the
// export progress display.
//
// Coordinates are the desktop's logical pixels, origin at the top-left corner of the root window and
// y growing downwards (as RecordingTarget's rectangles). The placement rule is usually told with y
// growing upwards ("below" the region means lower y there); here "below" is the larger y, and the
// figures come out the same once flipped about the primary screen: this file is the one place that
// makes that turn. Pure functions, any thread.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <span>

class QPainterPath;

namespace tulvo::RecordingChromeGeometry {

// The countdown badge: a square with the disc in its middle and room for the disc's shadow around it.
inline constexpr double kBadgeSide = 152;
inline constexpr double kBadgeDiscDiameter = 96;

// The badge's frame, centred on `region`'s centre.
QRectF badgeFrame(const QRectF& region);

// The border window is this much larger than the region on every side; its brackets run this far
// inside the window's edge, so they lie 6 pixels outside the region and their 4-pixel stroke covers
// the band 4 to 8 pixels outside it.
inline constexpr double kBorderOutset = 12;
inline constexpr double kBracketInset = 6;
inline constexpr double kBracketLineWidth = 4;
// The longest bracket arm, and its share of the bracket rectangle's shorter side.
inline constexpr double kBracketMaxArm = 36;
inline constexpr double kBracketArmShare = 0.25;

QRectF borderWindowFrame(const QRectF& region);
// Where the brackets' corners are, in a window of `windowSize` (the window's own coordinates).
QRectF bracketRect(const QSizeF& windowSize);
// A quarter of the bracket rectangle's shorter side, at most 36.
double bracketArm(const QRectF& bracketRect);
// The four L-shaped open sub-paths, one per corner, with nothing along the sides between them.
QPainterPath bracketPath(const QRectF& bracketRect);

// The heads-up display. The gap between it and the region, and the margin it keeps inside the free
// area of the screen.
inline constexpr double kHUDRegionGap = 12;
inline constexpr double kHUDScreenMargin = 8;

enum class HUDSide { below, above };

struct HUDPlacement {
    QPointF origin;
    HUDSide side = HUDSide::below;
    bool operator==(const HUDPlacement&) const = default;
};

// Below the region when the bar fits there; above it when `keeping` is above and it fits there, or
// when it fits nowhere else (a full-screen region: then it sits inside the region, 8 pixels from the
// top of the free area). Centred on the region and kept 8 pixels inside the free area horizontally;
// a bar wider than the free area keeps to its right-hand margin.
HUDPlacement hudPlacement(const QSizeF& barSize, const QRectF& region, const QRectF& available,
                          std::optional<HUDSide> keeping);

// The display as it first comes up, clear of `pointer`: the pointer that pressed Record is often
// just where the bar lands, and a second click there must not cancel the recording. A bar over the
// pointer moves along its row until it ends 12 pixels short of it (or, without room there inside
// the free area, starts 12 pixels past it); one clear of the pointer stays at `origin`.
QPointF hudOriginClearOf(QPointF pointer, QPointF origin, const QSizeF& barSize, const QRectF& available);

// The free area the display is placed in: that of the first screen (in the desktop's order) whose
// frame meets `region`; the region itself when none does.
struct ScreenArea {
    QRectF frame;
    QRectF available;
    bool operator==(const ScreenArea&) const = default;
};
QRectF usableArea(const QRectF& region, std::span<const ScreenArea> screens);

// The export progress display: margins around its one line, and its height above the bottom of the
// free area of the screen under the pointer.
inline constexpr double kProgressHorizontalMargin = 18;
inline constexpr double kProgressVerticalMargin = 12;
inline constexpr double kProgressBottomGap = 120;

// The display's size for a line of `textSize`.
QSizeF progressSize(const QSizeF& textSize);
// Its frame: centred on the free area of the first screen whose frame holds `pointer` (the main one,
// `mainIndex`, when none does; the empty rectangle when there are no screens), 120 above its bottom.
QRectF progressFrame(const QSizeF& size, QPointF pointer, std::span<const ScreenArea> screens,
                     std::size_t mainIndex);
// The whole percentage shown for `fraction`: rounded half away from zero, clamped to 0…100; 0 for
// a fraction that is not a number.
int progressPercent(double fraction);

} // namespace tulvo::RecordingChromeGeometry
