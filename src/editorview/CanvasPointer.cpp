// What a press on the canvas means, how a drag continues it and what its release ends.

#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"
#include "annotation/HitTesting.h"
#include "annotation/StepBadgeLabel.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/CanvasHandles.h"
#include "editorview/RotationDrag.h"

#include <QMouseEvent>

#include <cmath>
#include <numbers>
#include <utility>

namespace tulvo::editorview {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::Handle;
using annotation::Point;
using annotation::RectHandle;

namespace canvas_pointer_detail {

// Elements are hit within this many image pixels of their outline.
constexpr double kHitTolerance = 6;
// A press this soon after an inline field closed only closes it: on empty canvas it starts nothing.
constexpr double kTextEntryGuardSeconds = 0.25;
// A click on the selected text or badge that moves less than this (view points) opens its editor.
constexpr double kClickEditSlop = 3;

bool hasSelection(const editor::AnnotationEditorController& controller)
{
    return controller.selectedID().has_value() || !controller.coSelectedIDs().empty();
}

double degreesOf(double radians)
{
    return radians * 180 / std::numbers::pi;
}

// The angle of `point` about `center` in degrees (image y grows downward).
double angleAbout(Point point, Point center)
{
    return degreesOf(std::atan2(point.y - center.y, point.x - center.x));
}

} // namespace canvas_pointer_detail

namespace detail = canvas_pointer_detail;

double AnnotationCanvasView::secondsNow() const
{
    return m_controller.services().clock->uptime();
}

void AnnotationCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        primaryPress(event, 1);
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        secondaryPress(event);
    } else {
        QWidget::mousePressEvent(event);
    }
}

void AnnotationCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        primaryPress(event, 2);
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        secondaryPress(event);
    } else {
        QWidget::mouseDoubleClickEvent(event);
    }
}

void AnnotationCanvasView::secondaryPress(QMouseEvent* event)
{
    if (!onEscape) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Leaving discards what is being typed.
    removeField();
    event->accept();
    onEscape();
}

void AnnotationCanvasView::primaryPress(QMouseEvent* event, int clickCount)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const QPointF vp = event->position();
    const Point p = imagePoint(vp);

    // Space held: the press moves the selection wherever it lands.
    if (m_controller.spacePanActive && !isEditingText() && !m_controller.allSelectedIDs().empty()) {
        setFocus(Qt::MouseFocusReason);
        m_controller.transforms().beginSelectionMove(p);
        m_spacePanDragging = true;
        m_lastDragImagePoint = p;
        setCursor(Qt::ClosedHandCursor);
        return;
    }

    const bool textEntryGuard =
        isEditingText() ||
        (m_lastTextEntryEndedAt && secondsNow() - *m_lastTextEntryEndedAt < detail::kTextEntryGuardSeconds);
    setFocus(Qt::MouseFocusReason);
    if (isEditingText()) commitTextEditing();

    m_hoveredID.reset();
    m_hoveredHandle.reset();
    const std::optional<QUuid> hit = m_controller.elementAt(p, detail::kHitTolerance);

    if (clickCount >= 2 && doubleClickPress(vp, p, hit)) return;
    if (clickCount == 1 && alt && !ctrl && detail::hasSelection(m_controller) && optionClickPress(vp, p))
        return;
    if (detail::hasSelection(m_controller) && handlePress(vp, p)) return;
    if (detail::hasSelection(m_controller))
        if (const std::optional<RectHandle> corner = rotateZoneHit(vp); corner && rotationPress(p, *corner))
            return;

    if (textEntryGuard && !hit) {
        // The press only closed the field (or came right after it closed).
        update();
        return;
    }
    if (!textEntryGuard && !ctrl && !hit) {
        if (m_controller.tool() == annotation::AnnotationTool::text) {
            const annotation::Size line =
                annotation::ElementBounds::textSize(QStringLiteral(" "), m_controller.style().textFontSize);
            // Half a line above the press, so the line's middle sits where the click was.
            m_controller.drafts().beginTextDraft({p.x, p.y - 0.5 * line.height});
            m_awaitingTextDraftEdit = true;
            return;
        }
        if (m_controller.tool() == annotation::AnnotationTool::watermark) {
            if (const auto start = m_controller.inlineText().beginWatermarkEdit(p)) {
                beginWatermarkField(start->text, start->fontSize, m_controller.style().strokeColor);
                return;
            }
        }
    }

    // Handed to the controller: select, move, marquee, or the current tool's new element.
    if (detail::hasSelection(m_controller) && hit && hit == m_controller.selectedID())
        if (const auto element = m_controller.element(hit)) {
            const AnnotationKind::Case kind = element->kind.kind();
            if ((kind == AnnotationKind::Case::text || kind == AnnotationKind::Case::stepBadge) &&
                !annotation::HitTesting::isOverLeader(*element, p, detail::kHitTolerance)) {
                m_pendingClickEditID = element->id;
                m_mouseDownViewPoint = vp;
            }
        }
    m_lastDragImagePoint = p;
    m_controller.pointerDown(p, shift, alt, ctrl);
    // Point editing ends when the selection moves away from the stroke.
    if (m_pathEditID && m_pathEditID != m_controller.selectedID()) m_pathEditID.reset();
    if (m_controller.isMarqueeSelecting())
        setCursor(Qt::CrossCursor);
    else if (detail::hasSelection(m_controller))
        setCursor(Qt::ClosedHandCursor);
}

bool AnnotationCanvasView::doubleClickPress(QPointF viewPoint, Point point, const std::optional<QUuid>& hit)
{
    const std::optional<AnnotationElement> element = m_controller.element(hit);
    const auto is = [&element](AnnotationKind::Case kind) { return element && element->kind.kind() == kind; };

    if (is(AnnotationKind::Case::text) && openElementEditor(element->id)) return true;
    if (is(AnnotationKind::Case::watermark)) {
        if (const auto start = m_controller.inlineText().beginWatermarkEdit(std::nullopt)) {
            beginWatermarkField(start->text, start->fontSize, element->style.strokeColor);
            return true;
        }
    }
    if (is(AnnotationKind::Case::stepBadge) &&
        !annotation::HitTesting::isOverLeader(*element, point, detail::kHitTolerance))
        if (openElementEditor(element->id)) return true;
    if (detail::hasSelection(m_controller)) {
        const std::optional<Handle> handle = handleHit(viewPoint);
        if (handle && handle->kind() == Handle::Case::midPoint) {
            m_controller.drafts().removeMidPoint(*handle->midPointIndex());
            return true;
        }
    }
    if (element && element->geometry.asSegment()) {
        m_controller.selectedID = element->id;
        m_controller.drafts().insertMidPoint(point);
        update();
        return true;
    }
    if (is(AnnotationKind::Case::freehand)) {
        m_controller.selectedID = element->id;
        // The first double click enters point editing; the next one adds a point.
        if (m_pathEditID == element->id)
            m_controller.drafts().insertMidPoint(point);
        else
            m_pathEditID = element->id;
        update();
        return true;
    }
    if (onConfirm && !hit) {
        onConfirm();
        return true;
    }
    return false;
}

bool AnnotationCanvasView::optionClickPress(QPointF viewPoint, Point point)
{
    const std::optional<Handle> handle = handleHit(viewPoint);
    if (handle) {
        if (handle->kind() == Handle::Case::midPoint) {
            m_controller.drafts().removeMidPoint(*handle->midPointIndex());
            m_hoveredHandle.reset();
            update();
            return true;
        }
        if (handle->kind() == Handle::Case::curveMid) {
            m_controller.drafts().straightenSelectedCurve();
            m_hoveredHandle.reset();
            update();
            return true;
        }
        // Any other handle: a resize from the centre.
        return false;
    }
    const std::optional<AnnotationElement> selected = m_controller.element(m_controller.selectedID());
    if (!selected || !CanvasHandles::supportsPointInsertion(*selected) || !insertionSpot(*selected, point))
        return false;
    if (selected->kind.kind() == AnnotationKind::Case::freehand) m_pathEditID = selected->id;
    m_controller.drafts().insertMidPoint(point);
    // The new point is grabbed at once, so the same drag moves it.
    if (const std::optional<Handle> inserted = nearestMidPointHandle(point)) {
        m_draggingHandle = true;
        m_hoveredHandle = inserted;
        m_lastDragImagePoint = point;
        m_controller.transforms().beginResize(*inserted);
    }
    update();
    return true;
}

bool AnnotationCanvasView::handlePress(QPointF viewPoint, Point point)
{
    const std::optional<Handle> handle = handleHit(viewPoint);
    if (!handle) return false;
    m_hoveredHandle = handle;
    m_lastDragImagePoint = point;
    switch (handle->kind()) {
    case Handle::Case::lensPan:
        m_draggingLensPan = true;
        m_controller.transforms().beginLensPan(point);
        setCursor(Qt::ClosedHandCursor);
        return true;
    case Handle::Case::lensZoom:
        m_draggingLensDial = true;
        if (const auto selected = m_controller.element(m_controller.selectedID())) {
            m_dialStartZoom = selected->style.magnifierZoom.value_or(4);
            m_dialStartImageX = point.x;
        }
        // Every zoom change of the drag is one undo step.
        m_controller.beginStyleGesture();
        setCursor(Qt::SizeHorCursor);
        return true;
    default:
        m_draggingHandle = true;
        m_controller.transforms().beginResize(*handle);
        return true;
    }
}

bool AnnotationCanvasView::rotationPress(Point point, RectHandle corner)
{
    const std::optional<AnnotationElement> selected = m_controller.element(m_controller.selectedID());
    if (!selected) return false;
    m_draggingRotation = true;
    m_rotationDragCorner = corner;
    m_lastDragImagePoint = point;
    m_rotationDragCenter = annotation::ElementRotation::center(*selected);
    m_rotationDragStartAngle = detail::angleAbout(point, m_rotationDragCenter);
    m_rotationDragStartRotation = annotation::ElementRotation::degrees(*selected);
    m_controller.transforms().beginRotation();
    return true;
}

void AnnotationCanvasView::mouseDragEvent(QMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton)) return;
    // Typing owns the pointer until the field closes.
    if (isEditingText()) return;
    m_lastDragImagePoint = imagePoint(event->position());
    performActiveDrag(event->modifiers());
}

void AnnotationCanvasView::performActiveDrag(Qt::KeyboardModifiers modifiers)
{
    if (!m_lastDragImagePoint) return;
    const Point p = *m_lastDragImagePoint;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);

    const std::optional<QRectF> before = interactionDirtyRect();
    m_suppressBlanketInvalidation = true;
    bool controllerDrag = false;
    if (m_draggingLensDial)
        applyLensDial(p.x);
    else if (m_draggingRotation)
        rotationStep(p, shift);
    else if (m_draggingHandle)
        handleStep(p, modifiers);
    else {
        m_controller.pointerDragged(p, shift, alt);
        controllerDrag = true;
    }
    m_suppressBlanketInvalidation = false;
    const std::optional<QRectF> after = interactionDirtyRect();

    if (before && after)
        update(before->united(*after).toAlignedRect());
    else if (before || after)
        update((before ? *before : *after).toAlignedRect());
    else
        update();
    if (controllerDrag && m_controller.marqueeRect()) setCursor(Qt::CrossCursor);
}

void AnnotationCanvasView::rotationStep(Point point, bool constrained)
{
    const double angle = detail::angleAbout(point, m_rotationDragCenter);
    m_controller.transforms().updateRotation(
        RotationDrag::degrees(angle, m_rotationDragStartAngle, m_rotationDragStartRotation, constrained));
}

void AnnotationCanvasView::handleStep(Point point, Qt::KeyboardModifiers modifiers)
{
    const std::optional<Handle> handle = m_controller.transforms().updateResize(
        point, modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier));
    if (handle && handle != m_hoveredHandle) {
        m_hoveredHandle = handle;
        updateCursor(false, handle, modifiers);
    }
    if (m_hoveredHandle && m_hoveredHandle->kind() == Handle::Case::watermarkDial) setWatermarkDialCursor();
}

void AnnotationCanvasView::applyLensDial(double imageX)
{
    const std::optional<AnnotationElement> selected = m_controller.element(m_controller.selectedID());
    if (!selected || selected->kind.kind() != AnnotationKind::Case::magnifier) return;
    // Measured in view points, so the dial answers alike at every canvas zoom.
    m_controller.transforms().setLensZoom(
        annotation::LensDial::zoom(m_dialStartZoom, (imageX - m_dialStartImageX) * imageScale()));
}

void AnnotationCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    primaryRelease(event);
}

void AnnotationCanvasView::primaryRelease(QMouseEvent* event)
{
    if (isEditingText()) return;

    if (m_spacePanDragging) {
        m_spacePanDragging = false;
        m_controller.pointerUp();
        m_lastDragImagePoint.reset();
        if (m_controller.spacePanActive)
            setCursor(Qt::OpenHandCursor);
        else
            refreshHoverCursorForModifierChange(event->modifiers());
        update();
        return;
    }

    if (m_awaitingTextDraftEdit) {
        m_awaitingTextDraftEdit = false;
        m_lastDragImagePoint.reset();
        const auto start = m_controller.drafts().promoteTextDraftToEdit();
        if (!start) return;
        m_inlineKind = InlineKind::text;
        const std::optional<AnnotationElement> edited =
            m_controller.element(m_controller.inlineText().editingTextID());
        beginInlineField(start->anchor, start->text, start->fontSize, m_controller.style().strokeColor,
                         edited ? std::optional(edited->style) : std::nullopt);
        return;
    }

    m_controller.pointerUp();
    if (m_draggingLensDial) m_controller.endStyleGesture();
    m_draggingHandle = false;
    m_draggingRotation = false;
    m_draggingLensPan = false;
    m_draggingLensDial = false;
    m_lastDragImagePoint.reset();

    const QPointF vp = event->position();
    if (const std::optional<QUuid> pending = std::exchange(m_pendingClickEditID, std::nullopt)) {
        const QPointF moved = vp - m_mouseDownViewPoint;
        if (std::hypot(moved.x(), moved.y()) < detail::kClickEditSlop && openElementEditor(*pending)) return;
    }

    m_hoveredHandle = detail::hasSelection(m_controller) ? handleHit(vp) : std::nullopt;
    const bool overElement = m_controller.elementAt(imagePoint(vp), detail::kHitTolerance).has_value();
    updateCursor(overElement, m_hoveredHandle, event->modifiers());
    update();
}

bool AnnotationCanvasView::openElementEditor(const QUuid& id)
{
    const std::optional<AnnotationElement> element = m_controller.element(id);
    if (!element) return false;
    // Each edit opens only on the kind it is for, so the first that opens is the element's.
    if (const auto start = m_controller.inlineText().beginTextEdit(id)) {
        m_inlineKind = InlineKind::text;
        beginInlineField(annotation::ElementRotation::toWorld(start->anchor, *element), start->text,
                         start->fontSize, element->style.strokeColor, element->style);
        return true;
    }
    if (const auto start = m_controller.inlineText().beginBadgeEdit(id)) {
        m_inlineKind = InlineKind::stepBadge;
        m_inlineBadgeRadius = start->radius;
        beginInlineField(start->center, start->text,
                         annotation::StepBadgeLabel::fittedFontSize(start->text, start->radius),
                         annotation::colors::white, std::nullopt);
        return true;
    }
    return false;
}

} // namespace tulvo::editorview
