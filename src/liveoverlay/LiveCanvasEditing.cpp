#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/AnnotationTool.h"
#include "editor/ElementSelection.h"
#include "editor/SelectionCommands.h"

#include <algorithm>

namespace tulvo {

using annotation::AnnotationElement;

bool LiveAnnotationCanvas::hasStrokes() const
{
    return !m_document.elements.empty();
}

void LiveAnnotationCanvas::clearSelection()
{
    if (!hasSelection()) return;
    m_state.selectedID.reset();
    m_state.coSelectedIDs.clear();
    setNeedsDisplay();
}

void LiveAnnotationCanvas::selectAllElements()
{
    if (m_document.elements.empty()) return;
    if (m_state.textField) tearDownTextField();
    if (m_document.elements.empty()) return;
    m_state.coSelectedIDs.clear();
    for (const AnnotationElement& each : m_document.elements)
        m_state.coSelectedIDs.insert(each.id);
    m_state.selectedID = m_document.elements.back().id;
    m_state.coSelectedIDs.erase(*m_state.selectedID);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::pruneDanglingSelection()
{
    editor::ElementSelection::prune(m_state.selectedID, m_state.coSelectedIDs,
                                    [this](const QUuid& id) { return element(id) != nullptr; });
}

void LiveAnnotationCanvas::deleteSelection()
{
    const std::vector<QUuid> ids = allSelectedIDs();
    if (ids.empty()) return;
    m_undoStack.record(m_document.snapshot());
    editor::SelectionCommands::erase(m_document.elements, ids);
    m_state.selectedID.reset();
    m_state.coSelectedIDs.clear();
    setNeedsDisplay();
    notifyDocumentChange();
}

void LiveAnnotationCanvas::duplicateSelection()
{
    if (resolvedSelection().empty()) return;
    m_undoStack.record(m_document.snapshot());
    // Live drawing copies the whole selection, on top of everything; a copied badge's leader keeps
    // pointing at what the original points at.
    const std::vector<QUuid> copies = editor::SelectionCommands::duplicate(
        m_document.elements, m_state.selectedID, allSelectedIDs(),
        editor::SelectionCommands::DuplicateScope::selection,
        editor::SelectionCommands::CopiedLeader::keepsItsTarget, editor::SelectionCommands::Placement::onTop,
        {kDuplicateOffset, kDuplicateOffset});
    m_state.selectedID = copies.back();
    m_state.coSelectedIDs = std::set<QUuid>(copies.begin(), copies.end() - 1);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::changeSelectionLayer(bool forward, bool toEdge)
{
    const annotation::AnnotationSnapshot kept = m_document.snapshot();
    // Live drawing moves the whole selection together.
    if (!editor::SelectionCommands::changeLayer(m_document.elements, m_state.selectedID, allSelectedIDs(),
                                                forward, toEdge,
                                                editor::SelectionCommands::LayerOrder::wholeSelectionAsBlock))
        return;
    m_undoStack.record(kept);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::nudgeSelection(double dx, double dy)
{
    const std::vector<AnnotationElement> selection = resolvedSelection();
    if (selection.empty()) return;
    if (!m_state.wheelBaseline) m_state.wheelBaseline = m_document.snapshot();
    const annotation::Size canvas = m_document.pixelSize();
    for (const AnnotationElement& selected : selection)
        editor::SelectionCommands::nudge(*mutableElement(selected.id), {dx, dy}, canvas);
    m_state.gestureChanged = true;
    setNeedsDisplay();
    armWheelCommit();
}

void LiveAnnotationCanvas::undo()
{
    if (m_state.textField) {
        // The first undo only discards the text being typed.
        tearDownTextField();
        return;
    }
    commitPendingWheelGesture();
    applyRestored(m_undoStack.undo(m_document.snapshot()));
}

void LiveAnnotationCanvas::redo()
{
    if (m_state.textField) return;
    commitPendingWheelGesture();
    applyRestored(m_undoStack.redo(m_document.snapshot()));
}

void LiveAnnotationCanvas::applyRestored(const std::optional<annotation::AnnotationSnapshot>& restored)
{
    if (!restored) return;
    m_document.apply(*restored);
    pruneDanglingSelection();
    stampMissingBirthdays();
    ensureExpiry();
    setNeedsDisplay();
    notifyDocumentChange();
}

void LiveAnnotationCanvas::clear()
{
    if (m_state.textField) tearDownTextField();
    clearLaser();
    if (m_document.elements.empty()) return;
    m_undoStack.record(m_document.snapshot());
    m_document.elements.clear();
    m_state.birthdays.clear();
    if (m_state.expiryTimer) m_state.expiryTimer->invalidate();
    m_state.expiryTimer.reset();
    m_state.selectedID.reset();
    m_state.coSelectedIDs.clear();
    setNeedsDisplay();
    notifyDocumentChange();
}

void LiveAnnotationCanvas::endStroke()
{
    if (m_state.dragMode.kind() != DragMode::Case::none) finishGesture();
}

} // namespace tulvo
