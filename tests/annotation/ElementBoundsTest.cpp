#include "annotation/ElementBounds.h"
#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationFonts.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace element_bounds_test {

// A line's width in the regular face at `size`.
double lineWidth(const QString& line, double size)
{
    return QFontMetricsF(AnnotationFonts::font(AnnotationFonts::helvetica)).horizontalAdvance(line) *
           AnnotationFonts::scale(size);
}

TEST(ElementBoundsTextSizeTest, TheEmptyTextIsOneLineAsWideAsASpaceOrThreeFifthsOfTheSize)
{
    const Size empty = ElementBounds::textSize(QString(), 20);
    // A space is 5.56 wide at 20, narrower than 12.
    EXPECT_DOUBLE_EQ(empty.width, 12);
    EXPECT_DOUBLE_EQ(empty.height, ElementBounds::lineHeight(20));
    EXPECT_DOUBLE_EQ(ElementBounds::lineHeight(20), 24);
}

TEST(ElementBoundsTextSizeTest, LinesAreAQuarterLineApartAndTheWidestLineSetsTheWidth)
{
    const double h = ElementBounds::lineHeight(30);
    const Size threeLines = ElementBounds::textSize(QStringLiteral("Wide line\n\nab"), 30);
    EXPECT_DOUBLE_EQ(threeLines.height, 3 * h + 0.5 * h);
    EXPECT_DOUBLE_EQ(threeLines.width, lineWidth(QStringLiteral("Wide line"), 30));
    const Size twoLines = ElementBounds::textSize(QStringLiteral("ab\nWide line"), 30);
    EXPECT_DOUBLE_EQ(twoLines.height, 2 * h + 0.25 * h);
    EXPECT_DOUBLE_EQ(twoLines.width, threeLines.width);
}

TEST(ElementBoundsTextSizeTest, ANarrowCharacterIsAtLeastThreeFifthsOfTheSizeWide)
{
    const Size single = ElementBounds::textSize(QStringLiteral("i"), 40);
    EXPECT_GE(single.width, 24);
    EXPECT_DOUBLE_EQ(single.width, 24);
    EXPECT_DOUBLE_EQ(ElementBounds::textSize(QStringLiteral("W"), 40).width, 0.944 * 40);
}

TEST(ElementBoundsTextSizeTest, FractionalSizesMeasureInProportion)
{
    const QString text = QStringLiteral("Step two: press Save");
    const Size at20 = ElementBounds::textSize(text, 20);
    const Size at20Half = ElementBounds::textSize(text, 20.5);
    EXPECT_DOUBLE_EQ(at20Half.width, at20.width * 20.5 / 20);
    EXPECT_DOUBLE_EQ(at20Half.height, at20.height * 20.5 / 20);
    EXPECT_GT(at20Half.width, at20.width);
}

TEST(ElementBoundsTextSizeTest, AMeasureAskedAgainIsTheSameAfterManyOthersAndEachSizeHasItsOwn)
{
    const QString text = QStringLiteral("Step 3: crop");
    const Size first = ElementBounds::textSize(text, 24);
    EXPECT_DOUBLE_EQ(first.width, lineWidth(text, 24));
    // The same text at another size is measured anew.
    EXPECT_DOUBLE_EQ(ElementBounds::textSize(text, 48).width, 2 * first.width);
    // Many other texts (more than are remembered) in between change nothing.
    for (int i = 0; i < 2000; ++i) {
        const QString other = QStringLiteral("Label %1").arg(i);
        ASSERT_DOUBLE_EQ(ElementBounds::textSize(other, 24).width, lineWidth(other, 24)) << i;
    }
    EXPECT_EQ(ElementBounds::textSize(text, 24), first);
    EXPECT_DOUBLE_EQ(ElementBounds::textSize(text, 12).width, first.width / 2);
}

// Five em dashes: 100 × 24 at size 20 in a face with Helvetica's widths.
const QString kDashes = QString(5, QChar(0x2014));

AnnotationElement element(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

AnnotationStyle style(double fontSize, std::optional<Point> leaderTip = std::nullopt, double curvature = 0,
                      std::optional<std::vector<Point>> midPoints = std::nullopt)
{
    AnnotationStyle s;
    s.fontSize = fontSize;
    s.leaderTip = leaderTip;
    s.curvature = curvature;
    s.midPoints = std::move(midPoints);
    return s;
}

TEST(ElementBoundsVisualBoxTest, EachKindAndGeometryHasItsBox)
{
    struct Case {
        const char* what;
        AnnotationElement element;
        Rect expected;
    };
    const std::vector<Case> cases{
        {"text: its block with a margin of 6",
         element(AnnotationKind::text(kDashes), Geometry::point({10, 20}), style(20)), Rect(4, 14, 112, 36)},
        {"badge with font size 8: radius floored at 12",
         element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}), style(8)),
         Rect(88, 88, 24, 24)},
        {"badge with font size 30",
         element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}), style(30)),
         Rect(70, 70, 60, 60)},
        {"text leader tip far to the right: the box reaches exactly to it",
         element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style(20, Point{500, 12})),
         Rect(-6, -6, 506, 36)},
        {"badge leader tip up and left",
         element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}),
                 style(8, Point{10, 20})),
         Rect(10, 20, 102, 92)},
        {"leader mid points are not taken in",
         element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}),
                 style(8, Point{10, 20}, 0, std::vector<Point>{{400, 400}})),
         Rect(10, 20, 102, 92)},
        {"text on a rectangle: the rectangle standardized",
         element(AnnotationKind::text(kDashes), Geometry::rect({50, 50, -20, -30}),
                 style(20, Point{900, 900})),
         Rect(30, 20, 20, 30)},
        {"badge on a bent segment: the end points only",
         element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::segment({0, 0}, {100, 0}),
                 style(8, std::nullopt, 30, std::vector<Point>{{50, 80}})),
         Rect(0, 0, 100, 0)},
        {"straight line with two mid points: ends and mid points",
         element(AnnotationKind::line(), Geometry::segment({0, 0}, {100, 10}),
                 style(24, std::nullopt, 0, std::vector<Point>{{40, -30}, {130, 50}})),
         Rect(0, -30, 130, 80)},
        {"mid points override the bend",
         element(AnnotationKind::arrow(), Geometry::segment({0, 0}, {100, 10}),
                 style(24, std::nullopt, 300, std::vector<Point>{{40, -30}, {130, 50}})),
         Rect(0, -30, 130, 80)},
        {"bent line: grown to the control point (chord middle + 2 × curvature along the normal)",
         element(AnnotationKind::line(), Geometry::segment({0, 0}, {100, 0}), style(24, std::nullopt, 20)),
         Rect(0, 0, 100, 40)},
        {"straight line with an empty mid point list",
         element(AnnotationKind::line(), Geometry::segment({100, 0}, {0, 50}),
                 style(24, std::nullopt, 0, std::vector<Point>{})),
         Rect(0, 0, 100, 50)},
        {"rectangle stored with a negative size",
         element(AnnotationKind::rectangle(), Geometry::rect({100, 100, -40, -20})), Rect(60, 80, 40, 20)},
        {"freehand path", element(AnnotationKind::freehand(), Geometry::path({{5, 9}, {-3, 2}, {8, 4}})),
         Rect(-3, 2, 11, 7)},
        {"empty path", element(AnnotationKind::highlighter(), Geometry::path({})), Rect(0, 0, 0, 0)},
        {"point of another kind", element(AnnotationKind::magnifier(), Geometry::point({7, 8})),
         Rect(7, 8, 0, 0)},
    };
    for (const Case& c : cases) {
        const Rect box = ElementBounds::visualBox(c.element);
        EXPECT_EQ(box, c.expected) << c.what;
        EXPECT_EQ(box.origin, c.expected.origin) << c.what;
        EXPECT_GE(box.size.width, 0) << c.what;
    }
}

TEST(ElementBoundsVisualBoxTest, ABentLeaderGrowsTheBoxToItsControlPointFromTheVisibleStart)
{
    // The bend's control point is taken on the chord from where the leader leaves the body (the
    // bent leader leaves it below the centre), not from the body centre.
    const Point tip{500, 12};
    const AnnotationElement text =
        element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style(20, tip, 40));
    const std::optional<Point> start = LeaderSupport::leaderStart(text);
    ASSERT_TRUE(start.has_value());
    const Point control = SegmentCurve::control(*start, tip, 40);
    const Rect straight(-6, -6, 506, 36);
    ASSERT_GT(control.y, straight.maxY());
    const Rect box = ElementBounds::visualBox(text);
    EXPECT_EQ(box, straight.united(control));
    EXPECT_EQ(box.maxY(), control.y);
    EXPECT_NE(box, straight.united(SegmentCurve::control(LeaderSupport::center(text), tip, 40)));
}

} // namespace element_bounds_test
} // namespace tulvo::annotation
