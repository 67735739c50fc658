#include "screenshotoverlay/RegionBadgePlacement.h"

#include <algorithm>
#include <span>

namespace tulvo {

std::optional<QRectF> RegionBadgePlacement::layout(const std::optional<QRectF>& region, QSizeF badgeSize,
                                                   const QRectF& currentFrame, const QRectF& bounds,
                                                   const std::optional<QRectF>& shownToolbar) const
{
    if (!region || m_dragging) return std::nullopt;
    const std::span<const QRectF> obstacles =
        shownToolbar ? std::span<const QRectF>(&*shownToolbar, 1) : std::span<const QRectF>();
    const QRectF frame = RegionBadgeLayout::frame(badgeSize, *region, bounds, m_corner, obstacles);
    if (frame == currentFrame) return std::nullopt;
    return frame;
}

QRectF RegionBadgePlacement::dragMoved(const QRectF& proposed, const QRectF& bounds)
{
    m_dragging = true;
    const double margin = RegionBadgeLayout::margin;
    const QRectF area = bounds.normalized().adjusted(margin, margin, -margin, -margin);
    const double x = std::min(std::max(area.left(), area.right() - proposed.width()),
                              std::max(proposed.left(), area.left()));
    const double y = std::min(std::max(area.top(), area.bottom() - proposed.height()),
                              std::max(proposed.top(), area.top()));
    return QRectF(x, y, proposed.width(), proposed.height());
}

void RegionBadgePlacement::dragEnded(QPointF point, const std::optional<QRectF>& region)
{
    m_dragging = false;
    if (region) m_corner = RegionBadgeLayout::nearestCorner(point, *region);
}

} // namespace tulvo
