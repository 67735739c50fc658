#include "editorview/AnnotationCanvasView.h"

// Stubs of the canvas's press, key and drop handling, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editorview {

void AnnotationCanvasView::mousePressEvent(QMouseEvent* event) {}
void AnnotationCanvasView::mouseReleaseEvent(QMouseEvent* event) {}
void AnnotationCanvasView::mouseDoubleClickEvent(QMouseEvent* event) {}
void AnnotationCanvasView::keyPressEvent(QKeyEvent* event) {}
void AnnotationCanvasView::keyReleaseEvent(QKeyEvent* event) {}
void AnnotationCanvasView::dragEnterEvent(QDragEnterEvent* event) {}
void AnnotationCanvasView::dragMoveEvent(QDragMoveEvent* event) {}
void AnnotationCanvasView::dropEvent(QDropEvent* event) {}
void AnnotationCanvasView::mouseDragEvent(QMouseEvent* event) {}
bool AnnotationCanvasView::isEditingText() const
{
    return false;
}
std::optional<AnnotationCanvasView::InlineFieldSnapshot> AnnotationCanvasView::inlineFieldSnapshot() const
{
    return std::nullopt;
}
void AnnotationCanvasView::inlineFieldFontSizeChanged(double fontSize) {}
void AnnotationCanvasView::refreshInlineFieldAfterControllerChange() {}

} // namespace tulvo::editorview
