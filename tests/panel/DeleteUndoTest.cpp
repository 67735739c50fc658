#include "FeedbackFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tulvo::panel_testing {

class DeleteUndoTest : public FeedbackFixture {
protected:
    void SetUp() override
    {
        store->addTextClips(1, 10); // listed 10, 9, ..., 1
        makeFeedbackModel();
    }
    void deleteRow(std::size_t index)
    {
        model->navigation().selectFromPointer(clipAt(index));
        model->deleteSelected();
        settle();
    }
};

// Where the selection goes when rows are deleted (rows by index in the list before the deletion).
struct RemovalCase {
    std::string name;
    std::size_t selected;
    std::vector<std::size_t> multiSelected; // empty: the selected row is deleted
    std::optional<std::size_t> expectedSelected;
};

class RemovalSelectionTest : public DeleteUndoTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalSelectionTest, SelectionMovesToTheNeighbourOfARemovedSelectedClip)
{
    const RemovalCase& c = GetParam();
    const std::vector<ClipID> before = itemIDs();
    model->navigation().selectFromPointer(clipAt(c.selected));
    for (const std::size_t index : c.multiSelected)
        model->navigation().handleModifiedClick(clipAt(index), true, false);
    model->selectionRules().setSelectedID(before[c.selected]); // a click selects what it adds
    model->deleteSelected();
    settle();

    std::vector<ClipID> expectedIDs;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool deleted = c.multiSelected.empty()
                                 ? i == c.selected
                                 : std::ranges::find(c.multiSelected, i) != c.multiSelected.end();
        if (!deleted) expectedIDs.push_back(before[i]);
    }
    EXPECT_EQ(itemIDs(), expectedIDs);
    EXPECT_EQ(selectedID(),
              c.expectedSelected ? std::optional<ClipID>(before[*c.expectedSelected]) : std::nullopt);
    EXPECT_TRUE(state().selection.selection.multiSelectionOrder.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalSelectionTest,
    ::testing::Values(RemovalCase{"middle_row_hands_on_to_the_next", 3, {}, 4},
                      RemovalCase{"last_row_hands_back_to_the_new_last", 9, {}, 8},
                      RemovalCase{"first_row_hands_on_to_the_second", 0, {}, 1},
                      RemovalCase{"multi_selection_without_the_selected_keeps_it", 5, {1, 2}, 5},
                      RemovalCase{"multi_selection_with_the_selected_moves_on", 4, {4, 6}, 5}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeleteUndoTest, DeletingTheOnlyClipClearsTheSelection)
{
    store->hardDelete({1, 2, 3, 4, 5, 6, 7, 8, 9});
    settle();
    ASSERT_EQ(itemIDs(), std::vector<ClipID>{10});
    deleteRow(0);
    EXPECT_TRUE(itemIDs().empty());
    EXPECT_EQ(selectedID(), std::nullopt);
}

TEST_F(DeleteUndoTest, UndoWithinTheWindowRestoresExactlyTheDeletedClips)
{
    model->navigation().selectFromPointer(clipAt(2));
    model->navigation().handleModifiedClick(clipAt(2), true, false);
    model->navigation().handleModifiedClick(clipAt(5), true, false);
    model->deleteSelected();
    settle();
    EXPECT_EQ(idsOf(Operation::softDelete), (std::vector<ClipID>{8, 5}));
    EXPECT_EQ(shownToasts, std::vector<QString>{QStringLiteral("toast.deletedUndo")});
    EXPECT_TRUE(model->canUndoDelete());

    clock->advance(9.9);
    model->undoDelete();
    settle();
    EXPECT_EQ(idsOf(Operation::restore), (std::vector<ClipID>{8, 5}));
    EXPECT_EQ(itemIDs(), (std::vector<ClipID>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(shownToasts.back(), QStringLiteral("toast.restored"));
    EXPECT_FALSE(model->canUndoDelete());

    clock->advance(20);
    settle();
    EXPECT_TRUE(store->calls(Operation::hardDelete).empty()) << "an undone deletion was committed";
}

TEST_F(DeleteUndoTest, TheWindowEndsAfterTenSecondsWithAHardDelete)
{
    deleteRow(3);
    clock->advance(DeleteUndo::kUndoWindowSeconds - 0.01);
    settle();
    EXPECT_TRUE(store->calls(Operation::hardDelete).empty());
    EXPECT_TRUE(model->canUndoDelete());

    clock->advance(0.01);
    settle();
    EXPECT_EQ(idsOf(Operation::hardDelete), std::vector<ClipID>{7});
    EXPECT_FALSE(model->canUndoDelete());

    const auto toastsBefore = shownToasts.size();
    model->undoDelete();
    settle();
    EXPECT_TRUE(store->calls(Operation::restore).empty());
    EXPECT_EQ(shownToasts.size(), toastsBefore) << "an undo after the window showed a toast";
    EXPECT_FALSE(listed(7));
}

TEST_F(DeleteUndoTest, ASecondDeletionCommitsTheFirstAtOnceAndOnlyItselfCanBeUndone)
{
    deleteRow(0); // 10
    clock->advance(5);
    deleteRow(0); // 9
    EXPECT_EQ(idsOf(Operation::hardDelete), std::vector<ClipID>{10})
        << "the replaced deletion was left pending";

    clock->advance(9);
    settle();
    EXPECT_EQ(idsOf(Operation::hardDelete), std::vector<ClipID>{10}) << "the first window still ran";
    model->undoDelete();
    settle();
    EXPECT_EQ(idsOf(Operation::restore), std::vector<ClipID>{9});
    EXPECT_EQ(itemIDs().front(), 9);
    EXPECT_FALSE(store->item(10)->has_value());
}

TEST_F(DeleteUndoTest, APendingDeletionIsCommittedWhenTheViewModelGoes)
{
    deleteRow(1);
    model.reset();
    EXPECT_EQ(idsOf(Operation::hardDelete), std::vector<ClipID>{9});
    EXPECT_EQ(store->count(std::nullopt).value(), 9);
}

// Undo pressed before the store has answered the deletion: the writes still run in the order
// asked, so the clips end up live.
TEST_F(DeleteUndoTest, AnUndoNeverOvertakesItsDeletion)
{
    executor->setRunsAtOnce(false);
    store->clearCalls();
    deleteRow(2);
    model->undoDelete();
    settle();
    // The list following the history reads pages meanwhile; every other call counts.
    std::vector<InMemoryClipStore::Call> calls = store->calls();
    std::erase_if(calls, [](const InMemoryClipStore::Call& call) {
        return call.operation == Operation::page || call.operation == Operation::observe;
    });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (InMemoryClipStore::Call{Operation::softDelete, {8}}));
    EXPECT_EQ(calls[1], (InMemoryClipStore::Call{Operation::restore, {8}}));
    EXPECT_TRUE(store->item(8)->has_value());
    EXPECT_TRUE(listed(8));
}

TEST_F(DeleteUndoTest, AFailedDeletionPutsTheRowsBackAndSaysSo)
{
    store->setFailing(Operation::softDelete);
    model->navigation().selectFromPointer(clipAt(1));
    model->navigation().handleModifiedClick(clipAt(1), true, false);
    model->navigation().handleModifiedClick(clipAt(4), true, false);
    model->deleteSelected();
    settle();

    EXPECT_EQ(itemIDs(), (std::vector<ClipID>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(shownToasts, std::vector<QString>{QStringLiteral("toast.deleteFailed")});
    EXPECT_FALSE(model->canUndoDelete());
    clock->advance(DeleteUndo::kUndoWindowSeconds + 1);
    settle();
    EXPECT_TRUE(store->calls(Operation::hardDelete).empty()) << "a deletion that failed was committed";
}

TEST_F(DeleteUndoTest, AFailedUndoLeavesTheClipsDeletedAndUndoable)
{
    deleteRow(3); // 7
    store->setFailing(Operation::restore);
    model->undoDelete();
    settle();
    EXPECT_FALSE(listed(7));
    EXPECT_EQ(shownToasts.back(), QStringLiteral("toast.restoreFailed"));
    EXPECT_EQ(std::ranges::count(shownToasts, QStringLiteral("toast.restored")), 0);
    EXPECT_TRUE(model->canUndoDelete());

    store->clearFailing(Operation::restore);
    model->undoDelete();
    settle();
    EXPECT_TRUE(listed(7));
    EXPECT_EQ(shownToasts.back(), QStringLiteral("toast.restored"));
}

TEST_F(DeleteUndoTest, AFailedUndoIsCommittedWhenItsWindowEnds)
{
    deleteRow(3);
    store->setFailing(Operation::restore);
    model->undoDelete();
    settle();
    clock->advance(DeleteUndo::kUndoWindowSeconds);
    settle();
    EXPECT_EQ(idsOf(Operation::hardDelete), std::vector<ClipID>{7});
}

TEST_F(DeleteUndoTest, AFailedCommitRestoresTheClipsAndSaysSo)
{
    deleteRow(3);
    store->setFailing(Operation::hardDelete);
    clock->advance(DeleteUndo::kUndoWindowSeconds);
    settle();
    EXPECT_EQ(idsOf(Operation::restore), std::vector<ClipID>{7});
    EXPECT_TRUE(listed(7));
    EXPECT_TRUE(store->item(7)->has_value());
    EXPECT_EQ(shownToasts.back(), QStringLiteral("toast.deleteFailed"));
}

TEST_F(DeleteUndoTest, ARestoreThatKeepsAClipDeletedLeavesItUnlisted)
{
    store->addTextClips(11, 250); // a full first page, so restored older clips come back directly
    settle();
    model->list().loadMore();
    settle();
    const std::size_t last = state().list.items.size() - 1;
    const ClipID older = idAt(last);
    const ClipID kept = idAt(last - 1);
    model->navigation().selectFromPointer(clipAt(last));
    model->navigation().handleModifiedClick(clipAt(last), true, false);
    model->navigation().handleModifiedClick(clipAt(last - 1), true, false);
    model->deleteSelected();
    settle();
    store->setRestoreKeepsDeleted({kept});
    model->undoDelete();
    settle();
    EXPECT_TRUE(listed(older));
    EXPECT_FALSE(listed(kept));
}

TEST_F(DeleteUndoTest, HardDeletingClipsReportsTheOutcome)
{
    bool done = false;
    store->clearCalls();
    model->hardDeleteClips({}, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(store->calls().empty());

    model->hardDeleteClips({1, 2});
    settle();
    EXPECT_EQ(shownToasts.back(), QStringLiteral("toast.historyCleared"));
    EXPECT_FALSE(listed(1));

    store->setFailing(Operation::hardDelete);
    model->hardDeleteClips({3});
    settle();
    EXPECT_EQ(shownToasts.back(), QStringLiteral("toast.deleteFailed"));
    EXPECT_TRUE(listed(3));
}

// Which restored clips go straight back into the tail: only those that sort after the last clip
// of a full first page (used at T, id 500 here).
struct RestoreCase {
    std::string name;
    int headSize;
    double usedAfterBoundary; // seconds after the boundary clip's last use
    ClipID id;
    bool joinsTail;
};

class RestoreToListTest : public FeedbackFixture, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreToListTest, OnlyClipsAfterAFullFirstPageJoinTheTail)
{
    const RestoreCase& c = GetParam();
    // headSize - 1 newer clips, then id 500 as the oldest and last clip of the first page.
    for (int i = 1; i < c.headSize; ++i) {
        ClipItem clip = newestClip(1000 + i);
        clip.lastUsedAt = 2000.0 + i;
        store->add(clip);
    }
    ClipItem boundary = newestClip(500);
    boundary.lastUsedAt = 1000.0;
    store->add(boundary);
    makeFeedbackModel();
    ASSERT_EQ(state().list.headItems.back().id, 500);

    ClipItem restored = newestClip(c.id);
    restored.lastUsedAt = 1000.0 + c.usedAfterBoundary;
    model->deletion().restoreToList({restored});
    const bool inTail =
        std::ranges::any_of(state().list.tailItems, [&](const ClipItem& clip) { return clip.id == c.id; });
    EXPECT_EQ(inTail, c.joinsTail);
    EXPECT_EQ(listed(c.id), c.joinsTail);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreToListTest,
                         ::testing::Values(RestoreCase{"same_time_smaller_id_joins", 200, 0, 499, true},
                                           RestoreCase{"same_time_larger_id_stays_out", 200, 0, 501, false},
                                           RestoreCase{"older_joins", 200, -1, 600, true},
                                           RestoreCase{"newer_stays_out", 200, 1, 10, false},
                                           RestoreCase{"partial_first_page_takes_nothing", 150, -1, 10,
                                                       false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DeleteUndoTest, RestoredClipsAreMergedIntoTheTailInListOrder)
{
    store->addTextClips(11, 250); // ids 1..260; head 260..61, tail after a page: 60..1
    settle();
    model->list().loadMore();
    settle();
    ASSERT_EQ(state().list.tailItems.size(), 60u);
    model->navigation().selectFromPointer(clipAt(259)); // id 1
    model->navigation().handleModifiedClick(clipAt(259), true, false);
    model->navigation().handleModifiedClick(clipAt(230), true, false); // id 30
    model->navigation().handleModifiedClick(clipAt(215), true, false); // id 45
    model->deleteSelected();
    settle();
    ASSERT_FALSE(listed(30));
    model->undoDelete();
    settle();
    std::vector<ClipID> tail;
    for (const ClipItem& clip : state().list.tailItems)
        tail.push_back(clip.id);
    std::vector<ClipID> expected;
    for (ClipID id = 60; id >= 1; --id)
        expected.push_back(id);
    EXPECT_EQ(tail, expected);
}

TEST_F(DeleteUndoTest, RemovingRowsCanEndPaging)
{
    store->addTextClips(11, 190); // exactly one full first page
    settle();
    ASSERT_TRUE(state().list.canLoadMore);
    deleteRow(5);
    EXPECT_FALSE(state().list.canLoadMore) << "a first page that is no longer full still offers more";
}

class ToastTest : public FeedbackFixture {};

TEST_F(ToastTest, ANewerToastReplacesTheShownOneAndGetsItsFullTime)
{
    makeFeedbackModel();
    model->showToast(QStringLiteral("first"));
    clock->advance(1.0);
    model->showToast(QStringLiteral("second"));
    EXPECT_EQ(model->toast(), QStringLiteral("second"));
    clock->advance(0.75); // past the end of the first toast's time
    EXPECT_EQ(model->toast(), QStringLiteral("second")) << "the older timer cleared the newer toast";
    clock->advance(PanelToasts::kToastSeconds - 0.75 - 0.05);
    EXPECT_EQ(model->toast(), QStringLiteral("second"));
    clock->advance(0.1);
    EXPECT_EQ(model->toast(), std::nullopt);
    EXPECT_EQ(shownToasts, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}

} // namespace tulvo::panel_testing
