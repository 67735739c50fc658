#include "annotation/SelectionHandles.h"

#include "annotation/ElementBounds.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"
#include "annotation/TextDrawing.h"
#include "annotation/WatermarkLayout.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace selection_handles_test {

void expectNear(Point actual, Point expected, const char* label, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << label;
}

AnnotationElement element(AnnotationKind kind, Geometry geometry)
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), AnnotationStyle::defaultStyle()};
}

std::vector<Handle> handlesOf(const std::vector<HandlePoint>& list)
{
    std::vector<Handle> handles;
    for (const HandlePoint& entry : list)
        handles.push_back(entry.handle);
    return handles;
}

std::optional<Point> pointOf(const std::vector<HandlePoint>& list, const Handle& handle)
{
    for (const HandlePoint& entry : list)
        if (entry.handle == handle) return entry.point;
    return std::nullopt;
}

std::vector<HandlePoint> boxHandles(const Rect& box)
{
    std::vector<HandlePoint> list;
    for (const RectHandle handle : allRectHandles)
        list.push_back({Handle::rect(handle), position(handle, box)});
    return list;
}

TEST(SelectionHandlesTest, BoxHandlesGoRoundTheBoxClockwiseFromTheTopLeft)
{
    // Stored dragged up and left; the handles sit on the standardized box.
    const Rect box{110, 70, -100, -50};
    const std::array<Point, 8> expected = {
        Point{10, 20},  Point{60, 20}, Point{110, 20}, Point{110, 45},
        Point{110, 70}, Point{60, 70}, Point{10, 70},  Point{10, 45},
    };
    for (std::size_t index = 0; index < allRectHandles.size(); ++index)
        EXPECT_EQ(position(allRectHandles[index], box), expected[index]) << index;

    int corners = 0;
    for (const RectHandle handle : allRectHandles)
        corners += isCorner(handle) ? 1 : 0;
    EXPECT_EQ(corners, 4);
    EXPECT_TRUE(isCorner(RectHandle::bottomLeft));
    EXPECT_FALSE(isCorner(RectHandle::left));
}

TEST(SelectionHandlesTest, HandlesAreEqualByCaseAndValue)
{
    EXPECT_EQ(Handle::rect(RectHandle::top), Handle::rect(RectHandle::top));
    EXPECT_NE(Handle::rect(RectHandle::top), Handle::rect(RectHandle::bottom));
    EXPECT_EQ(Handle::midPoint(2), Handle::midPoint(2));
    EXPECT_NE(Handle::midPoint(2), Handle::midPoint(3));
    EXPECT_NE(Handle::midPoint(0), Handle::curveMid());
    EXPECT_NE(Handle::rect(RectHandle::topLeft), Handle::segmentStart());
    EXPECT_EQ(hashValue(Handle::midPoint(7)), hashValue(Handle::midPoint(7)));
    EXPECT_EQ(Handle::rect(RectHandle::left).rectHandle(), RectHandle::left);
    EXPECT_EQ(Handle::curveMid().rectHandle(), std::nullopt);
    EXPECT_EQ(Handle::midPoint(4).midPointIndex(), 4);
    EXPECT_EQ(Handle::lensZoom().midPointIndex(), std::nullopt);
}

TEST(SelectionHandlesTest, BoxKindsShowTheirBoxAndTheCornerRadiusGripWhereTheyHaveOne)
{
    const Rect box{10, 20, 100, 100};
    std::vector<HandlePoint> withRadius = boxHandles(box);
    withRadius.push_back({Handle::cornerRadius(), {28, 38}});
    for (const AnnotationKind& kind : {AnnotationKind::rectangle(), AnnotationKind::mosaic(),
                                       AnnotationKind::blur(), AnnotationKind::spotlight()}) {
        EXPECT_EQ(HandleLayout::handles(element(kind, Geometry::rect(box))), withRadius)
            << static_cast<int>(kind.kind());
    }
    for (const AnnotationKind& kind :
         {AnnotationKind::ellipse(),
          AnnotationKind::image(AnnotationImage(QUuid::createUuid(), "png", 1, 1))}) {
        EXPECT_EQ(HandleLayout::handles(element(kind, Geometry::rect(box))), boxHandles(box))
            << static_cast<int>(kind.kind());
    }
}

TEST(SelectionHandlesTest, TheCornerRadiusGripIsAtLeast18InButNeverPastHalfTheShorterSide)
{
    struct Case {
        Size size;
        double radius;
        double inset;
    };
    const Case cases[] = {
        {{20, 200}, 5, 10},
        {{100, 100}, 5, 18},
        {{100, 100}, 30, 30},
        {{100, 40}, 100, 20},
    };
    for (const Case& c : cases) {
        AnnotationElement shape = element(AnnotationKind::rectangle(), Geometry::rect({{50, 60}, c.size}));
        shape.style.cornerRadius = c.radius;
        EXPECT_EQ(pointOf(HandleLayout::handles(shape), Handle::cornerRadius()),
                  (Point{50 + c.inset, 60 + c.inset}))
            << c.size.width << " x " << c.size.height << ", radius " << c.radius;
    }
}

TEST(SelectionHandlesTest, TheMagnifierAddsItsLensDialAfterTheCornerRadius)
{
    const Rect box{0, 0, 200, 300};
    const std::vector<HandlePoint> list =
        HandleLayout::handles(element(AnnotationKind::magnifier(), Geometry::rect(box)));
    ASSERT_EQ(list.size(), 11U);
    EXPECT_EQ(list[8].handle, Handle::cornerRadius());
    EXPECT_EQ(list[9], (HandlePoint{Handle::lensPan(), {100, 226}}));
    EXPECT_EQ(list[10], (HandlePoint{Handle::lensZoom(), {142, 226}}));
}

TEST(SelectionHandlesTest, TheLensDialSitsBelowTheMiddleWithinItsBox)
{
    struct Case {
        double height;
        double offset;
        double radius;
    };
    const Case cases[] = {
        {24, 0, 26},   // too low to move down: 0.5 × 24 − 16 < 0
        {40, 4, 26},   // 0.5 × 40 − 16
        {150, 43, 36}, // 0.22 × 150 + 10; radius 0.24 × 150
        {300, 76, 42},
    };
    for (const Case& c : cases) {
        const Rect box{10, 20, 80, c.height};
        EXPECT_NEAR(LensDial::center(box).y, 20 + c.height / 2 + c.offset, 1e-9) << c.height;
        EXPECT_EQ(LensDial::center(box).x, 50) << c.height;
        EXPECT_NEAR(LensDial::ringRadius(box), c.radius, 1e-9) << c.height;
        expectNear(LensDial::dotPosition(box), LensDial::center(box) + Point{c.radius, 0}, "dot");
    }
    // A box stored upside down is standardized first.
    EXPECT_EQ(LensDial::center({10, 320, 80, -300}), LensDial::center({10, 20, 80, 300}));
}

TEST(SelectionHandlesTest, TheLensZoomMovesATenthPer3Point6PointsWithinOneToEight)
{
    struct Case {
        double start;
        double dragged;
        double zoom;
    };
    const Case cases[] = {
        {2, 54, 3.5},
        {1, 2, 1.1},
        {4, 0, 4},
        {2, -1000, 1},
        {2, 1000, 8},
        {1, -0.5, 1},
        {3, 1.7, 3},   // 3.047 rounds down
        {3, 1.9, 3.1}, // 3.053 rounds up
        {std::numeric_limits<double>::quiet_NaN(), 10, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LensDial::zoom(c.start, c.dragged), c.zoom) << c.start << " + " << c.dragged;
}

TEST(SelectionHandlesTest, TheRingSwellsFourPerZoomUnitWithinLimits)
{
    EXPECT_DOUBLE_EQ(LensDial::ringSwell(2, 3.5), 6);
    EXPECT_DOUBLE_EQ(LensDial::ringSwell(2, 1.5), -2);
    EXPECT_DOUBLE_EQ(LensDial::ringSwell(1, 8), 16);
    EXPECT_DOUBLE_EQ(LensDial::ringSwell(8, 1), -12);
}

TEST(SelectionHandlesTest, ASegmentShowsItsEndsAndEitherItsApexOrItsMidPoints)
{
    const Point from{0, 0};
    const Point to{100, 0};
    AnnotationElement arrow = element(AnnotationKind::arrow(), Geometry::segment(from, to));
    const std::vector<HandlePoint> straight = HandleLayout::handles(arrow);
    EXPECT_EQ(straight, (std::vector<HandlePoint>{{Handle::segmentStart(), from},
                                                  {Handle::segmentEnd(), to},
                                                  {Handle::curveMid(), {50, 0}}}));

    arrow.style.curvature = 20;
    EXPECT_EQ(pointOf(HandleLayout::handles(arrow), Handle::curveMid()), (Point{50, 20}));

    AnnotationElement dot = element(AnnotationKind::line(), Geometry::segment({5, 5}, {5, 5}));
    dot.style.curvature = 20;
    EXPECT_EQ(pointOf(HandleLayout::handles(dot), Handle::curveMid()), (Point{5, 5}));

    arrow.style.midPoints = std::vector<Point>{{30, 10}, {70, -10}};
    EXPECT_EQ(handlesOf(HandleLayout::handles(arrow)),
              (std::vector<Handle>{Handle::segmentStart(), Handle::segmentEnd(), Handle::midPoint(0),
                                   Handle::midPoint(1)}));
    EXPECT_EQ(pointOf(HandleLayout::handles(arrow), Handle::midPoint(1)), (Point{70, -10}));

    // An empty list counts as none.
    arrow.style.midPoints = std::vector<Point>{};
    EXPECT_EQ(pointOf(HandleLayout::handles(arrow), Handle::curveMid()), (Point{50, 20}));
}

TEST(SelectionHandlesTest, APathShowsItsBoxOnlyWhenItHasArea)
{
    const AnnotationElement stroke =
        element(AnnotationKind::freehand(), Geometry::path({{10, 40}, {30, 20}, {60, 50}}));
    EXPECT_EQ(HandleLayout::handles(stroke), boxHandles({10, 20, 50, 30}));

    for (const std::vector<Point>& flat : {std::vector<Point>{{10, 40}, {30, 40}, {60, 40}},
                                           std::vector<Point>{{10, 0}, {10, 90}}, std::vector<Point>{}}) {
        EXPECT_TRUE(
            HandleLayout::handles(element(AnnotationKind::highlighter(), Geometry::path(flat))).empty())
            << flat.size();
    }
}

TEST(SelectionHandlesTest, PathPointHandlesSitOnEveryPointInOrder)
{
    const AnnotationElement stroke =
        element(AnnotationKind::freehand(), Geometry::path({{10, 40}, {30, 20}, {60, 50}}));
    EXPECT_EQ(HandleLayout::pathPointHandles(stroke),
              (std::vector<HandlePoint>{{Handle::midPoint(0), {10, 40}},
                                        {Handle::midPoint(1), {30, 20}},
                                        {Handle::midPoint(2), {60, 50}}}));
    EXPECT_TRUE(
        HandleLayout::pathPointHandles(element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 5, 5})))
            .empty());
}

TEST(SelectionHandlesTest, TheTextFrameIsThePaddedBodyRaisedByATenthOfTheFontSize)
{
    EXPECT_EQ(HandleLayout::textFrameBox({100, 50, 80, 30}, 24), (Rect{80, 28, 120, 70}));
    // 0.1 × 25 = 2.5 rounds away from zero.
    EXPECT_EQ(HandleLayout::textFrameBox({0, 0, 10, 10}, 25), (Rect{-20, -23, 50, 50}));
    EXPECT_EQ(HandleLayout::textFrameBox({0, 0, 10, 10}, 24.9), (Rect{-20, -22, 50, 50}));
}

TEST(SelectionHandlesTest, ATextShowsItsFrameCornersAndALeaderSpawnAboveTheFrame)
{
    AnnotationElement text = element(AnnotationKind::text("Callout"), Geometry::point({100, 50}));
    const Rect body = LeaderSupport::bodyRect(text);
    ASSERT_EQ(body.size, ElementBounds::textSize("Callout", 24));
    const Rect frame = HandleLayout::textFrameBox(body, 24);
    EXPECT_EQ(HandleLayout::handles(text),
              (std::vector<HandlePoint>{{Handle::rect(RectHandle::topLeft), {frame.minX(), frame.minY()}},
                                        {Handle::rect(RectHandle::topRight), {frame.maxX(), frame.minY()}},
                                        {Handle::rect(RectHandle::bottomRight), {frame.maxX(), frame.maxY()}},
                                        {Handle::rect(RectHandle::bottomLeft), {frame.minX(), frame.maxY()}},
                                        {Handle::leaderSpawn(), {body.midX(), frame.minY()}}}));
}

TEST(SelectionHandlesTest, ACalloutWithATipShowsTheTipAndItsBendInsteadOfTheSpawn)
{
    AnnotationElement text = element(AnnotationKind::text("Callout"), Geometry::point({100, 50}));
    text.style.leaderTip = Point{400, 300};
    text.style.curvature = 15;
    const Point start = LeaderSupport::leaderStart(text).value();
    std::vector<HandlePoint> list = HandleLayout::handles(text);
    ASSERT_EQ(list.size(), 6U);
    EXPECT_EQ(list[4], (HandlePoint{Handle::segmentEnd(), {400, 300}}));
    EXPECT_EQ(list[5], (HandlePoint{Handle::curveMid(), SegmentCurve::apex(start, {400, 300}, 15)}));
    EXPECT_FALSE(pointOf(list, Handle::leaderSpawn()));

    text.style.midPoints = std::vector<Point>{{250, 100}};
    list = HandleLayout::handles(text);
    EXPECT_EQ(handlesOf(list).back(), Handle::midPoint(0));
    EXPECT_FALSE(pointOf(list, Handle::curveMid()));

    // A tip inside the body has no leader start: the bend is measured from the body centre.
    AnnotationElement badge = element(AnnotationKind::stepBadge("1"), Geometry::point({100, 100}));
    badge.style.leaderTip = Point{105, 100};
    badge.style.curvature = 4;
    ASSERT_FALSE(LeaderSupport::leaderStart(badge));
    EXPECT_EQ(pointOf(HandleLayout::handles(badge), Handle::curveMid()),
              SegmentCurve::apex({100, 100}, {105, 100}, 4));
}

TEST(SelectionHandlesTest, AStepBadgeShowsItsSizeHandleAndASpawnOnTopOfItsBody)
{
    AnnotationElement badge = element(AnnotationKind::stepBadge("3"), Geometry::point({100, 100}));
    EXPECT_EQ(HandleLayout::handles(badge),
              (std::vector<HandlePoint>{{Handle::rect(RectHandle::bottomRight), {124, 124}},
                                        {Handle::leaderSpawn(), {100, 76}}}));
    badge.style.fontSize = 8; // the body's radius never drops below 12
    EXPECT_EQ(HandleLayout::handles(badge),
              (std::vector<HandlePoint>{{Handle::rect(RectHandle::bottomRight), {112, 112}},
                                        {Handle::leaderSpawn(), {100, 88}}}));
    badge.style.leaderTip = Point{300, 100};
    EXPECT_FALSE(pointOf(HandleLayout::handles(badge), Handle::leaderSpawn()));
    EXPECT_EQ(pointOf(HandleLayout::handles(badge), Handle::segmentEnd()), (Point{300, 100}));
}

TEST(SelectionHandlesTest, TheWatermarkShowsOnlyItsDialAndSizeGrip)
{
    const AnnotationElement mark =
        element(AnnotationKind::watermark("CONFIDENTIAL"), Geometry::rect({0, 0, 800, 600}));
    EXPECT_EQ(handlesOf(HandleLayout::handles(mark)),
              (std::vector<Handle>{Handle::watermarkDial(), Handle::rect(RectHandle::bottomRight)}));
}

TEST(SelectionHandlesTest, TheDialSitsBelowTheAnchorAtAngleZeroAndTurnsWithTheAngle)
{
    // Unit 0.12 × 100 = 12; spacing 2: 24 from the anchor.
    AnnotationElement mark = element(AnnotationKind::watermark("Draft"), Geometry::rect({0, 0, 200, 100}));
    mark.style.watermarkAngle = 0;
    mark.style.watermarkSpacing = 2;
    const Rect box = *mark.geometry.asRect();
    expectNear(HandleLayout::watermarkDialPosition(mark, box), {100, 74}, "angle 0");
    mark.style.watermarkAngle = 90;
    expectNear(HandleLayout::watermarkDialPosition(mark, box), {76, 50}, "angle 90");
    // The spacing is floored at 0.3 and the unit at 1.
    mark.style.watermarkSpacing = 0.1;
    mark.style.watermarkAngle = 0;
    expectNear(HandleLayout::watermarkDialPosition(mark, box), {100, 53.6}, "spacing floor");
    expectNear(HandleLayout::watermarkDialPosition(mark, {0, 0, 200, 5}), {100, 2.8}, "unit floor");
}

// The dial, the size grip and the drawn centre tile all hang off the pattern's anchor, also for a
// watermark rectangle that does not start at the origin.
TEST(SelectionHandlesTest, TheDialTheSizeGripAndTheCentreTileShareOneAnchor)
{
    AnnotationElement mark =
        element(AnnotationKind::watermark("Sample"), Geometry::rect({150, 90, 640, 360}));
    mark.style.watermarkAngle = 30;
    mark.style.watermarkSpacing = 1.5;
    mark.style.watermarkOffset = {-40, 25};
    const Rect box = *mark.geometry.asRect();
    const Point anchor = WatermarkLayout::anchor(box.size, mark.style.watermarkOffset);
    ASSERT_EQ(anchor, (Point{280, 205}));

    const std::array<Point, 4> tile = WatermarkLayout::centerTileCorners(
        "Sample", mark.style.fontSize, 30, mark.style.watermarkOffset, box.size);
    expectNear(HandleLayout::watermarkSizeGrip(mark, box), tile[2], "grip on the tile's bottom-right corner");

    const Point dial = HandleLayout::watermarkDialPosition(mark, box);
    const double radius = 1.5 * 0.12 * 360;
    EXPECT_NEAR(distance(dial, anchor), radius, 1e-9);
    // Straight down the tile's own vertical axis: along the line from the top edge's middle to the
    // bottom edge's middle.
    const Point down = ((tile[2] + tile[3]) * 0.5 - (tile[0] + tile[1]) * 0.5);
    const Point toDial = dial - anchor;
    EXPECT_NEAR(down.x * toDial.y - down.y * toDial.x, 0, 1e-6);
    EXPECT_GT(down.x * toDial.x + down.y * toDial.y, 0);

    // The handle list places them the same way.
    const std::vector<HandlePoint> list = HandleLayout::handles(mark);
    expectNear(list[0].point, dial, "dial in the list");
    expectNear(list[1].point, tile[2], "grip in the list");
}

// The tile the drawing leaves out while the watermark's text is edited lies in the box whose corner
// is the size grip, and the dial hangs below that box's centre, for a rectangle away from the origin.
TEST(SelectionHandlesTest, TheHandlesSitOnTheDrawnCentreTile)
{
    AnnotationElement mark = element(AnnotationKind::watermark("MMMM"), Geometry::rect({150, 90, 640, 360}));
    mark.style.watermarkAngle = 30;
    mark.style.watermarkSpacing = 1.5;
    mark.style.watermarkOffset = {-40, 25};
    mark.style.fontSize = 40;
    mark.style.textOutline = false;
    const Rect box = *mark.geometry.asRect();
    const QString text = *mark.kind.string();

    const auto render = [&](bool hideCenterTile) {
        QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        ElementDrawing::drawWatermark(painter, text, mark, box.size, hideCenterTile);
        return image;
    };
    const QImage all = render(false);
    const QImage without = render(true);

    // The tile's frame as the handles give it: the box of the text with the grip as its bottom-right
    // corner, turned by the angle.
    const double angle = 30 * std::numbers::pi / 180;
    const Point along{std::cos(angle), std::sin(angle)};
    const Point across{-std::sin(angle), std::cos(angle)};
    const Size tile = ElementBounds::textSize(text, 40);
    const Point grip = HandleLayout::watermarkSizeGrip(mark, box);
    const Point center = grip - along * (tile.width / 2) - across * (tile.height / 2);
    const Point dial = HandleLayout::watermarkDialPosition(mark, box);
    expectNear(dial, center + across * (1.5 * 0.12 * 360), "dial below the tile's centre", 1e-9);

    int inked = 0;
    int outside = 0;
    double minAlong = tile.width;
    double maxAlong = -tile.width;
    for (int y = 0; y < all.height(); ++y) {
        for (int x = 0; x < all.width(); ++x) {
            if (all.pixel(x, y) == without.pixel(x, y)) continue;
            ++inked;
            const Point offset = Point{x + 0.5, y + 0.5} - center;
            const double u = offset.x * along.x + offset.y * along.y;
            const double v = offset.x * across.x + offset.y * across.y;
            if (std::abs(u) > tile.width / 2 + 1.5 || std::abs(v) > tile.height / 2 + 1.5) ++outside;
            minAlong = std::min(minAlong, u);
            maxAlong = std::max(maxAlong, u);
        }
    }
    EXPECT_EQ(outside, 0);
    ASSERT_GT(inked, 200);
    // The glyphs run from one end of the box to the other.
    EXPECT_LT(minAlong, -tile.width / 2 + 6);
    EXPECT_GT(maxAlong, tile.width / 2 - 6);
}

TEST(SelectionHandlesTest, AnEmptyWatermarkIsGrippedOnASpace)
{
    AnnotationElement mark = element(AnnotationKind::watermark(""), Geometry::rect({0, 0, 400, 300}));
    mark.style.watermarkAngle = 0;
    const Size space = ElementBounds::textSize(" ", mark.style.fontSize);
    expectNear(HandleLayout::watermarkSizeGrip(mark, *mark.geometry.asRect()),
               {200 + space.width / 2, 150 + space.height / 2}, "space box corner");
}

} // namespace selection_handles_test
} // namespace tulvo::annotation
