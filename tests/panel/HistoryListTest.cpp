#include "PanelFixture.h"
#include "panel/PanelCategories.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tulvo::panel_testing {

class HistoryListTest : public PanelFixture {};

// How much history there is decides whether the list offers another page: a full first page may
// continue, a short one does not; a full page that turns out to be the last ends with an empty one.
TEST_F(HistoryListTest, PagingFollowsThePageSize)
{
    struct Case {
        int clips;
        std::size_t firstListed;
        bool canLoadMoreAtFirst;
        std::size_t listedAfterLoadingAll;
        int pageReadsToLoadAll;
    };
    const Case cases[] = {
        {0, 0, false, 0, 0},      {199, 199, false, 199, 0}, {200, 200, true, 200, 1},
        {201, 200, true, 201, 1}, {400, 200, true, 400, 2},  {450, 200, true, 450, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clips) + " clips");
        store = std::make_shared<InMemoryClipStore>(clock);
        store->addTextClips(1, c.clips);
        makeModel();
        EXPECT_EQ(state().list.items.size(), c.firstListed);
        EXPECT_EQ(state().list.canLoadMore, c.canLoadMoreAtFirst);
        const int readsBefore = store->callCount(InMemoryClipStore::Operation::page);
        while (state().list.canLoadMore) {
            model->list().loadMore();
            settle();
            ASSERT_LE(store->callCount(InMemoryClipStore::Operation::page) - readsBefore, 5)
                << "paging does not end";
        }
        EXPECT_EQ(state().list.items.size(), c.listedAfterLoadingAll);
        EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page) - readsBefore, c.pageReadsToLoadAll);
        EXPECT_FALSE(state().list.isLoadingMore);
        if (c.clips > 0) {
            EXPECT_EQ(state().list.items.front().id, c.clips); // newest first
            EXPECT_EQ(state().list.items.back().id, c.clips - static_cast<int>(c.listedAfterLoadingAll) + 1);
        }
        model.reset();
    }
}

TEST_F(HistoryListTest, TheFirstPageAfterTheHeadContinuesAtTheHeadsCursor)
{
    store->addTextClips(1, 250);
    makeModel();
    ASSERT_TRUE(state().list.headCursor.has_value());
    EXPECT_EQ(state().list.headCursor->id, 51);
    model->list().loadMore();
    settle();
    ASSERT_TRUE(store->lastPageCursor().has_value());
    EXPECT_EQ(*store->lastPageCursor(), *state().list.headCursor);
    EXPECT_EQ(idAt(200), 50);
    EXPECT_TRUE(state().list.tailExhausted);
    EXPECT_FALSE(state().list.canLoadMore);
}

TEST_F(HistoryListTest, AFailedPageLeavesTheListAsItWasAndDropsTheWaitingCallback)
{
    store->addTextClips(1, 300);
    makeModel();
    model->navigation().selectFromPointer(clipAt(199)); // the last listed clip
    ASSERT_EQ(selectedID(), 101);
    store->setFailing(InMemoryClipStore::Operation::page);
    model->navigation().selectPageEnd(); // on the last row: asks for the next page and waits for it
    ASSERT_TRUE(state().list.onNextPageLoaded);
    settle();
    EXPECT_FALSE(state().list.onNextPageLoaded);
    EXPECT_FALSE(state().list.isLoadingMore);
    EXPECT_TRUE(state().list.canLoadMore);
    EXPECT_EQ(state().list.items.size(), 200u);
    EXPECT_EQ(selectedID(), 101);

    // Asked again, the page arrives; the dropped wait does not select its last clip.
    store->clearFailing(InMemoryClipStore::Operation::page);
    model->list().loadMore();
    settle();
    EXPECT_EQ(state().list.items.size(), 300u);
    EXPECT_EQ(selectedID(), 101);
}

TEST_F(HistoryListTest, StoreReadsRunOnTheBackgroundExecutorAndComeBackThroughTheMainQueue)
{
    store->addTextClips(1, 250);
    makeModel();
    executor->setRunsAtOnce(false);
    const int reads = store->callCount(InMemoryClipStore::Operation::page);
    model->list().loadMore();
    EXPECT_TRUE(state().list.isLoadingMore);
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads)
        << "the store was read on the main thread";
    ASSERT_TRUE(executor->runNext());
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads + 1);
    EXPECT_EQ(state().list.items.size(), 200u) << "applied before the main queue ran";
    mainQueue->runPending();
    EXPECT_EQ(state().list.items.size(), 250u);
}

// A slow page asked for under the old query answers after the page of the new query: it must not
// touch the new list.
TEST_F(HistoryListTest, ALatePageOfAnOlderQueryIsDropped)
{
    for (ClipID id = 1; id <= 450; ++id) {
        ClipItem clip;
        clip.id = id;
        clip.preview = QStringLiteral("%1 %2").arg(id % 2 == 0 ? u"alpha" : u"beta").arg(id);
        clip.lastUsedAt = 1000.0 + static_cast<double>(id);
        store->add(clip);
    }
    makeModel();
    executor->setRunsAtOnce(false);
    model->navigation().selectFromPointer(clipAt(199));
    ASSERT_EQ(selectedID(), 251);
    model->navigation().selectPageEnd(); // the slow one, for the empty query, waited for
    ASSERT_TRUE(state().list.isLoadingMore);

    model->setQuery(QStringLiteral("alpha"));
    clock->advance(HistoryList::kQueryDebounceSeconds);
    mainQueue->runPending();
    ASSERT_EQ(state().list.items.size(), 200u);
    ASSERT_TRUE(state().list.canLoadMore);
    model->list().loadMore(); // the new query's page
    ASSERT_EQ(executor->pending(), 2u);
    ASSERT_TRUE(executor->runNewest());
    mainQueue->runPending();
    ASSERT_EQ(state().list.items.size(), 225u);
    const int versionBefore = state().list.itemIDsVersion;

    ASSERT_TRUE(executor->runNext()); // the old page answers last
    mainQueue->runPending();
    EXPECT_EQ(state().list.items.size(), 225u);
    EXPECT_EQ(state().list.itemIDsVersion, versionBefore);
    for (const ClipItem& clip : state().list.items)
        EXPECT_TRUE(clip.preview.startsWith(u"alpha")) << clip.preview.toStdString();
    EXPECT_FALSE(state().list.isLoadingMore);
    // The old list's wait for its next page ended with that list: it selects nothing now.
    EXPECT_EQ(selectedID(), 450);
    EXPECT_FALSE(state().list.onNextPageLoaded);
}

// An observed first page is merged when its first clip is the same, else it replaces the list and
// the list jumps to the top.
TEST_F(HistoryListTest, ObservedHeadsAreMergedOrReplaceTheList)
{
    struct Case {
        const char* name;
        std::size_t selectBefore; // index selected before the change
        std::function<void(InMemoryClipStore&)> change;
        bool keepsTail;
        std::optional<ClipID> selectedAfter;
        int revealsAdded;
        bool idsVersionMoves;
    };
    const Case cases[] = {
        {"renaming the third clip merges and keeps everything", 1,
         [](InMemoryClipStore& s) {
             auto clip = *s.item(248).value();
             clip.customTitle = QStringLiteral("renamed");
             s.update(clip);
         },
         true, 249, 0, false},
        {"a new copy replaces the list and selects it at the top", 5,
         [this](InMemoryClipStore& s) { s.add(newestClip(9000)); }, false, 9000, 1, true},
        {"deleting the selected clip below the first merges and selects the first without a reveal", 3,
         [](InMemoryClipStore& s) { ASSERT_TRUE(s.softDelete({247}).has_value()); }, true, 250, 0, true},
        {"deleting the first clip replaces the list", 3,
         [](InMemoryClipStore& s) { ASSERT_TRUE(s.softDelete({250}).has_value()); }, false, 249, 1, true},
        {"an emptied history empties the list and selects nothing", 3,
         [](InMemoryClipStore& s) {
             std::vector<ClipID> all;
             for (ClipID id = 1; id <= 250; ++id)
                 all.push_back(id);
             ASSERT_TRUE(s.softDelete(all).has_value());
         },
         false, std::nullopt, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<InMemoryClipStore>(clock);
        store->addTextClips(1, 250);
        makeModel();
        model->list().loadMore();
        settle();
        ASSERT_EQ(state().list.items.size(), 250u);
        model->navigation().selectFromPointer(clipAt(c.selectBefore));
        const int reveals = revealToken();
        const int version = state().list.itemIDsVersion;

        c.change(*store);
        settle();

        EXPECT_EQ(!state().list.tailItems.empty(), c.keepsTail);
        EXPECT_EQ(selectedID(), c.selectedAfter);
        EXPECT_EQ(revealToken() - reveals, c.revealsAdded);
        EXPECT_EQ(state().list.itemIDsVersion != version, c.idsVersionMoves);
        if (c.revealsAdded > 0) {
            EXPECT_EQ(state().selection.selectionScrollAnchor, ScrollAnchor::top);
            EXPECT_TRUE(state().selection.selectionScrollForced);
        } else if (c.selectedAfter != std::optional<ClipID>(idAt(c.selectBefore))) {
            EXPECT_FALSE(state().selection.selectionScrollAnchor.has_value());
        }
        // The list is always the head followed by the tail, without repeats.
        std::vector<ClipItem> joined = state().list.headItems;
        joined.insert(joined.end(), state().list.tailItems.begin(), state().list.tailItems.end());
        EXPECT_EQ(joined, state().list.items);
        model.reset();
    }
}

TEST_F(HistoryListTest, AnUnchangedHeadPublishesNothing)
{
    store->addTextClips(1, 20);
    makeModel();
    const int itemSignals = signals["items"];
    store->update(*store->item(5).value()); // the store reports a change that changed nothing
    settle();
    EXPECT_EQ(signals["items"], itemSignals);
}

TEST_F(HistoryListTest, MultiSelectedClipsThatVanishLeaveTheMultiSelection)
{
    store->addTextClips(1, 20);
    makeModel();
    model->navigation().handleModifiedClick(clipAt(4), true, false);
    model->navigation().handleModifiedClick(clipAt(2), true, false);
    model->navigation().handleModifiedClick(clipAt(6), true, false);
    ASSERT_EQ(state().selection.selection.multiSelectionOrder, (std::vector<ClipID>{16, 18, 14}));
    ASSERT_TRUE(store->softDelete({18}).has_value());
    settle();
    EXPECT_EQ(state().selection.selection.multiSelectionOrder, (std::vector<ClipID>{16, 14}));
    EXPECT_EQ(state().selection.multiSelectedIDs, (std::unordered_set<ClipID>{16, 14}));
}

// Typing restarts the query once, a debounce time after the last keystroke.
TEST_F(HistoryListTest, TypingRestartsTheQueryOnceAfterTheLastKeystroke)
{
    store->addTextClips(1, 30);
    makeModel();
    const int observations = store->callCount(InMemoryClipStore::Operation::observe);
    model->setQuery(QStringLiteral("c"));
    clock->advance(0.15);
    model->setQuery(QStringLiteral("cl"));
    clock->advance(0.15);
    model->setQuery(QStringLiteral("clip 2"));
    clock->advance(0.199);
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe), observations)
        << "restarted before the typing paused";
    clock->advance(0.001);
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe), observations + 1);
    ASSERT_TRUE(store->lastObservedQuery().has_value());
    EXPECT_EQ(store->lastObservedQuery()->terms,
              (std::vector<QString>{QStringLiteral("clip"), QStringLiteral("2")}));
    clock->advance(5);
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe), observations + 1);

    model->setQuery(QString()); // clearing restarts too
    clock->advance(HistoryList::kQueryDebounceSeconds);
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe), observations + 2);
    EXPECT_TRUE(store->lastObservedQuery()->isEmpty());
    EXPECT_EQ(store->activeObservationCount(), 1);
}

TEST_F(HistoryListTest, AQueryWithTheSnippetFilterNeverPages)
{
    for (ClipID id = 1; id <= 250; ++id) {
        ClipItem clip;
        clip.id = id;
        clip.isSnippet = true;
        clip.lastUsedAt = static_cast<double>(id);
        store->add(clip);
    }
    makeModel();
    ASSERT_TRUE(state().list.canLoadMore);
    const int observations = store->callCount(InMemoryClipStore::Operation::observe);
    model->setQuery(QStringLiteral("is:snippet"));
    clock->advance(HistoryList::kQueryDebounceSeconds);
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe), observations + 1);
    EXPECT_EQ(state().list.items.size(), 200u);
    EXPECT_FALSE(state().list.canLoadMore);
    EXPECT_FALSE(model->list().supportsPagination());
}

TEST_F(HistoryListTest, ACategoryChangeRestartsAtOnceAndReplacesTheList)
{
    store->addTextClips(1, 250);
    ClipItem image = newestClip(5000);
    image.kind = ClipKind::image;
    image.lastUsedAt = 1.0; // the oldest clip
    store->add(image);
    makeModel();
    model->list().loadMore();
    settle();
    const int observations = store->callCount(InMemoryClipStore::Operation::observe);
    model->setSelectedCategoryID(FilterCategory::BuiltinID::all.toString());
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe), observations)
        << "the same category restarted the list";

    const int reveals = revealToken();
    model->setSelectedCategoryID(FilterCategory::BuiltinID::image.toString());
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe), observations + 1);
    EXPECT_TRUE(store->lastObservedCategory().has_value());
    settle();
    EXPECT_EQ(itemIDs(), (std::vector<ClipID>{5000}));
    EXPECT_EQ(selectedID(), 5000);
    EXPECT_EQ(revealToken(), reveals + 1);
    EXPECT_FALSE(state().list.resetListOnNextItemsUpdate);
    EXPECT_FALSE(state().list.canLoadMore);
}

TEST_F(HistoryListTest, ApplyItemUpdateChangesHeadAndTailAndAlwaysPublishes)
{
    store->addTextClips(1, 250);
    makeModel();
    model->list().loadMore();
    settle();
    const auto makeSnippet = [](const ClipItem& clip) { return clip.withSnippet(true); };
    model->list().applyItemUpdate(idAt(3), makeSnippet);
    model->list().applyItemUpdate(idAt(220), makeSnippet);
    EXPECT_TRUE(state().list.headItems.at(3).isSnippet);
    EXPECT_TRUE(state().list.tailItems.at(20).isSnippet);
    EXPECT_TRUE(clipAt(3).isSnippet);
    EXPECT_TRUE(clipAt(220).isSnippet);
    EXPECT_EQ(std::ranges::count_if(state().list.items, &ClipItem::isSnippet), 2);

    const int itemSignals = signals["items"];
    const int version = state().list.itemIDsVersion;
    const auto before = state().list.items;
    model->list().applyItemUpdate(424242, makeSnippet);
    EXPECT_EQ(signals["items"], itemSignals + 1);
    EXPECT_EQ(state().list.items, before);
    EXPECT_EQ(state().list.itemIDsVersion, version);
}

TEST_F(HistoryListTest, ScrollingLoadsNearTheEndUnlessJustSentToTheLastRow)
{
    store->addTextClips(1, 450);
    makeModel();
    const int reads = store->callCount(InMemoryClipStore::Operation::page);
    model->list().rowBecameVisible(clipAt(196)); // four rows from the end
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads);
    model->navigation().selectLast();
    model->list().rowBecameVisible(clipAt(197));
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads)
        << "loaded within the pause after jumping to the last row";
    clock->advance(ListNavigation::kScrollAutoLoadPauseSeconds);
    model->list().rowBecameVisible(clipAt(197));
    settle();
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads + 1);
    EXPECT_EQ(state().list.items.size(), 400u);
}

TEST_F(HistoryListTest, TheHistorySnapshotDescribesTheNewestPageOfTheWholeHistory)
{
    store->addTextClips(1, 250);
    makeModel();
    model->setQuery(QStringLiteral("clip 7"));
    clock->advance(HistoryList::kQueryDebounceSeconds);
    std::optional<HistorySnapshot> snapshot;
    model->list().fetchGlobalHistorySnapshot([&](HistorySnapshot s) { snapshot = s; });
    settle();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->topItemID, 250);
    EXPECT_EQ(snapshot->topLastUsedAt, 1250.0);
    EXPECT_EQ(snapshot->itemCount, 200);

    store->setFailing(InMemoryClipStore::Operation::page);
    snapshot.reset();
    model->list().fetchGlobalHistorySnapshot([&](HistorySnapshot s) { snapshot = s; });
    settle();
    EXPECT_EQ(snapshot, HistorySnapshot::empty());
}

} // namespace tulvo::panel_testing
