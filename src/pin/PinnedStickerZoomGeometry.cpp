#include "pin/PinnedStickerZoomGeometry.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

using Edge = PinnedImageResizeEdge;

namespace {

// Inclusive of every side, as a frame that reaches a point holds it.
bool holds(const QRectF& frame, QPointF point)
{
    return point.x() >= frame.left() && point.x() <= frame.right() && point.y() >= frame.top() &&
           point.y() <= frame.bottom();
}

} // namespace

QRectF PinnedStickerScaleGeometry::frameKeepingAnchor(QPointF anchorScreen, const QRectF& oldFrame,
                                                      QSizeF newSize)
{
    QPointF anchor = anchorScreen;
    double fx = 0.5;
    double fy = 0.5;
    if (oldFrame.width() > 0 && oldFrame.height() > 0 && holds(oldFrame, anchorScreen)) {
        fx = (anchor.x() - oldFrame.left()) / oldFrame.width();
        fy = (anchor.y() - oldFrame.top()) / oldFrame.height();
    } else {
        anchor = oldFrame.center();
    }
    return {std::round(anchor.x() - fx * newSize.width()), std::round(anchor.y() - fy * newSize.height()),
            newSize.width(), newSize.height()};
}

namespace {

// The origin on one axis: inside [lo, hi] when the frame is smaller than the bounds, within
// [hi, lo] (covering the bounds) when it is not.
double shiftedOrigin(double origin, double lo, double hi)
{
    return hi > lo ? std::clamp(origin, lo, hi) : std::clamp(origin, hi, lo);
}

} // namespace

QRectF PinnedStickerScaleGeometry::frameShifted(const QRectF& bounds, const QRectF& frame)
{
    const double x = shiftedOrigin(frame.left(), bounds.left(), bounds.right() - frame.width());
    const double y = shiftedOrigin(frame.top(), bounds.top(), bounds.bottom() - frame.height());
    return {x, y, frame.width(), frame.height()};
}

bool PinnedStickerViewportGeometry::isCropped(QSizeF virtualSize, QSizeF windowSize)
{
    constexpr double kTolerance = 0.5;
    return windowSize.width() < virtualSize.width() - kTolerance ||
           windowSize.height() < virtualSize.height() - kTolerance;
}

QRectF PinnedStickerViewportGeometry::virtualFrameKeepingAnchor(QPointF anchorScreen,
                                                                const QRectF& oldWindowFrame,
                                                                QPointF oldVirtualOrigin, double scaleRatio,
                                                                QSizeF newVirtualSize)
{
    const QPointF anchor = holds(oldWindowFrame, anchorScreen) ? anchorScreen : oldWindowFrame.center();
    const double x = std::round(anchor.x() - (anchor.x() - oldVirtualOrigin.x()) * scaleRatio);
    const double y = std::round(anchor.y() - (anchor.y() - oldVirtualOrigin.y()) * scaleRatio);
    return {x, y, newVirtualSize.width(), newVirtualSize.height()};
}

QRectF PinnedStickerViewportGeometry::windowFrame(const QRectF& virtualFrame,
                                                  const std::optional<QRectF>& screen, double maxLength)
{
    if (!screen || (virtualFrame.width() <= maxLength && virtualFrame.height() <= maxLength))
        return virtualFrame;
    const double x = std::max(virtualFrame.left(), screen->left());
    const double y = std::max(virtualFrame.top(), screen->top());
    const double width = std::min(virtualFrame.right(), screen->right()) - x;
    const double height = std::min(virtualFrame.bottom(), screen->bottom()) - y;
    return {x, y, width < 1 ? 1.0 : width, height < 1 ? 1.0 : height};
}

std::optional<Edge> PinnedTextScrollResizeHitTester::edge(const QRectF& bounds, QPointF point, bool isFlipped,
                                                          double standardThreshold, double trailingThreshold,
                                                          double cornerThreshold)
{
    if (!holds(bounds, point)) return std::nullopt;
    const double left = point.x() - bounds.left();
    const double right = bounds.right() - point.x();
    // With y growing downward the top edge is the smaller y; otherwise the larger.
    const double top = isFlipped ? point.y() - bounds.top() : bounds.bottom() - point.y();
    const double bottom = isFlipped ? bounds.bottom() - point.y() : point.y() - bounds.top();
    if (right <= cornerThreshold && bottom <= cornerThreshold) return Edge::bottomRight;
    if (left <= standardThreshold) return Edge::left;
    if (right <= trailingThreshold) return Edge::right;
    if (top <= standardThreshold) return Edge::top;
    if (bottom <= standardThreshold) return Edge::bottom;
    return std::nullopt;
}

std::optional<Edge> PinnedTextResizeEdgeHitTester::edge(const QRectF& windowFrame, QPointF screenPoint,
                                                        double threshold)
{
    const QRectF grown = windowFrame.adjusted(-threshold, -threshold, threshold, threshold);
    if (!holds(grown, screenPoint)) return std::nullopt;
    if (std::abs(screenPoint.x() - windowFrame.left()) <= threshold) return Edge::left;
    if (std::abs(screenPoint.x() - windowFrame.right()) <= threshold) return Edge::right;
    if (std::abs(screenPoint.y() - windowFrame.top()) <= threshold) return Edge::top;
    if (std::abs(screenPoint.y() - windowFrame.bottom()) <= threshold) return Edge::bottom;
    return std::nullopt;
}

} // namespace tulvo
