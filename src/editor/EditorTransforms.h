#pragma once

// Direct manipulation of existing elements: moving the selection (with the Shift axis lock), dragging
// a watermark's tiling, resizing and rotating the primary selection, panning a lens's source and
// setting its zoom. Holds the state of the drag under way, taken at the press; the document, the
// selection and undo stay with the controller, which owns this object and feeds it the pointer.
// Main thread only.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/SelectionHandles.h"

#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace tulvo::editor {

class AnnotationEditorController;

// How a drag of a handle resizes: Shift's constraint, Alt's growth from the centre, and whether a lens
// keeps to its own rule (always from its centre, round by a corner).
struct ResizeRules {
    bool constrained = false;
    bool fromCenter = false;
    bool lensRule = false;
};

// One drag step of a handle, from the element as it was at the press (turned or not).
struct HandleResize {
    annotation::AnnotationElement element;
    // The box handle the pointer now holds: the opposite one once it has crossed the box as it was at
    // the press, else the dragged handle.
    annotation::Handle handle;
};

// The element resized by `handle` to the pointer at `to`; the editor's and live drawing's drags both
// resize by it.
HandleResize resizeByHandle(const annotation::AnnotationElement& original, const annotation::Handle& handle,
                            annotation::Point to, ResizeRules rules);

class EditorTransforms {
public:
    explicit EditorTransforms(AnnotationEditorController& editor) : m_editor(editor) {}
    EditorTransforms(const EditorTransforms&) = delete;
    EditorTransforms& operator=(const EditorTransforms&) = delete;

    bool beginSelectionMove(annotation::Point at);
    void beginResize(const annotation::Handle& handle);
    std::optional<annotation::Handle> updateResize(annotation::Point to, bool constrained, bool fromCenter);
    void beginRotation();
    void updateRotation(double degrees);
    void beginLensPan(annotation::Point at);
    void panLens(const QUuid& id, annotation::Point from, annotation::Point to);
    void setLensZoom(double zoom);
    annotation::Size lockedMoveOffset(annotation::Size offset, bool constrained);
    annotation::Size clampWatermarkOffset(annotation::Size offset) const;

private:
    friend class AnnotationEditorController;

    // ---- Fed by the controller's pointer handling
    // The move set-up shared by a press on an element and beginSelectionMove().
    void prepareSelectionMove(annotation::Point at);
    // A press with the additive modifier on a lens pans its source from `at`.
    void startLensPan(const QUuid& id, annotation::Point at);
    // Feeds a drag step to a lens pan or a watermark drag; false when neither is under way.
    bool dragLensOrWatermark(annotation::Point to, bool constrained);
    // Feeds a drag step to a selection move; false when none is under way.
    bool dragSelection(annotation::Point to, bool constrained);
    // Ends the lens pan and the resize at a release; true when a resize was under way.
    bool releaseLensAndResize();
    // Forgets the move and its axis lock.
    void endMove();
    void resetAxisLock() { m_moveAxisHorizontal.reset(); }

    void moveSelectionStep(annotation::Point to, bool constrained);
    void dragWatermark(annotation::Point to, bool constrained);

    AnnotationEditorController& m_editor;
    std::optional<annotation::Point> m_moveStart;
    std::map<QUuid, annotation::Geometry> m_moveOriginalGeometries;
    std::map<QUuid, std::vector<annotation::Point>> m_moveOriginalMidPoints;
    struct WatermarkMove {
        QUuid id;
        annotation::Point grab;
        annotation::Size offset;
    };
    std::optional<WatermarkMove> m_watermarkMove;
    std::optional<QUuid> m_lensPanID;
    std::optional<annotation::Point> m_lensPanLast;
    std::optional<annotation::Handle> m_activeHandle;
    std::optional<annotation::AnnotationElement> m_resizeOriginalElement;
    std::optional<bool> m_moveAxisHorizontal;
};

} // namespace tulvo::editor
