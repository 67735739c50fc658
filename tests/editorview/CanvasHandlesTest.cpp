// Where the canvas places a selected element's handles, and what it asks of them.

#include "CanvasTestSupport.h"

#include "annotation/ElementRotation.h"
#include "editorview/CanvasHandles.h"

#include <numbers>

namespace tulvo::canvas_testing {

namespace CanvasHandles = editorview::CanvasHandles;

TEST(CanvasHandlesTest, ARotatedRectangleTurnsEveryHandleAboutItsCentre)
{
    AnnotationStyle style;
    style.rotation = 30;
    const AnnotationElement box = rectangleAt(Rect(100, 100, 200, 100), style);
    const std::vector<HandlePoint> layout = HandleLayout::handles(box);
    const std::vector<HandlePoint> world = CanvasHandles::worldHandles(box, false);
    ASSERT_EQ(world.size(), layout.size());
    ASSERT_EQ(world.size(), 9u);
    const Point centre{200, 150};
    for (std::size_t index = 0; index < world.size(); ++index) {
        EXPECT_EQ(world[index].handle, layout[index].handle);
        const Point expected = ElementRotation::rotate(layout[index].point, centre, 30);
        EXPECT_NEAR(world[index].point.x, expected.x, 1e-9);
        EXPECT_NEAR(world[index].point.y, expected.y, 1e-9);
    }
    EXPECT_EQ(CanvasHandles::worldHandles(rectangleAt(Rect(100, 100, 200, 100)), false),
              HandleLayout::handles(rectangleAt(Rect(100, 100, 200, 100))));
}

TEST(CanvasHandlesTest, ARotatedTextTurnsItsFrameButNotItsLeader)
{
    AnnotationStyle style;
    style.rotation = 40;
    const AnnotationElement plain =
        makeElement(AnnotationKind::text(QStringLiteral("Hello")), Geometry::point({300, 300}), style);
    const auto turned = [&](const AnnotationElement& element, const Handle& handle) {
        const auto layout = HandleLayout::handles(element);
        const auto world = CanvasHandles::worldHandles(element, false);
        for (std::size_t index = 0; index < layout.size(); ++index)
            if (layout[index].handle == handle) return !(world[index].point == layout[index].point);
        ADD_FAILURE() << "no such handle";
        return false;
    };
    EXPECT_TRUE(turned(plain, Handle::rect(RectHandle::topLeft)));
    EXPECT_TRUE(turned(plain, Handle::leaderSpawn()));

    AnnotationStyle withLeader = style;
    withLeader.leaderTip = Point{600, 500};
    const AnnotationElement callout =
        makeElement(AnnotationKind::text(QStringLiteral("Hello")), Geometry::point({300, 300}), withLeader);
    EXPECT_TRUE(turned(callout, Handle::rect(RectHandle::bottomRight)));
    EXPECT_FALSE(turned(callout, Handle::segmentEnd()));
    EXPECT_FALSE(turned(callout, Handle::curveMid()));
}

TEST(CanvasHandlesTest, PathEditingShowsOneHandlePerPoint)
{
    const AnnotationElement stroke =
        makeElement(AnnotationKind::freehand(), Geometry::path({{10, 10}, {50, 30}, {90, 10}}));
    const auto editing = CanvasHandles::worldHandles(stroke, true);
    ASSERT_EQ(editing.size(), 3u);
    EXPECT_EQ(editing[1].handle, Handle::midPoint(1));
    EXPECT_EQ(editing[1].point, (Point{50, 30}));
    EXPECT_EQ(CanvasHandles::worldHandles(stroke, false).size(), 8u);
}

TEST(CanvasHandlesTest, TheNearestBendPointWinsAndTheEarlierOnATie)
{
    AnnotationStyle style;
    style.midPoints = std::vector<Point>{{100, 90}, {100, 110}, {300, 100}};
    const AnnotationElement bent = arrowFrom({0, 100}, {400, 100}, style);
    const auto handles = CanvasHandles::worldHandles(bent, false);
    EXPECT_EQ(CanvasHandles::nearestMidPointHandle(handles, {100, 100}), Handle::midPoint(0));
    EXPECT_EQ(CanvasHandles::nearestMidPointHandle(handles, {100, 101}), Handle::midPoint(1));
    EXPECT_EQ(CanvasHandles::nearestMidPointHandle(handles, {280, 100}), Handle::midPoint(2));
    EXPECT_FALSE(CanvasHandles::nearestMidPointHandle(
        CanvasHandles::worldHandles(arrowFrom({0, 0}, {9, 9}), false), {0, 0}));
}

TEST(CanvasHandlesTest, WhichElementsTakeInsertedPoints)
{
    AnnotationStyle leader;
    leader.leaderTip = Point{50, 50};
    const struct {
        AnnotationElement element;
        bool takesPoints;
    } cases[] = {
        {arrowFrom({0, 0}, {10, 10}), true},
        {makeElement(AnnotationKind::line(), Geometry::segment({0, 0}, {10, 10})), true},
        {makeElement(AnnotationKind::freehand(), Geometry::path({{0, 0}, {5, 5}})), true},
        {makeElement(AnnotationKind::highlighter(), Geometry::path({{0, 0}, {5, 5}})), false},
        {makeElement(AnnotationKind::text(QStringLiteral("a")), Geometry::point({0, 0})), false},
        {makeElement(AnnotationKind::text(QStringLiteral("a")), Geometry::point({0, 0}), leader), true},
        {makeElement(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({0, 0}), leader), true},
        {rectangleAt(Rect(0, 0, 10, 10)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanvasHandles::supportsPointInsertion(c.element), c.takesPoints);
}

TEST(CanvasHandlesTest, AnInsertionSpotIsTheFrontmostElementOrACalloutsLeader)
{
    const AnnotationElement below = arrowFrom({0, 100}, {400, 100});
    const AnnotationElement above = rectangleAt(Rect(150, 50, 100, 100));
    const std::vector<AnnotationElement> elements{below, above};
    EXPECT_TRUE(CanvasHandles::insertionSpot(below, elements, {50, 100}));
    EXPECT_FALSE(CanvasHandles::insertionSpot(below, elements, {150, 100}))
        << "the rectangle's edge lies on top";
    EXPECT_FALSE(CanvasHandles::insertionSpot(below, elements, {50, 150}));

    AnnotationStyle leader;
    leader.leaderTip = Point{400, 400};
    const AnnotationElement callout =
        makeElement(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}), leader);
    EXPECT_TRUE(CanvasHandles::insertionSpot(callout, {callout}, {300, 300}));
    EXPECT_FALSE(CanvasHandles::insertionSpot(callout, {callout}, {100, 100}))
        << "the badge's body is no leader";
}

TEST(CanvasHandlesTest, RotationZonesFaceAwayFromTheirCorner)
{
    const AnnotationElement upright = rectangleAt(Rect(0, 0, 100, 100));
    EXPECT_NEAR(CanvasHandles::rotateZoneOutwardAngle(RectHandle::topRight, upright), std::numbers::pi / 4,
                1e-12);
    EXPECT_NEAR(CanvasHandles::rotateZoneOutwardAngle(RectHandle::bottomLeft, upright),
                -3 * std::numbers::pi / 4, 1e-12);
    AnnotationStyle quarter;
    quarter.rotation = 90;
    // Turned a quarter clockwise, the top-right corner lies bottom-right and faces down and right.
    EXPECT_NEAR(CanvasHandles::rotateZoneOutwardAngle(RectHandle::topRight,
                                                      rectangleAt(Rect(0, 0, 100, 100), quarter)),
                -std::numbers::pi / 4, 1e-12);
}

} // namespace tulvo::canvas_testing
