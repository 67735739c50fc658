// The multi-selection bar over the window layout: it stands over the list column, and the list makes
// room for it below its last row. Renders go to tests/panel-renders/ for review.

#include "ChromeFixture.h"
#include "panelview/ClipListPane.h"
#include "panelview/ClipRowRules.h"
#include "panelview/ListScrollController.h"
#include "panelview/MultiSelectionBar.h"
#include "panelview/PanelBottomOverlays.h"

#include <QDir>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::chrome_testing {

namespace multi_selection_room_test {

constexpr int kDeadlineMs = 5000;

} // namespace multi_selection_room_test

using namespace multi_selection_room_test;

class MultiSelectionRoomTest : public ChromeFixture {
protected:
    ClipListPane& list() { return *view->listPane(); }
    MultiSelectionBar& selectionBar() { return *view->overlays()->bar(); }

    void waitForOverlays()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto* overlays = view->overlays();
                return !overlays->isAnimating() && overlays->bar()->isVisible() == overlays->barShown();
            },
            multi_selection_room_test::kDeadlineMs));
    }
    // In the panel's coordinates.
    QRectF capsule() { return selectionBar().capsuleRect().translated(selectionBar().pos()); }
    QRectF rowInPanel(int index)
    {
        return list().rowRect(index).translated(QPointF(list().viewport()->mapTo(view.get(), QPoint(0, 0))));
    }
    void ctrlClickRow(int index)
    {
        model->navigation().handleModifiedClick(model->items().at(static_cast<std::size_t>(index)), true,
                                                false);
        settle();
    }
    void scrollToEnd()
    {
        list().scrollController().scrollTo(list().contentHeight());
        QCoreApplication::processEvents();
    }
};

TEST_F(MultiSelectionRoomTest, BarStandsOverTheListWhichMakesRoomBelowItsLastRow)
{
    store->addTextClips(1, 40);
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "with the preview" : "without the preview");
        makeView([preview](PanelSettings& s) { s.previewVisible = preview; }, {760, 480});
        const int count = static_cast<int>(model->items().size());
        scrollToEnd();
        const int scrolledBefore = list().verticalScrollBar()->value();
        ASSERT_GT(scrolledBefore, 0);

        // The last three rows, from the bottom of the list: the bar comes with the second.
        ctrlClickRow(count - 3);
        ctrlClickRow(count - 2);
        ASSERT_TRUE(view->overlays()->barShown());
        waitForOverlays();
        // The list column beside the preview is too narrow for the key hints as well.
        EXPECT_EQ(selectionBar().showsKeyHints(), !preview);
        if (preview) {
            const QRect column = list().geometry();
            EXPECT_GE(capsule().left(), column.left()) << "the bar reaches across the divider";
            EXPECT_LE(capsule().right(), column.right() + 1) << "the bar reaches across the divider";
        } else {
            EXPECT_NEAR(capsule().center().x(), view->width() / 2.0, 1);
        }
        // The clip whose click brought the bar is moved clear of it at once; scrolled to the end,
        // every selected row is.
        EXPECT_LE(rowInPanel(count - 2).bottom(), capsule().top());
        ctrlClickRow(count - 1);
        scrollToEnd();
        for (const int row : {count - 3, count - 2, count - 1})
            EXPECT_FALSE(rowInPanel(row).intersects(capsule())) << "row " << row;
        const QString name = QStringLiteral("/window-multi-selection-%1.png")
                                 .arg(preview ? QStringLiteral("preview") : QStringLiteral("list"));
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
        QDir().mkpath(folder);
        EXPECT_TRUE(view->grab().toImage().save(folder + name));

        // Without the bar the list gives the room back.
        model->selectionRules().clearMultiSelection();
        settle();
        EXPECT_EQ(list().bottomOverlap(), 0);
        scrollToEnd();
        EXPECT_EQ(list().verticalScrollBar()->value(), scrolledBefore);
        view.reset();
        model.reset();
    }
}

// Selecting upwards from the end of the list (as Shift+Up does after End): the bar comes while the
// list shows its last clip, which moves up clear of it at once, with no scroll by the user.
TEST_F(MultiSelectionRoomTest, AListShownToItsEndKeepsItsLastRowInSightWhenTheBarComes)
{
    store->addTextClips(1, 40);
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "with the preview" : "without the preview");
        makeView([preview](PanelSettings& s) { s.previewVisible = preview; }, {760, 480});
        const int count = static_cast<int>(model->items().size());
        // As End leaves it: the last row's bottom at the bottom of the list, the end's margin below.
        list().scrollController().scrollTo(ClipListPane::rowTop(count - 1) + cliprow::kRowHeight -
                                           list().viewport()->height());
        QCoreApplication::processEvents();
        ASSERT_LT(list().verticalScrollBar()->value(), list().verticalScrollBar()->maximum());
        ctrlClickRow(count - 1);
        ctrlClickRow(count - 2);
        ASSERT_TRUE(view->overlays()->barShown());
        waitForOverlays();
        for (const int row : {count - 2, count - 1})
            EXPECT_LE(rowInPanel(row).bottom(), capsule().top()) << "row " << row;
        view.reset();
        model.reset();
    }
}

TEST_F(MultiSelectionRoomTest, BarModesLeaveTheHiddenListAlone)
{
    store->addTextClips(1, 10);
    makeView([](PanelSettings& s) { s.panelDisplayMode = PanelDisplayMode::bottomBar; }, {1200, 340});
    ctrlClickRow(0);
    ctrlClickRow(1);
    ASSERT_TRUE(view->overlays()->barShown());
    EXPECT_EQ(list().bottomOverlap(), 0);
    EXPECT_NEAR(selectionBar().geometry().center().x(), view->width() / 2.0, 1);
}

} // namespace tulvo::chrome_testing
