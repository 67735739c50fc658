#include "panelview/ClipListRows.h"

#include "core/SearchQuery.h"
#include "panel/ClipboardPanelViewModel.h"

namespace tulvo {

ClipListRows::ClipListRows(ClipboardPanelViewModel& model, std::optional<std::int64_t> hoveredRowID,
                           std::optional<int> draggingIndex)
    : m_model(model), m_hoveredRowID(hoveredRowID), m_draggingIndex(draggingIndex)
{
    const PanelState& state = model.state();
    m_loadMoreRowSelected = state.selection.selection.loadMoreRowSelected;
    if (!m_loadMoreRowSelected) {
        if (const auto selected = model.selected()) m_selectedForRows = selected->id;
    }
    m_reorderable = model.clipEditing().canReorderSnippets();
    m_pointerOverSelectionBar = state.selection.pointerOverSelectionBar;
    const auto terms = SearchQueryParser::parse(state.list.query).terms;
    m_needle = QStringList(terms.begin(), terms.end()).join(u' ');
}

ClipRowState ClipListRows::row(int index, const ClipItem& clip) const
{
    const PanelState& state = m_model.state();
    const bool multi = state.selection.multiSelectedIDs.contains(clip.id);
    ClipRowState row;
    row.index = index;
    row.selected = clip.id == m_selectedForRows || (multi && !m_loadMoreRowSelected);
    row.reorderable = m_reorderable;
    const bool dragging = m_draggingIndex == index;
    row.showDragGrip = m_reorderable && (dragging || m_hoveredRowID == clip.id);
    row.isRenaming = state.editing.renamingItemID == clip.id;
    row.isEditingAbbreviation = state.editing.abbreviationEditingItemID == clip.id;
    if (multi) row.multiSelectionNumber = m_model.navigation().multiSelectionNumber(clip.id);
    row.pointerOverSelectionBar = m_pointerOverSelectionBar;
    return row;
}

EmptyListState emptyListState(bool queryIsEmpty, bool manualCategory)
{
    if (queryIsEmpty && manualCategory)
        return {QStringLiteral("folder"), QStringLiteral("panel.manualEmpty")};
    if (!queryIsEmpty) return {QStringLiteral("magnifyingglass"), QStringLiteral("panel.noMatches")};
    return {QStringLiteral("doc.on.clipboard"), QStringLiteral("panel.noHistory")};
}

EmptyListState emptyListState(ClipboardPanelViewModel& model)
{
    return emptyListState(model.query().isEmpty(), model.categoryEditing().selectedCategory().isManual());
}

bool hoverMaySelect(const ClipboardPanelViewModel& model, bool reorderDragRunning)
{
    const PanelState& state = model.state();
    return !reorderDragRunning && !state.selection.suppressListHover && !model.hasInlineTextSession() &&
           state.selection.multiSelectedIDs.empty();
}

} // namespace tulvo
