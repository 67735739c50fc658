#pragma once

// Direct manipulation of existing elements: moving the selection (with the Shift axis lock), dragging
// a watermark's tiling, resizing and rotating the primary selection, panning a lens's source and
// setting its zoom. Holds the state of the drag under way, taken at the press; the document, the
// selection and undo stay with the host (the editor's controller, the live canvas), which owns this
// object and feeds it the pointer. Main thread only.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/SelectionHandles.h"

#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace tulvo::editor {

class EditingHost;
class EditorStyle;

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

// A drag moving selected elements, every step from where they were at the press: each geometry
// moves and a stroke's bend points go with it, while a callout's leader tip stays where it points; a
// watermark selected alone shifts its tiling instead, kept on the canvas, and one in a group stays.
// Shift locks the move onto the axis the pointer first leaves along. The editor's drags and live
// drawing's both move by it.
class SelectionMove {
public:
    // Takes the selected elements of `elements` as they are at the press at `at`; `alone` is the
    // primary when nothing else is selected.
    void begin(const std::vector<annotation::AnnotationElement>& elements, const std::vector<QUuid>& selected,
               const std::optional<QUuid>& alone, annotation::Point at);
    // Whether a drag step moves geometries, or a watermark's tiling.
    bool movesElements() const { return m_start && !m_originalGeometries.empty(); }
    bool movesWatermark() const { return m_watermark.has_value(); }
    // Moves the geometries to follow the pointer at `to`.
    void moveElements(std::vector<annotation::AnnotationElement>& elements, annotation::Point to,
                      bool constrained);
    // Shifts the lone watermark's tiling to follow the pointer at `to` on a canvas of `canvas`.
    void moveWatermark(std::vector<annotation::AnnotationElement>& elements, annotation::Point to,
                       bool constrained, annotation::Size canvas);
    // The offset as the axis lock lets it through: with `constrained` the axis is chosen once the
    // offset leaves the press by more than half a point, and kept; without it the lock is forgotten.
    annotation::Size lockedOffset(annotation::Size offset, bool constrained);
    void resetAxisLock() { m_axisHorizontal.reset(); }
    // Forgets the move and its axis lock.
    void end();

private:
    std::optional<annotation::Point> m_start;
    std::map<QUuid, annotation::Geometry> m_originalGeometries;
    std::map<QUuid, std::vector<annotation::Point>> m_originalMidPoints;
    struct WatermarkMove {
        QUuid id;
        annotation::Point grab;
        annotation::Size offset;
    };
    std::optional<WatermarkMove> m_watermark;
    std::optional<bool> m_axisHorizontal;
};

class EditorTransforms {
public:
    // `style`: the host's style controls, which show a resized element's values and remember a
    // lens zoom; none for a host without them.
    EditorTransforms(EditingHost& host, EditorStyle* style) : m_host(host), m_style(style) {}
    EditorTransforms(const EditorTransforms&) = delete;
    EditorTransforms& operator=(const EditorTransforms&) = delete;

    // Begins an undo step and moves the selection from `at`; false with nothing selected.
    bool beginSelectionMove(annotation::Point at);
    // Begins an undo step and resizes the primary selection by the handle.
    void beginResize(const annotation::Handle& handle);
    // The editor's rule: Alt grows from the centre, a lens keeps to its own rule.
    std::optional<annotation::Handle> updateResize(annotation::Point to, bool constrained, bool fromCenter);
    // One drag step of the resize under way by `rules`: the box handle the pointer now holds, or none
    // when no resize is under way.
    std::optional<annotation::Handle> updateResize(annotation::Point to, ResizeRules rules);
    void beginRotation();
    void updateRotation(double degrees);
    void beginLensPan(annotation::Point at);
    void panLens(const QUuid& id, annotation::Point from, annotation::Point to);
    void setLensZoom(double zoom);
    annotation::Size lockedMoveOffset(annotation::Size offset, bool constrained);
    annotation::Size clampWatermarkOffset(annotation::Size offset) const;

    // ---- Fed by the host's pointer handling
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
    void endMove() { m_move.end(); }
    void resetAxisLock() { m_move.resetAxisLock(); }

private:
    EditingHost& m_host;
    EditorStyle* m_style;
    SelectionMove m_move;
    std::optional<QUuid> m_lensPanID;
    std::optional<annotation::Point> m_lensPanLast;
    std::optional<annotation::Handle> m_activeHandle;
    std::optional<annotation::AnnotationElement> m_resizeOriginalElement;
};

} // namespace tulvo::editor
