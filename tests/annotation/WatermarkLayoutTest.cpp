#include "annotation/WatermarkLayout.h"
#include "annotation/ElementBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tulvo::annotation {
namespace watermark_layout_test {

// Five em dashes: 100 × 24 at size 20 in a face with Helvetica's widths.
const QString kDashes = QString(5, QChar(0x2014));
constexpr double kFontSize = 20;
constexpr Size kCanvas{400, 300};

void expectNear(Point actual, Point expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

TEST(WatermarkLayoutTest, TheAnchorIsTheCanvasCentreMovedByTheOffset)
{
    EXPECT_EQ(WatermarkLayout::anchor(kCanvas, {}), (Point{200, 150}));
    EXPECT_EQ(WatermarkLayout::anchor(kCanvas, {-30, 12.5}), (Point{170, 162.5}));
}

TEST(WatermarkLayoutTest, TilesAreSteppedByTextAndGapWithOddRowsShiftedHalfAColumn)
{
    ASSERT_EQ(ElementBounds::textSize(kDashes, kFontSize), (Size{100, 24}));
    // Gap 60: columns 160 apart, rows 84. The farthest corner is 250 from the anchor: 4 columns
    // (2 + 2 spare) and 4 rows (3 + 1 spare) each way.
    const std::vector<Point> centers = WatermarkLayout::tileCenters(kDashes, kFontSize, 0, 1, {}, kCanvas);
    ASSERT_EQ(centers.size(), 9U * 9U);
    expectNear(centers.front(), {200 - 4 * 160, 150 - 4 * 84}, "row -4, column -4");
    expectNear(centers[1], {200 - 3 * 160, 150 - 4 * 84}, "row -4, column -3");
    expectNear(centers[9], {200 - 4 * 160 + 80, 150 - 3 * 84}, "row -3 (odd), column -4");
    expectNear(centers[4 * 9 + 4], {200, 150}, "the centre tile");
    expectNear(centers[5 * 9 + 4], {200 + 80, 150 + 84}, "row 1, column 0");
    expectNear(centers.back(), {200 + 4 * 160, 150 + 4 * 84}, "row 4, column 4");
}

TEST(WatermarkLayoutTest, ASpacingOfZeroOrBelowKeepsATenthOfTheGap)
{
    for (const double spacing : {0.0, -2.0, 0.1}) {
        const std::vector<Point> centers =
            WatermarkLayout::tileCenters(kDashes, kFontSize, 0, spacing, {}, kCanvas);
        // Gap 6: columns 106 apart, rows 30; reach 250 gives 3 + 2 columns and 9 + 1 rows each way.
        ASSERT_EQ(centers.size(), 11U * 21U) << spacing;
        expectNear(centers[1] - centers[0], {106, 0}, "column step");
        expectNear(centers[10 * 11 + 5], {200, 150}, "the centre tile");
    }
}

TEST(WatermarkLayoutTest, TheGridTurnsAboutTheAnchorFromTheXAxisTowardsTheYAxis)
{
    const std::vector<Point> upright = WatermarkLayout::tileCenters(kDashes, kFontSize, 0, 1, {}, kCanvas);
    const std::vector<Point> turned = WatermarkLayout::tileCenters(kDashes, kFontSize, 90, 1, {}, kCanvas);
    ASSERT_EQ(turned.size(), upright.size());
    const Point anchor{200, 150};
    for (std::size_t index = 0; index < turned.size(); ++index) {
        const Point local = upright[index] - anchor;
        expectNear(turned[index], anchor + Point{-local.y, local.x}, "a quarter turn");
    }
}

TEST(WatermarkLayoutTest, AMovedPatternStillCoversTheWholeCanvas)
{
    const Size offset{300, -40};
    const double angle = 33;
    const std::vector<Point> centers =
        WatermarkLayout::tileCenters(kDashes, kFontSize, angle, 1, offset, kCanvas);
    const Point anchor = WatermarkLayout::anchor(kCanvas, offset);
    expectNear(centers[centers.size() / 2], anchor, "the centre tile");
    // Each canvas corner, in the pattern's own frame, lies inside the span of full rows and of the
    // columns that every (shifted or not) row has.
    const double radians = angle * std::numbers::pi / 180;
    double farthestAlong = 0;
    double farthestAcross = 0;
    for (const Point& center : centers) {
        const Point d = center - anchor;
        farthestAlong = std::max(farthestAlong, std::abs(d.x * std::cos(radians) + d.y * std::sin(radians)));
        farthestAcross =
            std::max(farthestAcross, std::abs(-d.x * std::sin(radians) + d.y * std::cos(radians)));
    }
    for (const Point corner : {Point{0, 0}, Point{400, 0}, Point{0, 300}, Point{400, 300}}) {
        const Point d = corner - anchor;
        EXPECT_LE(std::abs(d.x * std::cos(radians) + d.y * std::sin(radians)), farthestAlong - 160 - 80);
        EXPECT_LE(std::abs(-d.x * std::sin(radians) + d.y * std::cos(radians)), farthestAcross - 84);
    }
}

TEST(WatermarkLayoutTest, CentreTileCornersAreTheTextBoxTurnedAboutTheAnchor)
{
    const auto upright = WatermarkLayout::centerTileCorners(kDashes, kFontSize, 0, {10, 0}, kCanvas);
    expectNear(upright[0], {160, 138}, "top-left");
    expectNear(upright[1], {260, 138}, "top-right");
    expectNear(upright[2], {260, 162}, "bottom-right");
    expectNear(upright[3], {160, 162}, "bottom-left");
    const auto turned = WatermarkLayout::centerTileCorners(kDashes, kFontSize, 90, {}, kCanvas);
    expectNear(turned[0], {200 + 12, 150 - 50}, "top-left turned");
    // The canvas size need not be positive to place the corners.
    const auto empty = WatermarkLayout::centerTileCorners(kDashes, kFontSize, 0, {}, {0, 0});
    expectNear(empty[0], {-50, -12}, "top-left on an empty canvas");
}

TEST(WatermarkLayoutTest, TheCentreTileIsHitUpToItsEdgesPlusTheTolerance)
{
    struct Case {
        double angle;
        Point point;
        double tolerance;
        bool hit;
    };
    const Case cases[] = {
        {0, {200, 150}, 0, true},     {0, {250, 162}, 0, true}, // the corner
        {0, {250.01, 150}, 0, false}, {0, {254, 150}, 4, true},  {0, {254.01, 150}, 4, false},
        {0, {200, 166.01}, 4, false}, {90, {212, 200}, 0, true}, // the text runs down the canvas
        {90, {250, 150}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WatermarkLayout::centerTileHitTest(kDashes, kFontSize, c.angle, {}, kCanvas, c.point,
                                                     c.tolerance),
                  c.hit)
            << c.angle << ": " << c.point.x << "," << c.point.y;
    EXPECT_TRUE(WatermarkLayout::centerTileHitTest(kDashes, kFontSize, 0, {100, 50}, kCanvas, {300, 200}, 0))
        << "the tile sits at the moved anchor";
}

TEST(WatermarkLayoutTest, AnEmptyTextLaysOutAsASpaceButIsNeverHit)
{
    EXPECT_EQ(WatermarkLayout::tileCenters(QString(), kFontSize, 20, 1, {}, kCanvas),
              WatermarkLayout::tileCenters(QStringLiteral(" "), kFontSize, 20, 1, {}, kCanvas));
    EXPECT_FALSE(WatermarkLayout::centerTileHitTest(QString(), kFontSize, 0, {}, kCanvas, {200, 150}, 10));
    EXPECT_TRUE(
        WatermarkLayout::centerTileHitTest(QStringLiteral(" "), kFontSize, 0, {}, kCanvas, {200, 150}, 0));
}

TEST(WatermarkLayoutTest, ACanvasWithoutAreaHasNoTilesAndNoHits)
{
    for (const Size canvas : {Size{0, 300}, Size{400, 0}, Size{-5, 300}}) {
        EXPECT_TRUE(WatermarkLayout::tileCenters(kDashes, kFontSize, 0, 1, {}, canvas).empty());
        EXPECT_FALSE(WatermarkLayout::centerTileHitTest(kDashes, kFontSize, 0, {}, canvas,
                                                        WatermarkLayout::anchor(canvas, {}), 5));
    }
}

} // namespace watermark_layout_test
} // namespace tulvo::annotation
