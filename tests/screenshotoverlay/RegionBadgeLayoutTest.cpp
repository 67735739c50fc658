#include "screenshotoverlay/RegionBadgeLayout.h"
#include "screenshotoverlay/RegionBadgePlacement.h"
#include "screenshotoverlay/RegionSizeLabel.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tulvo::region_badge_layout_test {

using RegionBadgeLayout::Corner;
using RegionBadgeLayout::Placement;
using RegionBadgeLayout::Slot;

const QRectF kDisplay(0, 0, 1000, 800);
const QSizeF kBadge(80, 20);

TEST(RegionBadgeLayout, TheBadgeSitsOutsideOnItsCornersSideThenTheOtherThenInside)
{
    // x 100 ... 300, y 300 ... 400.
    const QRectF region(100, 300, 200, 100);
    struct Case {
        const char* what;
        QRectF region;
        Corner corner;
        std::vector<QRectF> avoiding;
        Placement expected;
    };
    const std::vector<Case> cases{
        {"top-left, above", region, Corner::topLeft, {}, {Slot::above, QRectF(100, 276, 80, 20)}},
        {"top-right, above and right-aligned",
         region,
         Corner::topRight,
         {},
         {Slot::above, QRectF(220, 276, 80, 20)}},
        {"bottom-left, below", region, Corner::bottomLeft, {}, {Slot::below, QRectF(100, 404, 80, 20)}},
        {"bottom-right, below", region, Corner::bottomRight, {}, {Slot::below, QRectF(220, 404, 80, 20)}},
        {"touching the display's top",
         QRectF(100, 0, 200, 100),
         Corner::topLeft,
         {},
         {Slot::below, QRectF(100, 104, 80, 20)}},
        {"touching the display's bottom",
         QRectF(100, 700, 200, 100),
         Corner::bottomRight,
         {},
         {Slot::above, QRectF(220, 676, 80, 20)}},
        {"the toolbar over the slot above",
         region,
         Corner::topLeft,
         {QRectF(90, 250, 300, 40)},
         {Slot::below, QRectF(100, 404, 80, 20)}},
        {"the toolbar over both slots",
         region,
         Corner::topLeft,
         {QRectF(90, 250, 300, 40), QRectF(0, 410, 500, 40)},
         {Slot::inside, QRectF(104, 304, 80, 20)}},
        {"filling the display, top-left",
         kDisplay,
         Corner::topLeft,
         {},
         {Slot::inside, QRectF(4, 4, 80, 20)}},
        {"filling the display, bottom-right",
         kDisplay,
         Corner::bottomRight,
         {},
         {Slot::inside, QRectF(916, 776, 80, 20)}},
        {"left edge 2 from the display's",
         QRectF(2, 300, 200, 100),
         Corner::topLeft,
         {},
         {Slot::above, QRectF(4, 276, 80, 20)}},
        {"near the right edge, right corner",
         QRectF(850, 300, 148, 100),
         Corner::topRight,
         {},
         {Slot::above, QRectF(916, 276, 80, 20)}},
        {"narrower than the badge",
         QRectF(500, 300, 20, 100),
         Corner::topRight,
         {},
         {Slot::above, QRectF(440, 276, 80, 20)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegionBadgeLayout::placement(kBadge, c.region, kDisplay, c.corner, c.avoiding), c.expected)
            << c.what;
}

TEST(RegionBadgeLayout, ABadgeWiderThanTheDisplayStartsAtTheMargin)
{
    const QRectF frame = RegionBadgeLayout::frame(QSizeF(1200, 20), QRectF(300, 300, 200, 100), kDisplay,
                                                  Corner::topRight, {});
    EXPECT_EQ(frame.x(), 4);
}

TEST(RegionBadgeLayout, TheNearestCornerWinsAndTiesGoToTheEarlierCorner)
{
    const QRectF region(100, 300, 200, 100);
    struct Case {
        QPointF point;
        Corner expected;
    };
    const std::vector<Case> cases{
        {{200, 350}, Corner::topLeft},    {{90, 290}, Corner::topLeft},      {{310, 280}, Corner::topRight},
        {{120, 390}, Corner::bottomLeft}, {{500, 700}, Corner::bottomRight}, {{300, 350}, Corner::topRight},
        {{200, 400}, Corner::bottomLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegionBadgeLayout::nearestCorner(c.point, region), c.expected)
            << c.point.x() << ", " << c.point.y();
}

TEST(RegionSizeLabel, TheSizeIsInWholeDevicePixels)
{
    EXPECT_EQ(RegionSizeLabel::sizeText(QRectF(10, 10, 200.5, 100), 2), QStringLiteral("401 \u00D7 200"));
    EXPECT_EQ(RegionSizeLabel::sizeText(QRectF(0, 0, 100.6, 50.2), 2), QStringLiteral("201 \u00D7 100"));
    EXPECT_EQ(RegionSizeLabel::sizeText(QRectF(0, 0, 399.99, 7), 1), QStringLiteral("399 \u00D7 7"));
    // Lengths that came from whole device pixels read as those pixels, not one fewer.
    ASSERT_LT(61 / 1.75 * 1.75, 61.0);
    EXPECT_EQ(RegionSizeLabel::sizeText(QRectF(0, 0, 61 / 1.75, 115 / 1.75), 1.75),
              QStringLiteral("61 \u00D7 115"));
    EXPECT_EQ(RegionSizeLabel::sizeText(QRectF(0, 0, std::numeric_limits<double>::infinity(), 7), 1),
              QStringLiteral("0 \u00D7 7"));
    EXPECT_EQ(RegionSizeLabel::boxSize(QSizeF(50.2, 14.5)), QSizeF(63, 21));
}

TEST(RegionBadgePlacement, TheBadgeStartsTopLeftAndMovesOnlyWhenItsFrameChanges)
{
    RegionBadgePlacement placement;
    EXPECT_EQ(placement.corner(), Corner::topLeft);
    const QRectF region(100, 300, 200, 100);

    EXPECT_EQ(placement.layout(std::nullopt, kBadge, QRectF(), kDisplay, std::nullopt), std::nullopt);
    EXPECT_EQ(placement.layout(region, kBadge, QRectF(), kDisplay, std::nullopt), QRectF(100, 276, 80, 20));
    EXPECT_EQ(placement.layout(region, kBadge, QRectF(100, 276, 80, 20), kDisplay, std::nullopt),
              std::nullopt);
    // The toolbar over the slot above sends it below.
    EXPECT_EQ(placement.layout(region, kBadge, QRectF(100, 276, 80, 20), kDisplay, QRectF(90, 250, 300, 40)),
              QRectF(100, 404, 80, 20));
}

TEST(RegionBadgePlacement, ADraggedBadgeStaysInsideAndSettlesAtTheNearestCorner)
{
    RegionBadgePlacement placement;
    const QRectF region(100, 300, 200, 100);

    EXPECT_EQ(placement.dragMoved(QRectF(-30, 790, 80, 20), kDisplay), QRectF(4, 776, 80, 20));
    EXPECT_EQ(placement.dragMoved(QRectF(950, -10, 80, 20), kDisplay), QRectF(916, 4, 80, 20));
    EXPECT_EQ(placement.dragMoved(QRectF(500, 500, 80, 20), kDisplay), QRectF(500, 500, 80, 20));
    EXPECT_TRUE(placement.isDragging());
    // While it is dragged, laying out leaves it where the drag put it.
    EXPECT_EQ(placement.layout(region, kBadge, QRectF(500, 500, 80, 20), kDisplay, std::nullopt),
              std::nullopt);

    placement.dragEnded(QPointF(290, 410), region);
    EXPECT_FALSE(placement.isDragging());
    EXPECT_EQ(placement.corner(), Corner::bottomRight);
    EXPECT_EQ(placement.layout(region, kBadge, QRectF(500, 500, 80, 20), kDisplay, std::nullopt),
              QRectF(220, 404, 80, 20));
}

TEST(RegionBadgePlacement, ADragEndedWithoutARegionKeepsTheCorner)
{
    RegionBadgePlacement placement;
    placement.dragMoved(QRectF(500, 500, 80, 20), kDisplay);
    placement.dragEnded(QPointF(990, 790), std::nullopt);
    EXPECT_FALSE(placement.isDragging());
    EXPECT_EQ(placement.corner(), Corner::topLeft);
}

} // namespace tulvo::region_badge_layout_test
