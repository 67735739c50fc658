#include "editor/AnnotationElementClipboard.h"

#include "annotation/AnnotationTool.h"
#include "editor/AnnotationImageImport.h"
#include "editor/EditorClipboard.h"

#include <QUuid>

namespace tulvo::editor {

void AnnotationElementClipboard::copy(std::vector<annotation::AnnotationElement> elements,
                                      const EditorClipboard& clipboard)
{
    if (elements.empty()) return;
    m_elements = std::move(elements);
    m_changeCount = clipboard.changeCount();
}

AnnotationElementClipboard::Choice AnnotationElementClipboard::choice(const EditorClipboard& clipboard) const
{
    if (holdsNewestCopy(clipboard)) return Choice::elements;
    if (AnnotationImageImport::canImport(clipboard)) return Choice::systemImage;
    if (!m_elements.empty()) return Choice::elements;
    return Choice::nothing;
}

bool AnnotationElementClipboard::holdsNewestCopy(const EditorClipboard& clipboard) const
{
    return !m_elements.empty() && m_changeCount && *m_changeCount == clipboard.changeCount();
}

std::vector<annotation::AnnotationElement> AnnotationElementClipboard::take(annotation::Size offset)
{
    for (annotation::AnnotationElement& element : m_elements) {
        element = translated(element, offset);
        element.id = QUuid::createUuid();
    }
    return m_elements;
}

annotation::AnnotationElement
AnnotationElementClipboard::translated(const annotation::AnnotationElement& element, annotation::Size offset)
{
    const annotation::Point by{offset.width, offset.height};
    annotation::AnnotationElement moved = element;
    moved.geometry = annotation::ToolDraft::translate(element.geometry, offset);
    if (moved.style.leaderTip) moved.style.leaderTip = *moved.style.leaderTip + by;
    // Bend points are image points like the ends they bend between; left behind, a copy of a bent
    // arrow would curve back to where the original lies.
    if (moved.style.midPoints)
        for (annotation::Point& point : *moved.style.midPoints)
            point = point + by;
    return moved;
}

} // namespace tulvo::editor
