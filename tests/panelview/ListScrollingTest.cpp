#include "panelview/ListScrolling.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

namespace tulvo::listscroll {
namespace {

TEST(ListPaging, TargetsInA440PointViewport)
{
    // up, scrollY, viewport height, rows, expected top row after the page scroll
    const std::vector<std::tuple<const char*, bool, double, double, int, std::optional<int>>> table{
        {"down from the top", false, 0, 440, 100, 10},
        {"up from row 10", true, 452, 440, 100, 0},
        {"down from row 10", false, 452, 440, 100, 20},
        {"down near the end stops at the last row", false, 12 + 95 * 44, 440, 100, 99},
        {"up near the top stops at row 0", true, 12 + 3 * 44, 440, 100, 0},
        {"a half row rounds away from zero", false, 12 + 22, 440, 100, 11},
        {"a viewport lower than a row pages by one", false, 12, 30, 100, 1},
        {"no rows", false, 0, 440, 0, std::nullopt},
        {"no height yet", false, 0, 1, 100, std::nullopt},
    };
    for (const auto& [name, up, scrollY, height, rows, expected] : table)
        EXPECT_EQ(pageTarget(up, scrollY, height, rows), expected) << name;
}

TEST(ListPaging, NothingBeforeTheListIsAttached)
{
    EXPECT_EQ(pageTarget(false, std::nullopt, 440.0, 10), std::nullopt);
    EXPECT_EQ(pageTarget(false, 0.0, std::nullopt, 10), std::nullopt);
}

TEST(ReorderDrag, TargetIndexRoundsHalvesAwayAndStaysInTheList)
{
    ReorderDrag drag{42, 10, std::nullopt, 0};
    const double pitch = 44;
    const std::vector<std::tuple<const char*, int, double, int>> table{
        {"1.4 rows down moves one place", 3, 1.4 * pitch, 4},
        {"1.5 rows down moves two places", 3, 1.5 * pitch, 5},
        {"1.5 rows up moves two places", 3, -1.5 * pitch, 1},
        {"beyond the top stops at the first", 3, -20 * pitch, 0},
        {"beyond the end stops at the last", 3, 20 * pitch, 9},
        {"no movement", 3, 0, 3},
    };
    for (const auto& [name, from, translation, expected] : table)
        EXPECT_EQ(drag.targetIndex(from, translation), expected) << name;
}

TEST(ReorderDrag, PitchWithoutAReportedRowHeightIsTwoPoints)
{
    ReorderDrag drag{0, 10, std::nullopt, 0};
    EXPECT_EQ(drag.pitch(), 2);
    EXPECT_EQ(drag.targetIndex(0, 4), 2);
    EXPECT_EQ(ReorderDrag{}.targetIndex(0, 100), 0) << "an empty list keeps index 0";
}

TEST(ReorderDrag, RowsBetweenMakeRoomForTheDraggedOne)
{
    ReorderDrag down{42, 8, 2, 2.2 * 44};
    // Row 2 goes to 4: rows 3 and 4 move up a pitch, the others stay.
    const std::vector<double> expectedDown{0, 0, 2.2 * 44, -44, -44, 0, 0, 0};
    for (int row = 0; row < 8; ++row)
        EXPECT_DOUBLE_EQ(down.rowOffset(row), expectedDown[static_cast<std::size_t>(row)]) << "row " << row;
    ReorderDrag up{42, 8, 5, -2 * 44};
    const std::vector<double> expectedUp{0, 0, 0, 44, 44, -2 * 44, 0, 0};
    for (int row = 0; row < 8; ++row)
        EXPECT_DOUBLE_EQ(up.rowOffset(row), expectedUp[static_cast<std::size_t>(row)]) << "row " << row;
    EXPECT_EQ(ReorderDrag{}.rowOffset(3), 0) << "no drag, no offsets";
}

TEST(ReorderDrag, CommitUsesTheRecordedStartOrTheRowItself)
{
    ReorderDrag dragged{42, 8, 1, 2 * 44};
    EXPECT_EQ(dragged.commit(6), (ReorderDrag::Move{1, 3}));
    ReorderDrag unrecorded{42, 8, std::nullopt, 44};
    EXPECT_EQ(unrecorded.commit(6), (ReorderDrag::Move{6, 7}));
    ReorderDrag still{42, 8, 4, 0};
    EXPECT_EQ(still.commit(4), (ReorderDrag::Move{4, 4})) << "a drag back to its place still commits";
}

} // namespace
} // namespace tulvo::listscroll
