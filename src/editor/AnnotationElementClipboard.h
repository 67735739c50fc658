#pragma once

// Elements copied in one editor and pasted in another (or the same) one, one per process. A copy
// remembers the clipboard's change count: once something else was copied, a paste prefers what the
// desktop clipboard holds.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo::editor {

class EditorClipboard;

class AnnotationElementClipboard {
public:
    enum class Choice { elements, systemImage, nothing };

    void copy(std::vector<annotation::AnnotationElement> elements, const EditorClipboard& clipboard);
    Choice choice(const EditorClipboard& clipboard) const;
    // The copied elements moved by `offset`, with fresh ids.
    std::vector<annotation::AnnotationElement> take(annotation::Size offset);
    static annotation::AnnotationElement translated(const annotation::AnnotationElement& element,
                                                    annotation::Size offset);
    bool isEmpty() const { return m_elements.empty(); }

private:
    std::vector<annotation::AnnotationElement> m_elements;
    std::optional<std::int64_t> m_changeCount;
    int m_pasteCount = 0;
};

} // namespace tulvo::editor
