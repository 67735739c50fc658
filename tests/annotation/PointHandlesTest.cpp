#include "annotation/PointHandles.h"

#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"
#include "annotation/SelectionHandles.h"
#include "annotation/WatermarkLayout.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace point_handles_test {

using HandleLayout::insertingMidPoint;
using HandleLayout::removingMidPoint;
namespace PointDrag = HandleLayout::PointDrag;

void expectNear(Point actual, Point expected, const char* label, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << label;
}

AnnotationElement element(AnnotationKind kind, Geometry geometry)
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), AnnotationStyle::defaultStyle()};
}

Point polar(Point anchor, double length, double degrees)
{
    const double angle = degrees * std::numbers::pi / 180;
    return anchor + Point{std::cos(angle), std::sin(angle)} * length;
}

// A badge at (100, 100) of radius 24 whose leader points right.
AnnotationElement calloutBadge()
{
    AnnotationElement badge = element(AnnotationKind::stepBadge("1"), Geometry::point({100, 100}));
    badge.style.leaderTip = Point{300, 100};
    badge.style.curvature = 12;
    badge.style.leaderWidth = 6;
    return badge;
}

TEST(PointHandlesTest, AnglesSnapToThirtyDegreeStepsOnlyWithinTwoDegrees)
{
    const Point anchor{50, 50};
    struct Case {
        double degrees;
        std::optional<double> snapped; // nothing: the point follows the pointer
    };
    const Case cases[] = {
        {31, 30},   {29, 30},   {31.9, 30},   {34, std::nullopt}, {25, std::nullopt}, {-61, -60},
        {91.5, 90}, {179, 180}, {-179, -180}, {45, std::nullopt}, {0.5, 0},
    };
    for (const Case& c : cases) {
        const Point pointer = polar(anchor, 80, c.degrees);
        const Point result = HandleLayout::snappedAngle(pointer, anchor);
        if (c.snapped)
            expectNear(result, polar(anchor, 80, *c.snapped), "snapped");
        else
            EXPECT_EQ(result, pointer) << c.degrees;
    }
    EXPECT_EQ(HandleLayout::snappedAngle(anchor, anchor), anchor);
}

TEST(PointHandlesTest, ALeaderTipDraggedIntoTheBodyRemovesTheLeaderButKeepsItsMidPoints)
{
    AnnotationElement badge = calloutBadge();
    badge.style.midPoints = std::vector<Point>{{200, 60}};
    const AnnotationElement dropped = PointDrag::leaderTip(badge, {110, 90}, false);
    EXPECT_FALSE(dropped.style.leaderTip);
    EXPECT_EQ(dropped.style.curvature, 0);
    EXPECT_FALSE(dropped.style.leaderWidth);
    EXPECT_EQ(dropped.style.midPoints, badge.style.midPoints);
    EXPECT_EQ(dropped.geometry, badge.geometry);

    // Pulling the spawn handle out of a badge without a leader only to let go inside its body.
    AnnotationElement plain = element(AnnotationKind::stepBadge("2"), Geometry::point({100, 100}));
    EXPECT_EQ(PointDrag::leaderTip(plain, {100, 80}, false), plain);
}

TEST(PointHandlesTest, ALeaderTipOutsideTheBodyFollowsThePointerAndSnapsWhenConstrained)
{
    const AnnotationElement badge = calloutBadge();
    const Point center{100, 100};

    const Point free = polar(center, 150, 31);
    AnnotationElement moved = PointDrag::leaderTip(badge, free, false);
    EXPECT_EQ(moved.style.leaderTip, free);
    EXPECT_EQ(moved.style.curvature, 12); // nothing else changes
    EXPECT_EQ(moved.style.leaderWidth, 6);

    expectNear(PointDrag::leaderTip(badge, free, true).style.leaderTip.value(), polar(center, 150, 30),
               "31°");
    const Point wide = polar(center, 150, 34);
    EXPECT_EQ(PointDrag::leaderTip(badge, wide, true).style.leaderTip, wide);
}

TEST(PointHandlesTest, TheLeaderBendPutsTheApexUnderThePointer)
{
    const AnnotationElement badge = calloutBadge();
    const Point start = LeaderSupport::leaderStart(badge).value();
    const AnnotationElement bent = PointDrag::leaderBend(badge, {200, 140});
    EXPECT_DOUBLE_EQ(bent.style.curvature, SegmentCurve::curvature(start, {300, 100}, {200, 140}));
    EXPECT_NE(bent.style.curvature, 12);
}

TEST(PointHandlesTest, TheDialSetsAngleAndSpacingFromThePointer)
{
    // 100 × 100, one spacing unit 12. The pattern's anchor is the rectangle's own centre (50, 50)
    // moved by the offset, wherever the rectangle lies: the rectangle stands for the canvas.
    AnnotationElement mark = element(AnnotationKind::watermark("Draft"), Geometry::rect({30, 40, 100, 100}));
    mark.style.watermarkAngle = 10;
    mark.style.watermarkOffset = {10, -5};
    const Point anchor{60, 45};

    struct Case {
        Point pointer;
        bool constrained;
        double angle;
        double spacing;
    };
    const Case cases[] = {
        {anchor + Point{0, 24}, false, 0, 2},   // straight below: angle 0
        {anchor + Point{-24, 0}, false, 90, 2}, // left of the anchor
        {polar(anchor, 36, 90 + 37), false, 37, 3},
        {polar(anchor, 36, 90 + 37), true, 30, 3},
        {polar(anchor, 36, 90 + 38), true, 45, 3},
        {polar(anchor, 36, 90 - 52), true, -45, 3},
        {anchor + Point{0, 60}, false, 0, 4},   // 60 away gives 5: at most 4
        {anchor + Point{0, 1}, false, 10, 0.3}, // within 1 of the anchor: the angle stays, the spacing floors
        {anchor, true, 10, 0.3},
    };
    for (const Case& c : cases) {
        const AnnotationElement dragged = PointDrag::watermarkDial(mark, c.pointer, c.constrained);
        EXPECT_NEAR(dragged.style.watermarkAngle, c.angle, 1e-9) << c.pointer.x << ", " << c.pointer.y;
        EXPECT_NEAR(dragged.style.watermarkSpacing, c.spacing, 1e-9) << c.pointer.x << ", " << c.pointer.y;
    }
}

TEST(PointHandlesTest, TheDialOfASmallWatermarkCountsSpacingInUnits)
{
    // Unit 0.12 × 5 < 1: the distance itself is the spacing.
    const AnnotationElement mark = element(AnnotationKind::watermark("x"), Geometry::rect({0, 0, 300, 5}));
    EXPECT_NEAR(PointDrag::watermarkDial(mark, {150, 4.5}, false).style.watermarkSpacing, 2, 1e-9);
}

TEST(PointHandlesTest, DraggingTheDialWhereItIsChangesNothing)
{
    AnnotationElement mark =
        element(AnnotationKind::watermark("Sample"), Geometry::rect({150, 90, 640, 360}));
    mark.style.watermarkAngle = -37;
    mark.style.watermarkSpacing = 1.7;
    mark.style.watermarkOffset = {-40, 25};
    const Point dial = HandleLayout::watermarkDialPosition(mark, *mark.geometry.asRect());
    const AnnotationElement dragged = PointDrag::watermarkDial(mark, dial, false);
    EXPECT_NEAR(dragged.style.watermarkAngle, -37, 1e-9);
    EXPECT_NEAR(dragged.style.watermarkSpacing, 1.7, 1e-9);
}

TEST(PointHandlesTest, TheSizeGripScalesTheFontWithTheDistanceFromTheAnchor)
{
    AnnotationElement mark =
        element(AnnotationKind::watermark("Sample"), Geometry::rect({150, 90, 640, 360}));
    mark.style.watermarkAngle = 20;
    mark.style.watermarkOffset = {30, -10};
    mark.style.fontSize = 40;
    const Point anchor = WatermarkLayout::anchor({640, 360}, {30, -10});
    const Point grip = HandleLayout::watermarkSizeGrip(mark, *mark.geometry.asRect());

    EXPECT_NEAR(PointDrag::watermarkSize(mark, grip).style.fontSize, 40, 1e-9);
    EXPECT_NEAR(PointDrag::watermarkSize(mark, anchor + (grip - anchor) * 1.5).style.fontSize, 60, 1e-9);
    // Any direction: only the distance counts.
    const Point across = anchor + Point{0, distance(grip, anchor) / 2};
    EXPECT_NEAR(PointDrag::watermarkSize(mark, across).style.fontSize, 20, 1e-9);
    EXPECT_EQ(PointDrag::watermarkSize(mark, anchor).style.fontSize, 8);
}

TEST(PointHandlesTest, TheCornerRadiusFollowsTheDiagonalWithinZeroAndHalfTheShorterSide)
{
    // 200 × 100 at (0, 0), radius 30: the grip is 30 in; half the shorter side is 50.
    AnnotationElement shape = element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 200, 100}));
    shape.style.cornerRadius = 30;
    struct Case {
        Point pointer;
        double radius;
    };
    const Case cases[] = {
        {{30, 30}, 30},   {{40, 45}, 40},  // the smaller of the two moves counts
        {{20, 60}, 20},   {{-10, -10}, 0}, // past the box's corner
        {{500, 500}, 50},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PointDrag::cornerRadius(shape, c.pointer).style.cornerRadius, c.radius)
            << c.pointer.x << ", " << c.pointer.y;

    // A small radius has its grip 18 in: the drag starts from there.
    shape.style.cornerRadius = 5;
    EXPECT_DOUBLE_EQ(PointDrag::cornerRadius(shape, {18, 18}).style.cornerRadius, 5);
    EXPECT_DOUBLE_EQ(PointDrag::cornerRadius(shape, {28, 28}).style.cornerRadius, 15);

    const AnnotationElement line = element(AnnotationKind::line(), Geometry::segment({0, 0}, {10, 10}));
    EXPECT_EQ(PointDrag::cornerRadius(line, {5, 5}), line);
}

TEST(PointHandlesTest, TheSegmentBendPutsTheApexUnderThePointer)
{
    const AnnotationElement arrow = element(AnnotationKind::arrow(), Geometry::segment({0, 0}, {100, 0}));
    EXPECT_DOUBLE_EQ(PointDrag::segmentBend(arrow, {50, 30}).style.curvature, 30);
    EXPECT_DOUBLE_EQ(PointDrag::segmentBend(arrow, {80, -12}).style.curvature, -12);
    const AnnotationElement box = element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 10, 10}));
    EXPECT_EQ(PointDrag::segmentBend(box, {50, 30}), box);
}

TEST(PointHandlesTest, AMidPointDraggedNearTheLineBetweenItsNeighboursLandsOnIt)
{
    struct Case {
        const char* label;
        Point from, to;
        std::vector<Point> mids;
        int index;
        Point pointer;
        Point placed;
    };
    const Case cases[] = {
        {"start to next mid", {0, 0}, {120, 0}, {{40, 20}, {80, 0}}, 0, {40, 3}, {40, 0}},
        {"other side", {0, 0}, {120, 0}, {{40, 20}, {80, 0}}, 0, {40, -3.9}, {40, 0}},
        {"4 away stays", {0, 0}, {120, 0}, {{40, 20}, {80, 0}}, 0, {40, 4}, {40, 4}},
        {"beyond the start", {0, 0}, {120, 0}, {{40, 20}, {80, 0}}, 0, {-3, 1}, {0, 0}},
        {"previous mid to end", {0, 0}, {120, 0}, {{40, 0}, {80, 20}}, 1, {80, 2}, {80, 0}},
        {"far away", {0, 0}, {120, 0}, {{40, 0}, {80, 20}}, 1, {80, 30}, {80, 30}},
        {"only mid", {0, 0}, {120, 0}, {{60, 30}}, 0, {60, 1}, {60, 0}},
        {"neighbours coincide", {10, 10}, {10, 10}, {{50, 50}}, 0, {12, 11}, {10, 10}},
    };
    for (const Case& c : cases) {
        AnnotationElement line = element(AnnotationKind::line(), Geometry::segment(c.from, c.to));
        line.style.midPoints = c.mids;
        const std::optional<AnnotationElement> moved = PointDrag::midPoint(line, c.index, c.pointer);
        ASSERT_TRUE(moved) << c.label;
        std::vector<Point> expected = c.mids;
        expected[static_cast<std::size_t>(c.index)] = c.placed;
        const std::vector<Point>& mids = moved->style.midPoints.value();
        ASSERT_EQ(mids.size(), expected.size()) << c.label;
        for (std::size_t i = 0; i < mids.size(); ++i)
            expectNear(mids[i], expected[i], c.label);
        EXPECT_EQ(moved->geometry, line.geometry) << c.label;
    }
}

TEST(PointHandlesTest, MidPointDragsMoveLeaderMidPointsAndPathPointsAsTheyAre)
{
    AnnotationElement badge = calloutBadge();
    badge.style.midPoints = std::vector<Point>{{200, 60}, {250, 100}};
    // No snapping for a leader: only segments snap.
    const std::optional<AnnotationElement> leader = PointDrag::midPoint(badge, 1, {250, 101});
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->style.midPoints, (std::vector<Point>{{200, 60}, {250, 101}}));

    const AnnotationElement stroke =
        element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {10, 0}, {20, 0}}));
    const std::optional<AnnotationElement> path = PointDrag::midPoint(stroke, 1, {10, 2});
    ASSERT_TRUE(path);
    EXPECT_EQ(path->geometry, Geometry::path({{0, 0}, {10, 2}, {20, 0}}));
}

TEST(PointHandlesTest, AMidPointDragWithoutSuchAPointIsNoMidPointDrag)
{
    AnnotationElement line = element(AnnotationKind::line(), Geometry::segment({0, 0}, {100, 0}));
    EXPECT_FALSE(PointDrag::midPoint(line, 0, {5, 5}));
    line.style.midPoints = std::vector<Point>{{50, 10}};
    EXPECT_FALSE(PointDrag::midPoint(line, 1, {5, 5}));
    EXPECT_FALSE(PointDrag::midPoint(line, -1, {5, 5}));
    const AnnotationElement stroke = element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {10, 0}}));
    EXPECT_FALSE(PointDrag::midPoint(stroke, 2, {5, 5}));
    AnnotationElement box = element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 10, 10}));
    box.style.midPoints = std::vector<Point>{{5, 5}};
    EXPECT_FALSE(PointDrag::midPoint(box, 0, {5, 5}));
}

TEST(PointHandlesTest, InsertingIntoAStraightSegmentWithoutMidPointsGivesTheFirst)
{
    const AnnotationElement line = element(AnnotationKind::line(), Geometry::segment({0, 0}, {100, 0}));
    const AnnotationElement inserted = insertingMidPoint(line, {70, 20});
    EXPECT_EQ(inserted.style.midPoints, (std::vector<Point>{{70, 20}}));
    EXPECT_EQ(inserted.style.curvature, 0);
    EXPECT_EQ(inserted.geometry, line.geometry);
}

TEST(PointHandlesTest, InsertingIntoACurvedArrowTurnsTheBendIntoAMidPointFirst)
{
    AnnotationElement arrow = element(AnnotationKind::arrow(), Geometry::segment({0, 0}, {100, 0}));
    arrow.style.curvature = 30; // apex (50, 30)
    const AnnotationElement before = insertingMidPoint(arrow, {20, 15});
    EXPECT_EQ(before.style.curvature, 0);
    EXPECT_EQ(before.style.midPoints, (std::vector<Point>{{20, 15}, {50, 30}}));
    const AnnotationElement after = insertingMidPoint(arrow, {85, 12});
    EXPECT_EQ(after.style.midPoints, (std::vector<Point>{{50, 30}, {85, 12}}));
}

TEST(PointHandlesTest, ANewMidPointGoesIntoTheNearestGapOfTheSpline)
{
    AnnotationElement line = element(AnnotationKind::line(), Geometry::segment({0, 0}, {300, 0}));
    line.style.midPoints = std::vector<Point>{{100, 40}, {200, 40}};
    line.style.curvature = 25; // ignored while there are mid points
    struct Case {
        Point point;
        std::size_t index;
    };
    const Case cases[] = {{{45, 25}, 0}, {{150, 45}, 1}, {{260, 25}, 2}, {{400, -50}, 2}, {{-80, 0}, 0}};
    for (const Case& c : cases) {
        const AnnotationElement inserted = insertingMidPoint(line, c.point);
        const std::vector<Point>& mids = inserted.style.midPoints.value();
        ASSERT_EQ(mids.size(), 3U) << c.point.x;
        EXPECT_EQ(mids[c.index], c.point) << c.point.x;
        EXPECT_EQ(inserted.style.curvature, 25);
    }
}

TEST(PointHandlesTest, ALeaderTakesNewMidPointsBetweenItsStartAndItsTip)
{
    AnnotationElement badge = calloutBadge(); // curvature 12, tip (300, 100)
    const Point start = LeaderSupport::leaderStart(badge).value();
    const AnnotationElement inserted = insertingMidPoint(badge, {280, 90});
    EXPECT_EQ(inserted.style.curvature, 0);
    ASSERT_EQ(inserted.style.midPoints.value().size(), 2U);
    expectNear(inserted.style.midPoints.value()[0], SegmentCurve::apex(start, {300, 100}, 12),
               "the bend's apex");
    EXPECT_EQ(inserted.style.midPoints.value()[1], (Point{280, 90}));

    AnnotationElement noLeader = element(AnnotationKind::text("Note"), Geometry::point({10, 10}));
    EXPECT_EQ(insertingMidPoint(noLeader, {200, 200}), noLeader);
}

TEST(PointHandlesTest, APathTakesANewPointInItsNearestSegment)
{
    const AnnotationElement two = element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {100, 0}}));
    EXPECT_EQ(insertingMidPoint(two, {40, 5}).geometry, Geometry::path({{0, 0}, {40, 5}, {100, 0}}));

    const AnnotationElement stroke =
        element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    EXPECT_EQ(insertingMidPoint(stroke, {50, 3}).geometry,
              Geometry::path({{0, 0}, {50, 3}, {100, 0}, {100, 100}, {0, 100}}));
    EXPECT_EQ(insertingMidPoint(stroke, {97, 50}).geometry,
              Geometry::path({{0, 0}, {100, 0}, {97, 50}, {100, 100}, {0, 100}}));
    EXPECT_EQ(insertingMidPoint(stroke, {50, 104}).geometry,
              Geometry::path({{0, 0}, {100, 0}, {100, 100}, {50, 104}, {0, 100}}));

    const AnnotationElement single = element(AnnotationKind::freehand(), Geometry::path({{5, 5}}));
    EXPECT_EQ(insertingMidPoint(single, {40, 5}), single);
    const AnnotationElement box = element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 50, 50}));
    EXPECT_EQ(insertingMidPoint(box, {40, 5}), box);
}

TEST(PointHandlesTest, RemovingTheOnlyMidPointLeavesNoneAtAll)
{
    AnnotationElement line = element(AnnotationKind::line(), Geometry::segment({0, 0}, {100, 0}));
    line.style.midPoints = std::vector<Point>{{50, 20}};
    EXPECT_EQ(removingMidPoint(line, 0).style.midPoints, std::nullopt);

    line.style.midPoints = std::vector<Point>{{30, 20}, {60, 20}, {90, 20}};
    EXPECT_EQ(removingMidPoint(line, 1).style.midPoints, (std::vector<Point>{{30, 20}, {90, 20}}));
    for (const int outOfRange : {-1, 3, 100})
        EXPECT_EQ(removingMidPoint(line, outOfRange), line) << outOfRange;

    AnnotationElement badge = calloutBadge();
    badge.style.midPoints = std::vector<Point>{{200, 50}};
    EXPECT_EQ(removingMidPoint(badge, 0).style.midPoints, std::nullopt);
}

TEST(PointHandlesTest, APathKeepsAtLeastTwoPoints)
{
    const AnnotationElement three =
        element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {5, 5}, {10, 0}}));
    EXPECT_EQ(removingMidPoint(three, 1).geometry, Geometry::path({{0, 0}, {10, 0}}));
    EXPECT_EQ(removingMidPoint(three, 0).geometry, Geometry::path({{5, 5}, {10, 0}}));
    EXPECT_EQ(removingMidPoint(three, 3), three);
    EXPECT_EQ(removingMidPoint(three, -1), three);
    const AnnotationElement two = element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {10, 0}}));
    EXPECT_EQ(removingMidPoint(two, 0), two);
}

} // namespace point_handles_test
} // namespace tulvo::annotation
