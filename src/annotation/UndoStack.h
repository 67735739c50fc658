#pragma once

// Undo and redo of annotation editing by whole snapshots: before every edit the owner records the
// document's snapshot; undo and redo swap the document's current snapshot with the nearest one in
// the history. The undo history keeps at most `limit` snapshots, and both histories together never
// more. A plain value for one owner on one thread.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo::annotation {

// The part of a document that editing changes.
struct AnnotationSnapshot {
    std::vector<AnnotationElement> elements;
    // Absent: not cropped.
    std::optional<Rect> cropRect;

    // Element by element over every field, and crops of equal area.
    bool operator==(const AnnotationSnapshot&) const = default;
};

std::size_t hashValue(const AnnotationSnapshot& snapshot);

class UndoStack {
public:
    // A limit below 1 keeps one snapshot.
    explicit UndoStack(int limit);

    bool canUndo() const { return !m_past.empty(); }
    bool canRedo() const { return !m_future.empty(); }

    // Keeps the state from before an edit, dropping the oldest beyond the limit; a new edit
    // discards the redo history.
    void record(AnnotationSnapshot snapshot);
    // The snapshot to restore, or nothing when there is nothing to undo (then nothing changes);
    // `current` becomes the next redo.
    std::optional<AnnotationSnapshot> undo(AnnotationSnapshot current);
    // The mirror of undo; `current` becomes the next undo.
    std::optional<AnnotationSnapshot> redo(AnnotationSnapshot current);
    // Changes every stored snapshot alike (the undo history oldest first, then the redo history),
    // as when the editor moves the canvas region.
    void transformAll(const std::function<void(AnnotationSnapshot&)>& change);

private:
    std::vector<AnnotationSnapshot> m_past;
    std::vector<AnnotationSnapshot> m_future;
    std::size_t m_limit;
};

} // namespace tulvo::annotation
