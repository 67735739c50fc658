// The commands on the selection as a whole: select all and clear, delete, nudge, duplicate, the
// element clipboard, undo and redo, the colour cycle and the drawing order.

#include "editor/AnnotationEditorController.h"

#include "annotation/AnnotationTool.h"
#include "editor/SelectionCommands.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editor {

namespace edit_commands {

// Palette colours this close in each of red, green and blue count as the shown colour.
constexpr double kColorMatchTolerance = 0.02;

bool sameColor(const RGBAColor& a, const RGBAColor& b)
{
    return std::abs(a.red - b.red) < kColorMatchTolerance &&
           std::abs(a.green - b.green) < kColorMatchTolerance &&
           std::abs(a.blue - b.blue) < kColorMatchTolerance;
}

} // namespace edit_commands

void AnnotationEditorController::selectAll()
{
    if (!m_selectionCommands.selectAll()) return;
    m_style.syncStyleControls(document->elements.back());
}

void AnnotationEditorController::clearSelection()
{
    m_selectionCommands.clearSelection();
}

void AnnotationEditorController::deleteSelected()
{
    m_selectionCommands.deleteSelected();
}

void AnnotationEditorController::nudgeSelected(double dx, double dy)
{
    m_selectionCommands.nudge(dx, dy);
}

void AnnotationEditorController::duplicateSelected()
{
    m_selectionCommands.duplicateSelected();
}

bool AnnotationEditorController::canCopySelected() const
{
    return m_services.elementClipboard && m_services.clipboard && element(selectedID()).has_value();
}

bool AnnotationEditorController::copySelected()
{
    if (!canCopySelected()) return false;
    return m_selectionCommands.copySelected(*m_services.elementClipboard, *m_services.clipboard);
}

bool AnnotationEditorController::cutSelected()
{
    if (!canCopySelected()) return false;
    return m_selectionCommands.cutSelected(*m_services.elementClipboard, *m_services.clipboard);
}

bool AnnotationEditorController::pasteElement()
{
    return m_services.elementClipboard &&
           !m_selectionCommands.pasteElements(*m_services.elementClipboard).empty();
}

void AnnotationEditorController::performUndo()
{
    stepThroughHistory(false);
}

void AnnotationEditorController::performRedo()
{
    stepThroughHistory(true);
}

void AnnotationEditorController::stepThroughHistory(bool forward)
{
    commitColorGesture();
    const AnnotationSnapshot current = document->snapshot();
    const std::optional<AnnotationSnapshot> restored = forward ? m_undo.redo(current) : m_undo.undo(current);
    if (!restored) return;
    document.modify([&](AnnotationDocument& d) { d.apply(*restored); });
    selectedID = std::nullopt;
    refreshUndoFlags();
    notifyChange();
}

void AnnotationEditorController::cycleColor(bool backward)
{
    const std::vector<RGBAColor> palette = m_style.availableColors();
    if (palette.empty()) return;
    const std::size_t n = palette.size();
    const auto shown = std::ranges::find_if(
        palette, [&](const RGBAColor& c) { return edit_commands::sameColor(c, m_style.strokeColor); });
    std::size_t next = 0;
    if (shown != palette.end()) {
        const auto i = static_cast<std::size_t>(shown - palette.begin());
        next = backward ? (i + n - 1) % n : (i + 1) % n;
    }
    const RGBAColor color = palette[next];
    m_style.strokeColor = color;
    m_style.applyStyleToSelection([color](AnnotationElement& element) { element.style.strokeColor = color; });
    m_style.persistDefaults();
}

void AnnotationEditorController::changeSelectionLayer(bool forward, bool toEdge)
{
    m_selectionCommands.changeLayer(forward, toEdge);
}

void AnnotationEditorController::moveSelected(bool forward)
{
    changeSelectionLayer(forward, false);
}

void AnnotationEditorController::moveSelectedToEdge(bool front)
{
    changeSelectionLayer(front, true);
}

void AnnotationEditorController::insertRespectingZOrder(const AnnotationElement& element)
{
    document.modify([&](AnnotationDocument& d) {
        SelectionCommands::insert(d.elements, element, SelectionCommands::Placement::effectsStayBelow);
    });
}

} // namespace tulvo::editor
