#include "ClipListPaneFixture.h"

#include "core/UTI.h"
#include "fakes/ShippedLocalization.h"
#include "panelview/ClipListRows.h"
#include "panelview/ClipListTitle.h"
#include "panelview/InlineRenameField.h"
#include "panelview/ListScrollController.h"
#include "panelview/ListScrolling.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::panelview_testing {

class ClipListPaneTest : public ClipListPaneFixture {};

TEST_F(ClipListPaneTest, RowUnderTheRestingPointerBecomesTheSelectionWithoutScrolling)
{
    store->addTextClips(1, 40);
    makePane();
    pane->scrollController().scrollTo(100);
    const int before = scrollY();
    const int row = *pane->rowAt(rowCentre(4).toPoint());
    hover(rowCentre(row));
    EXPECT_EQ(selectedID(), idAt(static_cast<std::size_t>(row)));
    EXPECT_FALSE(state().selection.selectionScrollAnchor);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrollY(), before);
    EXPECT_TRUE(state().selection.isMouseInListPane);
}

TEST_F(ClipListPaneTest, HoverLeavesTheSelectionAloneWhileOtherThingsHoldIt)
{
    store->addTextClips(1, 10);
    makePane();
    const std::vector<std::pair<const char*, std::function<void()>>> holds{
        {"multi-selection",
         [this] {
             model->navigation().handleModifiedClick(clipAt(0), true, false);
             model->navigation().handleModifiedClick(clipAt(1), true, false);
         }},
        {"keys moved the selection",
         [this] {
             model->setMouseInListPane(true);
             model->navigation().moveSelection(1, false);
         }},
        {"rename field open", [this] { model->clipEditing().setRenamingItemID(idAt(0)); }},
    };
    for (const auto& [name, hold] : holds) {
        model->selectionRules().clearMultiSelection();
        model->clipEditing().setRenamingItemID(std::nullopt);
        model->navigation().showPointerAgain();
        model->navigation().selectFromPointer(clipAt(1));
        hold();
        const auto selected = selectedID();
        hover(rowCentre(6));
        EXPECT_EQ(selectedID(), selected) << name;
        hover(QPointF(kWidth / 2.0, kHeight - 2)); // off the rows
    }
}

TEST_F(ClipListPaneTest, PlainClickPastesTheClipOnly)
{
    store->addTextClips(1, 10);
    makePane();
    model->navigation().handleModifiedClick(clipAt(0), true, false);
    model->navigation().handleModifiedClick(clipAt(1), true, false);
    click(rowCentre(3));
    ASSERT_EQ(requests.pasted().size(), 1u);
    EXPECT_EQ(requests.pasted()[0], std::make_pair(idAt(3), false));
    EXPECT_TRUE(state().selection.multiSelectedIDs.empty());
    EXPECT_EQ(selectedID(), idAt(3));
}

TEST_F(ClipListPaneTest, CtrlAndShiftClicksBuildTheMultiSelectionAndPasteNothing)
{
    store->addTextClips(1, 10);
    makePane();
    model->navigation().selectFromPointer(clipAt(1));
    click(rowCentre(2), Qt::ControlModifier);
    click(rowCentre(4), Qt::ControlModifier);
    EXPECT_EQ(state().selection.selection.multiSelectionOrder, (std::vector<ClipID>{idAt(2), idAt(4)}));
    click(rowCentre(6), Qt::ShiftModifier);
    EXPECT_TRUE(state().selection.multiSelectedIDs.contains(idAt(5)));
    EXPECT_TRUE(requests.pastes.empty());
    EXPECT_EQ(model->navigation().multiSelectionNumber(idAt(2)), 1);
    const ClipListRows rows(*model);
    EXPECT_EQ(rows.row(4, clipAt(4)).multiSelectionNumber, 2);
    EXPECT_TRUE(rows.row(4, clipAt(4)).selected);
    EXPECT_FALSE(rows.row(3, clipAt(3)).selected);
}

TEST_F(ClipListPaneTest, RightClickSelectsTheRowAndAsksForItsMenu)
{
    store->addTextClips(1, 10);
    makePane();
    std::optional<ClipID> menuFor;
    pane->onContextMenu = [&](const ClipItem& clip, const QPoint&) { menuFor = clip.id; };
    press(rowCentre(5), Qt::RightButton);
    release(rowCentre(5), Qt::RightButton);
    EXPECT_EQ(menuFor, idAt(5));
    EXPECT_EQ(selectedID(), idAt(5));
}

TEST_F(ClipListPaneTest, DragOutStartsSixPointsFromThePressOnceTheContentsAreReady)
{
    store->addTextClips(1, 10);
    for (ClipID id = 1; id <= 10; ++id)
        store->setRepresentations(id, {{UTI::plainText, QByteArray::number(id)}});
    makePane();
    std::vector<std::vector<ClipID>> started;
    pane->onStartDrag = [&](const std::vector<ClipItem>& clips, QWidget* source) {
        EXPECT_EQ(source, viewport());
        std::vector<ClipID> ids;
        for (const ClipItem& clip : clips)
            ids.push_back(clip.id);
        started.push_back(ids);
    };
    const QPointF start = rowCentre(2);
    press(start);
    settle();
    ASSERT_EQ(state().drag.pendingDragItemID, idAt(2)) << "the press prepares the contents";
    dragTo(start + QPointF(3, 4.9));
    EXPECT_TRUE(started.empty()) << "below 6 points";
    dragTo(start + QPointF(0, 6));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::vector<ClipID>{idAt(2)});
    release(start + QPointF(0, 6));
    EXPECT_TRUE(requests.pastes.empty());

    // A short press and release is still a click.
    press(start);
    release(start + QPointF(2, 2));
    EXPECT_EQ(requests.pastes.size(), 1u);
}

TEST_F(ClipListPaneTest, DraggingAMultiSelectedRowTakesTheWholeMultiSelection)
{
    store->addTextClips(1, 10);
    for (ClipID id = 1; id <= 10; ++id)
        store->setRepresentations(id, {{UTI::plainText, QByteArray::number(id)}});
    makePane();
    std::vector<ClipID> dragged;
    pane->onStartDrag = [&](const std::vector<ClipItem>& clips, QWidget*) {
        for (const ClipItem& clip : clips)
            dragged.push_back(clip.id);
    };
    model->navigation().handleModifiedClick(clipAt(4), true, false);
    model->navigation().handleModifiedClick(clipAt(1), true, false);
    press(rowCentre(1));
    settle();
    dragTo(rowCentre(1) + QPointF(0, 10));
    EXPECT_EQ(dragged, (std::vector<ClipID>{idAt(4), idAt(1)})) << "in selection order";
}

TEST_F(ClipListPaneTest, PagingA440PointListMovesTenRowsAndThenTheSelection)
{
    store->addTextClips(1, 100);
    makePane();
    ASSERT_EQ(pane->viewport()->height(), 440);
    model->navigation().requestListScroll(ListScrollIntent::pageDown);
    EXPECT_EQ(listscroll::topRowIndex(scrollY()), 10);
    const ClipID lastVisible = idAt(19);
    // The selection follows once the scroll has settled, one retry delay later.
    clock->advance(listscroll::kRetryDelaySeconds - 0.001);
    EXPECT_NE(selectedID(), lastVisible) << "the selection moved before the scroll settled";
    clock->advance(0.001);
    ASSERT_TRUE(waitFor([&] { return selectedID() == lastVisible; })) << "the last visible row is selected";
    model->navigation().requestListScroll(ListScrollIntent::pageUp);
    EXPECT_EQ(listscroll::topRowIndex(scrollY()), 0);
    clock->advance(listscroll::kRetryDelaySeconds);
    ASSERT_TRUE(waitFor([&] { return selectedID() == idAt(0); })) << "the first visible row is selected";
    pane->scrollController().scrollTo(2000);
    model->navigation().requestListScroll(ListScrollIntent::toTop);
    EXPECT_EQ(scrollY(), 0);
}

TEST_F(ClipListPaneTest, RevealBringsTheSelectedRowIntoView)
{
    store->addTextClips(1, 100);
    makePane();
    model->navigation().selectLast();
    settle();
    QCoreApplication::processEvents();
    const QRectF last = pane->rowRect(static_cast<int>(state().list.items.size()) - 1);
    const auto loadMore = state().selection.selection.loadMoreRowSelected;
    const QRectF target = loadMore ? pane->rowRect(static_cast<int>(state().list.items.size())) : last;
    EXPECT_GE(target.top(), 0);
    EXPECT_LE(target.bottom(), viewport()->height());
    model->navigation().selectFirst();
    EXPECT_EQ(scrollY(), 0);
}

TEST_F(ClipListPaneTest, LoadMoreRowSelectsOnHoverAndLoadsOnClick)
{
    store->addTextClips(1, HistoryList::kPageSize + 5);
    makePane();
    ASSERT_TRUE(model->canLoadMore());
    pane->scrollController().scrollTo(pane->contentHeight());
    QCoreApplication::processEvents();
    const int loadMoreRow = static_cast<int>(state().list.items.size());
    hover(rowCentre(loadMoreRow));
    EXPECT_TRUE(state().selection.selection.loadMoreRowSelected);
    click(rowCentre(loadMoreRow));
    settle();
    EXPECT_EQ(state().list.items.size(), static_cast<std::size_t>(HistoryList::kPageSize + 5));
    EXPECT_FALSE(model->canLoadMore());
}

TEST(ClipListEmptyState, MessageByQueryAndCategory)
{
    EXPECT_EQ(emptyListState(true, true).textKey, QStringLiteral("panel.manualEmpty"));
    EXPECT_EQ(emptyListState(true, true).symbol, QStringLiteral("folder"));
    EXPECT_EQ(emptyListState(false, true).textKey, QStringLiteral("panel.noMatches"));
    EXPECT_EQ(emptyListState(false, false).symbol, QStringLiteral("magnifyingglass"));
    EXPECT_EQ(emptyListState(true, false).textKey, QStringLiteral("panel.noHistory"));
}

class InlineRenameTest : public ClipListPaneFixture {
protected:
    void openRename(std::size_t index)
    {
        model->clipEditing().setRenamingItemID(idAt(index));
        QCoreApplication::processEvents();
    }
    std::optional<QString> storedTitle(ClipID id) { return store->item(id).value()->customTitle; }
};

TEST_F(InlineRenameTest, ReturnCommitsTheTrimmedTitleOnce)
{
    store->addTextClips(1, 5);
    makePane();
    int commits = 0;
    QObject::connect(model.get(), &ClipboardPanelViewModel::inlineEditorsChanged, [&] { ++commits; });
    openRename(2);
    InlineRenameField* field = pane->renameField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    field->setText(QStringLiteral("  Quarterly numbers  "));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(storedTitle(idAt(2)), QStringLiteral("Quarterly numbers"));
    EXPECT_FALSE(state().editing.renamingItemID);
    const int afterReturn = commits;
    // The focus loss that follows finds the edit over.
    if (field) field->clearFocus();
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    if (pane->renameField()) QCoreApplication::sendEvent(pane->renameField(), &out);
    settle();
    EXPECT_EQ(commits, afterReturn);
}

TEST_F(InlineRenameTest, TitleOfOnlySpacesIsStoredAsNoTitle)
{
    store->addTextClips(1, 5);
    makePane();
    openRename(1);
    pane->renameField()->setText(QStringLiteral("    "));
    QTest::keyClick(pane->renameField(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(storedTitle(idAt(1)).value_or(QString()).isEmpty());
    EXPECT_EQ(ClipListTitle::title(clipAt(1), *testing::shippedLocalization()), clipAt(1).preview)
        << "the row shows its own title, not a blank";
}

TEST_F(InlineRenameTest, FocusLossCommits)
{
    store->addTextClips(1, 5);
    makePane();
    openRename(0);
    pane->renameField()->setText(QStringLiteral("From focus"));
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(pane->renameField(), &out);
    settle();
    EXPECT_EQ(storedTitle(idAt(0)), QStringLiteral("From focus"));
}

TEST_F(InlineRenameTest, CommitTokenCommitsOnlyTheRenamedClip)
{
    store->addTextClips(1, 5);
    makePane();
    openRename(3);
    pane->renameField()->setText(QStringLiteral("By token"));
    model->clipEditing().requestRenameCommit();
    settle();
    EXPECT_EQ(storedTitle(idAt(3)), QStringLiteral("By token"));
    for (std::size_t i = 0; i < 5; ++i) {
        if (i == 3) continue;
        EXPECT_FALSE(storedTitle(idAt(i))) << i;
    }
}

TEST_F(InlineRenameTest, ClipWithoutTitleLeftEmptyCommitsTheEmptyTitle)
{
    store->addTextClips(1, 5);
    makePane();
    openRename(4);
    EXPECT_TRUE(pane->renameField()->text().isEmpty());
    EXPECT_EQ(pane->renameField()->placeholderText(), clipAt(4).preview);
    QTest::keyClick(pane->renameField(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(storedTitle(idAt(4)).value_or(QString()).isEmpty());
    EXPECT_EQ(pane->renameField(), nullptr);
}

} // namespace tulvo::panelview_testing

namespace tulvo::panelview_testing {

class SnippetReorderTest : public ClipListPaneFixture {
protected:
    void SetUp() override
    {
        store->addTextClips(1, 4);
        for (ClipID id = 1; id <= 4; ++id)
            store->update(store->item(id).value().value().withSnippet(true));
        makePane();
        model->setSelectedCategoryID(QStringLiteral("snippets"));
        settle();
        QCoreApplication::processEvents();
        ASSERT_TRUE(model->clipEditing().canReorderSnippets());
        ASSERT_EQ(itemIDs().size(), 4u);
    }
    QPointF gripCentre(int row) const { return ClipRowPainter::gripRect(pane->rowRect(row)).center(); }
};

TEST_F(SnippetReorderTest, DraggingTheGripMovesTheSnippetAndTheRowsBetweenMakeRoom)
{
    const auto before = itemIDs();
    hover(rowCentre(0));
    EXPECT_TRUE(ClipListRows(*model, before[0]).row(0, clipAt(0)).showDragGrip)
        << "the hovered row shows its grip";
    const QPointF grip = gripCentre(0);
    press(grip);
    dragTo(grip + QPointF(0, 40));
    dragTo(grip + QPointF(0, 2 * listscroll::kRowPitch));
    EXPECT_EQ(pane->reorderDrag().from, 0);
    EXPECT_DOUBLE_EQ(pane->reorderDrag().rowOffset(1), -listscroll::kRowPitch);
    EXPECT_DOUBLE_EQ(pane->reorderDrag().rowOffset(3), 0);
    EXPECT_FALSE(hoverMaySelect(*model, pane->reorderDrag().from.has_value()))
        << "hovering during a reorder drag keeps the selection";
    release(grip + QPointF(0, 2 * listscroll::kRowPitch));
    settle();
    EXPECT_EQ(itemIDs(), (std::vector<ClipID>{before[1], before[2], before[0], before[3]}));
    EXPECT_FALSE(pane->reorderDrag().from);
    EXPECT_TRUE(requests.pastes.empty()) << "a grip press never clicks";
}

TEST_F(SnippetReorderTest, GripPressWithoutMovementDoesNothing)
{
    const auto before = itemIDs();
    press(gripCentre(1));
    release(gripCentre(1));
    settle();
    EXPECT_EQ(itemIDs(), before);
    EXPECT_TRUE(requests.pastes.empty());
}

} // namespace tulvo::panelview_testing
