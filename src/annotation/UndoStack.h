#pragma once

// Undo and redo of annotation editing by whole snapshots: before every edit the owner records the
// document's snapshot; undo and redo swap the document's current snapshot with the nearest one in
// the history. The undo history keeps at most `limit` snapshots, and both histories together never
// more. A plain value for one owner on one thread.
//
// Merging: a step recorded with a merge id joins the step on top when that step has the same id, is
// still open (nothing was recorded, undone or redone since, and it was not closed) and its last step
// is less than the merge window old; the joined step keeps the older "before". A step that merges
// back to the state its command started from removes that command, as QUndoStack drops an obsolete
// command. Times are the owner's clock, in seconds.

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
    // Records a step with a merge id: joins the open step of the same id (see above), else records
    // `before` as a new step and opens it; a step that changes nothing records nothing.
    void recordMerging(AnnotationSnapshot before, const AnnotationSnapshot& after, int mergeId, double now,
                       double window);
    // Nothing merges into the step on top any more.
    void closeMerging() { m_open.reset(); }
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
    struct OpenStep {
        int mergeId;
        double lastStep;
    };
    // The step on top that a step of the same id may still join.
    std::optional<OpenStep> m_open;
};

} // namespace tulvo::annotation
