#include "screenshotoverlay/OverlayPointerRouting.h"

#include "annotation/HitTesting.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace tulvo::OverlayPointerRouting {

namespace {

// Whether the rectangle holds the point, its right and bottom edges not included.
bool holds(const QRectF& rect, QPointF point)
{
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() &&
           point.y() < rect.bottom();
}

} // namespace

QPointF radiusGripCenter(const QRectF& region, double cornerRadius)
{
    const QRectF r = region.normalized();
    const double inset =
        std::min(std::max(cornerRadius, gripMinimumInset), std::min(r.width(), r.height()) / 2);
    return QPointF(r.left() + inset, r.top() + inset);
}

bool radiusGripHit(const QRectF& region, double cornerRadius, QPointF point)
{
    const QPointF center = radiusGripCenter(region, cornerRadius);
    return std::abs(point.x() - center.x()) <= gripReach && std::abs(point.y() - center.y()) <= gripReach;
}

QPointF removeBadgeCenter(const QRectF& windowFrame, QSizeF bounds)
{
    const QRectF frame = windowFrame.normalized();
    return QPointF(std::min(bounds.width() - removeBadgeInset,
                            std::max(removeBadgeInset, frame.left() + removeBadgeInset)),
                   std::min(bounds.height() - removeBadgeInset,
                            std::max(removeBadgeInset, frame.top() + removeBadgeInset)));
}

std::optional<std::uint32_t>
removeBadgeAt(QPointF point, const std::vector<CaptureComposition::Layer>& windowLayers, QSizeF bounds)
{
    for (const CaptureComposition::Layer& layer : windowLayers) {
        if (!layer.id) continue;
        const QPointF center = removeBadgeCenter(layer.frame, bounds);
        if (std::hypot(point.x() - center.x(), point.y() - center.y()) <= removeBadgeReach) return layer.id;
    }
    return std::nullopt;
}

PointerTarget pointerTarget(QPointF point, const AnnotatingState& state,
                            const std::vector<annotation::AnnotationElement>& elements)
{
    if (state.shownToolbar && holds(*state.shownToolbar, point)) return PointerTarget::underlying;
    if (state.shownBadge && holds(*state.shownBadge, point)) return PointerTarget::regionBadge;
    if (state.editor && state.editor->spacePanActive)
        return state.editor->hasSelectedElements ? PointerTarget::underlying : PointerTarget::overlay;

    const QRectF region = state.region.normalized();
    namespace geometry = ScreenshotSelectionGeometry;
    if (radiusGripHit(region, state.cornerRadius, point) ||
        geometry::handleHit(region, point, geometry::handleTolerance, geometry::handleLeg,
                            geometry::overlayInnerHandleTolerance) ||
        state.onRemoveBadge)
        return PointerTarget::overlay;

    if (state.editor && state.editor->selectToolActive && !state.editor->hasPrimarySelection &&
        !state.editor->ocrMode) {
        if (state.commandHeld || !holds(region, point)) return PointerTarget::underlying;
        const annotation::Point documentPoint{(point.x() - region.left()) * state.scale,
                                              (point.y() - region.top()) * state.scale};
        // Empty canvas under the select tool: a press there moves the region.
        if (!annotation::HitTesting::topmost(elements, documentPoint, elementTolerance))
            return PointerTarget::overlay;
        return PointerTarget::underlying;
    }
    return PointerTarget::underlying;
}

} // namespace tulvo::OverlayPointerRouting
