#pragma once

// The panel's list of clips. Its first page (the head) follows the store live: the store hands a
// fresh first page to the main queue whenever the history may have changed, and each one is merged
// into the list or replaces it. Further pages (the tail) are loaded on demand with the store's
// keyset cursor. Typing restarts the observation 0.2 s after the last keystroke; a category change
// restarts it at once and has the next head replace the list.
//
// Threads: everything here runs on the main thread. Page requests run on the background executor
// and come back through the main queue, tied to the view model's lifetime; a page asked for before
// the tail was last dropped (an older list generation) is not applied, and a page of an observation
// that has been restarted since is not applied either, so a late answer never overwrites newer state.

#include "core/ClipPage.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "core/SearchQuery.h"
#include "core/Subscription.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelSettings.h"
#include "panel/PanelState.h"
#include "panel/SelectionRules.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class Lifetime;
class MainQueue;

struct PanelServicesForList {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    // The settings service's record, which stays current (only the list and its readers need it).
    const PanelSettings* settings = nullptr;
};

class HistoryList {
public:
    // Size of the observed first page and of every further page.
    static constexpr int kPageSize = 200;
    // Typing restarts the query this long after the last keystroke.
    static constexpr double kQueryDebounceSeconds = 0.2;
    // A clip among this many last rows asks for the next page.
    static constexpr std::size_t kAutoLoadRows = 3;
    // The snippet manager reads its snippets in pages of this many, and lists them all.
    static constexpr int kManagedSnippetPageSize = 500;

    // Every live snippet in manual order, read page by page; none when a read fails.
    static std::optional<std::vector<ClipItem>> allSnippets(ClipStore& store);

    // `lifetime` is the owner's; nothing deferred runs after it has ended.
    HistoryList(PanelState& state, PanelPublisher& publisher, SelectionRules& selection,
                PanelServicesForList services, const Lifetime& lifetime);
    ~HistoryList();
    HistoryList(const HistoryList&) = delete;
    HistoryList& operator=(const HistoryList&) = delete;

    // The settings in effect (the settings service's record).
    const PanelSettings& settings() const { return *m_services.settings; }

    // The store's arguments for the current query text and category.
    SearchQuery currentQuery() const;
    std::optional<CategoryRule> currentCategoryRule() const;
    bool currentUsesManualSnippetOrder() const;
    // Whether the current query and category are loaded page by page.
    bool supportsPagination() const;

    // Assigns the search text and schedules the debounced restart.
    void setQuery(const QString& query);
    // A different id restarts the list at once and has the next head replace it; the same id does
    // nothing.
    void setSelectedCategoryID(const QString& id);

    // Observes the first page of the current query anew, dropping the tail.
    void restartObservation();
    // Runs `ready` once the store has answered the list for the first time (at once when it has).
    void whenLoaded(std::function<void()> ready);
    // Restarts the observation once no call has come for the debounce time.
    void scheduleQueryRestart();
    // Drops the loaded tail and outdates page requests under way.
    void invalidateTail();
    // Applies an observed first page: replace, ignore, merge or replace again (see the .cpp).
    void applyHeadUpdate(std::vector<ClipItem> head);
    // Makes these clips the whole list.
    void replaceList(std::vector<ClipItem> clips);
    void updateCanLoadMore();

    // Asks for the next page when one can be loaded and none is loading.
    void loadMore();
    // A card of the bar came into view: loads the next page when it is one of the last rows.
    void rowBecameVisible(const ClipItem& clip);
    // The keyboard selection moved: loads the next page when it is on one of the last rows.
    void autoLoadIfNearTail();

    // Replaces the clip with that id wherever it is listed; always announces the list.
    void applyItemUpdate(ClipID id, const std::function<ClipItem(const ClipItem&)>& transform);

    // Reloads the snippet manager's list (empty when the store fails).
    void reloadManagedSnippets(std::function<void()> done = {});
    // The newest clip of the whole history and the size of its newest page, handed to `done` on the
    // main thread; the empty snapshot when the store fails.
    void fetchGlobalHistorySnapshot(std::function<void(HistorySnapshot)> done);
    // The newest page of the whole history (the empty query, no category), or none when the store
    // fails, handed to `done` on the main thread.
    void fetchNewestPage(std::function<void(std::optional<ClipPage>)> done);

    // Assigns the listed clips, rebuilds the id index and announces the change.
    void setItems(std::vector<ClipItem> items);

private:
    void setLoadingMore(bool loading);
    void applyLoadedPage(int generation, std::optional<ClipPage> page);
    bool isNearTail(ClipID id) const;
    PanelState& m_state;
    PanelPublisher& m_publisher;
    SelectionRules& m_selection;
    PanelServicesForList m_services;
    const Lifetime& m_lifetime;
    Subscription m_observation;
    // Each restart starts a new observation; pages of an older one are dropped.
    int m_observationGeneration = 0;
    // Each scheduled restart outdates the ones scheduled before it.
    int m_restartGeneration = 0;
    Cancellable m_pendingRestart;
    std::vector<std::function<void()>> m_whenLoaded;
};

} // namespace tulvo
