#include "editor/AnnotationElementClipboard.h"

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

void AnnotationElementClipboard::copy(std::vector<annotation::AnnotationElement> elements,
                                      const EditorClipboard& clipboard)
{
}
AnnotationElementClipboard::Choice AnnotationElementClipboard::choice(const EditorClipboard& clipboard) const
{
    return Choice::nothing;
}
std::vector<annotation::AnnotationElement> AnnotationElementClipboard::take(annotation::Size offset)
{
    return {};
}
annotation::AnnotationElement
AnnotationElementClipboard::translated(const annotation::AnnotationElement& element, annotation::Size offset)
{
    return element;
}

} // namespace tulvo::editor
