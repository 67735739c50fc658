#pragma once

// The commands on the selection that every drawing surface offers: select all and clear, delete,
// duplicate, copy, cut and paste through the element clipboard, a picture put in, the drawing order,
// the arrow-key move, a restyle of the selected elements and removing every element. They work through an
// editing host, so the annotation editor and live drawing run the same commands on their own documents,
// selections and undo histories; where the two surfaces behave differently, the host names its rules once,
// when it makes the object.
//
// Each command that changes the document is one undo step on the host's history (the arrow-key
// move one step of the host's burst of small edits), tells the host through elementsChanged() and
// returns whether it did anything. Main thread only.

#include "annotation/AnnotationElement.h"
#include "editor/SelectionCommands.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::annotation {
class AnnotationImage;
}

namespace tulvo::editor {

class AnnotationElementClipboard;
class EditorClipboard;
class EditingHost;

class EditorSelectionCommands {
public:
    // How a surface's commands differ from another's.
    struct Rules {
        SelectionCommands::LayerOrder layerOrder = SelectionCommands::LayerOrder::primaryKeepingEffectsBelow;
        // With `primary` a duplicate, a copy and a cut take the primary alone, and a duplicate, a
        // paste or a picture put in becomes the primary while the rest of the selection stays
        // selected; with `selection` they take the whole selection, and what is made becomes the
        // whole selection.
        SelectionCommands::DuplicateScope duplicateScope = SelectionCommands::DuplicateScope::primary;
        SelectionCommands::CopiedLeader copiedLeader = SelectionCommands::CopiedLeader::movesAlong;
        SelectionCommands::Placement duplicatePlacement = SelectionCommands::Placement::effectsStayBelow;
        // How far right and down a duplicate or a paste lands from its original.
        annotation::Size duplicateOffset{16, 16};
    };

    EditorSelectionCommands(EditingHost& host, Rules rules);

    // Selects every element, the topmost as primary; false without elements.
    bool selectAll();
    // False when nothing was selected.
    bool clearSelection();
    // Removes the selected elements; the selection goes. False when none of them exists.
    bool deleteSelected();
    bool duplicateSelected();
    // Puts what a duplicate would copy into `elements`, noting `clipboard`'s change count; the
    // desktop clipboard is not written. False when none of it exists.
    bool copySelected(AnnotationElementClipboard& elements, const EditorClipboard& clipboard);
    // Copies, then deletes the selection; false when nothing was copied.
    bool cutSelected(AnnotationElementClipboard& elements, const EditorClipboard& clipboard);
    // Inserts the copied elements one offset further on, selected; the ids of the inserted elements,
    // none when nothing was copied.
    std::vector<QUuid> pasteElements(AnnotationElementClipboard& elements);
    // Inserts the picture as a selected image element fitted into the canvas around `at` (image
    // point; none: the centre), at `pointsPerPixel` of its pixels; its id.
    QUuid insertImage(const annotation::AnnotationImage& image, std::optional<annotation::Point> at,
                      double pointsPerPixel);
    // One step, or to the front (forward) or back, in the drawing order.
    bool changeLayer(bool forward, bool toEdge);
    bool nudge(double dx, double dy);
    // Applies `change` to every selected element that exists; one undo step when any element
    // changed, none when every element stayed as it was. False without such elements.
    bool restyle(const std::function<void(annotation::AnnotationElement&)>& change);
    // Removes every element; the selection goes. False when there was none.
    bool deleteAll();

private:
    // The selected ids whose elements exist, in the selection's order.
    std::vector<QUuid> existingSelection() const;
    // Replaces the element list as one undo step.
    void replaceElements(std::vector<annotation::AnnotationElement> elements);
    // Inserts `made` as one undo step and selects it as the rules say.
    void insertSelected(const std::vector<annotation::AnnotationElement>& made);

    EditingHost& m_host;
    Rules m_rules;
};

} // namespace tulvo::editor
