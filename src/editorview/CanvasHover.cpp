// What the pointer is over while no button is held, and the cursor that tells what a press there
// would do.

#include "editorview/AnnotationCanvasView.h"

#include "annotation/ElementRotation.h"
#include "annotation/HitTesting.h"
#include "editor/AnnotationEditorController.h"
#include "editor/EditorTool.h"
#include "editorview/CanvasHandles.h"
#include "widgets/CanvasCursors.h"

#include <QMouseEvent>

#include <cmath>
#include <numbers>

namespace tulvo::editorview {

namespace {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::Handle;
using annotation::HandlePoint;
using annotation::Point;
using annotation::RectHandle;

// Image pixels.
constexpr double kHoverElementTolerance = 6;
constexpr double kSelectedBoxMargin = 12;
// View points.
constexpr double kHoverHandleTolerance = 7;
constexpr double kLensPanTolerance = 11;
constexpr double kLensZoomTolerance = 9;
constexpr double kRotationZoneInner = 8;
constexpr double kRotationZoneOuter = 18;
constexpr double kCropChromeTolerance = 10;

double hoverRadiansToDegrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

} // namespace

std::optional<AnnotationElement> AnnotationCanvasView::selectedElement() const
{
    const std::optional<QUuid>& id = m_controller.selectedID;
    if (!id) return std::nullopt;
    return m_controller.element(*id);
}

double AnnotationCanvasView::brushDiameter() const
{
    return std::max(imageScale() * m_controller.style().lineWidth, 4.0);
}

bool AnnotationCanvasView::hostClaims(QPointF point) const
{
    return hostChromeClaimsPoint && hostChromeClaimsPoint(point);
}

bool AnnotationCanvasView::cropChromeClaims(QPointF point) const
{
    const std::optional<annotation::Rect>& crop = m_controller.document->cropRect;
    if (!isCropRegionMode || !crop) return false;
    // The crop chrome's corner legs and edges together run along the whole border.
    return annotation::HitTesting::distanceToRectBorder(
               Point::fromQt(point), annotation::Rect::fromQt(viewRect(*crop))) <= kCropChromeTolerance;
}

std::vector<HandlePoint> AnnotationCanvasView::worldHandles(const AnnotationElement& element) const
{
    return CanvasHandles::worldHandles(element, m_pathEditID == element.id);
}

std::optional<Handle> AnnotationCanvasView::nearestMidPointHandle(Point point) const
{
    const std::optional<AnnotationElement> element = selectedElement();
    if (!element) return std::nullopt;
    return CanvasHandles::nearestMidPointHandle(worldHandles(*element), point);
}

bool AnnotationCanvasView::insertionSpot(const AnnotationElement& element, Point point) const
{
    return CanvasHandles::insertionSpot(element, m_controller.document->elements, point);
}

void AnnotationCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton) {
        mouseDragEvent(event);
        return;
    }
    const QPointF point = event->position();
    m_pointerViewPoint = point;
    if (isEditingText() || m_controller.ocrMode) return;
    if (m_controller.spacePanActive) {
        setCursor(Qt::OpenHandCursor);
        return;
    }
    if (hostClaims(point) || cropChromeClaims(point)) return;
    const Point imageAt = imagePoint(point);
    updateSelectedRectHover(imageAt);
    const std::optional<Handle> handle =
        m_controller.selectedID.get() ? handleHit(point) : std::optional<Handle>();
    if (handle != m_hoveredHandle) {
        m_hoveredHandle = handle;
        update();
    }
    const std::optional<QUuid> hit = m_controller.elementAt(imageAt, kHoverElementTolerance);
    if (hit != m_hoveredID) {
        m_hoveredID = hit;
        update();
    }
    if (!handle)
        if (const std::optional<RectHandle> corner = rotateZoneHit(point))
            if (const std::optional<AnnotationElement> element = selectedElement()) {
                setCursor(m_cursors->rotationCursor(
                    hoverRadiansToDegrees(CanvasHandles::rotateZoneOutwardAngle(*corner, *element))));
                return;
            }
    updateCursor(hit.has_value(), handle, event->modifiers());
}

void AnnotationCanvasView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_pointerViewPoint.reset();
    if (m_hoveredID || m_hoveredHandle) {
        m_hoveredID.reset();
        m_hoveredHandle.reset();
        update();
    }
    if (m_selectedRectHovered && !m_draggingLensPan && !m_draggingLensDial) {
        m_selectedRectHovered = false;
        update();
    }
    setCursor(Qt::ArrowCursor);
}

void AnnotationCanvasView::updateSelectedRectHover(Point point)
{
    bool hovered = false;
    if (const std::optional<AnnotationElement> element = selectedElement())
        if (const annotation::Rect* box = element->geometry.asRect())
            if (const std::optional<annotation::Rect> grown =
                    box->standardized().insetBy(-kSelectedBoxMargin, -kSelectedBoxMargin))
                hovered = grown->contains(annotation::ElementRotation::toLocal(point, *element));
    if (hovered != m_selectedRectHovered) {
        m_selectedRectHovered = hovered;
        update();
    }
}

std::optional<Handle> AnnotationCanvasView::handleHit(QPointF point) const
{
    const std::optional<AnnotationElement> element = selectedElement();
    if (!element) return std::nullopt;
    const bool magnifier = element->kind.kind() == AnnotationKind::Case::magnifier;
    const bool lensDrag = m_draggingLensPan || m_draggingLensDial;
    for (const HandlePoint& placed : worldHandles(*element)) {
        double tolerance = kHoverHandleTolerance;
        switch (placed.handle.kind()) {
        case Handle::Case::lensPan:
        case Handle::Case::lensZoom:
            if (!magnifier || !(m_selectedRectHovered || lensDrag)) continue;
            tolerance =
                placed.handle.kind() == Handle::Case::lensPan ? kLensPanTolerance : kLensZoomTolerance;
            break;
        case Handle::Case::cornerRadius:
            if (lensDrag || !(m_selectedRectHovered || m_hoveredHandle == Handle::cornerRadius())) continue;
            break;
        default: break;
        }
        const QPointF at = viewPoint(placed.point);
        if (std::abs(at.x() - point.x()) <= tolerance && std::abs(at.y() - point.y()) <= tolerance)
            return placed.handle;
    }
    return std::nullopt;
}

std::optional<RectHandle> AnnotationCanvasView::rotateZoneHit(QPointF point) const
{
    if (isEditingText() || m_controller.allSelectedIDs().size() != 1) return std::nullopt;
    const std::optional<AnnotationElement> element = selectedElement();
    if (!element) return std::nullopt;
    if (!annotation::ElementRotation::supportsRotation(element->kind)) return std::nullopt;
    const annotation::Rect box = CanvasHandles::frameBox(*element);
    if (box.width() <= 1 || box.height() <= 1) return std::nullopt;
    const std::pair<RectHandle, Point> corners[] = {
        {RectHandle::topLeft, {box.minX(), box.minY()}},
        {RectHandle::topRight, {box.maxX(), box.minY()}},
        {RectHandle::bottomRight, {box.maxX(), box.maxY()}},
        {RectHandle::bottomLeft, {box.minX(), box.maxY()}},
    };
    for (const auto& [corner, local] : corners) {
        const QPointF at = viewPoint(annotation::ElementRotation::toWorld(local, *element));
        const QPointF d = point - at;
        const double length = std::hypot(d.x(), d.y());
        if (length <= kRotationZoneInner || length > kRotationZoneOuter) continue;
        // View and image share the direction of y, so the outward diagonal applies as it is.
        const Point outward = CanvasHandles::rotateZoneOutwardVector(corner, *element);
        if (d.x() * outward.x + d.y() * outward.y > 0) return corner;
    }
    return std::nullopt;
}

void AnnotationCanvasView::updateCursor(bool overElement, const std::optional<Handle>& handle,
                                        Qt::KeyboardModifiers modifiers)
{
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const std::optional<AnnotationElement> selected = selectedElement();
    if (!handle) {
        if (alt && !ctrl && selected && m_hoveredID == selected->id &&
            CanvasHandles::supportsPointInsertion(*selected) && m_pointerViewPoint &&
            insertionSpot(*selected, imagePoint(*m_pointerViewPoint))) {
            setCursor(m_cursors->pointAddCursor());
            return;
        }
        if (overElement) {
            setCursor(Qt::OpenHandCursor);
            return;
        }
        if (ctrl) {
            setCursor(m_cursors->marqueeCursor());
            return;
        }
        switch (editor::editorTool(m_controller.tool()).cursor) {
        case editor::ToolCursor::crosshair: setCursor(Qt::CrossCursor); break;
        case editor::ToolCursor::arrow: setCursor(Qt::ArrowCursor); break;
        case editor::ToolCursor::brush:
            setCursor(m_cursors->brushCursor(brushDiameter(), m_controller.style().strokeColor));
            break;
        case editor::ToolCursor::textBeam: setCursor(Qt::IBeamCursor); break;
        case editor::ToolCursor::badge: {
            const double diameter = 2 * std::max(12.0, m_controller.currentStyle().fontSize) * imageScale();
            setCursor(m_cursors->badgeCursor(m_controller.inlineText().nextStepLabel(),
                                             m_controller.style().strokeColor, diameter));
            break;
        }
        }
        return;
    }
    double rotation = 0;
    if (selected)
        rotation = selected->kind.kind() == AnnotationKind::Case::watermark
                       ? selected->style.watermarkAngle
                       : annotation::ElementRotation::degrees(*selected);
    switch (handle->kind()) {
    case Handle::Case::midPoint:
    case Handle::Case::curveMid:
        if (alt) {
            setCursor(m_cursors->pointDeleteCursor());
            return;
        }
        break;
    case Handle::Case::cornerRadius:
        setCursor(
            m_cursors->cornerRadiusCursor(selected ? annotation::ElementRotation::degrees(*selected) : 0.0));
        return;
    case Handle::Case::leaderSpawn: setCursor(m_cursors->leaderSpawnCursor()); return;
    case Handle::Case::watermarkDial: setWatermarkDialCursor(); return;
    case Handle::Case::lensPan: setCursor(Qt::OpenHandCursor); return;
    case Handle::Case::lensZoom: setCursor(Qt::SizeHorCursor); return;
    default: break;
    }
    if (const std::optional<QCursor> resize = m_cursors->resizeCursor(*handle, rotation))
        setCursor(*resize);
    else
        setCursor(Qt::ArrowCursor);
}

void AnnotationCanvasView::refreshHoverCursorForModifierChange(Qt::KeyboardModifiers modifiers)
{
    if (isEditingText() || m_controller.ocrMode || !m_pointerViewPoint) return;
    const QPointF point = *m_pointerViewPoint;
    if (!rect().contains(point.toPoint()) || hostClaims(point) || cropChromeClaims(point)) return;
    if (!m_hoveredHandle && m_controller.selectedID.get() && rotateZoneHit(point)) return;
    updateCursor(m_hoveredID.has_value(), m_hoveredHandle, modifiers);
}

void AnnotationCanvasView::setWatermarkDialCursor()
{
    const std::optional<AnnotationElement> element = selectedElement();
    if (element && element->kind.kind() == AnnotationKind::Case::watermark)
        for (const HandlePoint& placed : annotation::HandleLayout::handles(*element))
            if (placed.handle.kind() == Handle::Case::watermarkDial) {
                const annotation::Size pixels = m_controller.document->pixelSize();
                const annotation::Size offset = element->style.watermarkOffset;
                const QPointF centre =
                    viewPoint({pixels.width / 2 + offset.width, pixels.height / 2 + offset.height});
                const QPointF dial = viewPoint(placed.point);
                // Counterclockwise on screen, while view y grows downward.
                const double degrees =
                    hoverRadiansToDegrees(std::atan2(-(dial.y() - centre.y()), dial.x() - centre.x()));
                setCursor(m_cursors->rotationCursor(degrees));
                return;
            }
    setCursor(Qt::ArrowCursor);
}

} // namespace tulvo::editorview
