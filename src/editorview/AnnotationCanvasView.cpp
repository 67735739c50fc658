#include "editorview/AnnotationCanvasView.h"

#include "editor/AnnotationEditorController.h"

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editorview {

AnnotationCanvasView::AnnotationCanvasView(editor::AnnotationEditorController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
}
AnnotationCanvasView::~AnnotationCanvasView() = default;
QRectF AnnotationCanvasView::contentRect() const
{
    return rect();
}
double AnnotationCanvasView::imageScale() const
{
    return 1;
}
annotation::Point AnnotationCanvasView::imagePoint(QPointF viewPoint) const
{
    return {viewPoint.x(), viewPoint.y()};
}
QPointF AnnotationCanvasView::viewPoint(annotation::Point imagePoint) const
{
    return {imagePoint.x, imagePoint.y};
}
annotation::Rect AnnotationCanvasView::imageRect(const QRectF& viewRect) const
{
    return {};
}
QRectF AnnotationCanvasView::viewRect(const annotation::Rect& imageRect) const
{
    return {};
}
void AnnotationCanvasView::controllerDidChange()
{
    update();
}
bool AnnotationCanvasView::adjustSize(double step)
{
    return false;
}
void AnnotationCanvasView::paintEvent(QPaintEvent* event) {}
void AnnotationCanvasView::wheelEvent(QWheelEvent* event) {}
void AnnotationCanvasView::mouseMoveEvent(QMouseEvent* event) {}
void AnnotationCanvasView::leaveEvent(QEvent* event) {}

} // namespace tulvo::editorview
