#pragma once

// Zooming a pin: its window grows or shrinks around a fixed point and stays on screen; an image
// zoomed past what a window should show keeps a larger virtual frame and shows only its part on the
// screen through a window that acts as a viewport. Also the fixed metrics of text pins and the two
// hit tests that find the edge a text pin is resized from.
//
// Qt's global logical coordinates, y growing downward, unless an argument says otherwise. "Rounded"
// is to the nearest whole pixel, halves away from zero. Pure; any thread.

#include "pin/PinnedImageResizeGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tulvo {

namespace PinnedStickerScaleGeometry {
// A frame of `newSize` in which the anchor keeps its relative place in `oldFrame` (the centre's when
// the anchor is outside it or the old frame is empty); origin rounded.
QRectF frameKeepingAnchor(QPointF anchorScreen, const QRectF& oldFrame, QSizeF newSize);
// `frame` moved per axis into `bounds`: a smaller frame stays inside, a larger one covers them.
// Size unchanged, nothing rounded.
QRectF frameShifted(const QRectF& bounds, const QRectF& frame);
} // namespace PinnedStickerScaleGeometry

namespace PinnedStickerViewportGeometry {
// Whether the window is more than half a pixel narrower or lower than the virtual frame.
bool isCropped(QSizeF virtualSize, QSizeF windowSize);
// The virtual frame after a zoom step by `scaleRatio` around the anchor (the old window's centre
// when the anchor is outside it); origin rounded.
QRectF virtualFrameKeepingAnchor(QPointF anchorScreen, const QRectF& oldWindowFrame, QPointF oldVirtualOrigin,
                                 double scaleRatio, QSizeF newVirtualSize);
// The window of a virtual frame: its part on `screen` (each side at least 1) once a side exceeds
// `maxLength`; the virtual frame itself otherwise or without a screen.
QRectF windowFrame(const QRectF& virtualFrame, const std::optional<QRectF>& screen, double maxLength);
// The largest window side in device pixels; maxLength is this over the backing scale factor.
inline constexpr double kMaxDevicePixels = 12000;
} // namespace PinnedStickerViewportGeometry

namespace PinnedTextScrollResizeMetrics {
// Resize bands of a text pin's scroll view: left, top and bottom; right; the bottom-right square.
inline constexpr double kStandardThreshold = 10;
inline constexpr double kTrailingThreshold = 4;
inline constexpr double kCornerThreshold = 12;
} // namespace PinnedTextScrollResizeMetrics

namespace PinnedCodeTextMetrics {
inline constexpr double kFontSize = 13;
} // namespace PinnedCodeTextMetrics

namespace PinnedTextLayoutMetrics {
inline constexpr double kOuterPadding = 0;
inline constexpr double kTextHorizontalInset = 12;
inline constexpr double kTextVerticalInset = 8;
} // namespace PinnedTextLayoutMetrics

namespace PinnedTextScrollResizeHitTester {
// The edge at `point` in a text pin's scroll view (its own coordinates; `isFlipped` when y grows
// downward, as in every Qt widget): the bottom-right corner, else left, right, top, bottom; no other
// corner. None outside `bounds`.
std::optional<PinnedImageResizeEdge> edge(const QRectF& bounds, QPointF point, bool isFlipped,
                                          double standardThreshold, double trailingThreshold,
                                          double cornerThreshold);
} // namespace PinnedTextScrollResizeHitTester

namespace PinnedTextResizeEdgeHitTester {
// The edge of a text pin's window at a screen point: left, right, top, bottom within `threshold`
// (left or right wins at a corner); none outside the frame grown by `threshold`.
std::optional<PinnedImageResizeEdge> edge(const QRectF& windowFrame, QPointF screenPoint, double threshold);
} // namespace PinnedTextResizeEdgeHitTester

} // namespace tulvo
