#include "liveoverlay/LiveAnnotationCanvas.h"

#include "editor/ElementSelection.h"

namespace tulvo {

bool LiveAnnotationCanvas::hasStrokes() const
{
    return !m_document.elements.empty();
}

void LiveAnnotationCanvas::clearSelection()
{
    m_selectionCommands.clearSelection();
}

void LiveAnnotationCanvas::selectAllElements()
{
    if (m_document.elements.empty()) return;
    if (m_state.textField) tearDownTextField();
    m_selectionCommands.selectAll();
}

void LiveAnnotationCanvas::pruneDanglingSelection()
{
    editor::ElementSelection::prune(m_state.selectedID, m_state.coSelectedIDs,
                                    [this](const QUuid& id) { return element(id) != nullptr; });
}

void LiveAnnotationCanvas::deleteSelection()
{
    if (m_selectionCommands.deleteSelected()) notifyDocumentChange();
}

void LiveAnnotationCanvas::duplicateSelection()
{
    m_selectionCommands.duplicateSelected();
}

void LiveAnnotationCanvas::changeSelectionLayer(bool forward, bool toEdge)
{
    m_selectionCommands.changeLayer(forward, toEdge);
}

void LiveAnnotationCanvas::nudgeSelection(double dx, double dy)
{
    m_selectionCommands.nudge(dx, dy);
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
    if (!m_selectionCommands.deleteAll()) return;
    m_state.birthdays.clear();
    if (m_state.expiryTimer) m_state.expiryTimer->invalidate();
    m_state.expiryTimer.reset();
    notifyDocumentChange();
}

void LiveAnnotationCanvas::endStroke()
{
    if (m_state.dragMode.kind() != DragMode::Case::none) finishGesture();
}

} // namespace tulvo
