#pragma once

// Where the live drawing toolbar goes next to the heads-up display. Global logical pixels, y down:
// "below" the anchor is towards larger y.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <span>

namespace tulvo {

// One display: its whole frame and the part panels and docks leave free.
struct RecordingToolbarScreen {
    QRect frame;
    QRect visibleFrame;
    bool operator==(const RecordingToolbarScreen&) const = default;
};

namespace RecordingAnnotationToolbarPlacement {

// Distance from the anchor and from the free frame's sides.
inline constexpr int kGap = 8;
// How close to the free frame's bottom the bar may come before it goes above the anchor.
inline constexpr int kBottomSlack = 2;

// The top-left corner of a bar of `barSize` next to `anchor`. The bounds are the visible frame of
// the first screen whose frame meets the anchor, else the anchor itself. The bar is left-aligned
// with the anchor, at least 8 inside the bounds' left side, pulled in to end 8 inside their right
// side (that rule wins); it sits 8 below the anchor, or 8 above it when its bottom would come closer
// than 2 to the bounds' bottom (the top is not checked then).
QPoint placement(QSize barSize, const QRect& anchor, std::span<const RecordingToolbarScreen> screens);

} // namespace RecordingAnnotationToolbarPlacement

} // namespace tulvo
