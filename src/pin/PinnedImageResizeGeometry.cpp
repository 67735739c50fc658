#include "pin/PinnedImageResizeGeometry.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

using Edge = PinnedImageResizeEdge;

std::optional<Edge> PinnedImageResizeHitTester::edge(const QRectF& bounds, QPointF point,
                                                     double edgeThreshold, double cornerThreshold)
{
    const double e = edgeThreshold;
    const double c = cornerThreshold;
    if (point.x() < bounds.left() - e || point.x() > bounds.right() + e || point.y() < bounds.top() - e ||
        point.y() > bounds.bottom() + e)
        return std::nullopt;
    // Signed distances to each side, negative outside that side; the top is the smaller y.
    const double dl = point.x() - bounds.left();
    const double dr = bounds.right() - point.x();
    const double dt = point.y() - bounds.top();
    const double db = bounds.bottom() - point.y();
    if (dl <= c && dt <= c) return Edge::topLeft;
    if (dr <= c && dt <= c) return Edge::topRight;
    if (dl <= c && db <= c) return Edge::bottomLeft;
    if (dr <= c && db <= c) return Edge::bottomRight;
    if (std::abs(point.x() - bounds.left()) <= e) return Edge::left;
    if (std::abs(point.x() - bounds.right()) <= e) return Edge::right;
    if (std::abs(point.y() - bounds.top()) <= e) return Edge::top;
    if (std::abs(point.y() - bounds.bottom()) <= e) return Edge::bottom;
    return std::nullopt;
}

namespace {

// The width and height the drag asks for. Dragging the top edge up (a negative dy) grows the pin;
// dragging the bottom edge down (a positive dy) grows it too.
QSizeF draggedSize(const QRectF& start, Edge edge, QPointF delta)
{
    const double w = start.width();
    const double h = start.height();
    const double dx = delta.x();
    const double dy = delta.y();
    switch (edge) {
    case Edge::left: return {w - dx, h};
    case Edge::right: return {w + dx, h};
    case Edge::top: return {w, h - dy};
    case Edge::bottom: return {w, h + dy};
    case Edge::topLeft: return {w - dx, h - dy};
    case Edge::topRight: return {w + dx, h - dy};
    case Edge::bottomLeft: return {w - dx, h + dy};
    case Edge::bottomRight: return {w + dx, h + dy};
    }
    return {w, h};
}

bool movesLeftSide(Edge edge)
{
    return edge == Edge::left || edge == Edge::topLeft || edge == Edge::bottomLeft;
}

bool movesTopSide(Edge edge)
{
    return edge == Edge::top || edge == Edge::topLeft || edge == Edge::topRight;
}

bool isCorner(Edge edge)
{
    return edge == Edge::topLeft || edge == Edge::topRight || edge == Edge::bottomLeft ||
           edge == Edge::bottomRight;
}

} // namespace

double PinnedImageEdgeResizeGeometry::scale(const QRectF& startFrame, Edge edge, QSizeF baseSize,
                                            QPointF pointerDelta, double minScale, double maxScale)
{
    const QSizeF size = draggedSize(startFrame, edge, pointerDelta);
    const double bw = baseSize.width();
    const double bh = baseSize.height();
    double s = 0;
    if (isCorner(edge)) {
        if (bw <= 0 || bh <= 0) return minScale;
        // The pin follows the axis the pointer moved further.
        s = std::max(size.width() / bw, size.height() / bh);
    } else if (edge == Edge::left || edge == Edge::right) {
        if (bw <= 0) return minScale;
        s = size.width() / bw;
    } else {
        if (bh <= 0) return minScale;
        s = size.height() / bh;
    }
    s = std::max(s, minScale);
    if (s > maxScale) s = maxScale;
    return s;
}

QRectF PinnedImageEdgeResizeGeometry::frame(const QRectF& startFrame, Edge edge, QSizeF baseSize,
                                            QPointF pointerDelta, double minScale, double maxScale)
{
    const double s = scale(startFrame, edge, baseSize, pointerDelta, minScale, maxScale);
    const double width = std::max(std::round(baseSize.width() * s), 1.0);
    const double height = std::max(std::round(baseSize.height() * s), 1.0);
    // The side or corner opposite the dragged one stays; a side keeps the centre line across.
    double x = startFrame.left();
    double y = startFrame.top();
    if (movesLeftSide(edge)) x = startFrame.right() - width;
    if (movesTopSide(edge)) y = startFrame.bottom() - height;
    if (edge == Edge::top || edge == Edge::bottom) x = startFrame.center().x() - width / 2;
    if (edge == Edge::left || edge == Edge::right) y = startFrame.center().y() - height / 2;
    return {std::round(x), std::round(y), width, height};
}

QRectF PinnedImageFreeResizeGeometry::frame(const QRectF& startFrame, Edge edge, QPointF pointerDelta,
                                            QSizeF minSize)
{
    const QSizeF asked = draggedSize(startFrame, edge, pointerDelta);
    const bool horizontal = edge != Edge::top && edge != Edge::bottom;
    const bool vertical = edge != Edge::left && edge != Edge::right;
    // The minimum applies before rounding; what the drag does not move passes through as it was.
    double x = startFrame.left();
    double y = startFrame.top();
    double w = startFrame.width();
    double h = startFrame.height();
    if (horizontal) {
        w = std::round(std::max(asked.width(), minSize.width()));
        if (movesLeftSide(edge))
            x = std::round(startFrame.right() - std::max(asked.width(), minSize.width()));
    }
    if (vertical) {
        h = std::round(std::max(asked.height(), minSize.height()));
        if (movesTopSide(edge))
            y = std::round(startFrame.bottom() - std::max(asked.height(), minSize.height()));
    }
    if (isCorner(edge)) {
        x = std::round(x);
        y = std::round(y);
    }
    return {x, y, w, h};
}

} // namespace tulvo
