// Copy and paste of elements through the element clipboard the canvas shares with the annotation
// editor, pictures pasted from the desktop clipboard, and pictures dropped on the canvas.

#include "liveoverlay/LiveAnnotationCanvas.h"

#include "editor/AnnotationElementClipboard.h"
#include "editor/AnnotationImageImport.h"
#include "editor/DraggedPictures.h"
#include "editor/EditorClipboard.h"

#include <QImage>
#include <QMimeData>

namespace tulvo {

using annotation::Point;

bool LiveAnnotationCanvas::copySelection(const editor::EditorClipboard& pasteboard)
{
    return m_services.elementClipboard != nullptr &&
           m_selectionCommands.copySelected(*m_services.elementClipboard, pasteboard);
}

bool LiveAnnotationCanvas::cutSelection(const editor::EditorClipboard& pasteboard)
{
    if (m_services.elementClipboard == nullptr ||
        !m_selectionCommands.cutSelected(*m_services.elementClipboard, pasteboard))
        return false;
    notifyDocumentChange();
    return true;
}

bool LiveAnnotationCanvas::pasteClipboard(const editor::EditorClipboard& pasteboard)
{
    if (!isDrawingEnabled || m_state.textField) return false;
    using Choice = editor::AnnotationElementClipboard::Choice;
    const Choice choice = m_services.elementClipboard != nullptr
                              ? m_services.elementClipboard->choice(pasteboard)
                          : editor::AnnotationImageImport::canImport(pasteboard) ? Choice::systemImage
                                                                                 : Choice::nothing;
    if (choice == Choice::nothing) return false;
    if (choice == Choice::systemImage) return pasteImage(pasteboard);

    const std::vector<QUuid> pasted = m_selectionCommands.pasteElements(*m_services.elementClipboard);
    if (pasted.empty()) return false;
    for (const QUuid& id : pasted)
        stampBirthday(id);
    notifyDocumentChange();
    return true;
}

bool LiveAnnotationCanvas::pasteImage(const editor::EditorClipboard& pasteboard)
{
    if (!isDrawingEnabled || m_state.textField) return false;
    const int maxPixel = editor::AnnotationImageImport::maxPixel(m_document.pixelSize());
    const std::optional<annotation::AnnotationImage> image =
        editor::AnnotationImageImport::payload(pasteboard, maxPixel);
    if (!image) return false;
    std::optional<Point> anchor;
    if (pointerLocation) {
        const std::optional<Point> pointer = pointerLocation();
        const annotation::Size size = m_document.pixelSize();
        if (pointer && pointer->x >= 0 && pointer->y >= 0 && pointer->x < size.width &&
            pointer->y < size.height)
            anchor = pointer;
    }
    insertImage(*image, anchor);
    return true;
}

QUuid LiveAnnotationCanvas::insertImage(const annotation::AnnotationImage& image, std::optional<Point> anchor)
{
    if (m_state.textField) tearDownTextField();
    const double scale = backingScaleFactor ? backingScaleFactor() : kDefaultBackingScale;
    const QUuid id = m_selectionCommands.insertImage(image, anchor, scale >= 1 ? 1 / scale : 1);
    stampBirthday(id);
    notifyDocumentChange();
    return id;
}

bool LiveAnnotationCanvas::canAcceptDrop(const QMimeData& data) const
{
    if (!isDrawingEnabled) return false;
    const editor::DraggedPictures pictures(data);
    return editor::AnnotationImageImport::canImport(pictures) || pictures.imageObject().has_value();
}

bool LiveAnnotationCanvas::performDrop(const QMimeData& data, Point at)
{
    if (!isDrawingEnabled) return false;
    const int maxPixel = editor::AnnotationImageImport::maxPixel(m_document.pixelSize());
    const editor::DraggedPictures pictures(data);
    std::optional<annotation::AnnotationImage> image =
        editor::AnnotationImageImport::payload(pictures, maxPixel);
    if (!image)
        if (const std::optional<QImage> object = pictures.imageObject())
            image = editor::AnnotationImageImport::payloadFromImage(*object, maxPixel);
    if (!image) return false;
    // A drop is taken while text is typed (the typed text goes); a paste is not.
    insertImage(*image, at);
    return true;
}

} // namespace tulvo
