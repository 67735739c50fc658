#include "annotation/ArrowDrawing.h"

#include "PixelChecks.h"
#include "annotation/AnnotationElement.h"
#include "annotation/SegmentCurve.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace tulvo::annotation {
namespace arrow_drawing_test {

using namespace ElementDrawing;

AnnotationElement arrow(Point from, Point to, double lineWidth)
{
    AnnotationStyle style;
    style.lineWidth = lineWidth;
    return {QUuid::createUuid(), AnnotationKind::arrow(), Geometry::segment(from, to), style};
}

TEST(ArrowDrawingTest, ArrowHeadAndShaftShrinkTogetherOnShortArrows)
{
    struct Case {
        double length;
        double lineWidth;
        double headLength;
        double shaftWidth;
        double tailHalf;
        double baseHalf;
    };
    for (const Case c : {
             Case{100, 4, 16.8, 4, 1.2, 3},
             Case{20, 4, 9, 4 * 9 / 16.8, 0.75, 0.75 * 4 * 9 / 16.8},
             // A hairline is sized as if it were 1 wide: the head cap is 12.
             Case{100, 0.5, 12, 1, 0.75, 1.5},
             Case{3.1, 4, 1.395, 4 * 1.395 / 16.8, 0.75, 1.5},
         }) {
        const std::optional<ArrowShape> shape = arrowShape(arrow({0, 0}, {c.length, 0}, c.lineWidth));
        ASSERT_TRUE(shape) << c.length;
        EXPECT_NEAR(shape->headLength, c.headLength, 1e-9) << c.length;
        EXPECT_NEAR(shape->shaftWidth, c.shaftWidth, 1e-9) << c.length;
        EXPECT_NEAR(shape->tailHalf, c.tailHalf, 1e-9) << c.length;
        EXPECT_NEAR(shape->baseHalf, c.baseHalf, 1e-9) << c.length;
        EXPECT_NEAR(shape->headHalf, c.headLength / 2, 1e-9) << c.length;
        EXPECT_NEAR(shape->base.x, c.length - c.headLength, 1e-9) << c.length;
        EXPECT_NEAR(shape->base.y, 0, 1e-9) << c.length;
        EXPECT_EQ(shape->tip, (Point{c.length, 0})) << c.length;
        EXPECT_NEAR(std::abs(shape->headNormal.y), 1, 1e-12) << c.length;
    }
}

TEST(ArrowDrawingTest, TooShortOrNotASegmentHasNoArrow)
{
    EXPECT_FALSE(arrowShape(arrow({10, 10}, {13, 10}, 4)));
    EXPECT_FALSE(arrowShape(arrow({10, 10}, {10, 10}, 4)));
    AnnotationElement boxed = arrow({0, 0}, {100, 0}, 4);
    boxed.geometry = Geometry::rect(Rect(0, 0, 100, 100));
    EXPECT_FALSE(arrowShape(boxed));
}

TEST(ArrowDrawingTest, ABentArrowFollowsItsCurveToTheHead)
{
    AnnotationElement bent = arrow({0, 0}, {200, 0}, 4);
    bent.style.curvature = 40;
    const std::optional<ArrowShape> shape = arrowShape(bent);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->centerLine.size(), 65u);
    EXPECT_EQ(shape->control, SegmentCurve::control({0, 0}, {200, 0}, 40));
    EXPECT_GT(shape->totalLength(), 200);
    // The base sits on the curve, one head length before its end.
    const std::size_t j = shape->baseIndex;
    const double along = shape->lengths[j] + distance(shape->centerLine[j], shape->base);
    EXPECT_NEAR(along, shape->totalLength() - shape->headLength, 1e-9);
    EXPECT_GT(std::abs(shape->base.y), 1) << "a bent arrow's base leaves the chord";

    AnnotationElement through = arrow({0, 0}, {200, 0}, 4);
    through.style.midPoints = std::vector<Point>{{100, 80}};
    through.style.curvature = 40;
    const std::optional<ArrowShape> spline = arrowShape(through);
    ASSERT_TRUE(spline);
    EXPECT_TRUE(spline->throughMidPoints);
    EXPECT_EQ(spline->centerLine, SegmentCurve::spine({0, 0}, {200, 0}, through.style, 24));
}

TEST(ArrowDrawingTest, TheSolidOutlineTapersFromARoundTailToTheHead)
{
    const std::optional<ArrowShape> shape = arrowShape(arrow({20, 50}, {120, 50}, 4));
    ASSERT_TRUE(shape);
    const QPainterPath outline = arrowOutline(*shape);
    // Round tail: just behind the tail point, inside the cap; beyond its radius, outside.
    EXPECT_TRUE(outline.contains(QPointF(20 - 0.8, 50)));
    EXPECT_FALSE(outline.contains(QPointF(20 - 1.5, 50)));
    EXPECT_FALSE(outline.contains(QPointF(20, 50 + 1.5)));
    // The shaft widens towards the base; the head is 8.4 to either side of the axis.
    EXPECT_TRUE(outline.contains(QPointF(100, 50 + 2.8)));
    EXPECT_FALSE(outline.contains(QPointF(100, 50 + 3.2)));
    EXPECT_TRUE(outline.contains(QPointF(103.3, 50 + 8.2)));
    EXPECT_FALSE(outline.contains(QPointF(103.3, 50 + 8.6)));
    EXPECT_TRUE(outline.contains(QPointF(119.5, 50)));
    EXPECT_FALSE(outline.contains(QPointF(120.5, 50)));
    // Symmetric about the axis.
    EXPECT_TRUE(outline.contains(QPointF(100, 50 - 2.8)));
    EXPECT_TRUE(outline.contains(QPointF(103.3, 50 - 8.2)));
}

TEST(ArrowDrawingTest, LeaderShapeSizesItsHeadByWidthAndLength)
{
    struct Case {
        double length;
        double width;
        double shaftHalf;
        double headLength;
        double headHalf;
    };
    for (const Case c : {
             Case{100, 8, 4, 19.2, 0.62 * 19.2},
             Case{10, 8, 4, 6, 6},
             Case{100, 2, 1.5, 9, 0.62 * 9},
             Case{100, 1, 1.5, 9, 0.62 * 9},
         }) {
        const std::optional<LeaderShape> shape =
            leaderShape({10, 10}, {10 + c.length, 10}, std::nullopt, std::nullopt, c.width);
        ASSERT_TRUE(shape) << c.length << " " << c.width;
        EXPECT_DOUBLE_EQ(shape->shaftHalf, c.shaftHalf);
        EXPECT_NEAR(shape->headHalf, c.headHalf, 1e-9);
        EXPECT_NEAR(shape->base.x, 10 + c.length - c.headLength, 1e-9);
        EXPECT_EQ(shape->baseIndex, 0u);
        EXPECT_EQ(shape->tip, (Point{10 + c.length, 10}));
        EXPECT_EQ(shape->spine.size(), 2u);
    }
}

TEST(ArrowDrawingTest, LeaderShapeTakesItsSpineFromTheControlOrTheOverride)
{
    const std::optional<LeaderShape> curved = leaderShape({0, 0}, {100, 0}, Point{50, 80}, std::nullopt, 8);
    ASSERT_TRUE(curved);
    EXPECT_EQ(curved->spine, SegmentCurve::samples({0, 0}, {50, 80}, {100, 0}, 48));
    EXPECT_GT(curved->baseIndex, 24u);

    const std::vector<Point> spine{{0, 0}, {40, 0}, {40, 40}};
    const std::optional<LeaderShape> overridden = leaderShape({0, 0}, {40, 40}, Point{500, 500}, spine, 8);
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->spine, spine);
    EXPECT_EQ(overridden->baseIndex, 1u);
    EXPECT_NEAR(overridden->base.y, 40 - 19.2, 1e-9);
    EXPECT_NEAR(std::abs(overridden->headNormal.x), 1, 1e-12);
}

TEST(ArrowDrawingTest, LeaderShapeIsAbsentForTooShortLeadersAndThinSpines)
{
    EXPECT_FALSE(leaderShape({0, 0}, {1, 0}, std::nullopt, std::nullopt, 8));
    EXPECT_TRUE(leaderShape({0, 0}, {1.01, 0}, std::nullopt, std::nullopt, 8));
    EXPECT_FALSE(leaderShape({0, 0}, {50, 0}, std::nullopt, std::vector<Point>{{0, 0}}, 8));
    EXPECT_FALSE(leaderShape({0, 0}, {50, 0}, std::nullopt, std::vector<Point>{}, 8));
    EXPECT_FALSE(leaderArrowPath({0, 0}, {0.5, 0.5}, std::nullopt, std::nullopt, 8));
}

TEST(ArrowDrawingTest, TheLeaderOutlineHasAnEvenShaftAFlatTailAndTheHead)
{
    const std::optional<QPainterPath> path =
        leaderArrowPath({10, 30}, {110, 30}, std::nullopt, std::nullopt, 8);
    ASSERT_TRUE(path);
    // Shaft 4 to either side, same at the tail and near the base.
    for (const double x : {10.5, 50.0, 90.0}) {
        EXPECT_TRUE(path->contains(QPointF(x, 30 + 3.8))) << x;
        EXPECT_FALSE(path->contains(QPointF(x, 30 + 4.2))) << x;
    }
    EXPECT_FALSE(path->contains(QPointF(9.5, 30))) << "the tail end is flat";
    // Head: base at 90.8, 11.9 to either side.
    EXPECT_TRUE(path->contains(QPointF(91, 30 + 11.5)));
    EXPECT_FALSE(path->contains(QPointF(91, 30 + 12.2)));
    EXPECT_TRUE(path->contains(QPointF(109.5, 30)));
    EXPECT_FALSE(path->contains(QPointF(110.5, 30)));
}

QImage drawn(const AnnotationElement& element)
{
    QImage image(240, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawArrow(painter, element);
    return image;
}

using pixel_checks::isNear;

// How many pixels of the row from x0 to x1 are clear, and how many are inked.
std::pair<int, int> clearAndInked(const QImage& image, int y, int x0, int x1)
{
    std::pair<int, int> counts;
    for (int x = x0; x < x1; ++x)
        (qAlpha(image.pixel(x, y)) == 0 ? counts.first : counts.second) += 1;
    return counts;
}

TEST(ArrowDrawingTest, ASolidArrowIsOneShapeWithItsHaloAround)
{
    // Axis on the line y = 50, between pixel rows 49 and 50.
    AnnotationElement element = arrow({20, 50}, {220, 50}, 8);
    const QImage plain = drawn(element);
    // Head 33.6 long (4.2 × 8), base at 186.4, head 16.8 to either side of the axis.
    EXPECT_TRUE(isNear(plain.pixel(120, 50), colors::red.qColor(), 0));
    EXPECT_TRUE(isNear(plain.pixel(190, 50 + 12), colors::red.qColor(), 0));
    EXPECT_EQ(qAlpha(plain.pixel(120, 50 + 6)), 0);
    EXPECT_EQ(clearAndInked(plain, 50, 20, 219).first, 0) << "no break from the tail to the tip";

    element.style.outline = true; // halo max(0.25 × 8, 2) = 2
    const QImage haloed = drawn(element);
    // The shaft's half width at x = 120: 2.4 + (100 / 166.4) × 3.6 = 4.56.
    EXPECT_TRUE(isNear(haloed.pixel(120, 50 + 5), QColor(255, 255, 255, 230)));
    EXPECT_EQ(qAlpha(haloed.pixel(120, 50 + 7)), 0);
    EXPECT_TRUE(isNear(haloed.pixel(120, 50), colors::red.qColor(), 0)) << "the body lies over its halo";
    element.style.outlineWidth = 0.1; // halo at least 0.5, so to 5.06 from the axis
    EXPECT_LT(qAlpha(drawn(element).pixel(120, 50 + 5)), 40);
    EXPECT_GT(qAlpha(drawn(element).pixel(120, 50 + 4)), 225) << "a halo of 0.1 would leave this pixel thin";
}

TEST(ArrowDrawingTest, ADashedArrowDashesItsShaftAndHaloButNotItsHead)
{
    AnnotationElement element = arrow({10, 50}, {230, 50}, 4);
    element.style.dashed = true;
    element.style.outline = true;
    element.style.strokeColor = colors::black;
    const QImage image = drawn(element);
    // Dashes 40 long with gaps of 38.4, less the round caps.
    const auto [clearOnAxis, inkedOnAxis] = clearAndInked(image, 50, 10, 200);
    EXPECT_GT(clearOnAxis, 40);
    EXPECT_GT(inkedOnAxis, 80);
    // The halo runs 2 beyond the shaft (half width 2) and breaks with it.
    const auto [clearHalo, inkedHalo] = clearAndInked(image, 50 + 3, 10, 200);
    EXPECT_GT(clearHalo, 40);
    EXPECT_GT(inkedHalo, 80);
    // The head (base 213.2, 8.4 to either side) is filled, and its halo is unbroken along its edges.
    EXPECT_TRUE(isNear(image.pixel(216, 50), Qt::black, 0));
    for (int x = 214; x < 226; ++x) {
        const double edge = 8.4 * (230 - (x + 0.5)) / 16.8;
        ASSERT_GT(qAlpha(image.pixel(x, int(50 + edge + 1))), 128) << x;
    }
}

TEST(ArrowDrawingTest, AnArrowThatCannotBeShapedDrawsNothing)
{
    AnnotationElement boxed = arrow({0, 0}, {100, 0}, 4);
    boxed.geometry = Geometry::rect(Rect(10, 10, 100, 50));
    AnnotationElement tiny = arrow({10, 10}, {13, 10}, 4);
    tiny.style.outline = true;
    for (const AnnotationElement& element : {boxed, tiny}) {
        const QImage image = drawn(element);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y), 0u);
    }
}

} // namespace arrow_drawing_test
} // namespace tulvo::annotation
