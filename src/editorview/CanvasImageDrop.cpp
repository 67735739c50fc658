// Pictures dropped on the canvas or pasted into it become image elements.

#include "editor/AnnotationEditorController.h"
#include "editor/AnnotationImageImport.h"
#include "editor/EditorClipboard.h"
#include "editorview/AnnotationCanvasView.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace tulvo::editorview {

namespace canvas_drop_detail {

// What a drag carries, seen as a clipboard: the first local image file it names, and the picture
// bytes it holds (PNG first). Read only; nothing is written to a drag.
class DraggedPictures final : public editor::EditorClipboard {
public:
    explicit DraggedPictures(const QMimeData& data) : m_data(data) {}

    std::int64_t changeCount() const override { return 0; }

    std::optional<QString> imageFilePath() const override
    {
        if (!m_data.hasUrls()) return std::nullopt;
        const QMimeDatabase types;
        for (const QUrl& url : m_data.urls()) {
            if (!url.isLocalFile()) continue;
            // Judged by the name alone: the file is only opened, carefully, when it is dropped.
            const QString path = url.toLocalFile();
            if (types.mimeTypeForFile(path, QMimeDatabase::MatchExtension)
                    .name()
                    .startsWith(QStringLiteral("image/")))
                return path;
        }
        return std::nullopt;
    }

    std::optional<QByteArray> imageData() const override
    {
        if (m_data.hasFormat(QStringLiteral("image/png"))) return m_data.data(QStringLiteral("image/png"));
        for (const QString& format : m_data.formats())
            if (format.startsWith(QStringLiteral("image/"))) {
                const QByteArray bytes = m_data.data(format);
                if (!bytes.isEmpty()) return bytes;
            }
        return std::nullopt;
    }

    bool writeOwnText(const QString&) override { return false; }

    // A picture handed over as an image object rather than bytes.
    std::optional<QImage> imageObject() const
    {
        if (!m_data.hasImage()) return std::nullopt;
        const QImage image = qvariant_cast<QImage>(m_data.imageData());
        if (image.isNull()) return std::nullopt;
        return image;
    }

private:
    const QMimeData& m_data;
};

} // namespace canvas_drop_detail

namespace drop_detail = canvas_drop_detail;

bool AnnotationCanvasView::acceptsDrop(const QMimeData* data) const
{
    if (!data || isEditingText() || m_controller.ocrMode) return false;
    const drop_detail::DraggedPictures pictures(*data);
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
    const drop_detail::DraggedPictures pictures(*data);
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

bool AnnotationCanvasView::pasteSystemImage()
{
    const editor::EditorServices& services = m_controller.services();
    if (!services.clipboard) return false;
    const int bound = editor::AnnotationImageImport::maxPixel(m_controller.document->pixelSize());
    const std::optional<annotation::AnnotationImage> payload =
        editor::AnnotationImageImport::payload(*services.clipboard, bound);
    if (!payload) return false;
    // At the pointer when it is over the picture; otherwise the controller centres it.
    std::optional<annotation::Point> anchor;
    const QPointF pointer = mapFromGlobal(QCursor::pos());
    if (window() && window()->isVisible() && contentRect().contains(pointer)) anchor = imagePoint(pointer);
    m_controller.insertImage(*payload, anchor);
    return true;
}

} // namespace tulvo::editorview
