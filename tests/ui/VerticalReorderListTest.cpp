#include "ui/VerticalReorderList.h"

#include "fakes/WidgetTestApplication.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tulvo {
namespace vertical_reorder_list_test {

// Long enough for every spring to settle on a loaded machine.
constexpr int kDeadlineMs = 10'000;

class VerticalReorderListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.onCommit = [this](int from, int to) { commits.emplace_back(from, to); };
        const std::vector<int> heights = {40, 50, 40, 40, 40};
        for (std::size_t i = 0; i < heights.size(); ++i) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("row%1").arg(i));
            row->setFixedHeight(heights[i]);
            // The grip is a handle at the row's left end.
            auto* grip = new QWidget(row);
            grip->setGeometry(0, 0, 16, heights[i]);
            grips.push_back(grip);
            rows.push_back(row);
            list.addRow(row, grip);
        }
        list.resize(200, list.sizeHint().height());
        list.show();
    }

    // Mouse events at `global` (whole points, as a pointer reports them), delivered the way the
    // window system delivers them, so that the grip keeps the pointer while the button is down.
    void press(QWidget* grip, QPoint global)
    {
        QTest::mousePress(grip, Qt::LeftButton, {}, grip->mapFromGlobal(global));
    }
    void move(QWidget* grip, QPoint global) { QTest::mouseMove(grip, grip->mapFromGlobal(global)); }
    void release(QWidget* grip, QPoint global)
    {
        QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(global));
    }
    // Presses the grip of the row first named `index`, moves the pointer by each of `steps` (points
    // down from the press) and, when asked, lets go.
    void drag(int index, const std::vector<int>& steps, bool letGo = true)
    {
        QWidget* grip = grips[static_cast<std::size_t>(index)];
        // The grip moves with its row: positions are taken against where it stood at the press.
        origin = grip->mapToGlobal(QPoint(8, 10));
        press(grip, origin);
        for (int step : steps)
            move(grip, origin + QPoint(0, step));
        if (letGo) release(grip, origin + QPoint(0, steps.back()));
    }
    std::vector<int> shownYs() const
    {
        std::vector<int> ys;
        for (QWidget* row : rows)
            ys.push_back(row->y());
        return ys;
    }
    bool settlesAt(const std::vector<int>& expected)
    {
        return QTest::qWaitFor([&] { return shownYs() == expected; }, kDeadlineMs);
    }
    std::vector<QString> order() const
    {
        std::vector<QString> names;
        for (int i = 0; i < list.count(); ++i)
            names.push_back(list.row(i)->objectName());
        return names;
    }

    // Made before the list.
    QApplication* application = testing::widgetApplication();
    VerticalReorderList list;
    std::vector<QWidget*> rows;
    std::vector<QWidget*> grips;
    std::vector<std::pair<int, int>> commits;
    // Where the last drag pressed, on the screen.
    QPoint origin;
};

TEST_F(VerticalReorderListTest, StacksRowsByTheirHeights)
{
    EXPECT_EQ(list.sizeHint(), QSize(0, 210));
    EXPECT_EQ(shownYs(), (std::vector<int>{0, 40, 90, 130, 170}));
    EXPECT_EQ(list.reorder().heights,
              (VerticalReorder::Heights{{0, 40}, {1, 50}, {2, 40}, {3, 40}, {4, 40}}));
    EXPECT_EQ(rows[0]->width(), 200);

    // A row that grows is measured again and pushes the rows below it.
    rows[2]->setFixedHeight(60);
    ASSERT_TRUE(settlesAt({0, 40, 90, 150, 190}));
    EXPECT_EQ(list.reorder().heights.at(2), 60);
}

TEST_F(VerticalReorderListTest, IsNoNarrowerThanItsWidestRowAllows)
{
    EXPECT_EQ(list.minimumSizeHint(), QSize(0, 210));

    // Rows are laid out at the list's width: the room a row needs is the list's to ask its layout for.
    auto* label = new QLabel(QStringLiteral("A name that needs its whole width"), rows[3]);
    auto* layout = new QHBoxLayout(rows[3]);
    layout->setContentsMargins(30, 0, 0, 0);
    layout->addWidget(label);
    label->show();
    rows[1]->setMinimumWidth(120);
    EXPECT_EQ(list.minimumSizeHint().width(), std::max(120, 30 + label->minimumSizeHint().width()));

    // A row that gives up width when asked keeps no minimum for the list.
    rows[3]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    EXPECT_EQ(list.minimumSizeHint().width(), 120);
}

TEST_F(VerticalReorderListTest, ASmallMovementIsNoDrag)
{
    drag(1, {1, -1}, false);
    EXPECT_FALSE(list.reorder().isDragging());
    EXPECT_EQ(shownYs(), (std::vector<int>{0, 40, 90, 130, 170}));
    move(grips[1], origin + QPoint(0, 2));
    EXPECT_TRUE(list.reorder().isDragging(1)) << "two points start the drag";
    release(grips[1], origin + QPoint(0, 2));
    EXPECT_TRUE(commits.empty());
}

TEST_F(VerticalReorderListTest, DraggedRowFollowsThePointerAndOthersStepAside)
{
    drag(1, {10, 40, 66}, false);
    ASSERT_TRUE(list.reorder().isDragging(1));
    EXPECT_EQ(list.reorder().session()->targetIndex, 3);
    EXPECT_EQ(rows[1]->y(), 40 + 66) << "the dragged row is where the pointer is, at once";
    ASSERT_TRUE(settlesAt({0, 106, 40, 80, 170})) << "rows 2 and 3 moved up by the dragged row's height";

    // Lifted above its neighbours with a shadow.
    EXPECT_EQ(list.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).last(), rows[1]);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(rows[1]->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(shadow->color().alphaF() - 0.18) < 0.01; }, kDeadlineMs));
    EXPECT_EQ(shadow->offset(), QPointF(0, 2));
    EXPECT_EQ(rows[0]->graphicsEffect(), nullptr);
}

TEST_F(VerticalReorderListTest, ReleaseMovesTheRowAndTellsTheOwner)
{
    drag(1, {30, 66});
    EXPECT_EQ(commits, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_FALSE(list.reorder().isDragging());
    EXPECT_EQ(order(), (std::vector<QString>{"row0", "row2", "row3", "row1", "row4"}));
    // Row 1 is now third from the top, below rows 2 and 3.
    ASSERT_TRUE(settlesAt({0, 120, 40, 80, 170}));
    EXPECT_EQ(list.reorder().heights.at(3), 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows[1]->graphicsEffect() == nullptr; }, kDeadlineMs))
        << "the shadow goes once the row is down";

    // Its grip still works at its new place: back to the top.
    drag(1, {-200});
    EXPECT_EQ(commits.back(), (std::pair<int, int>{3, 0}));
    EXPECT_EQ(order(), (std::vector<QString>{"row1", "row0", "row2", "row3", "row4"}));
    ASSERT_TRUE(settlesAt({50, 0, 90, 130, 170}));
}

TEST_F(VerticalReorderListTest, ReleaseWhereItStartedCommitsNothing)
{
    drag(2, {30, 5});
    EXPECT_TRUE(commits.empty());
    EXPECT_FALSE(list.reorder().isDragging());
    EXPECT_EQ(order(), (std::vector<QString>{"row0", "row1", "row2", "row3", "row4"}));
    ASSERT_TRUE(settlesAt({0, 40, 90, 130, 170}));
}

TEST_F(VerticalReorderListTest, TakingARowEndsTheDragWithoutCommitting)
{
    drag(0, {60}, false);
    ASSERT_TRUE(list.reorder().isDragging());
    std::unique_ptr<QWidget> taken(list.takeRow(4));
    ASSERT_EQ(taken.get(), rows[4]);
    EXPECT_EQ(taken->parent(), nullptr);
    EXPECT_FALSE(list.reorder().isDragging());
    release(grips[0], origin + QPoint(0, 60));
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.takeRow(4), nullptr);
    rows.pop_back();
    ASSERT_TRUE(settlesAt({0, 40, 90, 130}));

    // A row its owner deletes leaves the list too.
    delete rows[1];
    rows.erase(rows.begin() + 1);
    grips.erase(grips.begin() + 1);
    EXPECT_EQ(list.count(), 3);
    ASSERT_TRUE(settlesAt({0, 40, 80}));
}

TEST(VerticalReorderListSpring, StartsAtRestOvershootsAndSettles)
{
    EXPECT_EQ(VerticalReorderList::springProgress(0), 0);
    EXPECT_EQ(VerticalReorderList::springProgress(1), 1);
    double peak = 0;
    for (int i = 1; i < 100; ++i)
        peak = std::max(peak, VerticalReorderList::springProgress(i / 100.0));
    EXPECT_GT(peak, 1.0) << "an underdamped spring overshoots";
    EXPECT_LT(peak, 1.02) << "only a little at 0.85 damping";
    EXPECT_NEAR(VerticalReorderList::springProgress(0.99), 1, 0.005);
    // Settling takes a little longer than the response.
    EXPECT_EQ(VerticalReorderList::springDuration(0.2), 259);
    EXPECT_EQ(VerticalReorderList::springDuration(0.16), 207);
}

} // namespace vertical_reorder_list_test
} // namespace tulvo
