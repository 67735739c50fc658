#include "panel/CategoryTabRules.h"
#include "panel/CategoryCreatorRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tulvo {

namespace {

using namespace CategoryTabRules;

struct StrideCase {
    int start;
    double dx;
    int count;
    int expected;
};

TEST(CategoryTabRulesTest, WindowRowTargetRoundsHalvesAwayFromZeroAndClamps)
{
    const StrideCase cases[] = {
        {0, 21, 3, 1},  {0, 20.9, 3, 0}, {2, -21, 3, 1}, {2, -20.9, 3, 2}, {0, 0, 3, 0},
        {0, 500, 3, 2}, {2, -500, 3, 0}, {1, 63, 4, 3},  {0, 8, 1, 0},     {0, -8, 0, 0},
    };
    for (const StrideCase& c : cases)
        EXPECT_EQ(strideTargetIndex(c.start, c.dx, c.count), c.expected)
            << c.start << " " << c.dx << " of " << c.count;
}

TEST(CategoryTabRulesTest, WindowRowSlotsOwnTheGapAfterTheirPill)
{
    EXPECT_EQ(slotAt(0, 3), 0);
    EXPECT_EQ(slotAt(41.9, 3), 0); // the 12-pt gap after the first pill
    EXPECT_EQ(slotAt(42, 3), 1);
    EXPECT_EQ(slotAt(-5, 3), 0);
    EXPECT_EQ(slotAt(400, 3), 2);
    EXPECT_EQ(slotAt(100, 0), 0);
    EXPECT_EQ(hoveredSlot(35, true, 3), 0);
    EXPECT_EQ(hoveredSlot(130, true, 3), std::nullopt); // past the last pill
    EXPECT_EQ(hoveredSlot(35, false, 3), std::nullopt);
    EXPECT_EQ(hoveredSlot(-1, true, 3), std::nullopt);
}

TEST(CategoryTabRulesTest, WindowRowPillsStepAsideBetweenStartAndTarget)
{
    const TabDrag right{1, 3, 90};
    const double expectedRight[] = {0, 90, -42, -42, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(strideOffset(i, right), expectedRight[i]) << i;
    const TabDrag left{3, 1, -80};
    const double expectedLeft[] = {0, 42, 42, -80, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(strideOffset(i, left), expectedLeft[i]) << i;
    EXPECT_EQ(strideOffset(2, std::nullopt), 0);
}

const std::vector<QString> kOrder{"A", "B", "C", "D"};
const PillWidths kWidths{{"A", 60}, {"B", 80}, {"C", 50}, {"D", 70}};

TEST(CategoryTabRulesTest, BarRowCentresSumTheSlotsBefore)
{
    const double expected[] = {30, 108, 181, 249};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(centerX(i, kOrder, kWidths), expected[i]) << i;
    // An unmeasured pill counts as 60 wide.
    const PillWidths partial{{"A", 60}, {"C", 50}};
    EXPECT_EQ(centerX(1, kOrder, partial), 68 + 30);
    EXPECT_EQ(centerX(2, kOrder, partial), 68 + 68 + 25);
}

TEST(CategoryTabRulesTest, BarRowTargetFollowsTheMovedCentre)
{
    struct Case {
        int start;
        double translation;
        int expected;
    };
    const Case cases[] = {
        {0, 100, 1}, // moved 130 passes B (108) only
        {3, -90, 2}, // moved 159 passes C (181) only
        {0, 78, 0},  // moved 108 equals B's centre: no move
        {0, 1000, 3}, {3, -1000, 0}, {1, 0, 1}, {2, -73.1, 1}, {2, -73, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centerTargetIndex(c.start, c.translation, kOrder, kWidths), c.expected)
            << c.start << " " << c.translation;
}

TEST(CategoryTabRulesTest, BarRowDisplacesByTheDraggedPillsSlot)
{
    const TabDrag aRight{0, 1, 100};
    EXPECT_EQ(centerOffset(0, aRight, kOrder, kWidths), 100);
    EXPECT_EQ(centerOffset(1, aRight, kOrder, kWidths), -68);
    EXPECT_EQ(centerOffset(2, aRight, kOrder, kWidths), 0);
    EXPECT_EQ(centerOffset(3, aRight, kOrder, kWidths), 0);
    const TabDrag dLeft{3, 2, -90};
    EXPECT_EQ(centerOffset(2, dLeft, kOrder, kWidths), 78);
    EXPECT_EQ(centerOffset(1, dLeft, kOrder, kWidths), 0);
    // Unmeasured dragged pill: a 68-pt slot.
    EXPECT_EQ(centerOffset(1, aRight, kOrder, PillWidths{}), -68);
    // A start that left the order (a tab hidden meanwhile) moves nothing.
    EXPECT_EQ(centerOffset(1, TabDrag{7, 1, 30}, kOrder, kWidths), 0);
    EXPECT_EQ(centerTargetIndex(7, 30, kOrder, kWidths), 7);
}

TEST(CategoryTabRulesTest, PressBecomesAClickADoubleClickOrADrag)
{
    PressTracker tracker;
    tracker.press(100);
    EXPECT_EQ(tracker.move(107.9), std::nullopt);
    EXPECT_EQ(tracker.release(1), PressEnd::select);

    tracker.press(100);
    EXPECT_EQ(tracker.release(2), PressEnd::doubleClick);

    tracker.press(100);
    EXPECT_EQ(tracker.move(92), -8.0); // the first report is the full travel
    EXPECT_EQ(tracker.move(101), 1.0); // back inside the threshold still reports
    EXPECT_EQ(tracker.release(1), PressEnd::dragEnd);
    EXPECT_FALSE(tracker.dragging());

    EXPECT_EQ(tracker.move(150), std::nullopt); // no press
    EXPECT_EQ(tracker.release(1), PressEnd::none);
}

TEST(CategoryTabRulesTest, OnlyManualTabsTakeClipsAndOnlyWhenSomethingMoves)
{
    EXPECT_TRUE(dropAcceptable(true, true));
    EXPECT_FALSE(dropAcceptable(true, false));
    EXPECT_FALSE(dropAcceptable(false, true));
    EXPECT_TRUE(dropTakesClips(true, true, true));
    EXPECT_FALSE(dropTakesClips(true, true, false)); // nothing to move: not taken
    EXPECT_FALSE(dropTakesClips(true, false, true));
    EXPECT_FALSE(dropTakesClips(false, true, true));
}

FilterCategory tinted(const QString& id, std::optional<QString> tint, const QString& symbol = {})
{
    FilterCategory made;
    made.id = id;
    made.name = id;
    made.tint = std::move(tint);
    made.symbol = symbol;
    return made;
}

TEST(CategoryCreatorRulesTest, NewCategoryTakesTheFirstUnusedColourIgnoringCase)
{
    EXPECT_EQ(CategoryCreatorRules::firstUnusedTint({}), "#F04A55");
    EXPECT_EQ(CategoryCreatorRules::firstUnusedTint({tinted("a", QStringLiteral("#f04a55")),
                                                     tinted("b", QStringLiteral("#FF9F0A")),
                                                     tinted("c", std::nullopt)}),
              "#FFD60A");
    std::vector<FilterCategory> all;
    for (QStringView entry : CategoryCreatorRules::kPalette)
        all.push_back(tinted(entry.toString(), entry.toString()));
    EXPECT_EQ(CategoryCreatorRules::firstUnusedTint(all), "#F04A55");
}

TEST(CategoryCreatorRulesTest, ColoursAndSymbolsCycleInListOrder)
{
    using namespace CategoryCreatorRules;
    const struct {
        std::optional<QString> from;
        QString expected;
    } tints[] = {
        {QStringLiteral("#ff375f"), "#8E8E93"},
        {QStringLiteral("#8E8E93"), "#F04A55"},
        {std::nullopt, "#F04A55"},
        {QStringLiteral("#123456"), "#F04A55"},
        {QStringLiteral("#F04A55"), "#FF9F0A"},
    };
    for (const auto& c : tints)
        EXPECT_EQ(nextTint(c.from), c.expected) << c.from.value_or("none").toStdString();
    EXPECT_EQ(nextIcon("paperclip"), "folder");
    EXPECT_EQ(nextIcon("folder"), "tag");
    EXPECT_EQ(nextIcon("sparkles"), "folder");
}

TEST(CategoryCreatorRulesTest, NewSymbolIsPickedAmongTheUnusedOnes)
{
    using namespace CategoryCreatorRules;
    const std::vector<FilterCategory> used{tinted("a", {}, "folder"), tinted("b", {}, "star")};
    const auto unused = unusedIcons(used);
    ASSERT_EQ(unused.size(), 10u);
    EXPECT_EQ(unused.front(), "tag");
    EXPECT_EQ(pickIcon(used, [](int count) { return count - 1; }), "paperclip");
    int offered = 0;
    EXPECT_EQ(pickIcon(used, [&](int count) { return offered = count, 1; }), "heart");
    EXPECT_EQ(offered, 10);
    std::vector<FilterCategory> all;
    for (QStringView icon : kIcons)
        all.push_back(tinted(icon.toString(), {}, icon.toString()));
    EXPECT_EQ(unusedIcons(all).size(), 12u);
}

TEST(CategoryCreatorRulesTest, AnUnchangedShownNameKeepsTheStoredName)
{
    using namespace CategoryCreatorRules;
    const FilterCategory builtin = tinted("text", {}, "doc");
    EXPECT_EQ(editedName("Text", builtin, "Text"), "text");
    EXPECT_EQ(editedName("Words", builtin, "Text"), "Words");
    EXPECT_EQ(editedName("Text", std::nullopt, "Text"), "Text");
}

} // namespace

} // namespace tulvo
