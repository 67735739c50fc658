#include "pintext/PinnedTextResizeStrips.h"

namespace tulvo::PinnedTextResizeStrips {

std::optional<PinnedImageResizeEdge> edge(const QRectF& bounds, QPointF point)
{
    if (point.x() < bounds.left() || point.x() > bounds.right() || point.y() < bounds.top() ||
        point.y() > bounds.bottom())
        return std::nullopt;
    const double left = point.x() - bounds.left();
    const double right = bounds.right() - point.x();
    const double top = point.y() - bounds.top();
    const double bottom = bounds.bottom() - point.y();
    if (bottom <= kCornerSide && right <= kCornerSide) return PinnedImageResizeEdge::bottomRight;
    if (left <= kLeftWidth) return PinnedImageResizeEdge::left;
    if (right <= kRightWidth) return PinnedImageResizeEdge::right;
    if (top <= kTopHeight) return PinnedImageResizeEdge::top;
    if (bottom <= kBottomHeight) return PinnedImageResizeEdge::bottom;
    return std::nullopt;
}

} // namespace tulvo::PinnedTextResizeStrips
