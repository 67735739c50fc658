#include "panelview/BarStripScrolling.h"

#include <gtest/gtest.h>

#include <limits>

namespace tulvo::barstrip {
namespace {

TEST(BarStripScrollingTest, CardWidthFillsTheInnerHeightWithAMinimum)
{
    EXPECT_DOUBLE_EQ(cardWidth(300), 264);
    EXPECT_DOUBLE_EQ(cardWidth(176), 140);
    // 160 high would give 124: the minimum holds.
    EXPECT_DOUBLE_EQ(cardWidth(160), 140);
}

TEST(BarStripScrollingTest, OffsetsClampToTheContent)
{
    EXPECT_DOUBLE_EQ(maxOffset(1000, 400), 600);
    EXPECT_DOUBLE_EQ(maxOffset(300, 400), 0);
    EXPECT_DOUBLE_EQ(clampOffset(-50, 600), 0);
    EXPECT_DOUBLE_EQ(clampOffset(700, 600), 600);
    EXPECT_DOUBLE_EQ(clampOffset(250, 600), 250);
    EXPECT_DOUBLE_EQ(clampOffset(250, 0), 0);
    EXPECT_DOUBLE_EQ(clampOffset(std::numeric_limits<double>::quiet_NaN(), 600), 0);
}

struct WheelCase {
    const char* name;
    Wheel wheel;
    double current;
    std::optional<double> target;
};

TEST(BarStripScrollingTest, WheelTurnsBecomeSidewaysScrolling)
{
    const WheelCase cases[] = {
        {"line tick down moves 40 right", {0, -1, false, false}, 100, 140},
        {"line tick up moves 40 left", {0, 1, false, false}, 100, 60},
        {"precise delta as it comes", {0, -1, true, false}, 100, 101},
        {"precise larger delta", {0, -7.5, true, false}, 100, 107.5},
        {"clamped at the left end", {0, 3, false, false}, 100, 0},
        {"clamped at the right end", {0, -30, false, false}, 100, 600},
        {"gesture passes through", {0, -3, true, true}, 100, std::nullopt},
        {"horizontal as large passes", {2, -2, false, false}, 100, std::nullopt},
        {"mostly horizontal passes", {5, -1, true, false}, 100, std::nullopt},
        {"no movement passes", {0, 0, false, false}, 100, std::nullopt},
    };
    for (const WheelCase& c : cases) {
        EXPECT_EQ(wheelTarget(c.wheel, c.current, 600), c.target) << c.name;
    }
}

TEST(BarStripScrollingTest, PageIsNineTenthsOfTheVisibleWidth)
{
    EXPECT_EQ(pageTarget(true, 0, 1000, 5000), 900);
    EXPECT_EQ(pageTarget(false, 1000, 1000, 5000), 100);
    EXPECT_EQ(pageTarget(false, 300, 1000, 5000), 0);
    EXPECT_EQ(pageTarget(true, 4500, 1000, 5000), 5000);
    EXPECT_EQ(pageTarget(true, 0, 0, 5000), std::nullopt);
}

struct NudgeCase {
    const char* name;
    QRectF rect;
    double visibleX;
    double current;
    std::optional<double> target;
};

TEST(BarStripScrollingTest, NudgeMovesTheLeastToShowTheCard)
{
    // 1000 visible, content reaching 3000 beyond it.
    const NudgeCase cases[] = {
        // The card's right edge 30 beyond the visible right edge: it ends 64 inside.
        {"beyond the right edge", QRectF(830, 0, 200, 200), 500, 500, 500 + 30 + 64},
        {"left of the left edge", QRectF(-100, 0, 200, 200), 500, 500, 500 - 100 - 64},
        {"inside the margin on the left", QRectF(20, 0, 200, 200), 500, 500, 500 + 20 - 64},
        {"comfortably inside", QRectF(300, 0, 200, 200), 500, 500, std::nullopt},
        {"never before the start", QRectF(10, 0, 200, 200), 20, 20, 0},
        {"never beyond the end", QRectF(1200, 0, 200, 200), 2900, 2900, 3000},
        {"less than half a point", QRectF(63.7, 0, 200, 200), 500, 500, std::nullopt},
        // Measured from where a running animation heads, not from where the strip is.
        {"from the animation target", QRectF(830, 0, 200, 200), 500, 594, std::nullopt},
        {"too wide with margins", QRectF(830, 0, 872, 200), 500, 500, std::nullopt},
    };
    for (const NudgeCase& c : cases) {
        EXPECT_EQ(nudgeTarget(c.rect, kRevealMargin, c.visibleX, c.current, 1000, 3000), c.target) << c.name;
    }
}

TEST(BarStripScrollingTest, PageScrollSelectsTheCardAtTheVisibleEdge)
{
    // Cards 200 wide: slots of 224 starting at 16.
    EXPECT_EQ(viewportEdgeCard(true, 0, 1000, 200, 20), 0);
    EXPECT_EQ(viewportEdgeCard(true, 16 + 224, 1000, 200, 20), 1);
    // A card whose left edge lies a hair left of the visible edge still counts.
    EXPECT_EQ(viewportEdgeCard(true, 16 + 224 + 0.1, 1000, 200, 20), 1);
    EXPECT_EQ(viewportEdgeCard(true, 16 + 224 + 5, 1000, 200, 20), 2);
    // Four slots end at 16 + 4 * 224 = 912 <= 1000; the fifth would end at 1136.
    EXPECT_EQ(viewportEdgeCard(false, 0, 1000, 200, 20), 3);
    EXPECT_EQ(viewportEdgeCard(false, 136, 1000, 200, 20), 4);
    EXPECT_EQ(viewportEdgeCard(false, 0, 1000, 200, 2), 1);
    EXPECT_EQ(viewportEdgeCard(false, 0, 100, 200, 20), 0);
    EXPECT_EQ(viewportEdgeCard(true, 0, 1000, 200, 0), std::nullopt);
}

TEST(BarStripScrollingTest, BarHeightFollowsTheHandleWithinItsLimits)
{
    EXPECT_DOUBLE_EQ(maximumBarHeight(std::nullopt), 560);
    EXPECT_DOUBLE_EQ(maximumBarHeight(1040), 560);
    EXPECT_DOUBLE_EQ(maximumBarHeight(500), 460);
    // A bottom bar grows when dragged up, a top bar when dragged down.
    EXPECT_DOUBLE_EQ(draggedBarHeight(BarEdge::bottom, 300, -50, 560), 350);
    EXPECT_DOUBLE_EQ(draggedBarHeight(BarEdge::bottom, 300, 50, 560), 250);
    EXPECT_DOUBLE_EQ(draggedBarHeight(BarEdge::top, 300, 50, 560), 350);
    EXPECT_DOUBLE_EQ(draggedBarHeight(BarEdge::top, 300, -50, 560), 250);
    EXPECT_DOUBLE_EQ(draggedBarHeight(BarEdge::bottom, 300, 500, 560), 240);
    EXPECT_DOUBLE_EQ(draggedBarHeight(BarEdge::bottom, 300, -500, 560), 560);
    EXPECT_DOUBLE_EQ(draggedBarHeight(BarEdge::top, 300, 500, 460), 460);
    // A screen too low for the minimum: its maximum wins.
    EXPECT_DOUBLE_EQ(draggedBarHeight(BarEdge::top, 300, -500, 200), 200);
}

TEST(BarStripScrollingTest, CardsLookSelectedUnlessTheLoadMoreCardIs)
{
    PanelSelection selection;
    selection.selectedID = 7;
    EXPECT_TRUE(cardLooksSelected(selection, false, 7));
    EXPECT_FALSE(cardLooksSelected(selection, false, 8));
    EXPECT_TRUE(cardLooksSelected(selection, true, 8));
    selection.loadMoreRowSelected = true;
    EXPECT_FALSE(cardLooksSelected(selection, false, 7));
    EXPECT_FALSE(cardLooksSelected(selection, true, 8));
}

TEST(BarStripScrollingTest, EmptyStateNamesWhyTheStripIsEmpty)
{
    EXPECT_EQ(emptyState(true, true).symbol, QStringLiteral("folder"));
    EXPECT_STREQ(emptyState(true, true).textKey, "panel.manualEmpty");
    EXPECT_EQ(emptyState(false, true).symbol, QStringLiteral("magnifyingglass"));
    EXPECT_STREQ(emptyState(false, false).textKey, "panel.noMatches");
    EXPECT_EQ(emptyState(true, false).symbol, QStringLiteral("doc.on.clipboard"));
    EXPECT_STREQ(emptyState(true, false).textKey, "panel.noHistory");
}

} // namespace
} // namespace tulvo::barstrip
