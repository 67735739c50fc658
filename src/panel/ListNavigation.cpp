#include "panel/ListNavigation.h"

#include "core/Clock.h"
#include "panel/PanelCategories.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace tulvo {

ListNavigation::ListNavigation(PanelState& state, PanelPublisher& publisher, SelectionRules& selection,
                               HistoryList& list, std::shared_ptr<const Clock> clock,
                               const PointerHiding& setPointerHidden)
    : m_state(state), m_publisher(publisher), m_selection(selection), m_list(list), m_clock(std::move(clock)),
      m_setPointerHidden(setPointerHidden)
{
}

void ListNavigation::keyboardPreamble(bool clearMulti)
{
    PanelSelectionState& selection = m_state.selection;
    if (selection.isMouseInListPane && !selection.listCursorHidden) {
        selection.suppressListHover = true;
        m_setPointerHidden(true);
        selection.listCursorHidden = true;
    }
    if (clearMulti) m_selection.clearMultiSelection();
}

void ListNavigation::showPointerAgain()
{
    PanelSelectionState& selection = m_state.selection;
    selection.suppressListHover = false;
    if (selection.listCursorHidden) {
        m_setPointerHidden(false);
        selection.listCursorHidden = false;
    }
}

void ListNavigation::selectLoadMoreRow()
{
    m_selection.setLoadMoreRowSelected(true);
    m_selection.reveal(ScrollAnchor::bottom, true);
}

void ListNavigation::moveSelection(int delta, bool wrap)
{
    keyboardPreamble(true);
    const auto& items = m_state.list.items;
    if (items.empty()) {
        m_state.selection.selectionScrollAnchor.reset();
        m_selection.setSelectedID(std::nullopt);
        return;
    }
    if (m_state.selection.selection.loadMoreRowSelected) {
        moveSelectionFromLoadMoreRow(delta, wrap);
        return;
    }
    const auto n = static_cast<long long>(items.size());
    const ClipItem* selected = m_selection.selected();
    long long i = 0;
    if (selected) {
        if (const auto found = m_state.list.itemIndexByID.find(selected->id);
            found != m_state.list.itemIndexByID.end())
            i = static_cast<long long>(found->second);
    }
    const bool canLoadMore = m_state.list.canLoadMore;
    if (canLoadMore && ((delta >= 1 && i == n - 1) || (wrap && delta < 0 && i == 0))) {
        selectLoadMoreRow();
        return;
    }
    const long long t = i + delta;
    const long long clamped = std::min(n - 1, std::max(0LL, t));
    long long target = clamped;
    bool wrapped = false;
    if (wrap) {
        target = ((t % n) + n) % n;
        wrapped = target != clamped;
    }
    m_selection.setSelectedID(items[static_cast<std::size_t>(target)].id);
    if (wrapped)
        m_selection.reveal(target != 0 ? ScrollAnchor::bottom : ScrollAnchor::top, true);
    else
        m_selection.reveal(delta < 0 ? ScrollAnchor::top : ScrollAnchor::bottom, false);
    m_list.autoLoadIfNearTail();
}

void ListNavigation::moveSelectionFromLoadMoreRow(int delta, bool wrap)
{
    m_selection.setLoadMoreRowSelected(false);
    const auto& items = m_state.list.items;
    if (delta < 1) {
        m_selection.setSelectedID(items.empty() ? std::nullopt : std::optional<ClipID>(items.back().id));
        m_selection.reveal(ScrollAnchor::bottom, false);
    } else if (wrap) {
        m_selection.setSelectedID(items.empty() ? std::nullopt : std::optional<ClipID>(items.front().id));
        m_selection.reveal(ScrollAnchor::top, true);
    } else {
        m_selection.setLoadMoreRowSelected(true);
        m_selection.reveal(ScrollAnchor::bottom, true);
    }
}

void ListNavigation::selectFirst()
{
    keyboardPreamble(true);
    const auto& items = m_state.list.items;
    if (items.empty()) return;
    m_selection.setSelectedID(items.front().id); // also leaves the load-more row
    m_selection.reveal(ScrollAnchor::top, true);
}

void ListNavigation::selectPageEnd()
{
    keyboardPreamble(true);
    const auto& items = m_state.list.items;
    if (items.empty()) return;
    const ClipID last = items.back().id;
    const PanelListState& list = m_state.list;
    if (!m_state.selection.selection.loadMoreRowSelected && m_state.selection.selection.selectedID == last &&
        list.canLoadMore && !list.isLoadingMore) {
        // Pressed again on the last row: fetch the next page, then select its last clip.
        m_state.list.onNextPageLoaded = [this] {
            const auto& loaded = m_state.list.items;
            m_selection.setLoadMoreRowSelected(false);
            if (!loaded.empty()) m_selection.setSelectedID(loaded.back().id);
            m_selection.reveal(ScrollAnchor::bottom, true);
        };
        m_list.loadMore();
        return;
    }
    m_selection.setSelectedID(last);
    m_selection.reveal(ScrollAnchor::bottom, true);
    m_list.autoLoadIfNearTail();
}

void ListNavigation::selectLast()
{
    keyboardPreamble(true);
    const auto& items = m_state.list.items;
    if (items.empty()) return;
    m_state.list.scrollAutoLoadSuppressedUntil = m_clock->now() + kScrollAutoLoadPauseSeconds;
    if (m_state.list.canLoadMore)
        m_selection.setLoadMoreRowSelected(true);
    else
        m_selection.setSelectedID(items.back().id);
    m_selection.reveal(ScrollAnchor::bottom, true);
}

void ListNavigation::extendSelection(int delta)
{
    keyboardPreamble(false);
    const auto& items = m_state.list.items;
    if (items.empty()) return;
    m_selection.setLoadMoreRowSelected(false);
    const auto& index = m_state.list.itemIndexByID;
    const ClipID current = m_state.selection.selection.selectedID.value_or(items.front().id);
    const auto found = index.find(current);
    if (found == index.end()) return;
    if (!m_state.selection.selectionAnchor) m_state.selection.selectionAnchor = current;
    const auto n = static_cast<long long>(items.size());
    const auto target = static_cast<std::size_t>(
        std::min(n - 1, std::max(0LL, static_cast<long long>(found->second) + delta)));
    m_state.selection.selectionScrollAnchor.reset();
    m_selection.setSelectedID(items[target].id);
    if (const auto anchor = index.find(*m_state.selection.selectionAnchor); anchor != index.end())
        m_selection.setMultiSelectionOrder(rangeIDs(anchor->second, target));
    m_selection.reveal(delta < 0 ? ScrollAnchor::top : ScrollAnchor::bottom, false);
}

void ListNavigation::cycleTab(bool reverse)
{
    keyboardPreamble(false);
    const auto categories = PanelCategories::visibleCategories(m_list.settings().categories);
    if (categories.empty()) return;
    const auto k = categories.size();
    const auto found = std::ranges::find_if(
        categories, [&](const FilterCategory& c) { return c.id == m_state.list.selectedCategoryID; });
    std::size_t next = 0;
    if (found != categories.end()) {
        const auto c = static_cast<std::size_t>(found - categories.begin());
        next = reverse ? (c + k - 1) % k : (c + 1) % k;
    }
    m_list.setSelectedCategoryID(categories[next].id);
}

void ListNavigation::requestListScroll(ListScrollIntent intent)
{
    m_state.selection.listScrollIntent = intent;
    ++m_state.selection.listScrollIntentToken;
    m_publisher.publish(PanelTopic::scrollIntent);
}

void ListNavigation::requestSearchFocus()
{
    ++m_state.selection.searchFocusToken;
    m_publisher.publish(PanelTopic::searchFocus);
}

void ListNavigation::selectFromPointer(const ClipItem& clip)
{
    showPointerAgain();
    if (!m_state.selection.multiSelectedIDs.contains(clip.id)) m_selection.clearMultiSelection();
    m_state.selection.selectionScrollAnchor.reset();
    m_selection.setSelectedID(clip.id);
}

void ListNavigation::handleModifiedClick(const ClipItem& clip, bool /*command*/, bool shift)
{
    showPointerAgain();
    PanelSelectionState& state = m_state.selection;
    const auto anchor = state.selectionAnchor ? state.selectionAnchor : state.selection.selectedID;
    const auto& index = m_state.list.itemIndexByID;
    if (shift && anchor) {
        const auto from = index.find(*anchor);
        const auto to = index.find(clip.id);
        if (from != index.end() && to != index.end()) {
            std::vector<ClipID> order = state.selection.multiSelectionOrder;
            for (const ClipID id : rangeIDs(from->second, to->second))
                if (!state.multiSelectedIDs.contains(id) && std::ranges::find(order, id) == order.end())
                    order.push_back(id);
            m_selection.setMultiSelectionOrder(std::move(order));
            state.selectionAnchor = anchor;
            state.selectionScrollAnchor.reset();
            m_selection.setSelectedID(clip.id);
            return;
        }
    }
    std::vector<ClipID> order = state.selection.multiSelectionOrder;
    state.selectionScrollAnchor.reset();
    state.selectionAnchor = clip.id;
    if (!state.multiSelectedIDs.contains(clip.id)) {
        order.push_back(clip.id);
        m_selection.setMultiSelectionOrder(std::move(order));
        m_selection.setSelectedID(clip.id);
        return;
    }
    std::erase(order, clip.id);
    const ClipID nowSelected = order.empty() ? clip.id : order.back();
    m_selection.setMultiSelectionOrder(std::move(order));
    m_selection.setSelectedID(nowSelected);
}

void ListNavigation::alignSelectionWithVisibleViewport(double scrollY, double viewportHeight,
                                                       bool preferBottom)
{
    const auto& items = m_state.list.items;
    if (items.empty() || viewportHeight <= 1) return;
    const long long top = std::max(0LL, std::llround((scrollY - kListTopInset) / kRowHeight));
    long long target = top;
    if (preferBottom) {
        const auto rows = static_cast<long long>(std::floor(viewportHeight / kRowHeight));
        target = rows < 2 ? top : top + rows - 1;
    }
    target = std::min(target, static_cast<long long>(items.size()) - 1);
    if (target < 0 || target >= static_cast<long long>(items.size())) return;
    m_state.selection.selectionScrollAnchor.reset();
    m_selection.setSelectedID(items[static_cast<std::size_t>(target)].id);
}

void ListNavigation::selectWithoutScrolling(std::size_t index)
{
    const auto& items = m_state.list.items;
    if (index >= items.size()) return;
    m_state.selection.selectionScrollAnchor.reset();
    m_selection.setSelectedID(items[index].id);
}

std::vector<ClipID> ListNavigation::rangeIDs(std::size_t from, std::size_t to) const
{
    const auto& items = m_state.list.items;
    std::vector<ClipID> ids;
    const std::size_t lo = std::min(from, to);
    const std::size_t hi = std::max(from, to);
    for (std::size_t i = lo; i <= hi && i < items.size(); ++i)
        ids.push_back(items[i].id);
    if (to < from) std::ranges::reverse(ids);
    return ids;
}

std::optional<int> ListNavigation::multiSelectionNumber(ClipID id) const
{
    const auto& order = m_state.selection.selection.multiSelectionOrder;
    if (order.size() < 2 || !m_state.selection.multiSelectedIDs.contains(id)) return std::nullopt;
    const auto found = std::ranges::find(order, id);
    if (found == order.end()) return std::nullopt;
    return static_cast<int>(found - order.begin()) + 1;
}

std::vector<ClipItem> ListNavigation::multiSelectedItemsInOrder() const
{
    std::unordered_map<ClipID, const ClipItem*> byID;
    for (const ClipItem& clip : m_state.list.items)
        byID.try_emplace(clip.id, &clip);
    std::vector<ClipItem> clips;
    for (const ClipID id : m_state.selection.selection.multiSelectionOrder)
        if (const auto found = byID.find(id); found != byID.end()) clips.push_back(*found->second);
    return clips;
}

} // namespace tulvo
