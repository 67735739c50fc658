#include "panel/HistoryList.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "panel/OffMainThread.h"
#include "panel/PanelCategories.h"

#include <algorithm>
#include <utility>

namespace tulvo {

namespace {

bool sameIDs(const std::vector<ClipItem>& a, const std::vector<ClipItem>& b)
{
    return std::ranges::equal(a, b, [](const ClipItem& x, const ClipItem& y) { return x.id == y.id; });
}

} // namespace

HistoryList::HistoryList(PanelState& state, PanelPublisher& publisher, SelectionRules& selection,
                         PanelServicesForList services, const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_selection(selection), m_services(std::move(services)),
      m_lifetime(lifetime)
{
}

HistoryList::~HistoryList()
{
    m_pendingRestart.cancel();
    m_observation.cancel();
}

SearchQuery HistoryList::currentQuery() const
{
    return SearchQueryParser::parse(m_state.list.query.trimmed());
}

std::optional<CategoryRule> HistoryList::currentCategoryRule() const
{
    const FilterCategory category =
        PanelCategories::selectedCategory(settings().categories, m_state.list.selectedCategoryID);
    if (category.rule.isMatchAll()) return std::nullopt;
    return category.rule;
}

bool HistoryList::currentUsesManualSnippetOrder() const
{
    return PanelCategories::selectedCategory(settings().categories, m_state.list.selectedCategoryID)
        .usesManualSnippetOrder();
}

bool HistoryList::supportsPagination() const
{
    if (currentUsesManualSnippetOrder()) return false;
    const SearchQuery query = currentQuery();
    return std::ranges::none_of(query.tokens, [](const SearchToken& token) { return token.isSnippet(); });
}

void HistoryList::setQuery(const QString& query)
{
    if (m_state.list.query != query) {
        m_state.list.query = query;
        m_publisher.publish(PanelTopic::query);
    }
    // Every assignment counts as typing, also of the same text.
    scheduleQueryRestart();
}

void HistoryList::setSelectedCategoryID(const QString& id)
{
    if (m_state.list.selectedCategoryID == id) return;
    m_state.list.selectedCategoryID = id;
    m_publisher.publish(PanelTopic::category);
    m_state.list.resetListOnNextItemsUpdate = true;
    restartObservation();
}

void HistoryList::scheduleQueryRestart()
{
    m_pendingRestart.cancel();
    const int generation = ++m_restartGeneration;
    m_pendingRestart = m_services.mainQueue->after(kQueryDebounceSeconds, m_lifetime, [this, generation] {
        if (generation == m_restartGeneration) restartObservation();
    });
}

void HistoryList::restartObservation()
{
    // A restart now makes a pending debounced one pointless: it would only drop the tail again.
    m_pendingRestart.cancel();
    ++m_restartGeneration;
    m_observation.cancel();
    invalidateTail();
    const int generation = ++m_observationGeneration;
    auto onPage = m_lifetime.bind([this, generation](ClipPage page) {
        if (generation != m_observationGeneration) return;
        m_state.list.headCursor = page.next;
        const bool first = !m_state.list.loaded;
        m_state.list.loaded = true;
        applyHeadUpdate(std::move(page.items));
        if (first)
            for (const auto& ready : std::exchange(m_whenLoaded, {}))
                ready();
    });
    m_observation =
        m_services.store->observe(currentQuery(), currentCategoryRule(), currentUsesManualSnippetOrder(),
                                  kPageSize, *m_services.mainQueue, std::move(onPage));
    // The new query may not page at all (snippet order), even when its first page equals the last.
    updateCanLoadMore();
}

void HistoryList::whenLoaded(std::function<void()> ready)
{
    if (m_state.list.loaded) {
        ready();
        return;
    }
    m_whenLoaded.push_back(std::move(ready));
}

void HistoryList::invalidateTail()
{
    PanelListState& list = m_state.list;
    ++list.listGeneration;
    list.tailItems.clear();
    list.tailCursor.reset();
    list.tailExhausted = false;
    // Whoever waited for the next page of the dropped list waits for nothing now; a page of the new
    // list must not run it.
    list.onNextPageLoaded = nullptr;
    setLoadingMore(false);
    m_selection.setLoadMoreRowSelected(false);
}

void HistoryList::applyHeadUpdate(std::vector<ClipItem> head)
{
    PanelListState& list = m_state.list;
    if (list.resetListOnNextItemsUpdate) {
        list.resetListOnNextItemsUpdate = false;
        replaceList(std::move(head));
        m_selection.jumpToTop();
        return;
    }
    if (head == list.headItems) return;

    const bool sameFirst =
        list.headItems.empty() || (!head.empty() && head.front().id == list.headItems.front().id);
    if (!sameFirst) {
        // A new first clip (a copy while the panel shows), or an emptied list: start at the top.
        replaceList(std::move(head));
        m_selection.jumpToTop();
        return;
    }

    // The same first clip: edits, deletions and moves further down are merged and the loaded tail
    // stays, without the clips that moved up into the head.
    list.headItems = std::move(head);
    std::unordered_set<ClipID> headIDs;
    for (const ClipItem& clip : list.headItems)
        headIDs.insert(clip.id);
    std::erase_if(list.tailItems, [&](const ClipItem& clip) { return headIDs.contains(clip.id); });
    std::vector<ClipItem> items = list.headItems;
    items.insert(items.end(), list.tailItems.begin(), list.tailItems.end());
    setItems(std::move(items));
    updateCanLoadMore();

    PanelSelectionState& selection = m_state.selection;
    if (!selection.selection.multiSelectionOrder.empty()) {
        std::vector<ClipID> kept;
        for (const ClipID id : selection.selection.multiSelectionOrder)
            if (list.itemIndexByID.contains(id)) kept.push_back(id);
        m_selection.setMultiSelectionOrder(std::move(kept));
    }
    const auto selectedID = selection.selection.selectedID;
    if (selectedID && list.itemIndexByID.contains(*selectedID)) return;
    selection.selectionScrollAnchor.reset();
    m_selection.setSelectedID(list.items.empty() ? std::nullopt
                                                 : std::optional<ClipID>(list.items.front().id));
}

void HistoryList::replaceList(std::vector<ClipItem> clips)
{
    m_state.list.headItems = clips;
    invalidateTail();
    setItems(std::move(clips));
    updateCanLoadMore();
    m_selection.clearMultiSelection();
}

void HistoryList::setItems(std::vector<ClipItem> items)
{
    PanelListState& list = m_state.list;
    const bool idsChanged = !sameIDs(list.items, items);
    list.items = std::move(items);
    list.itemIndexByID.clear();
    list.itemIndexByID.reserve(list.items.size());
    for (std::size_t index = 0; index < list.items.size(); ++index)
        list.itemIndexByID.try_emplace(list.items[index].id, index);
    if (idsChanged) ++list.itemIDsVersion;
    m_publisher.publish(PanelTopic::items);
}

void HistoryList::updateCanLoadMore()
{
    const PanelListState& list = m_state.list;
    const bool can =
        supportsPagination() && !list.tailExhausted &&
        (!list.tailItems.empty() || list.headItems.size() >= static_cast<std::size_t>(kPageSize));
    if (can != m_state.list.canLoadMore) {
        m_state.list.canLoadMore = can;
        m_publisher.publish(PanelTopic::paging);
    }
    if (!can) m_selection.setLoadMoreRowSelected(false);
}

void HistoryList::setLoadingMore(bool loading)
{
    if (m_state.list.isLoadingMore == loading) return;
    m_state.list.isLoadingMore = loading;
    m_publisher.publish(PanelTopic::paging);
}

void HistoryList::loadMore()
{
    PanelListState& list = m_state.list;
    if (!list.canLoadMore || list.isLoadingMore || list.items.empty()) return;
    setLoadingMore(true);
    const int generation = list.listGeneration;
    ClipPage::Cursor cursor;
    if (list.tailCursor)
        cursor = *list.tailCursor;
    else if (list.headCursor)
        cursor = *list.headCursor;
    else
        cursor = {list.items.back().lastUsedAt, list.items.back().id, 0};

    runOffMain<std::optional<ClipPage>>(
        m_services, m_lifetime,
        [query = currentQuery(), rule = currentCategoryRule(), cursor](ClipStore& store) {
            auto page = store.page(query, rule, false, kPageSize, cursor);
            return page ? std::optional<ClipPage>(std::move(*page)) : std::nullopt;
        },
        [this, generation](std::optional<ClipPage> page) { applyLoadedPage(generation, std::move(page)); });
}

void HistoryList::applyLoadedPage(int generation, std::optional<ClipPage> page)
{
    PanelListState& list = m_state.list;
    if (generation != list.listGeneration) {
        // The list was rebuilt meanwhile; whoever waited for this page waits for nothing now.
        list.onNextPageLoaded = nullptr;
        return;
    }
    setLoadingMore(false);
    auto callback = std::exchange(list.onNextPageLoaded, nullptr);
    if (!page) return;
    if (page->items.size() < static_cast<std::size_t>(kPageSize)) list.tailExhausted = true;
    list.tailCursor = page->next;

    std::vector<ClipItem> fresh;
    for (ClipItem& clip : page->items)
        if (!list.itemIndexByID.contains(clip.id)) fresh.push_back(std::move(clip));
    list.tailItems.insert(list.tailItems.end(), fresh.begin(), fresh.end());
    std::vector<ClipItem> items = list.headItems;
    items.insert(items.end(), list.tailItems.begin(), list.tailItems.end());
    setItems(std::move(items));

    const bool loadMoreRowWasSelected = m_state.selection.selection.loadMoreRowSelected;
    updateCanLoadMore();
    if (loadMoreRowWasSelected && !fresh.empty()) {
        m_selection.setSelectedID(fresh.front().id);
        m_selection.reveal(ScrollAnchor::bottom, false);
    }
    if (callback) callback();
}

bool HistoryList::isNearTail(ClipID id) const
{
    const PanelListState& list = m_state.list;
    const auto found = list.itemIndexByID.find(id);
    return found != list.itemIndexByID.end() && list.items.size() - found->second <= kAutoLoadRows;
}

void HistoryList::rowBecameVisible(const ClipItem& clip)
{
    const PanelListState& list = m_state.list;
    if (m_services.clock->now() < list.scrollAutoLoadSuppressedUntil) return;
    if (!list.canLoadMore || list.isLoadingMore) return;
    if (isNearTail(clip.id)) loadMore();
}

void HistoryList::autoLoadIfNearTail()
{
    const PanelListState& list = m_state.list;
    if (!list.canLoadMore || list.isLoadingMore) return;
    const ClipItem* selected = m_selection.selected();
    if (selected && isNearTail(selected->id)) loadMore();
}

void HistoryList::applyItemUpdate(ClipID id, const std::function<ClipItem(const ClipItem&)>& transform)
{
    const auto update = [&](std::vector<ClipItem>& clips) {
        for (ClipItem& clip : clips)
            if (clip.id == id) clip = transform(clip);
    };
    PanelListState& list = m_state.list;
    update(list.headItems);
    update(list.tailItems);
    std::vector<ClipItem> items = list.items;
    update(items);
    setItems(std::move(items));
}

std::optional<std::vector<ClipItem>> HistoryList::allSnippets(ClipStore& store)
{
    const SearchQuery snippets{{}, {SearchToken::snippet()}};
    std::vector<ClipItem> all;
    std::optional<ClipPage::Cursor> after;
    do {
        auto page = store.page(snippets, std::nullopt, true, kManagedSnippetPageSize, after);
        if (!page) return std::nullopt;
        all.insert(all.end(), std::make_move_iterator(page->items.begin()),
                   std::make_move_iterator(page->items.end()));
        after = page->next;
    } while (after);
    return all;
}

void HistoryList::reloadManagedSnippets(std::function<void()> done)
{
    runOffMain<std::optional<std::vector<ClipItem>>>(
        m_services, m_lifetime, [](ClipStore& store) { return allSnippets(store); },
        [this, done = std::move(done)](std::optional<std::vector<ClipItem>> snippets) {
            // A failed read keeps the list shown: an empty one would make full folders look empty.
            if (snippets) {
                m_state.list.managedSnippets = std::move(*snippets);
                m_publisher.publish(PanelTopic::managedSnippets);
            }
            if (done) done();
        });
}

void HistoryList::fetchNewestPage(std::function<void(std::optional<ClipPage>)> done)
{
    runOffMain<std::optional<ClipPage>>(
        m_services, m_lifetime,
        [](ClipStore& store) {
            auto page = store.page(SearchQuery::empty(), std::nullopt, false, kPageSize, std::nullopt);
            return page ? std::optional<ClipPage>(std::move(*page)) : std::nullopt;
        },
        std::move(done));
}

void HistoryList::fetchGlobalHistorySnapshot(std::function<void(HistorySnapshot)> done)
{
    fetchNewestPage([done = std::move(done)](std::optional<ClipPage> page) {
        HistorySnapshot snapshot;
        if (page) {
            if (!page->items.empty()) {
                snapshot.topItemID = page->items.front().id;
                snapshot.topLastUsedAt = page->items.front().lastUsedAt;
            }
            snapshot.itemCount = static_cast<int>(page->items.size());
        }
        done(snapshot);
    });
}

} // namespace tulvo
