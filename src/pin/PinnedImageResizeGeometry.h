#pragma once

// Resizing a pin by dragging its edges and corners: the edge under the pointer, and the two ways a
// frame follows the pointer. Image pins keep their aspect and change a scale of their base size;
// every other pin changes width and height freely. Every resize callback of pins has the shape
// (start frame, edge, start pointer location, current pointer location).
//
// Qt's coordinates, y growing downward: "top" is the smaller y, and a pointer delta is the current
// location minus the location at the press, so dragging up gives a negative dy. "Rounded" is to the
// nearest whole pixel, halves away from zero. Pure; any thread.

#include "core/NameTable.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tulvo {

enum class PinnedImageResizeEdge { left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight };

inline constexpr auto kPinnedImageResizeEdgeNames = makeNameTable<PinnedImageResizeEdge>({
    {PinnedImageResizeEdge::left, u"left"},
    {PinnedImageResizeEdge::right, u"right"},
    {PinnedImageResizeEdge::top, u"top"},
    {PinnedImageResizeEdge::bottom, u"bottom"},
    {PinnedImageResizeEdge::topLeft, u"topLeft"},
    {PinnedImageResizeEdge::topRight, u"topRight"},
    {PinnedImageResizeEdge::bottomLeft, u"bottomLeft"},
    {PinnedImageResizeEdge::bottomRight, u"bottomRight"},
});
constexpr const auto& nameTable(std::type_identity<PinnedImageResizeEdge>)
{
    return kPinnedImageResizeEdgeNames;
}

namespace PinnedImageResizeHitTester {
// The image pin's own thresholds.
inline constexpr double kEdgeThreshold = 8;
inline constexpr double kCornerThreshold = 12;

// The edge or corner at `point` (in the coordinates of `bounds`): none outside bounds grown by
// `edgeThreshold`; corners (within `cornerThreshold` of both sides) before edges (within
// `edgeThreshold`); thresholds inclusive.
std::optional<PinnedImageResizeEdge> edge(const QRectF& bounds, QPointF point, double edgeThreshold,
                                          double cornerThreshold);
} // namespace PinnedImageResizeHitTester

namespace PinnedImageEdgeResizeGeometry {
// The scale of `baseSize` the drag asks for: one axis for a side, the larger ratio of both for a
// corner; at least minScale, then at most maxScale (maxScale wins when they cross). A base side of
// 0 on an axis used gives minScale.
double scale(const QRectF& startFrame, PinnedImageResizeEdge edge, QSizeF baseSize, QPointF pointerDelta,
             double minScale, double maxScale);
// The frame of that scale (each side rounded, at least 1), keeping the side or corner opposite the
// dragged one in place and, for a side, the start frame's centre line across the other axis.
QRectF frame(const QRectF& startFrame, PinnedImageResizeEdge edge, QSizeF baseSize, QPointF pointerDelta,
             double minScale, double maxScale);
} // namespace PinnedImageEdgeResizeGeometry

namespace PinnedImageFreeResizeGeometry {
// The start frame with the dragged edges moved by the delta, never below `minSize`, the opposite
// edges fixed. On a side, the coordinates the drag does not move pass through unrounded.
QRectF frame(const QRectF& startFrame, PinnedImageResizeEdge edge, QPointF pointerDelta, QSizeF minSize);
} // namespace PinnedImageFreeResizeGeometry

} // namespace tulvo
