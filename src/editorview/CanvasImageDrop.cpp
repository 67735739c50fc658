// Pictures dropped on the canvas or pasted into it become image elements.

#include "editor/AnnotationEditorController.h"
#include "editor/AnnotationImageImport.h"
#include "editor/DraggedPictures.h"
#include "editor/EditorClipboard.h"
#include "editorview/AnnotationCanvasView.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>

namespace tulvo::editorview {

bool AnnotationCanvasView::acceptsDrop(const QMimeData* data) const
{
    if (!data || isEditingText() || m_controller.ocrMode) return false;
    const editor::DraggedPictures pictures(*data);
    return editor::AnnotationImageImport::canImport(pictures) || data->hasImage();
}

void AnnotationCanvasView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void AnnotationCanvasView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void AnnotationCanvasView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!acceptsDrop(data)) {
        event->ignore();
        return;
    }
    const int bound = editor::AnnotationImageImport::maxPixel(m_controller.document->pixelSize());
    const editor::DraggedPictures pictures(*data);
    std::optional<annotation::AnnotationImage> payload =
        editor::AnnotationImageImport::payload(pictures, bound);
    if (!payload)
        if (const std::optional<QImage> image = pictures.imageObject())
            payload = editor::AnnotationImageImport::payloadFromImage(*image, bound);
    if (!payload) {
        event->ignore();
        return;
    }
    m_controller.insertImage(*payload, imagePoint(event->position()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

std::optional<annotation::Point> AnnotationCanvasView::pasteAnchor() const
{
    // At the pointer when it is over the picture; otherwise the controller centres it.
    const QPointF pointer = mapFromGlobal(QCursor::pos());
    if (window() && window()->isVisible() && contentRect().contains(pointer)) return imagePoint(pointer);
    return std::nullopt;
}

bool AnnotationCanvasView::pasteSystemImage(std::optional<annotation::Point> anchor)
{
    const editor::EditorServices& services = m_controller.services();
    if (!services.clipboard) return false;
    // The clipboard's file or bytes go the way a drop's do: same payload, same bounds.
    const int bound = editor::AnnotationImageImport::maxPixel(m_controller.document->pixelSize());
    const std::optional<annotation::AnnotationImage> payload =
        editor::AnnotationImageImport::payload(*services.clipboard, bound);
    if (!payload) return false;
    m_controller.insertImage(*payload, anchor);
    return true;
}

} // namespace tulvo::editorview
