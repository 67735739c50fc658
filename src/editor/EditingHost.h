#pragma once

// What moving, resizing and inline editing of elements and the selection's commands work on: a
// document, its selection and the undo group an edit is recorded in. The annotation editor's
// controller is one host, the live canvas another; EditorTransforms, EditorInlineText and
// EditorSelectionCommands work through it, so both draw surfaces share one way of moving, resizing,
// retyping, deleting, duplicating and reordering elements. The style controls and their memory are not part
// of it: a host that has them (the editor) hands its EditorStyle to those objects beside the host. Main
// thread only.

#include "annotation/AnnotationDocument.h"
#include "annotation/AnnotationElement.h"

#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tulvo::editor {

class EditingHost {
public:
    virtual ~EditingHost() = default;

    // ---- The document
    virtual const annotation::AnnotationDocument& editedDocument() const = 0;
    // Every change of the document goes through here, so the host sees it.
    virtual void modifyDocument(const std::function<void(annotation::AnnotationDocument&)>& change) = 0;
    // The style a new element (a placed text, a new watermark) gets.
    virtual annotation::AnnotationStyle newElementStyle() const = 0;
    // Adds a new element where the host's drawing order puts it.
    virtual void insertElement(const annotation::AnnotationElement& element) = 0;

    // ---- The selection
    virtual std::optional<QUuid> primarySelection() const = 0;
    virtual const std::set<QUuid>& coSelection() const = 0;
    virtual void setPrimarySelection(std::optional<QUuid> primary) = 0;
    virtual void setCoSelection(std::set<QUuid> co) = 0;
    void clearCoSelection() { setCoSelection({}); }
    // The co-selected ids, then the primary when not among them.
    std::vector<QUuid> selectedIDs() const;

    // ---- Undo
    // Takes the document as it is now as the start of one undo step.
    virtual void beginUndoGroup() = 0;
    // Records the step begun by beginUndoGroup() when the document changed since, and ends it.
    virtual void commitUndoGroup() = 0;
    // Puts back the document the step began with and ends it; false when no step was begun.
    virtual bool revertUndoGroup() = 0;
    // Records `before` as one undo step of its own.
    virtual void recordUndoStep(const annotation::AnnotationSnapshot& before) = 0;
    // Runs `change` as one step of a burst of small edits (arrow-key moves), which the host records
    // as one undo step once the burst rests.
    virtual void changeInBurst(const std::function<void()>& change) = 0;

    // What the host shows changed (it repaints).
    virtual void elementsChanged() = 0;

    // ---- Read through editedDocument()
    std::optional<std::size_t> elementIndex(const QUuid& id) const;
    const annotation::AnnotationElement* findElement(const QUuid& id) const;

protected:
    EditingHost() = default;
    EditingHost(const EditingHost&) = default;
    EditingHost& operator=(const EditingHost&) = default;
};

} // namespace tulvo::editor
