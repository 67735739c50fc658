#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace tulvo::panel_testing {

class ListNavigationTest : public PanelFixture {
protected:
    // A list of `clips` clips; with more than a page, the load-more row exists.
    void listOf(int clips)
    {
        store->addTextClips(1, clips);
        makeModel();
    }
    // Where the keyboard selection is: a row index, or -1 for the load-more row.
    int position() const
    {
        if (state().selection.selection.loadMoreRowSelected) return -1;
        const auto id = selectedID();
        if (!id) return -2;
        return static_cast<int>(state().list.itemIndexByID.at(*id));
    }
    void putSelectionAt(int row)
    {
        if (row == -1) {
            model->navigation().selectLast();
            ASSERT_TRUE(state().selection.selection.loadMoreRowSelected);
            return;
        }
        model->navigation().selectFromPointer(clipAt(static_cast<std::size_t>(row)));
    }
};

TEST_F(ListNavigationTest, StepsWrapsAndTheLoadMoreRow)
{
    struct Case {
        int clips; // 5: no further page; 300: the load-more row follows row 199
        int from;  // row, or -1 for the load-more row
        int delta;
        bool wrap;
        int to;
        std::optional<ScrollAnchor> anchor;
        bool forced;
    };
    const Case cases[] = {
        {5, 2, 1, false, 3, ScrollAnchor::bottom, false},
        {5, 2, -1, false, 1, ScrollAnchor::top, false},
        {5, 0, -1, false, 0, ScrollAnchor::top, false},
        {5, 0, -1, true, 4, ScrollAnchor::bottom, true},
        {5, 4, 1, true, 0, ScrollAnchor::top, true},
        {5, 4, 1, false, 4, ScrollAnchor::bottom, false},
        {5, 1, 10, false, 4, ScrollAnchor::bottom, false},
        {300, 199, 1, false, -1, ScrollAnchor::bottom, true},
        {300, 0, -1, true, -1, ScrollAnchor::bottom, true},
        {300, -1, 1, false, -1, ScrollAnchor::bottom, true},
        {300, -1, 1, true, 0, ScrollAnchor::top, true},
        {300, -1, -1, false, 199, ScrollAnchor::bottom, false},
        {300, -1, -1, true, 199, ScrollAnchor::bottom, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clips) + " clips, from " + std::to_string(c.from) + " by " +
                     std::to_string(c.delta) + (c.wrap ? " wrapping" : ""));
        store = std::make_shared<InMemoryClipStore>(clock);
        listOf(c.clips);
        putSelectionAt(c.from);
        const int reveals = revealToken();
        const int reads = store->callCount(InMemoryClipStore::Operation::page);
        model->navigation().moveSelection(c.delta, c.wrap);
        EXPECT_EQ(position(), c.to);
        EXPECT_EQ(state().selection.selectionScrollAnchor, c.anchor);
        EXPECT_EQ(state().selection.selectionScrollForced, c.forced);
        EXPECT_EQ(revealToken(), reveals + 1);
        EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads)
            << "the load-more row loads nothing by itself";
        model.reset();
    }
}

TEST_F(ListNavigationTest, AnEmptyListClearsTheSelectionAndTheOtherMovesDoNothing)
{
    listOf(0);
    model->navigation().moveSelection(1, false);
    EXPECT_EQ(selectedID(), std::nullopt);
    EXPECT_FALSE(state().selection.selectionScrollAnchor.has_value());
    const int reveals = revealToken();
    model->navigation().selectFirst();
    model->navigation().selectLast();
    model->navigation().selectPageEnd();
    model->navigation().extendSelection(1);
    EXPECT_EQ(revealToken(), reveals);
}

TEST_F(ListNavigationTest, MovingOntoTheLastThreeRowsLoadsTheNextPage)
{
    listOf(450);
    putSelectionAt(195);
    const int reads = store->callCount(InMemoryClipStore::Operation::page);
    model->navigation().moveSelection(1, false); // row 196: four from the end
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads);
    model->navigation().moveSelection(1, false); // row 197
    settle();
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads + 1);
    EXPECT_EQ(state().list.items.size(), 400u);
    EXPECT_EQ(position(), 197);

    // Jumps and extensions never load.
    model->navigation().selectFirst();
    model->navigation().selectLast();
    model->navigation().extendSelection(-1);
    settle();
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::page), reads + 1);
}

TEST_F(ListNavigationTest, PageEndSelectsTheLastRowAndOnItLoadsAndSelectsTheNewLastRow)
{
    listOf(450);
    model->navigation().selectPageEnd();
    EXPECT_EQ(position(), 199);
    EXPECT_EQ(state().selection.selectionScrollAnchor, ScrollAnchor::bottom);
    EXPECT_TRUE(state().selection.selectionScrollForced);
    settle(); // the last rows load the next page, the selection stays
    EXPECT_EQ(state().list.items.size(), 400u);
    EXPECT_EQ(position(), 199);

    // Pressed on the last row while nothing loads: the next page, then its last clip.
    model->navigation().selectFromPointer(clipAt(399));
    model->navigation().selectPageEnd();
    EXPECT_EQ(position(), 399) << "selected before its page arrived";
    settle();
    EXPECT_EQ(state().list.items.size(), 450u);
    EXPECT_EQ(position(), 449);
    EXPECT_EQ(state().selection.selectionScrollAnchor, ScrollAnchor::bottom);
    EXPECT_TRUE(state().selection.selectionScrollForced);
}

TEST_F(ListNavigationTest, SelectLastWithMorePagesSelectsTheLoadMoreRow)
{
    listOf(300);
    const ClipID before = *selectedID();
    model->navigation().selectLast();
    EXPECT_TRUE(state().selection.selection.loadMoreRowSelected);
    EXPECT_EQ(selectedID(), before) << "the load-more row keeps the last selected id";
    EXPECT_EQ(state().list.scrollAutoLoadSuppressedUntil, clock->now() + 1);

    // A page loaded while the row is selected selects its first clip, revealed without forcing.
    model->list().loadMore();
    settle();
    EXPECT_EQ(position(), 200);
    EXPECT_FALSE(state().selection.selection.loadMoreRowSelected);
    EXPECT_EQ(state().selection.selectionScrollAnchor, ScrollAnchor::bottom);
    EXPECT_FALSE(state().selection.selectionScrollForced);
}

TEST_F(ListNavigationTest, AFinalPageThatAddsNothingTakesTheSelectionOffTheLoadMoreRow)
{
    listOf(200);
    model->navigation().selectLast();
    ASSERT_TRUE(state().selection.selection.loadMoreRowSelected);
    const ClipID before = *selectedID();
    model->list().loadMore();
    settle();
    EXPECT_FALSE(state().list.canLoadMore);
    EXPECT_FALSE(state().selection.selection.loadMoreRowSelected);
    EXPECT_EQ(selectedID(), before);
}

// Shift with the arrow keys builds the range from the anchor towards the selection.
TEST_F(ListNavigationTest, ExtendingBuildsTheRangeFromTheAnchor)
{
    listOf(10);
    putSelectionAt(2);
    const auto rows = [this](std::initializer_list<int> indexes) {
        std::vector<ClipID> ids;
        for (const int index : indexes)
            ids.push_back(idAt(static_cast<std::size_t>(index)));
        return ids;
    };
    struct Step {
        int delta;
        std::vector<ClipID> order;
        int selectedRow;
    };
    const Step steps[] = {
        {1, rows({2, 3}), 3}, {1, rows({2, 3, 4}), 4}, {-1, rows({2, 3}), 3},
        {-1, rows({2}), 2},   {-1, rows({2, 1}), 1},
    };
    for (const Step& step : steps) {
        model->navigation().extendSelection(step.delta);
        EXPECT_EQ(state().selection.selection.multiSelectionOrder, step.order);
        EXPECT_EQ(position(), step.selectedRow);
        EXPECT_EQ(state().selection.selectionAnchor, idAt(2));
    }
    // A plain step ends the multi-selection and forgets the anchor.
    model->navigation().moveSelection(1, false);
    EXPECT_TRUE(state().selection.selection.multiSelectionOrder.empty());
    EXPECT_TRUE(state().selection.multiSelectedIDs.empty());
    EXPECT_FALSE(state().selection.selectionAnchor.has_value());
}

// Clicks with Ctrl toggle clips in and out; with Shift they add the range from the anchor.
TEST_F(ListNavigationTest, ModifiedClicks)
{
    struct Click {
        int row;
        bool shift;
    };
    struct Case {
        const char* name;
        int selectedRow; // -1: nothing selected by a click first
        std::vector<Click> clicks;
        std::vector<int> orderRows;
        int selectedAfter;
        int anchorRow;
    };
    const Case cases[] = {
        {"ctrl-click adds the clicked clip, not the selected one", 1, {{3, false}}, {3}, 3, 3},
        {"ctrl-click on the only member empties it and keeps it selected",
         1,
         {{3, false}, {3, false}},
         {},
         3,
         3},
        {"ctrl-click on the middle member selects the last one",
         0,
         {{1, false}, {2, false}, {3, false}, {2, false}},
         {1, 3},
         3,
         2},
        {"shift-click upwards lists from the anchor", 5, {{2, true}}, {5, 4, 3, 2}, 2, 5},
        {"shift-click skips members and only adds", 5, {{4, false}, {1, true}}, {4, 3, 2, 1}, 1, 4},
        {"two shift-clicks from one anchor keep both ranges",
         5,
         {{3, false}, {5, true}, {1, true}},
         {3, 4, 5, 2, 1},
         1,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<InMemoryClipStore>(clock);
        listOf(10);
        putSelectionAt(c.selectedRow);
        const int reveals = revealToken();
        for (const Click& click : c.clicks)
            model->navigation().handleModifiedClick(clipAt(static_cast<std::size_t>(click.row)), true,
                                                    click.shift);
        std::vector<ClipID> expected;
        for (const int row : c.orderRows)
            expected.push_back(idAt(static_cast<std::size_t>(row)));
        EXPECT_EQ(state().selection.selection.multiSelectionOrder, expected);
        EXPECT_EQ(state().selection.multiSelectedIDs,
                  std::unordered_set<ClipID>(expected.begin(), expected.end()));
        EXPECT_EQ(position(), c.selectedAfter);
        EXPECT_EQ(state().selection.selectionAnchor, idAt(static_cast<std::size_t>(c.anchorRow)));
        EXPECT_EQ(revealToken(), reveals) << "a click scrolled the list";
        EXPECT_FALSE(state().selection.selectionScrollAnchor.has_value());
        model.reset();
    }
}

TEST_F(ListNavigationTest, ShiftClickWithoutAListedAnchorToggles)
{
    listOf(10);
    model->navigation().handleModifiedClick(clipAt(4), false, false);
    ASSERT_TRUE(store->softDelete({idAt(4)}).has_value()); // the anchor's clip leaves the list
    settle();
    model->navigation().handleModifiedClick(clipAt(1), false, true);
    EXPECT_EQ(state().selection.selection.multiSelectionOrder, (std::vector<ClipID>{idAt(1)}));
}

TEST_F(ListNavigationTest, MultiSelectionNumbersAndItemsInOrder)
{
    listOf(10);
    model->navigation().handleModifiedClick(clipAt(5), true, false);
    EXPECT_EQ(model->navigation().multiSelectionNumber(idAt(5)), std::nullopt) << "one clip is not numbered";
    model->navigation().handleModifiedClick(clipAt(2), true, false);
    EXPECT_EQ(model->navigation().multiSelectionNumber(idAt(5)), 1);
    EXPECT_EQ(model->navigation().multiSelectionNumber(idAt(2)), 2);
    EXPECT_EQ(model->navigation().multiSelectionNumber(idAt(3)), std::nullopt);

    const auto clips = model->navigation().multiSelectedItemsInOrder();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0], clipAt(5));
    EXPECT_EQ(clips[1], clipAt(2));
    EXPECT_EQ(model->navigation().rangeIDs(3, 3), (std::vector<ClipID>{idAt(3)}));
    EXPECT_EQ(model->navigation().rangeIDs(3, 1), (std::vector<ClipID>{idAt(3), idAt(2), idAt(1)}));
}

TEST_F(ListNavigationTest, APlainClickKeepsTheMultiSelectionOnlyOnAMember)
{
    listOf(10);
    model->navigation().handleModifiedClick(clipAt(1), true, false);
    model->navigation().handleModifiedClick(clipAt(2), true, false);
    model->navigation().selectFromPointer(clipAt(1));
    EXPECT_EQ(state().selection.selection.multiSelectionOrder.size(), 2u);
    EXPECT_EQ(position(), 1);
    model->navigation().selectFromPointer(clipAt(6));
    EXPECT_TRUE(state().selection.selection.multiSelectionOrder.empty());
    EXPECT_FALSE(state().selection.selectionAnchor.has_value());
    EXPECT_EQ(position(), 6);
}

TEST_F(ListNavigationTest, TheKeyboardHidesThePointerOverTheListAndAClickShowsIt)
{
    listOf(10);
    model->navigation().moveSelection(1, false);
    EXPECT_TRUE(pointerHiddenCalls.empty()) << "hidden while the pointer was elsewhere";
    model->setMouseInListPane(true);
    model->navigation().moveSelection(1, false);
    model->navigation().moveSelection(1, false);
    EXPECT_EQ(pointerHiddenCalls, (std::vector<bool>{true}));
    EXPECT_TRUE(state().selection.suppressListHover);
    model->navigation().selectFromPointer(clipAt(0));
    EXPECT_EQ(pointerHiddenCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(state().selection.suppressListHover);
    EXPECT_FALSE(state().selection.listCursorHidden);
}

TEST_F(ListNavigationTest, AligningWithTheViewportSelectsWithoutScrolling)
{
    struct Case {
        int clips;
        double scrollY;
        double height;
        bool preferBottom;
        int row; // -2: nothing selected
    };
    const Case cases[] = {
        {20, 100, 300, false, 2}, {20, 100, 300, true, 7}, {5, 100, 300, true, 4},
        {20, 0, 300, false, 0},   {20, 100, 60, true, 2},  {20, 100, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scrollY) + " / " + std::to_string(c.height));
        store = std::make_shared<InMemoryClipStore>(clock);
        listOf(c.clips);
        const int reveals = revealToken();
        model->navigation().alignSelectionWithVisibleViewport(c.scrollY, c.height, c.preferBottom);
        EXPECT_EQ(position(), c.row);
        EXPECT_EQ(revealToken(), reveals);
        EXPECT_FALSE(state().selection.selectionScrollAnchor.has_value());
        model.reset();
    }
}

TEST_F(ListNavigationTest, CyclingTabsFollowsTheVisibleCategories)
{
    listOf(3);
    std::vector<FilterCategory> categories;
    for (const auto id : {u"all", u"text", u"image", u"link"})
        categories.push_back(*FilterCategory::builtinDefault(id));
    for (FilterCategory& category : categories)
        category.isHidden = category.id == u"image";
    model->editPanelSettings([&](PanelSettings& s) { s.categories = categories; });

    struct Step {
        bool reverse;
        const char16_t* expected;
    };
    const Step steps[] = {
        {false, u"text"}, {false, u"link"}, {false, u"all"}, {true, u"link"}, {true, u"text"}};
    for (const Step& step : steps) {
        model->navigation().cycleTab(step.reverse);
        EXPECT_EQ(model->selectedCategoryID(), QString::fromUtf16(step.expected));
    }
    model->setSelectedCategoryID(QStringLiteral("image")); // hidden now
    model->navigation().cycleTab(false);
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("all"));
}

TEST_F(ListNavigationTest, SettingTheSameSelectedIDStillLeavesTheLoadMoreRow)
{
    listOf(300);
    model->navigation().selectLast();
    const int selectionSignals = signals["selection"];
    model->selectionRules().setSelectedID(selectedID());
    EXPECT_FALSE(state().selection.selection.loadMoreRowSelected);
    EXPECT_EQ(signals["selection"], selectionSignals + 1);
    model->selectionRules().setMultiSelectionOrder({});
    model->selectionRules().setSelectedID(selectedID());
    EXPECT_EQ(signals["selection"], selectionSignals + 1) << "an unchanged selection was published";
}

} // namespace tulvo::panel_testing
