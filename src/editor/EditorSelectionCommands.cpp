#include "editor/EditorSelectionCommands.h"

#include "editor/AnnotationElementClipboard.h"
#include "editor/AnnotationImageImport.h"
#include "editor/EditingHost.h"

#include <algorithm>
#include <set>

namespace tulvo::editor {

using annotation::AnnotationDocument;
using annotation::AnnotationElement;
using annotation::AnnotationSnapshot;

EditorSelectionCommands::EditorSelectionCommands(EditingHost& host, Rules rules)
    : m_host(host), m_rules(rules)
{
}

std::vector<QUuid> EditorSelectionCommands::existingSelection() const
{
    std::vector<QUuid> ids = m_host.selectedIDs();
    std::erase_if(ids, [this](const QUuid& id) { return !m_host.findElement(id); });
    return ids;
}

void EditorSelectionCommands::replaceElements(std::vector<AnnotationElement> elements)
{
    const AnnotationSnapshot before = m_host.editedDocument().snapshot();
    m_host.modifyDocument([&](AnnotationDocument& d) { d.elements = std::move(elements); });
    m_host.recordUndoStep(before);
}

bool EditorSelectionCommands::selectAll()
{
    const std::vector<AnnotationElement>& elements = m_host.editedDocument().elements;
    if (elements.empty()) return false;
    std::set<QUuid> others;
    for (std::size_t i = 0; i + 1 < elements.size(); ++i)
        others.insert(elements[i].id);
    m_host.setCoSelection(std::move(others));
    m_host.setPrimarySelection(elements.back().id);
    m_host.elementsChanged();
    return true;
}

bool EditorSelectionCommands::clearSelection()
{
    if (!m_host.primarySelection() && m_host.coSelection().empty()) return false;
    m_host.setPrimarySelection(std::nullopt);
    m_host.clearCoSelection();
    m_host.elementsChanged();
    return true;
}

bool EditorSelectionCommands::deleteSelected()
{
    std::vector<AnnotationElement> remaining = m_host.editedDocument().elements;
    if (!SelectionCommands::erase(remaining, m_host.selectedIDs())) return false;
    replaceElements(std::move(remaining));
    // Something selected was there, so there was a selection to clear.
    clearSelection();
    return true;
}

bool EditorSelectionCommands::duplicateSelected()
{
    std::vector<AnnotationElement> elements = m_host.editedDocument().elements;
    const std::vector<QUuid> copies = SelectionCommands::duplicate(
        elements, m_host.primarySelection(), m_host.selectedIDs(), m_rules.duplicateScope,
        m_rules.copiedLeader, m_rules.duplicatePlacement, m_rules.duplicateOffset);
    if (copies.empty()) return false;
    replaceElements(std::move(elements));
    if (m_rules.duplicateScope == SelectionCommands::DuplicateScope::selection)
        m_host.setCoSelection(std::set<QUuid>(copies.begin(), copies.end() - 1));
    m_host.setPrimarySelection(copies.back());
    m_host.elementsChanged();
    return true;
}

bool EditorSelectionCommands::copySelected(AnnotationElementClipboard& elements,
                                           const EditorClipboard& clipboard)
{
    std::vector<AnnotationElement> copied;
    if (m_rules.duplicateScope == SelectionCommands::DuplicateScope::selection) {
        for (const QUuid& id : existingSelection())
            copied.push_back(*m_host.findElement(id));
    } else if (const std::optional<QUuid> primary = m_host.primarySelection()) {
        if (const AnnotationElement* found = m_host.findElement(*primary)) copied.push_back(*found);
    }
    if (copied.empty()) return false;
    elements.copy(std::move(copied), clipboard);
    return true;
}

bool EditorSelectionCommands::cutSelected(AnnotationElementClipboard& elements,
                                          const EditorClipboard& clipboard)
{
    const bool copied = copySelected(elements, clipboard);
    if (copied) deleteSelected();
    return copied;
}

std::vector<QUuid> EditorSelectionCommands::pasteElements(AnnotationElementClipboard& elements)
{
    const std::vector<AnnotationElement> pasted = elements.take(m_rules.duplicateOffset);
    if (pasted.empty()) return {};
    insertSelected(pasted);
    std::vector<QUuid> ids;
    for (const AnnotationElement& element : pasted)
        ids.push_back(element.id);
    return ids;
}

QUuid EditorSelectionCommands::insertImage(const annotation::AnnotationImage& image,
                                           std::optional<annotation::Point> at, double pointsPerPixel)
{
    const annotation::Rect frame = AnnotationImageImport::placement(
        image.pixelSize(), m_host.editedDocument().pixelSize(), at, pointsPerPixel);
    const AnnotationElement inserted = AnnotationImageImport::element(image, frame);
    insertSelected({inserted});
    return inserted.id;
}

void EditorSelectionCommands::insertSelected(const std::vector<AnnotationElement>& made)
{
    const AnnotationSnapshot before = m_host.editedDocument().snapshot();
    for (const AnnotationElement& element : made)
        m_host.insertElement(element);
    if (m_rules.duplicateScope == SelectionCommands::DuplicateScope::selection) {
        std::set<QUuid> others;
        for (std::size_t i = 0; i + 1 < made.size(); ++i)
            others.insert(made[i].id);
        m_host.setCoSelection(std::move(others));
    }
    m_host.setPrimarySelection(made.back().id);
    m_host.recordUndoStep(before);
    m_host.elementsChanged();
}

bool EditorSelectionCommands::changeLayer(bool forward, bool toEdge)
{
    std::vector<AnnotationElement> elements = m_host.editedDocument().elements;
    if (!SelectionCommands::changeLayer(elements, m_host.primarySelection(), m_host.selectedIDs(), forward,
                                        toEdge, m_rules.layerOrder))
        return false;
    replaceElements(std::move(elements));
    m_host.elementsChanged();
    return true;
}

bool EditorSelectionCommands::nudge(double dx, double dy)
{
    const std::vector<QUuid> ids = existingSelection();
    if (ids.empty()) return false;
    m_host.changeInBurst([&] {
        m_host.modifyDocument([&](AnnotationDocument& d) {
            const annotation::Size canvas = d.pixelSize();
            for (const QUuid& id : ids) {
                const auto found = std::ranges::find(d.elements, id, &AnnotationElement::id);
                if (found != d.elements.end()) SelectionCommands::nudge(*found, {dx, dy}, canvas);
            }
        });
    });
    m_host.elementsChanged();
    return true;
}

bool EditorSelectionCommands::restyle(const std::function<void(AnnotationElement&)>& change)
{
    const std::vector<QUuid> ids = existingSelection();
    if (ids.empty()) return false;
    const AnnotationSnapshot before = m_host.editedDocument().snapshot();
    m_host.modifyDocument([&](AnnotationDocument& d) {
        for (const QUuid& id : ids) {
            const auto found = std::ranges::find(d.elements, id, &AnnotationElement::id);
            if (found != d.elements.end()) change(*found);
        }
    });
    if (m_host.editedDocument().snapshot() != before) m_host.recordUndoStep(before);
    m_host.elementsChanged();
    return true;
}

bool EditorSelectionCommands::deleteAll()
{
    if (m_host.editedDocument().elements.empty()) return false;
    replaceElements({});
    if (!clearSelection()) m_host.elementsChanged();
    return true;
}

} // namespace tulvo::editor
