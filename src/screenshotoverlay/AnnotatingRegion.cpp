#include "screenshotoverlay/AnnotatingRegion.h"

#include "annotation/Geometry.h"
#include "annotation/Resizing.h"
#include "screenshotoverlay/RegionSelectionChrome.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

namespace geometry = ScreenshotSelectionGeometry;

// The platform's containment: the right and bottom edges lie outside.
bool holds(const QRectF& rect, QPointF point)
{
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() &&
           point.y() < rect.bottom();
}

std::optional<annotation::RectHandle> regionHandleAt(const QRectF& region, QPointF point)
{
    return geometry::handleHit(region, point, geometry::handleTolerance, geometry::handleLeg,
                               geometry::overlayInnerHandleTolerance);
}

// Rounding the region's corner has no cursor of its own on this desktop; the diagonal arrow says
// which way the grip goes.
constexpr Qt::CursorShape cornerRadiusCursor = Qt::SizeFDiagCursor;

} // namespace

AnnotatingRegion::AnnotatingRegion(Host& host, std::shared_ptr<MainQueue> mainQueue, QSizeF bounds,
                                   double scale)
    : m_host(host), m_mainQueue(std::move(mainQueue)), m_bounds(bounds), m_scale(scale)
{
}

void AnnotatingRegion::begin(const QRectF& region)
{
    end();
    m_region = region;
}

void AnnotatingRegion::end()
{
    cancelChromeHide();
    // Pending work of the previous region never runs.
    m_lifetime = std::make_unique<Lifetime>();
    m_region.reset();
    m_pending.reset();
    m_moveBase.reset();
    m_activeHandle.reset();
    m_resizeBase.reset();
    m_resizeGuidePoint.reset();
    m_snapSuppressed = false;
    m_hoveredHandle.reset();
    m_gripHovered = false;
    m_adjustingRadius = false;
    m_radiusBase.reset();
    m_dragOrigin.reset();
    m_reselect.reset();
    m_chromeHidden = false;
    m_cursor.reset();
}

QPointF AnnotatingRegion::clamped(QPointF point) const
{
    return geometry::clampToBounds(point, m_bounds);
}

QRectF AnnotatingRegion::clampedRect(const QRectF& rect) const
{
    return geometry::clampToBounds(rect, m_bounds);
}

void AnnotatingRegion::pressed(QPointF point, Modifiers modifiers, int clickCount)
{
    if (!m_region) return;
    const QRectF region = *m_region;

    if (const auto window = m_host.removeBadgeAt(point, modifiers.control)) {
        m_host.removeWindow(*window);
        return;
    }

    const auto editor = m_host.editorState();
    if (editor && editor->spacePanActive && !editor->hasSelectedElements) {
        m_moveBase = MoveBase{region, point};
        m_cursor = Qt::ClosedHandCursor;
    } else if (OverlayPointerRouting::radiusGripHit(region, m_cornerRadius, point)) {
        m_adjustingRadius = true;
        m_gripHovered = true;
        m_radiusBase =
            RadiusBase{m_cornerRadius, OverlayPointerRouting::radiusGripCenter(region, m_cornerRadius)};
    } else if (const auto handle = regionHandleAt(region, point)) {
        m_activeHandle = handle;
        m_hoveredHandle = handle;
        m_resizeBase = region;
        m_snapSuppressed = false;
        m_host.beginSnapping();
    } else if (clickCount > 1) {
        m_host.finishWithCopy();
        return;
    } else if (!holds(region, point)) {
        // Outside the region only Ctrl does something, decided by the drag or the release.
        if (modifiers.control) m_reselect = ReselectAnchor{point, modifiers.shift, modifiers.alt};
        return;
    } else {
        m_moveBase = MoveBase{region, point};
    }

    m_pending = region;
    m_dragOrigin = point;
    cancelChromeHide();
    m_chromeHide = m_mainQueue->after(chromeHideDelay, *m_lifetime, [this] { hideChromeNow(); });
    m_host.update();
}

void AnnotatingRegion::dragged(QPointF rawPoint, Modifiers modifiers)
{
    if (!m_region) return;
    const QPointF point = clamped(rawPoint);

    if (m_reselect) {
        if (QLineF(m_reselect->point, point).length() <= reselectDistance) return;
        const ReselectAnchor anchor = *m_reselect;
        m_reselect.reset();
        // The host ends this region; nothing of it may be touched afterwards.
        m_host.reselect(anchor.point, point, anchor.constrained, anchor.fromCenter);
        return;
    }

    if (m_chromeHide && m_dragOrigin && QLineF(*m_dragOrigin, point).length() > chromeHideDistance)
        hideChromeNow();

    if (m_adjustingRadius) {
        if (!m_radiusBase) return;
        const QRectF region = *m_region;
        // Towards the inside of the top-left corner grows the rounding.
        const double d = std::min(point.y() - m_radiusBase->grip.y(), point.x() - m_radiusBase->grip.x());
        m_cornerRadius =
            std::max(0.0, std::min(std::min(region.width(), region.height()) / 2, m_radiusBase->radius + d));
        m_host.update();
        return;
    }

    if (!m_activeHandle || !m_resizeBase) {
        if (!m_moveBase) return;
        m_pending = clampedRect(m_moveBase->rect.translated(point - m_moveBase->mouse));
        m_host.update();
        return;
    }

    const QPointF target = m_snapSuppressed ? point : m_host.snappedDragPoint(point, modifiers);
    m_resizeGuidePoint = target;
    const annotation::Rect base = annotation::Rect::fromQt(*m_resizeBase);
    const annotation::Geometry resizedGeometry = annotation::HandleLayout::resize(
        annotation::Geometry::rect(base), annotation::Handle::rect(*m_activeHandle),
        annotation::Point::fromQt(target), modifiers.shift, modifiers.alt);
    const annotation::Rect* resizedRect = resizedGeometry.asRect();
    if (!resizedRect) return;
    m_pending = clampedRect(resizedRect->toQt()).intersected(QRectF(QPointF(0, 0), m_bounds));
    const RectHandle effective =
        annotation::HandleLayout::effectiveHandle(*m_activeHandle, base, annotation::Point::fromQt(point));
    if (m_hoveredHandle != effective) {
        m_hoveredHandle = effective;
        m_cursor = RegionSelectionChrome::cursorShape(effective);
    }
    m_host.update();
}

void AnnotatingRegion::released(QPointF point)
{
    if (!m_region) return;

    if (m_reselect) {
        m_reselect.reset();
        m_host.addWindowAt(point);
        return;
    }

    cancelChromeHide();
    m_dragOrigin.reset();
    const bool handleDrag = m_activeHandle.has_value();
    const std::optional<QRectF> changed = (m_activeHandle || m_moveBase) ? m_pending : std::nullopt;
    m_adjustingRadius = false;
    m_radiusBase.reset();
    m_activeHandle.reset();
    m_resizeBase.reset();
    m_resizeGuidePoint.reset();
    m_snapSuppressed = false;
    m_moveBase.reset();
    m_pending.reset();
    if (changed && *changed != *m_region) m_host.commitRegionResize(*changed);
    if (handleDrag) m_host.focusCanvas();
    m_chromeHidden = false;
    m_host.setChromeHidden(false);
    updateCursor(point);
    m_host.update();
}

void AnnotatingRegion::hovered(QPointF point)
{
    if (!m_region || m_pending) return;
    const auto handle = regionHandleAt(*m_region, point);
    const bool grip = OverlayPointerRouting::radiusGripHit(*m_region, m_cornerRadius, point);
    const bool changed = handle != m_hoveredHandle || grip != m_gripHovered;
    updateCursor(point);
    if (changed) m_host.update();
}

void AnnotatingRegion::updateCursor(QPointF point)
{
    if (!m_region) return;
    const auto editor = m_host.editorState();
    if (editor && editor->spacePanActive) {
        m_cursor = Qt::OpenHandCursor;
        return;
    }
    m_hoveredHandle = regionHandleAt(*m_region, point);
    m_gripHovered = OverlayPointerRouting::radiusGripHit(*m_region, m_cornerRadius, point);
    if (m_hoveredHandle)
        m_cursor = RegionSelectionChrome::cursorShape(*m_hoveredHandle);
    else if (m_gripHovered)
        m_cursor = cornerRadiusCursor;
    else if (holds(*m_region, point))
        m_cursor.reset();
    else
        m_cursor = Qt::ArrowCursor;
}

bool AnnotatingRegion::arrowKey(int qtKey, bool shift)
{
    if (!m_region) return false;
    // A handle drag in progress keeps the keys for the pointer.
    if (m_activeHandle) return false;
    const double step = (shift ? 10.0 : 1.0) / std::max(1.0, m_scale);
    QPointF offset;
    switch (qtKey) {
    case Qt::Key_Left: offset = {-step, 0}; break;
    case Qt::Key_Right: offset = {step, 0}; break;
    case Qt::Key_Up: offset = {0, -step}; break;
    case Qt::Key_Down: offset = {0, step}; break;
    default: return false;
    }
    m_host.commitRegionResize(clampedRect(m_region->translated(offset)));
    return true;
}

std::optional<QPointF> AnnotatingRegion::nudgeHandleDrag(QPointF delta, QPointF pointer)
{
    if (!m_region || !m_activeHandle || !m_resizeBase) return std::nullopt;
    const QPointF point = clamped(m_resizeGuidePoint.value_or(pointer) + delta);
    const annotation::Rect base = annotation::Rect::fromQt(*m_resizeBase);
    const annotation::Geometry resizedGeometry = annotation::HandleLayout::resize(
        annotation::Geometry::rect(base), annotation::Handle::rect(*m_activeHandle),
        annotation::Point::fromQt(point), false, false);
    const annotation::Rect* resizedRect = resizedGeometry.asRect();
    if (!resizedRect) return std::nullopt;
    hideChromeNow();
    m_pending = clampedRect(resizedRect->toQt()).intersected(QRectF(QPointF(0, 0), m_bounds));
    m_resizeGuidePoint = point;
    // The keys put the handle exactly there: no edge may pull it away again.
    m_snapSuppressed = true;
    // The highlight follows a handle pushed past the opposite edge; the cursor stays as it is.
    m_hoveredHandle =
        annotation::HandleLayout::effectiveHandle(*m_activeHandle, base, annotation::Point::fromQt(point));
    m_host.update();
    return point;
}

bool AnnotatingRegion::scrolled(double delta, bool precise)
{
    if (!m_region || m_pending || !m_host.scrollZoomsRegion()) return false;
    if (delta != 0) zoomRegion(precise ? delta * 0.1 : delta);
    return true;
}

void AnnotatingRegion::zoomRegion(double delta)
{
    if (!m_region) return;
    const QRectF region = *m_region;
    const double w = region.width();
    const double h = region.height();
    if (w <= 0 || h <= 0) return;
    double f = 1 + 0.02 * delta;
    const double smallest = std::min(minimumZoomSide / std::min(w, h), 1.0);
    const double largest = std::min(m_bounds.height() / h, m_bounds.width() / w);
    if (largest >= 1)
        f = std::min(std::max(f, smallest), largest);
    else
        // Already larger than the display: it may only shrink.
        f = f <= smallest ? smallest : std::min(f, 1.0);
    if (std::abs(f - 1) <= 0.001) return;
    QRectF zoomed(0, 0, w * f, h * f);
    zoomed.moveCenter(region.center());
    m_host.commitRegionResize(clampedRect(zoomed));
}

void AnnotatingRegion::hideChromeNow()
{
    cancelChromeHide();
    if (m_chromeHidden) return;
    m_chromeHidden = true;
    m_host.setChromeHidden(true);
    m_host.update();
}

void AnnotatingRegion::cancelChromeHide()
{
    if (m_chromeHide) m_chromeHide->cancel();
    m_chromeHide.reset();
}

} // namespace tulvo
