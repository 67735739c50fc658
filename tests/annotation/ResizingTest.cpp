#include "annotation/Resizing.h"

#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"
#include "annotation/PointHandles.h"
#include "annotation/SelectionHandles.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace resizing_test {

using HandleLayout::resize;
using HandleLayout::resizeRotated;

void expectNear(Point actual, Point expected, const char* label, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << label;
}

AnnotationElement element(AnnotationKind kind, Geometry geometry)
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), AnnotationStyle::defaultStyle()};
}

AnnotationElement image(const Rect& box)
{
    return element(AnnotationKind::image(AnnotationImage(QUuid::createUuid(), "png", 200, 100)),
                   Geometry::rect(box));
}

Point polar(Point anchor, double length, double degrees)
{
    const double angle = degrees * std::numbers::pi / 180;
    return anchor + Point{std::cos(angle), std::sin(angle)} * length;
}

Handle box(RectHandle handle)
{
    return Handle::rect(handle);
}

TEST(ResizingTest, BoxHandlesMoveTheirEdgesSquareCornersAndResizeAboutTheCentre)
{
    struct Case {
        const char* label;
        Rect box;
        RectHandle handle;
        Point pointer;
        bool constrained;
        bool fromCenter;
        Rect expected;
    };
    const Rect r{0, 0, 100, 50};
    const Case cases[] = {
        {"right past the left edge flips", r, RectHandle::right, {-20, 25}, false, false, {-20, 0, 20, 50}},
        {"bottom past the top edge flips", r, RectHandle::bottom, {50, -30}, false, false, {0, -30, 100, 30}},
        {"top-left past both edges", r, RectHandle::topLeft, {120, 70}, false, false, {100, 50, 20, 20}},
        {"constrained corner squares", r, RectHandle::bottomRight, {30, 80}, true, false, {0, 0, 80, 80}},
        {"constrained corner across", r, RectHandle::topLeft, {-10, 40}, true, false, {-10, -60, 110, 110}},
        {"constrained edge is free", r, RectHandle::right, {150, 10}, true, false, {0, 0, 150, 50}},
        {"edge from the centre", r, RectHandle::right, {80, 10}, false, true, {20, 0, 60, 50}},
        {"top from the centre", r, RectHandle::top, {0, 5}, false, true, {0, 5, 100, 40}},
        {"corner from the centre", r, RectHandle::bottomRight, {80, 35}, false, true, {20, 15, 60, 20}},
        {"square from the centre", r, RectHandle::bottomRight, {80, 35}, true, true, {20, -5, 60, 60}},
        {"edge from the centre, constrained", r, RectHandle::left, {40, 0}, true, true, {40, 0, 20, 50}},
        {"stored upside down",
         {100, 50, -100, -50},
         RectHandle::right,
         {120, 0},
         false,
         false,
         {0, 0, 120, 50}},
    };
    for (const Case& c : cases) {
        const Geometry resized =
            resize(Geometry::rect(c.box), box(c.handle), c.pointer, c.constrained, c.fromCenter);
        ASSERT_TRUE(resized.asRect()) << c.label;
        const Rect result = *resized.asRect();
        EXPECT_EQ(result, c.expected) << c.label;
        EXPECT_GE(result.size.width, 0) << c.label;
        EXPECT_GE(result.size.height, 0) << c.label;
    }
    // Only box handles resize a rectangle.
    EXPECT_EQ(resize(Geometry::rect(r), Handle::segmentEnd(), {300, 300}, false, false), Geometry::rect(r));
    EXPECT_EQ(resize(Geometry::point({1, 2}), box(RectHandle::right), {300, 300}, false, false),
              Geometry::point({1, 2}));
}

TEST(ResizingTest, TheEffectiveHandleSwapsSidesOnceThePointerCrossesTheOppositeEdge)
{
    const Rect r{0, 0, 100, 50};
    struct Case {
        RectHandle handle;
        Point pointer;
        RectHandle expected;
    };
    const Case cases[] = {
        {RectHandle::right, {-20, 25}, RectHandle::left},
        {RectHandle::right, {50, 25}, RectHandle::right},
        {RectHandle::left, {100, 25}, RectHandle::left}, // on the far edge: not yet across
        {RectHandle::left, {101, 25}, RectHandle::right},
        {RectHandle::topLeft, {120, 70}, RectHandle::bottomRight},
        {RectHandle::topLeft, {120, 10}, RectHandle::topRight},
        {RectHandle::bottomLeft, {50, -1}, RectHandle::topLeft},
        {RectHandle::bottomRight, {-1, -1}, RectHandle::topLeft},
        {RectHandle::top, {500, 60}, RectHandle::bottom},
        {RectHandle::bottom, {-500, -5}, RectHandle::top},
        {RectHandle::bottom, {50, 0}, RectHandle::bottom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandleLayout::effectiveHandle(c.handle, r, c.pointer), c.expected)
            << static_cast<int>(c.handle) << " at " << c.pointer.x << ", " << c.pointer.y;
}

TEST(ResizingTest, AConstrainedSegmentEndSnapsOnlyNearThirtyDegreeSteps)
{
    const Geometry segment = Geometry::segment({10, 10}, {110, 10});
    const Point pointer29 = polar({10, 10}, 100, 29);
    const Geometry snapped = resize(segment, Handle::segmentEnd(), pointer29, true, false);
    expectNear(snapped.asSegment()->to, polar({10, 10}, 100, 30), "29° snaps to 30°");
    EXPECT_EQ(snapped.asSegment()->from, (Point{10, 10}));

    const Point pointer25 = polar({10, 10}, 100, 25);
    EXPECT_EQ(resize(segment, Handle::segmentEnd(), pointer25, true, false),
              Geometry::segment({10, 10}, pointer25));
    EXPECT_EQ(resize(segment, Handle::segmentEnd(), pointer29, false, false),
              Geometry::segment({10, 10}, pointer29));

    // The start snaps about the end.
    const Point start = polar({110, 10}, 50, 181);
    expectNear(resize(segment, Handle::segmentStart(), start, true, false).asSegment()->from,
               polar({110, 10}, 50, 180), "start about the end");
    EXPECT_EQ(resize(segment, box(RectHandle::topLeft), {0, 0}, true, false), segment);
}

TEST(ResizingTest, TheAspectResizeKeepsTheRatioAndNeverFlipsAnEdgeDrag)
{
    const Rect r{0, 0, 200, 100};
    struct Case {
        const char* label;
        RectHandle handle;
        Point pointer;
        bool fromCenter;
        Rect expected;
    };
    const Case cases[] = {
        {"corner, wider pull", RectHandle::bottomRight, {300, 120}, false, {0, 0, 300, 150}},
        {"corner, taller pull", RectHandle::bottomRight, {100, 100}, false, {0, 0, 200, 100}},
        {"corner across the anchor", RectHandle::topLeft, {-100, 80}, false, {-100, -50, 300, 150}},
        {"top below the bottom edge", RectHandle::top, {0, 130}, false, {70, 70, 60, 30}},
        {"bottom", RectHandle::bottom, {0, 50}, false, {50, 0, 100, 50}},
        {"bottom above the top edge", RectHandle::bottom, {0, -40}, false, {60, 0, 80, 40}},
        {"right", RectHandle::right, {100, 0}, false, {0, 25, 100, 50}},
        {"left", RectHandle::left, {150, 0}, false, {150, 37.5, 50, 25}},
        {"top from the centre", RectHandle::top, {0, 20}, true, {40, 20, 120, 60}},
        {"right from the centre", RectHandle::right, {160, 0}, true, {40, 20, 120, 60}},
        {"corner from the centre, taller", RectHandle::bottomRight, {160, 90}, true, {20, 10, 160, 80}},
        {"corner from the centre, wider", RectHandle::topLeft, {0, 40}, true, {0, 0, 200, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandleLayout::aspectResizedRect(r, c.handle, c.pointer, c.fromCenter), c.expected)
            << c.label;

    // A box without area has no ratio to keep.
    EXPECT_EQ(HandleLayout::aspectResizedRect({0, 0, 0, 50}, RectHandle::bottomRight, {30, 80}, false),
              (Rect{0, 0, 30, 80}));
}

TEST(ResizingTest, TheAspectFlagIsTheConstraintInvertedForImages)
{
    const AnnotationKind picture = AnnotationKind::image(AnnotationImage(QUuid::createUuid(), "png", 2, 1));
    EXPECT_TRUE(HandleLayout::effectiveConstraint(picture, false));
    EXPECT_FALSE(HandleLayout::effectiveConstraint(picture, true));
    EXPECT_TRUE(HandleLayout::effectiveConstraint(AnnotationKind::rectangle(), true));
    EXPECT_FALSE(HandleLayout::effectiveConstraint(AnnotationKind::rectangle(), false));
}

TEST(ResizingTest, AnImageKeepsItsRatioUnlessTheDragIsConstrained)
{
    const AnnotationElement picture = image({0, 0, 200, 100});
    EXPECT_EQ(resize(picture, box(RectHandle::bottomRight), {300, 120}, false, false).geometry,
              Geometry::rect({0, 0, 300, 150}));
    EXPECT_EQ(resize(picture, box(RectHandle::bottomRight), {300, 120}, true, false).geometry,
              Geometry::rect({0, 0, 300, 120}));
    // Constrained from the centre: free, not squared.
    EXPECT_EQ(resize(picture, box(RectHandle::bottomRight), {160, 90}, true, true).geometry,
              Geometry::rect({40, 10, 120, 80}));
    EXPECT_EQ(resize(picture, box(RectHandle::top), {0, 130}, false, false).geometry,
              Geometry::rect({70, 70, 60, 30}));

    // A rectangle is the other way round.
    const AnnotationElement shape = element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 200, 100}));
    EXPECT_EQ(resize(shape, box(RectHandle::bottomRight), {300, 120}, false, false).geometry,
              Geometry::rect({0, 0, 300, 120}));
    EXPECT_EQ(resize(shape, box(RectHandle::bottomRight), {300, 120}, true, false).geometry,
              Geometry::rect({0, 0, 300, 300}));
}

// A text at (100, 50) whose frame corners are its handles.
struct TextFixture {
    AnnotationElement text = element(AnnotationKind::text("Scale me"), Geometry::point({100, 50}));
    Rect body = LeaderSupport::bodyRect(text);
    Rect frame = HandleLayout::textFrameBox(body, text.style.fontSize);

    TextFixture() { text.style.leaderTip = Point{600, 400}; }
};

TEST(ResizingTest, ATextCornerDraggedOntoItselfKeepsTheTextAsItIs)
{
    const TextFixture f;
    for (const RectHandle handle :
         {RectHandle::topLeft, RectHandle::topRight, RectHandle::bottomRight, RectHandle::bottomLeft}) {
        for (const bool fromCenter : {false, true}) {
            const AnnotationElement same =
                resize(f.text, box(handle), position(handle, f.frame), false, fromCenter);
            EXPECT_NEAR(same.style.fontSize, 24, 1e-9) << static_cast<int>(handle) << fromCenter;
            expectNear(*same.geometry.asPoint(), {100, 50}, "anchor point", 1e-6);
        }
    }
    // From the centre any corner of the frame is the same distance away.
    EXPECT_NEAR(
        resize(f.text, box(RectHandle::topLeft), position(RectHandle::bottomRight, f.frame), false, true)
            .style.fontSize,
        24, 1e-9);
}

TEST(ResizingTest, ATextScalesWithItsFrameAndKeepsTheOppositeCornerInPlace)
{
    const TextFixture f;
    // Scale 2: the frame's diagonal from the fixed top-left corner reaches (2w + 40, 2h + 40).
    const Point anchor{f.frame.minX(), f.frame.minY()};
    const Point pointer = anchor + Point{2 * f.body.width() + 40, 2 * f.body.height() + 40};
    const AnnotationElement grown = resize(f.text, box(RectHandle::bottomRight), pointer, false, false);
    EXPECT_NEAR(grown.style.fontSize, 48, 1e-9);
    const Rect grownFrame = HandleLayout::textFrameBox(LeaderSupport::bodyRect(grown), grown.style.fontSize);
    expectNear({grownFrame.minX(), grownFrame.minY()}, anchor, "top-left corner stays");
    EXPECT_EQ(grown.style.leaderTip, f.text.style.leaderTip);

    // Dragging the top-left corner keeps the bottom-right one.
    const Point farCorner{f.frame.maxX(), f.frame.maxY()};
    const AnnotationElement shrunk =
        resize(f.text, box(RectHandle::topLeft),
               farCorner - Point{0.5 * f.body.width() + 40, 0.5 * f.body.height() + 40}, false, false);
    EXPECT_NEAR(shrunk.style.fontSize, 12, 1e-9);
    const Rect shrunkFrame =
        HandleLayout::textFrameBox(LeaderSupport::bodyRect(shrunk), shrunk.style.fontSize);
    expectNear({shrunkFrame.maxX(), shrunkFrame.maxY()}, farCorner, "bottom-right corner stays");

    // From the centre the body keeps its middle.
    const AnnotationElement centred =
        resize(f.text, box(RectHandle::bottomRight),
               f.frame.center() + Point{f.body.width() + 20, f.body.height() + 20}, false, true);
    EXPECT_NEAR(centred.style.fontSize, 48, 1e-9);
    expectNear(LeaderSupport::bodyRect(centred).center(), f.body.center(), "body centre stays", 1e-6);
}

TEST(ResizingTest, ATextStopsAtFontSizeEightAndAConstrainedDragGivesWholeSizes)
{
    const TextFixture f;
    const Point anchor{f.frame.minX(), f.frame.minY()};
    // Scale 0.1 would give 2.4.
    const Point tiny = anchor + Point{0.1 * f.body.width() + 40, 0.1 * f.body.height() + 40};
    EXPECT_EQ(resize(f.text, box(RectHandle::bottomRight), tiny, false, false).style.fontSize, 8);

    const Point pointer = anchor + Point{1.37 * f.body.width() + 40, 1.37 * f.body.height() + 40};
    EXPECT_NEAR(resize(f.text, box(RectHandle::bottomRight), pointer, false, false).style.fontSize, 24 * 1.37,
                1e-9);
    EXPECT_EQ(resize(f.text, box(RectHandle::bottomRight), pointer, true, false).style.fontSize, 33);
}

TEST(ResizingTest, AStepBadgeGrowsWithThePointersDistanceFromItsCentre)
{
    const AnnotationElement badge = element(AnnotationKind::stepBadge("4"), Geometry::point({100, 100}));
    const Handle handle = box(RectHandle::bottomRight);
    EXPECT_NEAR(resize(badge, handle, {124, 124}, false, false).style.fontSize, 24, 1e-9);
    EXPECT_NEAR(resize(badge, handle, {148, 148}, false, false).style.fontSize, 48, 1e-9);
    EXPECT_NEAR(resize(badge, handle, {100, 100 - 24 * std::sqrt(2.0)}, false, false).style.fontSize, 24,
                1e-9);
    EXPECT_EQ(resize(badge, handle, {101, 100}, false, false).style.fontSize, 8);
    EXPECT_EQ(resize(badge, handle, {101, 100}, false, false).geometry, badge.geometry);

    // Font size 8 has radius 12: its handle at (112, 112) keeps it.
    AnnotationElement small = badge;
    small.style.fontSize = 8;
    EXPECT_NEAR(resize(small, handle, {112, 112}, false, false).style.fontSize, 8, 1e-9);
}

TEST(ResizingTest, APathScalesItsPointsWithItsBox)
{
    const AnnotationElement stroke =
        element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {100, 50}, {50, 100}}));
    EXPECT_EQ(resize(stroke, box(RectHandle::bottomRight), {200, 50}, false, false).geometry,
              Geometry::path({{0, 0}, {200, 25}, {100, 50}}));
    EXPECT_EQ(resize(stroke, box(RectHandle::bottomRight), {200, 50}, true, false).geometry,
              Geometry::path({{0, 0}, {200, 100}, {100, 200}}));
    EXPECT_EQ(resize(stroke, box(RectHandle::left), {50, 0}, false, true).geometry,
              Geometry::path({{50, 0}, {50, 50}, {50, 100}}));
    EXPECT_EQ(resize(stroke, Handle::segmentEnd(), {200, 50}, false, false), stroke);

    const AnnotationElement flat =
        element(AnnotationKind::highlighter(), Geometry::path({{0, 10}, {100, 10}}));
    EXPECT_EQ(resize(flat, box(RectHandle::bottomRight), {200, 50}, false, false), flat);
}

TEST(ResizingTest, EachHandleReachesItsOwnDrag)
{
    // Corner radius and bend through resize.
    AnnotationElement shape = element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 200, 100}));
    shape.style.cornerRadius = 30;
    EXPECT_EQ(resize(shape, Handle::cornerRadius(), {40, 45}, false, false),
              HandleLayout::PointDrag::cornerRadius(shape, {40, 45}));
    const AnnotationElement arrow = element(AnnotationKind::arrow(), Geometry::segment({0, 0}, {100, 0}));
    EXPECT_DOUBLE_EQ(resize(arrow, Handle::curveMid(), {50, 20}, false, false).style.curvature, 20);
    EXPECT_EQ(resize(arrow, Handle::segmentEnd(), {80, 80}, false, false).geometry,
              Geometry::segment({0, 0}, {80, 80}));

    // The watermark's dial and, for any other handle, its size.
    AnnotationElement mark = element(AnnotationKind::watermark("Draft"), Geometry::rect({0, 0, 100, 100}));
    EXPECT_EQ(resize(mark, Handle::watermarkDial(), {50, 74}, false, false).style.watermarkAngle, 0);
    const AnnotationElement sized = resize(mark, box(RectHandle::bottomRight), {50, 50}, false, false);
    EXPECT_EQ(sized.style.fontSize, 8);
    EXPECT_EQ(sized.geometry, mark.geometry);

    // A leader is pulled out of a text, and its tip is dragged on.
    const AnnotationElement note = element(AnnotationKind::text("Note"), Geometry::point({100, 100}));
    const AnnotationElement pulled = resize(note, Handle::leaderSpawn(), {400, 300}, false, false);
    EXPECT_EQ(pulled.style.leaderTip, (Point{400, 300}));
    EXPECT_EQ(resize(pulled, Handle::segmentEnd(), {420, 310}, false, false).style.leaderTip,
              (Point{420, 310}));
    // Without a tip there is nothing for the tip handle to drag.
    EXPECT_EQ(resize(note, Handle::segmentEnd(), {420, 310}, false, false), note);

    // The lens handles belong to the canvas.
    const AnnotationElement lens = element(AnnotationKind::magnifier(), Geometry::rect({0, 0, 200, 200}));
    EXPECT_EQ(resize(lens, Handle::lensPan(), {20, 20}, true, true), lens);
    EXPECT_EQ(resize(lens, Handle::lensZoom(), {20, 20}, false, false), lens);
}

TEST(ResizingTest, ARotatedBoxKeepsItsFixedCornerOnScreen)
{
    AnnotationElement shape = element(AnnotationKind::rectangle(), Geometry::rect({100, 100, 200, 100}));
    shape.style.rotation = 30;
    const Rect before = *shape.geometry.asRect();
    const std::array<Point, 4> cornersBefore = ElementRotation::worldCorners(before, shape);

    const Point pointer = ElementRotation::toWorld({350, 260}, shape);
    const AnnotationElement resized =
        resizeRotated(shape, box(RectHandle::bottomRight), pointer, false, false);
    const std::array<Point, 4> cornersAfter =
        ElementRotation::worldCorners(*resized.geometry.asRect(), resized);
    expectNear(cornersAfter[0], cornersBefore[0], "top-left stays", 1e-6);
    expectNear(cornersAfter[2], pointer, "bottom-right under the pointer", 1e-6);
    EXPECT_NEAR(resized.geometry.asRect()->width(), 250, 1e-9);
    EXPECT_NEAR(resized.geometry.asRect()->height(), 160, 1e-9);

    // Unrotated, resizeRotated is resize.
    shape.style.rotation = 0;
    EXPECT_EQ(resizeRotated(shape, box(RectHandle::bottomRight), {350, 260}, false, false),
              resize(shape, box(RectHandle::bottomRight), {350, 260}, false, false));
}

TEST(ResizingTest, ARotatedPathPointFollowsThePointerAndTheOthersStayOnScreen)
{
    AnnotationElement stroke =
        element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {100, 20}, {60, 80}}));
    stroke.style.rotation = 90;
    const Point otherBefore = ElementRotation::toWorld({60, 80}, stroke);
    const Point pointer{-40, 10};
    const AnnotationElement moved = resizeRotated(stroke, Handle::midPoint(0), pointer, false, false);
    const std::vector<Point>& points = *moved.geometry.asPath();
    expectNear(ElementRotation::toWorld(points[0], moved), pointer, "dragged point", 1e-6);
    expectNear(ElementRotation::toWorld(points[2], moved), otherBefore, "other point", 1e-6);
}

TEST(ResizingTest, ARotatedCalloutsLeaderHandlesAreCanvasPositions)
{
    AnnotationElement note = element(AnnotationKind::text("Note"), Geometry::point({100, 100}));
    note.style.rotation = 45;
    note.style.leaderTip = Point{400, 300};
    note.style.midPoints = std::vector<Point>{{250, 150}};
    EXPECT_EQ(resizeRotated(note, Handle::segmentEnd(), {420, 330}, false, false).style.leaderTip,
              (Point{420, 330}));
    EXPECT_EQ(resizeRotated(note, Handle::midPoint(0), {260, 170}, false, false).style.midPoints,
              (std::vector<Point>{{260, 170}}));
    // The frame's corner, however, is dragged in the text's own frame.
    const Rect frame = HandleLayout::textFrameBox(LeaderSupport::bodyRect(note), note.style.fontSize);
    const Point corner = ElementRotation::toWorld({frame.maxX(), frame.maxY()}, note);
    EXPECT_NEAR(resizeRotated(note, box(RectHandle::bottomRight), corner, false, false).style.fontSize, 24,
                1e-9);
}

} // namespace resizing_test
} // namespace tulvo::annotation
