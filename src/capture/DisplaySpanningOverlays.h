#pragma once

// Windows as large as a display (full-screen windows, desktop backgrounds, the capture side's own
// overlays) are no capture targets of their own: the window lists leave them out by this test.

#include <QRectF>

#include <vector>

namespace tulvo {

class DisplayCapturing;

namespace DisplaySpanningOverlays {

// The frames of the active displays, in the desktop's order and its logical pixels (origin at the top-
// left corner of the root window); empty when none can be read.
std::vector<QRectF> activeDisplayBounds(DisplayCapturing& capturer);

// Whether `rect` is at least nine tenths as wide and as high as one of `displays`. Only sizes count:
// where the rectangle lies does not matter. False without displays.
bool spans(const QRectF& rect, const std::vector<QRectF>& displays);

} // namespace DisplaySpanningOverlays

} // namespace tulvo
