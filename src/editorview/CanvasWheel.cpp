// The wheel, the trackpad's scroll and its pinch as the canvas's quick adjusters: the opacity of the
// element under the pointer (with Ctrl), the width of a hovered callout leader, the size of the
// open field, the selection or the current tool, and with the select tool the zoom.

#include "editorview/AnnotationCanvasView.h"

#include "annotation/HitTesting.h"
#include "core/MainQueue.h"
#include "editor/AnnotationEditorController.h"
#include "widgets/CanvasCursors.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>

namespace tulvo::editorview {

namespace {

// One notch of a mouse wheel, in Qt's eighths of a degree.
constexpr double kWheelLine = 120;
// Trackpads report points: ten of them are one step.
constexpr double kWheelPreciseStep = 0.1;
constexpr double kWheelShiftFactor = 10;
constexpr double kWheelZoomPerStep = 0.04;
constexpr double kMinCanvasZoom = 1;
constexpr double kMaxCanvasZoom = 6;
// A pinch's magnification to steps.
constexpr double kPinchSteps = 20;
constexpr double kWheelLeaderTolerance = 6;

bool toolDrawsWithBrush(annotation::AnnotationTool tool)
{
    return tool == annotation::AnnotationTool::freehand || tool == annotation::AnnotationTool::highlighter;
}

} // namespace

void AnnotationCanvasView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    double delta = 0;
    if (!event->pixelDelta().isNull()) {
        const QPoint pixels = event->pixelDelta();
        delta = (pixels.y() != 0 ? pixels.y() : pixels.x()) * kWheelPreciseStep;
    } else {
        const QPoint angle = event->angleDelta();
        delta = (angle.y() != 0 ? angle.y() : angle.x()) / kWheelLine;
    }
    if (delta == 0) return;
    const double amount = event->modifiers().testFlag(Qt::ShiftModifier) ? delta * kWheelShiftFactor : delta;
    const QPointF at = event->position();
    if (event->modifiers().testFlag(Qt::ControlModifier) && !isEditingText()) {
        adjustOpacityAtCursor(at, amount);
        return;
    }
    if (adjustLeaderIfHovering(at, amount) || adjustSize(amount)) return;
    if (m_controller.tool() != annotation::AnnotationTool::select) return;
    if (onRegionZoom) {
        onRegionZoom(delta);
        return;
    }
    m_zoomScale = std::clamp(m_zoomScale * (1 + kWheelZoomPerStep * delta), kMinCanvasZoom, kMaxCanvasZoom);
    update();
}

bool AnnotationCanvasView::event(QEvent* event)
{
    if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() != Qt::ZoomNativeGesture || gesture->value() == 0 ||
        !rect().contains(gesture->position().toPoint()))
        return QWidget::event(event);
    const bool shift = gesture->modifiers().testFlag(Qt::ShiftModifier);
    const double delta = gesture->value() * kPinchSteps * (shift ? kWheelShiftFactor : 1);
    const QPointF at = gesture->position();
    bool used = true;
    if (gesture->modifiers().testFlag(Qt::ControlModifier) && !isEditingText())
        adjustOpacityAtCursor(at, delta);
    else
        used = adjustLeaderIfHovering(at, delta) || adjustSize(delta);
    event->setAccepted(used);
    return used || QWidget::event(event);
}

void AnnotationCanvasView::adjustOpacityAtCursor(QPointF point, double amount)
{
    std::optional<QUuid> target = m_hoveredID;
    if (!target) target = m_controller.selectedID;
    if (!target) return;
    if (const std::optional<double> opacity = m_controller.adjustOpacity(*target, amount))
        showOpacityReadout(*opacity, point);
}

bool AnnotationCanvasView::adjustLeaderIfHovering(QPointF point, double amount)
{
    if (isEditingText()) return false;
    std::optional<QUuid> target = m_hoveredID;
    if (!target) target = m_controller.selectedID;
    if (!target) return false;
    const std::optional<annotation::AnnotationElement> element = m_controller.element(*target);
    if (!element || !annotation::HitTesting::isOverLeader(*element, imagePoint(point), kWheelLeaderTolerance))
        return false;
    m_controller.adjustLeaderWidth(*target, amount);
    return true;
}

bool AnnotationCanvasView::adjustSize(double step)
{
    if (isEditingText()) {
        inlineFieldFontSizeChanged(m_controller.inlineText().adjustEditingFontSize(step));
        return true;
    }
    if (m_controller.selectedID.get()) {
        m_controller.adjustPrimaryProperty(step);
        refreshBrushCursorAfterAdjust();
        return true;
    }
    if (m_controller.tool() == annotation::AnnotationTool::select) return false;
    m_controller.adjustToolProperty(step);
    refreshBrushCursorAfterAdjust();
    return true;
}

void AnnotationCanvasView::refreshBrushCursorAfterAdjust()
{
    if (!toolDrawsWithBrush(m_controller.tool())) return;
    setCursor(m_cursors->brushCursor(brushDiameter(), m_controller.style().strokeColor));
    // Once more after the event, in case the desktop put its own cursor back meanwhile.
    m_controller.services().mainQueue->async(m_lifetime, [this] {
        if (toolDrawsWithBrush(m_controller.tool()))
            setCursor(m_cursors->brushCursor(brushDiameter(), m_controller.style().strokeColor));
    });
}

} // namespace tulvo::editorview
