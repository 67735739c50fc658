#include "ui/VerticalReorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo {
namespace vertical_reorder_test {

VerticalReorder::Heights heightsOf(const std::vector<double>& heights)
{
    VerticalReorder::Heights table;
    for (int i = 0; i < static_cast<int>(heights.size()); ++i)
        table[i] = heights[i];
    return table;
}

struct TargetCase {
    const char* name;
    std::vector<double> heights;
    int start;
    double translation;
    int count;
    int expected;
};

class VerticalReorderTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(VerticalReorderTarget, Lands)
{
    const TargetCase& c = GetParam();
    EXPECT_EQ(VerticalReorder::target(c.start, c.translation, heightsOf(c.heights), c.count), c.expected);
}

const std::vector<double> kEven = {40, 40, 40, 40, 40};

INSTANTIATE_TEST_SUITE_P(
    Table, VerticalReorderTarget,
    ::testing::Values(
        // Rows of 40 points, row 2 of 5.
        TargetCase{"belowHalfStays", kEven, 2, 19, 5, 2}, TargetCase{"halfPasses", kEven, 2, 20, 5, 3},
        TargetCase{"justBeforeSecondHalf", kEven, 2, 59, 5, 3}, TargetCase{"secondHalf", kEven, 2, 60, 5, 4},
        TargetCase{"farBelowStopsAtLast", kEven, 2, 500, 5, 4}, TargetCase{"halfUp", kEven, 2, -20, 5, 1},
        TargetCase{"farUpStopsAtFirst", kEven, 2, -100, 5, 0}, TargetCase{"noMovement", kEven, 2, 0, 5, 2},
        // Rows of 20, 100 and 20 points, row 0 dragged down.
        TargetCase{"tallNeighbourBelowHalf", {20, 100, 20}, 0, 49, 3, 0},
        TargetCase{"tallNeighbourHalf", {20, 100, 20}, 0, 50, 3, 1},
        TargetCase{"tallNeighbourPlusBelowHalf", {20, 100, 20}, 0, 109, 3, 1},
        TargetCase{"tallNeighbourPlusHalf", {20, 100, 20}, 0, 110, 3, 2},
        // The ends of the list.
        TargetCase{"lastRowDown", kEven, 4, 300, 5, 4}, TargetCase{"firstRowUp", kEven, 0, -300, 5, 0},
        TargetCase{"zeroAtLastRowCountsAsDown", kEven, 4, 0, 5, 4},
        // Unmeasured and empty neighbours stop the row before them.
        TargetCase{"unmeasuredNeighbour", {40, 40, 40}, 0, 500, 5, 2},
        TargetCase{"emptyNeighbour", {40, 40, 0, 40, 40}, 0, 500, 5, 1},
        TargetCase{"emptyNeighbourUp", {40, 0, 40, 40, 40}, 4, -500, 5, 2},
        // Indices and counts that make no list.
        TargetCase{"startPastEnd", kEven, 5, 100, 5, 5}, TargetCase{"negativeStart", kEven, -1, 100, 5, -1},
        TargetCase{"emptyList", kEven, 0, 100, 0, 0}, TargetCase{"negativeCount", kEven, 1, 100, -3, 1},
        // A stale height table longer than the list does not take the row past its end.
        TargetCase{"countBelowTable", kEven, 1, 500, 3, 2}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

struct OffsetCase {
    const char* name;
    int start;
    double translation;
    std::vector<double> expected;
};

class VerticalReorderOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(VerticalReorderOffset, MovesPassedRowsByTheDraggedRowsHeight)
{
    const OffsetCase& c = GetParam();
    VerticalReorder reorder;
    // Row 1 is 50 points, row 3 is 50 points; the others 40.
    reorder.heights = heightsOf({40, 50, 40, 50, 40});
    reorder.begin(c.start);
    reorder.update(c.translation, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reorder.offset(i), c.expected[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, VerticalReorderOffset,
                         ::testing::Values(
                             // Row 1 to target 3 (past half of 40, then 40 + half of 50).
                             OffsetCase{"down", 1, 66, {0, 66, -50, -50, 0}},
                             // Row 3 to target 1.
                             OffsetCase{"up", 3, -66, {0, 50, 50, -66, 0}},
                             OffsetCase{"notPastHalf", 1, 10, {0, 10, 0, 0, 0}},
                             // The dragged row follows the pointer past the end of the list.
                             OffsetCase{"pastTheEnd", 4, 300, {0, 0, 0, 0, 300}}),
                         [](const ::testing::TestParamInfo<OffsetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(VerticalReorder, AnUnmeasuredDraggedRowMovesNothingAside)
{
    VerticalReorder reorder;
    reorder.heights = {{1, 40}, {2, 40}};
    reorder.begin(0);
    reorder.update(30, 3);
    ASSERT_EQ(reorder.session()->targetIndex, 1);
    EXPECT_EQ(reorder.offset(1), 0);
    EXPECT_EQ(reorder.offset(0), 30);
}

TEST(VerticalReorder, SessionRunsFromBeginToEnd)
{
    VerticalReorder reorder;
    reorder.heights = heightsOf(kEven);
    EXPECT_FALSE(reorder.isDragging());
    reorder.update(100, 5);
    EXPECT_FALSE(reorder.isDragging()) << "no session: update does nothing";
    EXPECT_EQ(reorder.offset(0), 0);

    reorder.begin(1);
    EXPECT_TRUE(reorder.isDragging());
    EXPECT_TRUE(reorder.isDragging(1));
    EXPECT_FALSE(reorder.isDragging(2));
    EXPECT_EQ(*reorder.session(), (VerticalReorder::Session{1, 1, 0}));

    reorder.update(61, 5);
    EXPECT_EQ(*reorder.session(), (VerticalReorder::Session{1, 3, 61}));
    reorder.update(-25, 5);
    EXPECT_EQ(*reorder.session(), (VerticalReorder::Session{1, 0, -25}));

    std::vector<std::pair<int, int>> commits;
    reorder.end([&](int from, int to) { commits.emplace_back(from, to); });
    EXPECT_FALSE(reorder.isDragging());
    EXPECT_EQ(commits, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(reorder.offset(0), 0);
    EXPECT_EQ(reorder.offset(1), 0);

    reorder.end([&](int from, int to) { commits.emplace_back(from, to); });
    EXPECT_EQ(commits.size(), 1u) << "no session, no commit";
}

TEST(VerticalReorder, ReleasingWhereItStartedCommitsNothing)
{
    VerticalReorder reorder;
    reorder.heights = heightsOf(kEven);
    reorder.begin(2);
    reorder.update(30, 5);
    reorder.update(5, 5);
    bool committed = false;
    reorder.end([&](int, int) { committed = true; });
    EXPECT_FALSE(committed);
    EXPECT_FALSE(reorder.session().has_value());
}

TEST(VerticalReorder, ValuesCompareSessionAndHeights)
{
    VerticalReorder a;
    VerticalReorder b;
    EXPECT_EQ(a, b);
    a.heights[0] = 40;
    EXPECT_NE(a, b);
    b.heights[0] = 40;
    a.begin(0);
    EXPECT_NE(a, b);
    b.begin(0);
    EXPECT_EQ(a, b);
}

TEST(VerticalReorder, MergedHeightsKeepTheLaterReport)
{
    EXPECT_EQ(VerticalReorder::merged({{0, 40}, {1, 50}}, {{1, 60}, {2, 20}}),
              (VerticalReorder::Heights{{0, 40}, {1, 60}, {2, 20}}));
    EXPECT_EQ(VerticalReorder::merged({}, {}), VerticalReorder::Heights{});
}

} // namespace vertical_reorder_test
} // namespace tulvo
