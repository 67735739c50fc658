#include "editorview/AnnotationCanvasView.h"

// Stubs of the hover and drawing code's side of the canvas, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editorview {

std::optional<annotation::Handle> AnnotationCanvasView::nearestMidPointHandle(annotation::Point point) const
{
    return std::nullopt;
}
bool AnnotationCanvasView::insertionSpot(const annotation::AnnotationElement& element,
                                         annotation::Point point) const
{
    return false;
}
std::optional<annotation::Handle> AnnotationCanvasView::handleHit(QPointF point) const
{
    return std::nullopt;
}
std::optional<annotation::RectHandle> AnnotationCanvasView::rotateZoneHit(QPointF point) const
{
    return std::nullopt;
}
void AnnotationCanvasView::updateCursor(bool overElement, const std::optional<annotation::Handle>& handle,
                                        Qt::KeyboardModifiers modifiers)
{
}
void AnnotationCanvasView::refreshHoverCursorForModifierChange(Qt::KeyboardModifiers modifiers) {}
void AnnotationCanvasView::setWatermarkDialCursor() {}
std::optional<QRectF> AnnotationCanvasView::interactionDirtyRect() const
{
    return std::nullopt;
}

} // namespace tulvo::editorview
