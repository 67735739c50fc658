#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tulvo::screenshot_selection_geometry_test {

namespace geometry = ScreenshotSelectionGeometry;
using annotation::RectHandle;

TEST(ScreenshotSelectionGeometry, LiveSelectionIsTheDragCutToTheDisplayAndAtLeastTwoPixelsEachWay)
{
    const QRectF display(0, 0, 100, 100);
    struct Case {
        const char* what;
        QPointF start;
        QPointF current;
        bool constrained;
        bool fromCenter;
        std::optional<QRectF> expected;
    };
    const std::vector<Case> cases{
        {"one pixel wide", {10, 10}, {11, 50}, false, false, std::nullopt},
        {"exactly the minimum", {10, 10}, {12, 12}, false, false, QRectF(10, 10, 2, 2)},
        {"dragged up and left", {50, 50}, {20, 30}, false, false, QRectF(20, 30, 30, 20)},
        {"square", {10, 10}, {40, 20}, true, false, QRectF(10, 10, 30, 30)},
        {"square up and left", {40, 40}, {10, 35}, true, false, QRectF(10, 10, 30, 30)},
        {"from the centre", {50, 50}, {60, 45}, false, true, QRectF(40, 45, 20, 10)},
        {"cut at the display's edge", {90, 90}, {120, 130}, false, false, QRectF(90, 90, 10, 10)},
        {"centred at the edge", {1, 50}, {11, 60}, false, true, QRectF(0, 40, 11, 20)},
        {"beside the display", {110, 10}, {150, 50}, false, false, std::nullopt},
        {"sliver left inside", {99, 10}, {150, 50}, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry::liveSelection(c.start, c.current, display, c.constrained, c.fromCenter),
                  c.expected)
            << c.what;
    }
}

TEST(ScreenshotSelectionGeometry, SnappingToPixelsRoundsEveryEdgeToTheDeviceGrid)
{
    struct Case {
        QRectF rect;
        double scale;
        QRectF expected;
    };
    const std::vector<Case> cases{
        {QRectF(QPointF(10.3, 20.2), QPointF(50.26, 60.74)), 2, QRectF(10.5, 20.0, 40.0, 40.5)},
        // Halves go away from zero.
        {QRectF(0.5, 1.5, 1, 1), 1, QRectF(1, 2, 1, 1)},
        {QRectF(-0.5, -1.5, 1, 1), 1, QRectF(-1, -2, 2, 1)},
        {QRectF(10.1, 10.1, 30.3, 20.2), 1.5, QRectF(10, 10, 30.0 + 2.0 / 3.0, 20)},
        // A scale that is not positive leaves the rectangle alone.
        {QRectF(10.3, 20.2, 5.1, 5.1), 0, QRectF(10.3, 20.2, 5.1, 5.1)},
        {QRectF(10.3, 20.2, 5.1, 5.1), -2, QRectF(10.3, 20.2, 5.1, 5.1)},
        {QRectF(10.3, 20.2, 5.1, 5.1), std::numeric_limits<double>::quiet_NaN(),
         QRectF(10.3, 20.2, 5.1, 5.1)},
    };
    for (const Case& c : cases) {
        const QRectF snapped = geometry::snapToPixels(c.rect, c.scale);
        EXPECT_NEAR(snapped.x(), c.expected.x(), 1e-9) << c.scale;
        EXPECT_NEAR(snapped.y(), c.expected.y(), 1e-9) << c.scale;
        EXPECT_NEAR(snapped.width(), c.expected.width(), 1e-9) << c.scale;
        EXPECT_NEAR(snapped.height(), c.expected.height(), 1e-9) << c.scale;
    }
}

TEST(ScreenshotSelectionGeometry, ClampingMovesIntoTheDisplayWithoutResizing)
{
    const QSizeF display(1440, 900);
    struct Case {
        QRectF rect;
        QRectF expected;
    };
    const std::vector<Case> cases{
        {QRectF(100, 10, 3000, 50), QRectF(0, 10, 3000, 50)},
        {QRectF(1340, 10, 120, 50), QRectF(1320, 10, 120, 50)},
        {QRectF(-5, -7, 10, 10), QRectF(0, 0, 10, 10)},
        {QRectF(20, 880, 10, 40), QRectF(20, 860, 10, 40)},
        {QRectF(20, 30, 10, 40), QRectF(20, 30, 10, 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry::clampToBounds(c.rect, display), c.expected);

    EXPECT_EQ(geometry::clampToBounds(QPointF(-3, 950), display), QPointF(0, 900));
    EXPECT_EQ(geometry::clampToBounds(QPointF(1500, 20), display), QPointF(1440, 20));
}

TEST(ScreenshotSelectionGeometry, EdgesAreLookedUpAgainOnlyAfterSixPixelsOfTravel)
{
    EXPECT_TRUE(geometry::needsSnapQuery(std::nullopt, QPointF(5, 5)));
    EXPECT_FALSE(geometry::needsSnapQuery(QPointF(100, 100), QPointF(100, 100)));
    EXPECT_FALSE(geometry::needsSnapQuery(QPointF(100, 100), QPointF(105.9, 100)));
    EXPECT_TRUE(geometry::needsSnapQuery(QPointF(100, 100), QPointF(100, 106)));
    EXPECT_TRUE(geometry::needsSnapQuery(QPointF(100, 100), QPointF(105, 104)));
}

TEST(ScreenshotSelectionGeometry, SnapCandidatesAreTheUsableElementFramesThenTheWindow)
{
    const QRectF window(0, 0, 5, 5);
    const std::vector<QRectF> frames{
        QRectF(10, 10, 100, 50),
        // Beside the display.
        QRectF(2000, 10, 100, 50),
        // Too narrow, too low.
        QRectF(10, 10, 7.9, 50),
        QRectF(10, 10, 50, 7.9),
        // Hanging over the right edge: cut, and still wide enough.
        QRectF(990, 100, 50, 50),
        // Cut to less than 8 wide.
        QRectF(995, 100, 50, 50),
    };
    EXPECT_EQ(geometry::snapCandidates(frames, window, QSizeF(1000, 800)),
              (std::vector<QRectF>{QRectF(10, 10, 100, 50), QRectF(990, 100, 10, 50), window}));
    EXPECT_EQ(geometry::snapCandidates({}, window, QSizeF(1000, 800)), std::vector<QRectF>{window});
}

TEST(ScreenshotSelectionGeometry, EachAxisSnapsToTheNearestEdgeNearerThanEightPixels)
{
    const QPointF pointer(100, 300);
    struct Case {
        const char* what;
        std::vector<QRectF> candidates;
        QPointF expected;
    };
    const std::vector<Case> cases{
        {"an edge 7.9 away", {QRectF(20, 20, 87.9, 600)}, {107.9, 300}},
        {"an edge 8 away", {QRectF(20, 20, 88, 600)}, {100, 300}},
        {"x snaps, y stays", {QRectF(0, 280, 105, 40)}, {105, 300}},
        {"the nearer edge of a later candidate",
         {QRectF(105, 0, 50, 50), QRectF(102, 0, 50, 50)},
         {102, 300}},
        {"a tie goes to the earlier candidate", {QRectF(90, 0, 7, 1), QRectF(103, 0, 1, 1)}, {97, 300}},
        {"a tie within one goes to its left edge", {QRectF(96, 0, 8, 1)}, {96, 300}},
        {"an element and its parent share an edge",
         {QRectF(103, 200, 50, 50), QRectF(103, 100, 400, 400)},
         {103, 300}},
        {"the axes snap to different candidates",
         {QRectF(104, 0, 10, 10), QRectF(0, 297, 10, 100)},
         {104, 297}},
        {"a bottom edge", {QRectF(0, 250, 10, 55)}, {100, 305}},
        {"nothing near", {QRectF(0, 0, 50, 50)}, {100, 300}},
        {"no candidates", {}, {100, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry::snappedDragPoint(pointer, c.candidates), c.expected) << c.what;
}

TEST(ScreenshotSelectionGeometry, CornerRadiusIsAtMostHalfTheShorterSide)
{
    EXPECT_EQ(geometry::cornerRadius(QRectF(0, 0, 40, 10), 12), 5);
    EXPECT_EQ(geometry::cornerRadius(QRectF(0, 0, 40, 10), 3), 3);
    EXPECT_EQ(geometry::cornerRadius(QRectF(0, 0, 40, 10), 0), 0);
    EXPECT_EQ(geometry::cornerRadius(QRectF(0, 0, 40, 10), -4), 0);
    EXPECT_EQ(geometry::cornerRadius(QRectF(0, 0, 0, 0), 8), 0);
}

TEST(ScreenshotSelectionGeometry, DistanceToASegmentMeasuresToItsNearestPoint)
{
    EXPECT_DOUBLE_EQ(geometry::distanceToSegment({5, 3}, {0, 0}, {10, 0}), 3);
    EXPECT_DOUBLE_EQ(geometry::distanceToSegment({13, 4}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(geometry::distanceToSegment({13, 4}, {10, 0}, {0, 0}), 5);
    EXPECT_DOUBLE_EQ(geometry::distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
}

TEST(ScreenshotSelectionGeometry, HandleHitFindsCornersBeforeEdgesWithinTheirReach)
{
    // x 100 ... 300, y 100 ... 200; `top` is the edge at y 100.
    const QRectF region(100, 100, 200, 100);
    struct Case {
        const char* what;
        QPointF point;
        std::optional<double> inner;
        std::optional<RectHandle> expected;
    };
    const std::vector<Case> cases{
        {"on the top-left corner", {100, 100}, 4, RectHandle::topLeft},
        {"beside the top-left corner's leg", {110, 95}, 4, RectHandle::topLeft},
        {"down the top-left corner's other leg", {94, 118}, 4, RectHandle::topLeft},
        {"the top-right corner", {305, 97}, 4, RectHandle::topRight},
        {"the bottom-left corner", {96, 205}, 4, RectHandle::bottomLeft},
        {"the bottom-right corner", {298, 198}, 4, RectHandle::bottomRight},
        {"8 above the top edge", {200, 92}, 4, RectHandle::top},
        {"8 below the bottom edge", {200, 208}, 4, RectHandle::bottom},
        {"left edge from outside", {91, 150}, 4, RectHandle::left},
        {"right edge from outside", {305, 150}, 4, RectHandle::right},
        {"8 inside the top edge, no inner tolerance", {200, 108}, std::nullopt, RectHandle::top},
        {"8 inside the top edge, inner tolerance 4", {200, 108}, 4, std::nullopt},
        {"5 inside the right edge, inner tolerance 4", {295, 150}, 4, std::nullopt},
        {"4 inside the right edge, inner tolerance 4", {296, 150}, 4, RectHandle::right},
        {"11 above the top edge", {200, 89}, 4, std::nullopt},
        {"in the middle", {200, 150}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry::handleHit(region, c.point, 10, 20, c.inner), c.expected) << c.what;
}

TEST(ScreenshotSelectionGeometry, OnASmallRegionTheCornersWinOverTheEdges)
{
    // Narrower than two legs: the middle of the top edge is within reach of the top-left leg.
    EXPECT_EQ(geometry::handleHit(QRectF(0, 0, 30, 30), QPointF(15, 0)), RectHandle::topLeft);
    EXPECT_EQ(geometry::handleHit(QRectF(0, 0, 30, 30), QPointF(30, 15)), RectHandle::topRight);
}

TEST(ScreenshotSelectionGeometry, ResizingMovesOnlyTheHandlesEdgesAndNeverFlips)
{
    const QRectF region(100, 100, 200, 100);
    const QRectF display(0, 0, 1000, 800);
    struct Case {
        const char* what;
        RectHandle handle;
        QPointF point;
        QRectF expected;
    };
    const std::vector<Case> cases{
        {"left edge", RectHandle::left, {50, 170}, QRectF(50, 100, 250, 100)},
        {"left edge across the right edge", RectHandle::left, {400, 150}, QRectF(290, 100, 10, 100)},
        {"left edge past the display", RectHandle::left, {-50, 150}, QRectF(0, 100, 300, 100)},
        {"top edge", RectHandle::top, {150, 50}, QRectF(100, 50, 200, 150)},
        {"top edge across the bottom", RectHandle::top, {150, 500}, QRectF(100, 190, 200, 10)},
        {"bottom-right corner", RectHandle::bottomRight, {350, 260}, QRectF(100, 100, 250, 160)},
        {"top-left across both edges", RectHandle::topLeft, {900, 700}, QRectF(290, 190, 10, 10)},
        {"right edge across the left edge", RectHandle::right, {50, 150}, QRectF(100, 100, 10, 100)},
        {"bottom edge past the display", RectHandle::bottom, {150, 1000}, QRectF(100, 100, 200, 700)},
        {"bottom-left corner", RectHandle::bottomLeft, {80, 230}, QRectF(80, 100, 220, 130)},
        {"top-right corner", RectHandle::topRight, {320, 90}, QRectF(100, 90, 220, 110)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry::resized(region, c.handle, c.point, 10, display), c.expected) << c.what;
}

} // namespace tulvo::screenshot_selection_geometry_test
