#pragma once

// Elements copied in one editor and pasted in another (or the same) one, one per process. A copy
// remembers the clipboard's change count: once something else was copied, a paste prefers what the
// desktop clipboard holds. Nothing is ever written to the desktop clipboard. Main thread only.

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

    // Replaces what was copied; an empty list changes nothing.
    void copy(std::vector<annotation::AnnotationElement> elements, const EditorClipboard& clipboard);
    // What a paste would insert: the copied elements while nothing else was copied since, else an
    // image the clipboard holds, else the copied elements again.
    Choice choice(const EditorClipboard& clipboard) const;
    // Whether the copied elements are the newest copy: nothing else was copied since.
    bool holdsNewestCopy(const EditorClipboard& clipboard) const;
    // The copied elements moved by `offset`, with fresh ids; they are kept so, so the next paste
    // lands one offset further on.
    std::vector<annotation::AnnotationElement> take(annotation::Size offset);
    // The element moved by `offset`: its geometry, its leader tip and its bend points; same id.
    static annotation::AnnotationElement translated(const annotation::AnnotationElement& element,
                                                    annotation::Size offset);
    bool isEmpty() const { return m_elements.empty(); }

private:
    std::vector<annotation::AnnotationElement> m_elements;
    std::optional<std::int64_t> m_changeCount;
};

} // namespace tulvo::editor
