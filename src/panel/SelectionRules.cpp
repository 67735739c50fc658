#include "panel/SelectionRules.h"

#include <utility>

namespace tulvo {

const ClipItem* SelectionRules::selected() const
{
    const PanelListState& list = m_state.list;
    if (list.items.empty()) return nullptr;
    if (const auto id = m_state.selection.selection.selectedID) {
        if (const auto found = list.itemIndexByID.find(*id); found != list.itemIndexByID.end())
            return &list.items[found->second];
    }
    return &list.items.front();
}

void SelectionRules::setSelectedID(std::optional<ClipID> id)
{
    PanelSelection& selection = m_state.selection.selection;
    bool changed = false;
    if (selection.selectedID != id) {
        selection.selectedID = id;
        changed = true;
    }
    if (selection.loadMoreRowSelected) {
        selection.loadMoreRowSelected = false;
        changed = true;
    }
    if (changed) m_publisher.publish(PanelTopic::selection);
}

void SelectionRules::setMultiSelectionOrder(std::vector<ClipID> order)
{
    PanelSelectionState& state = m_state.selection;
    if (state.selection.multiSelectionOrder == order) return;
    state.selection.multiSelectionOrder = std::move(order);
    state.multiSelectedIDs = {state.selection.multiSelectionOrder.begin(),
                              state.selection.multiSelectionOrder.end()};
    m_publisher.publish(PanelTopic::selection);
}

void SelectionRules::setLoadMoreRowSelected(bool selected)
{
    PanelSelection& selection = m_state.selection.selection;
    if (selection.loadMoreRowSelected == selected) return;
    selection.loadMoreRowSelected = selected;
    m_publisher.publish(PanelTopic::selection);
}

void SelectionRules::clearMultiSelection()
{
    if (!m_state.selection.selection.multiSelectionOrder.empty()) setMultiSelectionOrder({});
    m_state.selection.selectionAnchor.reset();
}

void SelectionRules::reveal(ScrollAnchor anchor, bool forced)
{
    m_state.selection.selectionScrollAnchor = anchor;
    m_state.selection.selectionScrollForced = forced;
    ++m_state.selection.selection.revealToken;
    m_publisher.publish(PanelTopic::reveal);
}

void SelectionRules::jumpToTop()
{
    const auto& items = m_state.list.items;
    setSelectedID(items.empty() ? std::nullopt : std::optional<ClipID>(items.front().id));
    reveal(ScrollAnchor::top, true);
}

} // namespace tulvo
