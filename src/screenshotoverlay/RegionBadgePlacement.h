#pragma once

// Keeps the region badge of one overlay in its place beside the committed region: the corner it
// belongs to (top-left until the user drags it elsewhere), following a drag within the display,
// and the frame it should move to whenever the region, its size text or the toolbar changed. The
// size label of later region drags follows the same corner.
//
// Coordinates as in RegionBadgeLayout.h (logical pixels, y down). Main thread, like the overlay
// that owns it.

#include "screenshotoverlay/RegionBadgeLayout.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tulvo {

class RegionBadgePlacement {
public:
    RegionBadgeLayout::Corner corner() const { return m_corner; }
    bool isDragging() const { return m_dragging; }

    // The frame the badge (now at `currentFrame`, `badgeSize` big) should move to for the committed
    // `region` on a display of `bounds`, keeping clear of the toolbar's frame when the toolbar is
    // shown. Nothing when it stays: without a region, while the user drags it, or when it is in
    // place already.
    std::optional<QRectF> layout(const std::optional<QRectF>& region, QSizeF badgeSize,
                                 const QRectF& currentFrame, const QRectF& bounds,
                                 const std::optional<QRectF>& shownToolbar) const;

    // The user drags the badge to `proposed`: the frame it takes, kept `RegionBadgeLayout::margin`
    // inside the display. Until the drag ends, `layout` leaves it there.
    QRectF dragMoved(const QRectF& proposed, const QRectF& bounds);

    // The drag ended with the badge's centre at `point`: the badge belongs to the region's corner
    // nearest to it (without a region the corner stays). The caller then lays it out again,
    // animated.
    void dragEnded(QPointF point, const std::optional<QRectF>& region);

private:
    RegionBadgeLayout::Corner m_corner = RegionBadgeLayout::Corner::topLeft;
    bool m_dragging = false;
};

} // namespace tulvo
