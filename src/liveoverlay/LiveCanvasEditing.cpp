#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/AnnotationTool.h"
#include "editor/ElementSelection.h"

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
    const std::set<QUuid> doomed(ids.begin(), ids.end());
    std::erase_if(m_document.elements,
                  [&doomed](const AnnotationElement& each) { return doomed.contains(each.id); });
    m_state.selectedID.reset();
    m_state.coSelectedIDs.clear();
    setNeedsDisplay();
    notifyDocumentChange();
}

void LiveAnnotationCanvas::duplicateSelection()
{
    const std::vector<AnnotationElement> selection = resolvedSelection();
    if (selection.empty()) return;
    m_undoStack.record(m_document.snapshot());
    std::vector<QUuid> copies;
    for (AnnotationElement copy : selection) {
        copy.id = QUuid::createUuid();
        copy.geometry = annotation::ToolDraft::translate(copy.geometry, {kDuplicateOffset, kDuplicateOffset});
        copies.push_back(copy.id);
        m_document.elements.push_back(std::move(copy));
    }
    m_state.selectedID = copies.back();
    m_state.coSelectedIDs = std::set<QUuid>(copies.begin(), copies.end() - 1);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::changeSelectionLayer(bool forward, bool toEdge)
{
    const std::vector<QUuid> ids = allSelectedIDs();
    if (ids.empty()) return;
    const std::set<QUuid> chosen(ids.begin(), ids.end());
    const std::vector<AnnotationElement>& order = m_document.elements;
    std::vector<AnnotationElement> block;
    std::vector<AnnotationElement> others;
    std::vector<std::size_t> blockIndices;
    for (std::size_t index = 0; index < order.size(); ++index) {
        if (chosen.contains(order[index].id)) {
            block.push_back(order[index]);
            blockIndices.push_back(index);
        } else {
            others.push_back(order[index]);
        }
    }
    if (block.empty()) return;
    const annotation::AnnotationSnapshot kept = m_document.snapshot();

    std::vector<AnnotationElement> reordered;
    const auto placeBlockAt = [&](std::size_t position) {
        reordered = others;
        reordered.insert(reordered.begin() + std::ptrdiff_t(position), block.begin(), block.end());
    };
    if (toEdge) {
        placeBlockAt(forward ? others.size() : 0);
    } else {
        const std::size_t lo = blockIndices.front();
        const std::size_t hi = blockIndices.back();
        if (forward) {
            if (hi + 1 >= order.size()) return;
            const QUuid above = order[hi + 1].id;
            const auto found = std::ranges::find(others, above, &AnnotationElement::id);
            placeBlockAt(std::size_t(found - others.begin()) + 1);
        } else {
            if (lo == 0) return;
            const QUuid below = order[lo - 1].id;
            const auto found = std::ranges::find(others, below, &AnnotationElement::id);
            placeBlockAt(std::size_t(found - others.begin()));
        }
    }
    m_document.elements = std::move(reordered);
    if (m_document.snapshot() == kept) return;
    m_undoStack.record(kept);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::nudgeSelection(double dx, double dy)
{
    const std::vector<AnnotationElement> selection = resolvedSelection();
    if (selection.empty()) return;
    if (!m_state.wheelBaseline) m_state.wheelBaseline = m_document.snapshot();
    for (const AnnotationElement& selected : selection) {
        AnnotationElement& target = *mutableElement(selected.id);
        target.geometry = annotation::ToolDraft::translate(target.geometry, {dx, dy});
        m_state.gestureChanged = true;
    }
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
