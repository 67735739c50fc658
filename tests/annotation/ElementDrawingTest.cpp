#include "annotation/ElementDrawing.h"

#include "PixelChecks.h"
#include "annotation/LeaderSupport.h"
#include "annotation/MosaicEngine.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace element_drawing_test {

AnnotationElement element(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

AnnotationStyle style(const std::function<void(AnnotationStyle&)>& edit)
{
    AnnotationStyle s;
    edit(s);
    return s;
}

QImage canvas(int width, int height, QColor fill = Qt::white)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// `image` with `paint` applied through an antialiasing painter, as the renderer sets one up.
QImage painted(QImage image, const std::function<void(QPainter&)>& paint)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return image;
}

bool isColour(QRgb pixel, QRgb expected, int tolerance = 2)
{
    return std::abs(qRed(pixel) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance &&
           std::abs(qAlpha(pixel) - qAlpha(expected)) <= tolerance;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

TEST(ElementDrawingTest, ShadowMetricsTakeTheStylesOffsetAndBlurOrFallBack)
{
    struct Case {
        const char* label;
        std::optional<double> radius;
        std::optional<Size> offset;
        ElementDrawing::ShadowMetrics expected;
    };
    // Stored offsets point up the image for a positive height; Qt's y grows down.
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, {QPointF(0, 2), 4}},
        {"only a blur", 10, std::nullopt, {QPointF(0, 5), 10}},
        {"only an offset", std::nullopt, Size{3, -6}, {QPointF(3, 6), 4}},
        {"offset and blur", 7, Size{-2, 5}, {QPointF(-2, -5), 7}},
    };
    for (const Case& c : cases) {
        AnnotationStyle s;
        s.shadowRadius = c.radius;
        s.shadowOffset = c.offset;
        EXPECT_EQ(ElementDrawing::shadowMetrics(s, 4), c.expected) << c.label;
    }
    EXPECT_EQ(ElementDrawing::shadowMetrics(AnnotationStyle{}, ElementDrawing::effectShadowBlur).blur, 5);
}

TEST(ElementDrawingTest, TheHaloIsDarkAroundLightColoursAndLightAroundDarkOnes)
{
    const QColor dark = QColor::fromRgbF(0, 0, 0, 0.85f);
    const QColor light = QColor::fromRgbF(1, 1, 1, 0.9f);
    struct Case {
        const char* label;
        RGBAColor colour;
        QColor halo;
    };
    const Case cases[] = {
        {"white", colors::white, dark},
        {"yellow, luma 0.886", {1, 1, 0, 1}, dark},
        {"blue", {0, 0, 1, 1}, light},
        {"the default red, luma 0.456", colors::red, light},
        {"grey just above the threshold", {0.61, 0.61, 0.61, 1}, dark},
        {"grey just below the threshold", {0.59, 0.59, 0.59, 1}, light},
        {"alpha is ignored", {1, 1, 1, 0}, dark},
        {"black", colors::black, light},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElementDrawing::outlineColor(c.colour).rgba(), c.halo.rgba()) << c.label;
}

TEST(ElementDrawingTest, OnlyKindsThatPaintOverlappingPassesAreCompositedAsOneImage)
{
    const AnnotationStyle plain = style([](AnnotationStyle& s) { s.textOutline = false; });
    const AnnotationStyle outlined = style([](AnnotationStyle& s) {
        s.textOutline = false;
        s.outline = true;
    });
    const AnnotationStyle textOutlined;
    const AnnotationStyle withLeader = style([](AnnotationStyle& s) {
        s.textOutline = false;
        s.leaderTip = Point{5, 5};
    });
    const AnnotationStyle filled = style([](AnnotationStyle& s) {
        s.textOutline = false;
        s.fillColor = colors::blue;
    });
    const AnnotationStyle everything = style([](AnnotationStyle& s) {
        s.outline = true;
        s.leaderTip = Point{5, 5};
        s.fillColor = colors::blue;
    });

    struct Case {
        AnnotationKind kind;
        const AnnotationStyle& style;
        bool expected;
    };
    const Case cases[] = {
        {AnnotationKind::text("a"), plain, false},
        {AnnotationKind::text("a"), textOutlined, true},
        {AnnotationKind::text("a"), withLeader, true},
        {AnnotationKind::text("a"), outlined, false},
        {AnnotationKind::stepBadge("1"), plain, false},
        {AnnotationKind::stepBadge("1"), textOutlined, true},
        {AnnotationKind::stepBadge("1"), withLeader, true},
        {AnnotationKind::watermark("w"), plain, false},
        {AnnotationKind::watermark("w"), textOutlined, true},
        {AnnotationKind::watermark("w"), withLeader, false},
        {AnnotationKind::arrow(), plain, false},
        {AnnotationKind::arrow(), outlined, true},
        {AnnotationKind::arrow(), filled, false},
        {AnnotationKind::line(), outlined, true},
        {AnnotationKind::line(), textOutlined, false},
        {AnnotationKind::rectangle(), plain, false},
        {AnnotationKind::rectangle(), filled, true},
        {AnnotationKind::rectangle(), outlined, false},
        {AnnotationKind::ellipse(), filled, true},
        {AnnotationKind::translatedText(TranslatedBlock{}), filled, true},
        {AnnotationKind::translatedText(TranslatedBlock{}), textOutlined, false},
        {AnnotationKind::image(AnnotationImage(QUuid::createUuid(), "png", 1, 1)), everything, false},
        {AnnotationKind::freehand(), everything, false},
        {AnnotationKind::highlighter(), everything, false},
        {AnnotationKind::mosaic(), everything, false},
        {AnnotationKind::blur(), everything, false},
        {AnnotationKind::magnifier(), everything, false},
        {AnnotationKind::spotlight(), everything, false},
    };
    for (const Case& c : cases) {
        const AnnotationElement e = element(c.kind, Geometry::rect(Rect(0, 0, 10, 10)), c.style);
        EXPECT_EQ(ElementDrawing::needsGroupCompositing(e), c.expected)
            << "kind " << int(c.kind.kind()) << " outline " << c.style.outline << " textOutline "
            << c.style.textOutline << " leader " << c.style.leaderTip.has_value() << " fill "
            << c.style.fillColor.has_value();
    }
}

TEST(ElementDrawingTest, DashesFollowTheKindTheLineWidthAndTheStylesLength)
{
    struct Case {
        const char* label;
        AnnotationKind kind;
        double lineWidth;
        std::optional<double> dashLength;
        std::array<double, 2> expected;
    };
    const Case cases[] = {
        {"line", AnnotationKind::line(), 4, std::nullopt, {40, 38.4}},
        {"arrow", AnnotationKind::arrow(), 9, std::nullopt, {40, 38.4}},
        {"freehand", AnnotationKind::freehand(), 2, std::nullopt, {40, 38.4}},
        {"rectangle of width 3", AnnotationKind::rectangle(), 3, std::nullopt, {7.5, 4.5}},
        {"rectangle of width 1", AnnotationKind::rectangle(), 1, std::nullopt, {4, 2.4}},
        {"ellipse of width 8", AnnotationKind::ellipse(), 8, std::nullopt, {20, 12}},
        {"text", AnnotationKind::text("a"), 4, std::nullopt, {36, 21.6}},
        {"step badge", AnnotationKind::stepBadge("1"), 4, std::nullopt, {36, 21.6}},
        {"line with its own dash", AnnotationKind::line(), 4, 10, {10, 9.6}},
        {"rectangle with a short dash", AnnotationKind::rectangle(), 4, 2, {2, 2}},
    };
    for (const Case& c : cases) {
        AnnotationStyle s;
        s.dashed = true;
        s.lineWidth = c.lineWidth;
        s.dashLength = c.dashLength;
        const std::optional<std::array<double, 2>> lengths =
            ElementDrawing::dashLengths(element(c.kind, Geometry::rect(Rect(0, 0, 10, 10)), s));
        ASSERT_TRUE(lengths) << c.label;
        EXPECT_NEAR((*lengths)[0], c.expected[0], 1e-12) << c.label;
        EXPECT_NEAR((*lengths)[1], c.expected[1], 1e-12) << c.label;
    }
    EXPECT_FALSE(ElementDrawing::dashLengths(element(AnnotationKind::line(), Geometry::segment({}, {1, 1}))));
}

TEST(ElementDrawingTest, QtDashesAreSetInPenWidths)
{
    AnnotationStyle s;
    s.dashed = true;
    const AnnotationElement line = element(AnnotationKind::line(), Geometry::segment({}, {1, 1}), s);

    QPen wide(Qt::black, 4);
    ElementDrawing::applyLineDash(wide, line);
    EXPECT_EQ(wide.style(), Qt::CustomDashLine);
    ASSERT_EQ(wide.dashPattern().size(), 2);
    EXPECT_DOUBLE_EQ(wide.dashPattern()[0], 10);
    EXPECT_DOUBLE_EQ(wide.dashPattern()[1], 9.6);

    QPen cosmetic(Qt::black, 0);
    ElementDrawing::applyLineDash(cosmetic, line);
    ASSERT_EQ(cosmetic.dashPattern().size(), 2);
    EXPECT_DOUBLE_EQ(cosmetic.dashPattern()[0], 40) << "a zero-width pen dashes in pixels";

    QPen solid(Qt::black, 4);
    ElementDrawing::applyLineDash(solid, element(AnnotationKind::line(), Geometry::segment({}, {1, 1})));
    EXPECT_EQ(solid.style(), Qt::SolidLine);
}

TEST(ElementDrawingTest, RegionRectOfEachGeometry)
{
    struct Case {
        const char* label;
        Geometry geometry;
        Rect expected;
    };
    const Case cases[] = {
        {"segment drawn up and left", Geometry::segment({10, 50}, {4, 20}), Rect(4, 20, 6, 30)},
        {"rectangle as stored", Geometry::rect(Rect(50, 40, -20, -10)), Rect(50, 40, -20, -10)},
        {"path", Geometry::path({{3, 9}, {-1, 4}, {7, 5}}), Rect(-1, 4, 8, 5)},
        {"empty path", Geometry::path({}), Rect(0, 0, 0, 0)},
        {"point", Geometry::point({12, 13}), Rect(12, 13, 0, 0)},
    };
    for (const Case& c : cases) {
        const Rect r = ElementDrawing::regionRect(element(AnnotationKind::rectangle(), c.geometry));
        // Compared as stored, signs included.
        EXPECT_EQ(r.origin, c.expected.origin) << c.label;
        EXPECT_EQ(r.size, c.expected.size) << c.label;
    }
}

TEST(ElementDrawingTest, BodyRotationTurnsShapesClockwiseAboutTheirCentre)
{
    QPainterPath probe;
    probe.moveTo(50, 20); // the middle of the right edge of (10, 10, 40, 20)

    const auto turned = [&](AnnotationKind kind, std::optional<double> degrees) {
        AnnotationStyle s;
        s.rotation = degrees;
        return ElementDrawing::rotated(probe,
                                       element(std::move(kind), Geometry::rect(Rect(10, 10, 40, 20)), s))
            .elementAt(0);
    };
    const QPointF down = turned(AnnotationKind::rectangle(), 90);
    EXPECT_NEAR(down.x(), 30, 1e-9);
    EXPECT_NEAR(down.y(), 40, 1e-9) << "a quarter turn clockwise moves the right edge below the centre";
    const QPointF left = turned(AnnotationKind::ellipse(), 180);
    EXPECT_NEAR(left.x(), 10, 1e-9);
    EXPECT_NEAR(left.y(), 20, 1e-9);

    for (const AnnotationKind& kind : {AnnotationKind::line(), AnnotationKind::arrow(),
                                       AnnotationKind::watermark(""), AnnotationKind::highlighter()}) {
        const QPointF same = turned(kind, 90);
        EXPECT_EQ(same, QPointF(50, 20)) << "kind " << int(kind.kind());
    }
    EXPECT_EQ(turned(AnnotationKind::rectangle(), std::nullopt), QPointF(50, 20));
    EXPECT_EQ(turned(AnnotationKind::rectangle(), 0), QPointF(50, 20));

    // A text turns about the middle of its laid-out body, not about its anchor.
    AnnotationStyle half;
    half.rotation = 180;
    const AnnotationElement text = element(AnnotationKind::text("Turned"), Geometry::point({10, 10}), half);
    const Point centre = LeaderSupport::center(text);
    ASSERT_GT(centre.x, 20);
    QPainterPath anchor;
    anchor.moveTo(10, 10);
    const QPointF opposite = ElementDrawing::rotated(anchor, text).elementAt(0);
    EXPECT_NEAR(opposite.x(), 2 * centre.x - 10, 1e-9);
    EXPECT_NEAR(opposite.y(), 2 * centre.y - 10, 1e-9);

    // The painter turns the same way as the path.
    QPainter painter;
    QImage image = canvas(1, 1);
    painter.begin(&image);
    AnnotationStyle s;
    s.rotation = 90;
    ElementDrawing::applyBodyRotation(
        painter, element(AnnotationKind::rectangle(), Geometry::rect(Rect(10, 10, 40, 20)), s));
    const QPointF mapped = painter.worldTransform().map(QPointF(50, 20));
    painter.end();
    EXPECT_NEAR(mapped.x(), 30, 1e-9);
    EXPECT_NEAR(mapped.y(), 40, 1e-9);
}

TEST(ElementDrawingTest, LineHaloWidthIsAQuarterOfTheLineOrTheStylesOwn)
{
    struct Case {
        double lineWidth;
        std::optional<double> outlineWidth;
        double expected;
    };
    for (const Case c : {Case{4, std::nullopt, 2}, Case{20, std::nullopt, 5}, Case{1, std::nullopt, 2},
                         Case{4, 0.1, 0.5}, Case{4, 3, 3}}) {
        AnnotationStyle s;
        s.lineWidth = c.lineWidth;
        s.outlineWidth = c.outlineWidth;
        EXPECT_DOUBLE_EQ(ElementDrawing::lineHaloWidth(s), c.expected) << c.lineWidth;
    }
}

TEST(ElementDrawingTest, AnOutlinedLineIsStrokedOverAHaloOfTwiceTheHaloWidthMore)
{
    // A blue line on black gets the light halo: 4 wide at rows 48-51, the halo two rows beyond each
    // side for the default halo of 2, half a row for a halo of 0.5.
    const auto drawn = [](std::optional<double> outlineWidth) {
        AnnotationStyle s;
        s.strokeColor = {0, 0, 1, 1};
        s.outline = true;
        s.outlineWidth = outlineWidth;
        const AnnotationElement line =
            element(AnnotationKind::line(), Geometry::segment({10, 50}, {90, 50}), s);
        return painted(canvas(100, 100, Qt::black),
                       [&](QPainter& p) { ElementDrawing::strokeLine(p, line); });
    };
    const QImage wide = drawn(std::nullopt);
    EXPECT_TRUE(isColour(wide.pixel(50, 49), kBlue));
    EXPECT_TRUE(isColour(wide.pixel(50, 51), kBlue));
    EXPECT_TRUE(isColour(wide.pixel(50, 46), qRgb(230, 230, 230))) << "the halo, white at 0.9";
    EXPECT_TRUE(isColour(wide.pixel(50, 53), qRgb(230, 230, 230)));
    EXPECT_TRUE(isColour(wide.pixel(50, 45), kBlack));
    EXPECT_TRUE(isColour(wide.pixel(50, 54), kBlack));

    const QImage thin = drawn(0.1);
    EXPECT_TRUE(isColour(thin.pixel(50, 46), kBlack));
    EXPECT_GT(qRed(thin.pixel(50, 47)), 60) << "half a row of halo";
    EXPECT_LT(qRed(thin.pixel(50, 47)), 180);
    EXPECT_TRUE(isColour(thin.pixel(50, 50), kBlue));

    const QImage plain = painted(canvas(100, 100, Qt::black), [](QPainter& p) {
        ElementDrawing::strokeLine(p, element(AnnotationKind::line(), Geometry::segment({10, 50}, {90, 50})));
    });
    EXPECT_TRUE(isColour(plain.pixel(50, 47), kBlack)) << "no outline, no halo";
    EXPECT_TRUE(isColour(plain.pixel(7, 50), kBlack)) << "round ends reach 2 beyond the end points";
    EXPECT_NE(plain.pixel(9, 50), kBlack);
}

TEST(ElementDrawingTest, ALineBendsByItsCurvatureOrThroughItsMidPoints)
{
    const auto drawn = [](const std::function<void(AnnotationStyle&)>& edit, Geometry geometry) {
        AnnotationStyle s;
        s.strokeColor = colors::black;
        edit(s);
        const AnnotationElement line = element(AnnotationKind::line(), std::move(geometry), s);
        return painted(canvas(200, 200), [&](QPainter& p) { ElementDrawing::strokeLine(p, line); });
    };
    const Geometry chord = Geometry::segment({20, 100}, {180, 100});

    // A rightward chord's normal points down the image: the apex lies 40 below the chord's middle.
    const QImage bent = drawn([](AnnotationStyle& s) { s.curvature = 40; }, chord);
    EXPECT_TRUE(isColour(bent.pixel(100, 140), kBlack));
    EXPECT_TRUE(isColour(bent.pixel(100, 100), kWhite));

    const QImage through = drawn(
        [](AnnotationStyle& s) {
            s.midPoints = std::vector<Point>{{100, 40}};
        },
        chord);
    EXPECT_TRUE(isColour(through.pixel(100, 40), kBlack));
    EXPECT_TRUE(isColour(through.pixel(100, 100), kWhite));
    EXPECT_LT(qRed(through.pixel(20, 100)), 160) << "from the segment's start";
    EXPECT_LT(qRed(through.pixel(179, 99)), 160) << "to its end";

    const QImage straight = drawn([](AnnotationStyle& s) { s.midPoints = std::vector<Point>{}; }, chord);
    EXPECT_TRUE(isColour(straight.pixel(100, 100), kBlack)) << "an empty list of mid points is straight";

    const QImage none = drawn([](AnnotationStyle&) {}, Geometry::rect(Rect(20, 20, 100, 100)));
    EXPECT_EQ(none, canvas(200, 200)) << "a line without a segment draws nothing";
}

TEST(ElementDrawingTest, ADashedLineLeavesItsGapsEmpty)
{
    AnnotationStyle s;
    s.strokeColor = colors::black;
    s.dashed = true;
    const AnnotationElement line = element(AnnotationKind::line(), Geometry::segment({0, 20}, {200, 20}), s);
    const QImage image = painted(canvas(200, 40), [&](QPainter& p) { ElementDrawing::strokeLine(p, line); });
    // Dashes of 40 with round ends 2 long, gaps of 38.4: ink at 0-42, 76.4-120.4, 154.8-...
    for (const int x : {20, 40, 90, 118, 170})
        EXPECT_TRUE(isColour(image.pixel(x, 20), kBlack)) << x;
    for (const int x : {44, 60, 74, 123, 150})
        EXPECT_TRUE(isColour(image.pixel(x, 20), kWhite)) << x;
}

TEST(ElementDrawingTest, ARectangleIsOutlinedAndFilledUnderItsOutlineWhenItHasAFill)
{
    const auto drawn = [](std::optional<RGBAColor> fill) {
        AnnotationStyle s;
        s.strokeColor = colors::black;
        s.fillColor = fill;
        s.cornerRadius = 0;
        s.lineWidth = 4;
        const AnnotationElement box =
            element(AnnotationKind::rectangle(), Geometry::rect(Rect(60, 50, -40, -30)), s);
        return painted(canvas(80, 80), [&](QPainter& p) { ElementDrawing::drawShape(p, box); });
    };
    const QImage outlined = drawn(std::nullopt);
    EXPECT_TRUE(isColour(outlined.pixel(40, 35), kWhite)) << "no fill";
    EXPECT_TRUE(isColour(outlined.pixel(20, 35), kBlack)) << "left edge of the standardized box";
    EXPECT_TRUE(isColour(outlined.pixel(59, 49), kBlack)) << "square corner";
    EXPECT_TRUE(isColour(outlined.pixel(17, 35), kWhite));

    const QImage filled = drawn(RGBAColor{0, 0, 1, 1});
    EXPECT_TRUE(isColour(filled.pixel(40, 35), kBlue));
    EXPECT_TRUE(isColour(filled.pixel(21, 35), kBlack)) << "the outline lies over the fill";
    EXPECT_TRUE(isColour(filled.pixel(23, 35), kBlue));
}

TEST(ElementDrawingTest, ACornerRadiusBeyondHalfTheShorterSideIsClampedToIt)
{
    // A 20 x 10 rectangle with the default radius 16 has round corners of radius 5, not the
    // elliptic corners Qt makes of an oversized radius.
    AnnotationStyle s;
    s.strokeColor = colors::black;
    s.fillColor = colors::black;
    s.lineWidth = 1;
    ASSERT_EQ(s.cornerRadius, 16);
    const Rect box(10, 10, 20, 10);
    const QImage drawn = painted(canvas(40, 30), [&](QPainter& p) {
        ElementDrawing::drawShape(p, element(AnnotationKind::rectangle(), Geometry::rect(box), s));
    });
    const auto reference = [&](double radius) {
        return painted(canvas(40, 30), [&](QPainter& p) {
            QPainterPath path;
            path.addRoundedRect(box.toQt(), radius, radius);
            p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::black);
            p.drawPath(path);
        });
    };
    EXPECT_EQ(drawn, reference(5));
    EXPECT_NE(drawn, reference(16)) << "the reference tells the two apart";

    // Within half the shorter side the radius is the style's.
    s.cornerRadius = 3;
    const QImage small = painted(canvas(40, 30), [&](QPainter& p) {
        ElementDrawing::drawShape(p, element(AnnotationKind::rectangle(), Geometry::rect(box), s));
    });
    EXPECT_EQ(small, reference(3));
}

TEST(ElementDrawingTest, AnEllipseIsInscribedInItsRectangle)
{
    AnnotationStyle s;
    s.strokeColor = colors::black;
    s.lineWidth = 2;
    const AnnotationElement oval =
        element(AnnotationKind::ellipse(), Geometry::rect(Rect(10, 20, 80, 40)), s);
    const QImage image = painted(canvas(100, 80), [&](QPainter& p) { ElementDrawing::drawShape(p, oval); });
    EXPECT_TRUE(isColour(image.pixel(10, 40), kBlack, 60)) << "left vertex";
    EXPECT_TRUE(isColour(image.pixel(50, 20), kBlack, 60)) << "top vertex";
    EXPECT_TRUE(isColour(image.pixel(50, 40), kWhite)) << "centre, no fill";
    EXPECT_TRUE(isColour(image.pixel(12, 22), kWhite)) << "the rectangle's corner is outside";
}

TEST(ElementDrawingTest, ARotatedRectangleIsDrawnTurnedAboutItsCentre)
{
    AnnotationStyle s;
    s.strokeColor = colors::black;
    s.fillColor = colors::black;
    s.cornerRadius = 0;
    s.rotation = 90;
    // 60 x 20 about (50, 50) turns into 20 x 60.
    const AnnotationElement bar =
        element(AnnotationKind::rectangle(), Geometry::rect(Rect(20, 40, 60, 20)), s);
    const QImage image = painted(canvas(100, 100), [&](QPainter& p) {
        ElementDrawing::applyBodyRotation(p, bar);
        ElementDrawing::drawShape(p, bar);
    });
    EXPECT_TRUE(isColour(image.pixel(50, 25), kBlack));
    EXPECT_TRUE(isColour(image.pixel(50, 75), kBlack));
    EXPECT_TRUE(isColour(image.pixel(25, 50), kWhite));
    EXPECT_TRUE(isColour(image.pixel(75, 50), kWhite));
}

TEST(ElementDrawingTest, AFreehandStrokeIsSmoothedThroughItsPoints)
{
    AnnotationStyle s;
    s.strokeColor = colors::black;
    s.lineWidth = 3;
    const std::vector<Point> points{{10, 80}, {50, 20}, {90, 80}};
    const QImage image = painted(canvas(100, 100), [&](QPainter& p) {
        ElementDrawing::drawFreehand(p, element(AnnotationKind::freehand(), Geometry::path(points), s));
    });
    for (const Point point : points)
        EXPECT_TRUE(isColour(image.pixel(int(point.x), int(point.y)), kBlack)) << point.x;
    EXPECT_TRUE(isColour(image.pixel(50, 80), kWhite));
    // Smoothed, the stroke bulges past the corner's straight legs: the straight leg from (10, 80)
    // to (50, 20) passes (30, 50); the spline runs outside it.
    EXPECT_TRUE(isColour(image.pixel(30, 50), kWhite));

    const auto untouched = [&](Geometry geometry) {
        return painted(canvas(100, 100), [&](QPainter& p) {
                   ElementDrawing::drawFreehand(p,
                                                element(AnnotationKind::freehand(), std::move(geometry), s));
               }) == canvas(100, 100);
    };
    EXPECT_TRUE(untouched(Geometry::path({})));
    EXPECT_TRUE(untouched(Geometry::path({{50, 50}}))) << "a single point strokes nothing";
    EXPECT_TRUE(untouched(Geometry::segment({10, 10}, {90, 90})));
}

TEST(ElementDrawingTest, AHighlighterMultipliesAWideTranslucentStrokeOntoTheImage)
{
    AnnotationStyle s;
    s.strokeColor = colors::yellow; // (1, 0.8, 0)
    s.lineWidth = 2;                // drawn 6 wide
    const AnnotationElement marker =
        element(AnnotationKind::highlighter(), Geometry::path({{10, 20}, {50, 20}, {90, 20}}), s);
    const QImage image = painted(canvas(100, 40, QColor(200, 200, 200)), [&](QPainter& p) {
        p.setOpacity(0.1); // the highlighter's own alpha replaces the painter's
        ElementDrawing::drawHighlighter(p, marker);
    });
    // Multiplied at 0.4: red keeps the grey, green darkens by 0.4 * 0.2, blue by 0.4.
    EXPECT_TRUE(isColour(image.pixel(50, 20), qRgb(200, 184, 120), 3));
    EXPECT_TRUE(isColour(image.pixel(50, 22), qRgb(200, 184, 120), 3)) << "3 wide on each side";
    EXPECT_TRUE(isColour(image.pixel(50, 24), qRgb(200, 200, 200)));

    s.opacity = 0.5;
    const QImage half = painted(canvas(100, 40, QColor(200, 200, 200)), [&](QPainter& p) {
        ElementDrawing::drawHighlighter(p, element(AnnotationKind::highlighter(), marker.geometry, s));
    });
    EXPECT_TRUE(isColour(half.pixel(50, 20), qRgb(200, 192, 160), 3)) << "at 0.5 opacity, alpha 0.2";

    const QImage dot = painted(canvas(100, 40), [&](QPainter& p) {
        ElementDrawing::drawHighlighter(
            p, element(AnnotationKind::highlighter(), Geometry::path({{50, 20}}), s));
    });
    EXPECT_EQ(dot, canvas(100, 40)) << "one point draws nothing visible";
}

} // namespace element_drawing_test

namespace element_drawing_frame_test {

using element_drawing_test::canvas;
using element_drawing_test::element;
using element_drawing_test::isColour;
using element_drawing_test::painted;

using pixel_checks::largestDifference;

struct ElementDrawingFrameTest : ::testing::Test {
    MosaicEngine mosaic{canvas(120, 100)};

    QImage drawn(const AnnotationElement& e, QImage image = canvas(120, 100),
                 const std::function<void(QPainter&)>& setUp = {})
    {
        return painted(std::move(image), [&](QPainter& p) {
            if (setUp) setUp(p);
            ElementDrawing::draw(p, e, Size{120, 100}, mosaic);
        });
    }
};

AnnotationElement filledBox(Rect box, const std::function<void(AnnotationStyle&)>& edit = {})
{
    AnnotationStyle s;
    s.strokeColor = colors::black;
    s.fillColor = RGBAColor{0, 0, 1, 1};
    s.cornerRadius = 0;
    s.lineWidth = 6;
    if (edit) edit(s);
    return element(AnnotationKind::rectangle(), Geometry::rect(box), s);
}

TEST_F(ElementDrawingFrameTest, AFilledShapeWithOpacityIsCompositedAsOneImage)
{
    const QImage image = drawn(filledBox(Rect(20, 20, 60, 40), [](AnnotationStyle& s) { s.opacity = 0.5; }));
    // The stroke's inner half lies over the fill, yet only the stroke shows there, at half strength.
    EXPECT_TRUE(isColour(image.pixel(21, 40), qRgb(128, 128, 128), 3));
    EXPECT_TRUE(isColour(image.pixel(18, 40), qRgb(128, 128, 128), 3));
    EXPECT_TRUE(isColour(image.pixel(50, 40), qRgb(128, 128, 255), 3));

    AnnotationStyle s;
    s.strokeColor = colors::black;
    s.opacity = 0.5;
    const QImage stroke =
        drawn(element(AnnotationKind::freehand(), Geometry::path({{10, 50}, {110, 50}}), s));
    EXPECT_TRUE(isColour(stroke.pixel(60, 50), qRgb(128, 128, 128), 3))
        << "a single pass takes the opacity too";
}

TEST_F(ElementDrawingFrameTest, AShadowFallsBelowTheElementByItsOffset)
{
    const QImage image = drawn(filledBox(Rect(30, 30, 60, 30), [](AnnotationStyle& s) { s.shadow = true; }));
    // Default: 2 down, fading over 4.
    EXPECT_LT(qRed(image.pixel(60, 65)), 235) << "below";
    EXPECT_GT(qRed(image.pixel(60, 25)), qRed(image.pixel(60, 65)) + 20) << "above, fainter";
    EXPECT_TRUE(isColour(image.pixel(60, 75), qRgb(255, 255, 255)));
    EXPECT_TRUE(isColour(image.pixel(60, 45), qRgb(0, 0, 255))) << "the element over its shadow";

    // A stored offset pointing down the drawing space moves the shadow down the image.
    const QImage dropped = drawn(filledBox(Rect(30, 20, 60, 30), [](AnnotationStyle& s) {
        s.shadow = true;
        s.shadowOffset = Size{0, -20};
        s.shadowRadius = 1;
    }));
    EXPECT_TRUE(isColour(dropped.pixel(60, 62), qRgb(128, 128, 128), 4)) << "black at half alpha";
    EXPECT_TRUE(isColour(dropped.pixel(60, 15), qRgb(255, 255, 255)));
}

TEST_F(ElementDrawingFrameTest, AnElementDrawnThroughItsLayerLooksAsItDoesDirectly)
{
    // With its shadow thrown far off the canvas, a shadowed element shows only itself: everything it
    // paints must make it through the offscreen layer, however far it reaches beyond its geometry.
    const auto withShadow = [](AnnotationElement e) {
        e.style.shadow = true;
        e.style.shadowOffset = Size{5000, 5000};
        return e;
    };
    AnnotationStyle wide;
    wide.lineWidth = 14;
    wide.outline = true;
    wide.dashed = true;
    wide.curvature = -45;
    AnnotationStyle turned;
    turned.rotation = 30;
    turned.fillColor = colors::yellow;
    turned.lineWidth = 10;
    AnnotationStyle loop;
    loop.lineWidth = 9;
    loop.opacity = 0.6;
    const AnnotationElement cases[] = {
        element(AnnotationKind::line(), Geometry::segment({8, 60}, {112, 60}), wide),
        element(AnnotationKind::rectangle(), Geometry::rect(Rect(20, 30, 80, 40)), turned),
        element(AnnotationKind::ellipse(), Geometry::rect(Rect(5, 5, 110, 90)), wide),
        element(AnnotationKind::freehand(), Geometry::path({{10, 10}, {110, 12}, {12, 90}, {108, 88}}), loop),
    };
    for (const AnnotationElement& e : cases) {
        const QImage direct = drawn(e);
        ASSERT_NE(direct, canvas(120, 100));
        EXPECT_LE(largestDifference(direct, drawn(withShadow(e))), 2) << "kind " << int(e.kind.kind());
    }
}

TEST_F(ElementDrawingFrameTest, AShadowedHighlighterStillMultipliesWithTheImage)
{
    AnnotationStyle s;
    s.strokeColor = colors::yellow;
    s.lineWidth = 4;
    s.shadow = true;
    s.shadowOffset = Size{0, -12};
    s.shadowRadius = 0;
    const QImage image =
        drawn(element(AnnotationKind::highlighter(), Geometry::path({{10, 40}, {110, 40}}), s),
              canvas(120, 100, QColor(200, 200, 200)));
    EXPECT_TRUE(isColour(image.pixel(60, 40), qRgb(200, 184, 120), 3));
    // The stroke at alpha 0.4 casts a shadow of 0.4 × 0.5 black, 12 below.
    EXPECT_TRUE(isColour(image.pixel(60, 54), qRgb(160, 160, 160), 3));
}

TEST_F(ElementDrawingFrameTest, TheLayerFollowsThePaintersTransformAndClip)
{
    const AnnotationElement box = filledBox(Rect(10, 10, 40, 30), [](AnnotationStyle& s) {
        s.shadow = true;
        s.lineWidth = 2;
    });
    const QImage image = drawn(box, canvas(120, 100), [](QPainter& p) {
        p.scale(2, 2);
        p.setClipRect(QRectF(0, 0, 30, 100));
    });
    // A window onto the image scales as well.
    const QImage windowed = drawn(box, canvas(120, 100), [](QPainter& p) {
        p.setWindow(0, 0, 60, 50);
        p.setClipRect(QRectF(0, 0, 30, 100));
    });
    EXPECT_EQ(windowed, image);
    EXPECT_TRUE(isColour(image.pixel(40, 50), qRgb(0, 0, 255))) << "inside, scaled";
    EXPECT_TRUE(isColour(image.pixel(70, 50), qRgb(255, 255, 255))) << "clipped away";
    EXPECT_TRUE(isColour(image.pixel(110, 90), qRgb(255, 255, 255)));
}

TEST_F(ElementDrawingFrameTest, DrawingRotatesShapesAndLeavesThePainterAsItWas)
{
    const AnnotationElement bar = filledBox(Rect(30, 40, 60, 20), [](AnnotationStyle& s) {
        s.rotation = 90;
        s.shadow = true;
        s.opacity = 0.9;
    });
    QImage image = canvas(120, 100);
    QPainter painter(&image);
    painter.translate(1, 2);
    painter.setOpacity(0.7);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setPen(QPen(Qt::green, 3));
    const QTransform transform = painter.worldTransform();
    ElementDrawing::draw(painter, bar, Size{120, 100}, mosaic);
    EXPECT_EQ(painter.worldTransform(), transform);
    EXPECT_EQ(painter.opacity(), 0.7);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Multiply);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    painter.end();

    const QImage turned = drawn(bar);
    EXPECT_LT(qRed(turned.pixel(60, 22)), 100) << "turned upright about (60, 50)";
    EXPECT_TRUE(isColour(turned.pixel(35, 50), qRgb(255, 255, 255)));

    AnnotationStyle s;
    s.strokeColor = colors::black;
    s.rotation = 90;
    const QImage line = drawn(element(AnnotationKind::line(), Geometry::segment({20, 50}, {100, 50}), s));
    EXPECT_TRUE(isColour(line.pixel(30, 50), qRgb(0, 0, 0))) << "a line does not turn";
}

TEST_F(ElementDrawingFrameTest, HiddenPartsAreLeftOutAndTheRestStillDraws)
{
    TranslatedBlock block;
    block.source = "Hallo";
    block.target = "Hello";
    struct Case {
        const char* label;
        AnnotationElement element;
        ElementDrawing::Hidden hidden;
    };
    AnnotationStyle leader;
    leader.strokeColor = colors::black;
    leader.textOutline = false;
    leader.leaderTip = Point{110, 90};
    leader.fontSize = 30;
    AnnotationStyle plate;
    plate.fillColor = colors::blue;
    plate.strokeColor = colors::white;
    plate.fontSize = 20;
    AnnotationStyle tiles;
    tiles.strokeColor = colors::black;
    tiles.fontSize = 10;
    const Case cases[] = {
        {"text glyphs",
         element(AnnotationKind::text("MMM"), Geometry::point({10, 10}), leader),
         {.textGlyphs = true}},
        {"badge number",
         element(AnnotationKind::stepBadge("8"), Geometry::point({40, 40}), leader),
         {.stepBadgeNumber = true}},
        {"translated glyphs",
         element(AnnotationKind::translatedText(block), Geometry::rect(Rect(10, 10, 100, 40)), plate),
         {.textGlyphs = true}},
        {"watermark centre tile",
         element(AnnotationKind::watermark("WWWW"), Geometry::rect(Rect(0, 0, 120, 100)), tiles),
         {.watermarkCenterTile = true}},
    };
    for (const Case& c : cases) {
        const QImage whole = drawn(c.element);
        const QImage partial = painted(canvas(120, 100), [&](QPainter& p) {
            ElementDrawing::draw(p, c.element, Size{120, 100}, mosaic, c.hidden);
        });
        EXPECT_NE(whole, partial) << c.label;
        EXPECT_NE(partial, canvas(120, 100)) << c.label << ": the rest still draws";
    }
}

TEST_F(ElementDrawingFrameTest, HiddenTranslationsAndSpotlightsDrawNothing)
{
    TranslatedBlock block;
    block.source = "Hallo";
    block.target = "Hello";
    block.isHidden = true;
    AnnotationStyle s;
    s.fillColor = colors::black;
    s.shadow = true;
    EXPECT_EQ(drawn(element(AnnotationKind::translatedText(block), Geometry::rect(Rect(10, 10, 80, 40)), s)),
              canvas(120, 100));
    EXPECT_EQ(drawn(element(AnnotationKind::spotlight(), Geometry::rect(Rect(10, 10, 80, 40)), s)),
              canvas(120, 100));
}

// A long outline in a translucent colour goes through a layer laid at the colour's alpha; it must
// look as Qt fills or strokes it directly, under any transform, clip, opacity and smoothing, and a
// short outline or an opaque colour is drawn directly.
TEST(OutlineDrawingTest, AnOutlineDrawnThroughALayerLooksAsItDoesDirectly)
{
    QPainterPath rings;
    rings.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 12; ++i)
        rings.addEllipse(QPointF(20 + 7 * i, 30 + 3 * (i % 4)), 9, 6);
    ASSERT_GE(rings.elementCount(), 64);
    QPainterPath square;
    square.addRect(20, 20, 40, 30);

    struct Setup {
        const char* name;
        std::function<void(QPainter&)> apply;
    };
    const std::vector<Setup> setups = {
        {"plain", [](QPainter&) {}},
        {"smoothed", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }},
        {"turned and scaled",
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.translate(60, 10);
             p.rotate(25);
             p.scale(1.3, 1.3);
         }},
        {"clipped", [](QPainter& p) { p.setClipRect(QRectF(30.5, 0, 45, 100)); }},
        {"half opaque", [](QPainter& p) { p.setOpacity(0.5); }},
        {"partly off the canvas", [](QPainter& p) { p.translate(-40, 40); }},
    };
    const QColor colour(20, 90, 200, 160);
    QPen pen(colour, 5);
    pen.setJoinStyle(Qt::RoundJoin);
    for (const Setup& setup : setups)
        for (const QPainterPath* path : {&rings, &square}) {
            const auto paint = [&](const std::function<void(QPainter&)>& draw) {
                QImage image = canvas(140, 100, QColor(250, 240, 200));
                QPainter painter(&image);
                setup.apply(painter);
                draw(painter);
                return image;
            };
            const QImage filled = paint([&](QPainter& p) { ElementDrawing::fillOutline(p, *path, colour); });
            const QImage stroked = paint([&](QPainter& p) { ElementDrawing::strokeOutline(p, *path, pen); });
            EXPECT_LE(largestDifference(filled, paint([&](QPainter& p) { p.fillPath(*path, colour); })), 2)
                << setup.name;
            EXPECT_LE(largestDifference(stroked, paint([&](QPainter& p) { p.strokePath(*path, pen); })), 2)
                << setup.name;
            EXPECT_NE(filled, canvas(140, 100, QColor(250, 240, 200))) << setup.name << ": something is drawn";
        }

    // An opaque colour is filled directly, to the bit.
    const auto direct = [&](const QColor& opaque, bool helper) {
        QImage image = canvas(140, 100);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (helper)
            ElementDrawing::fillOutline(painter, rings, opaque);
        else
            painter.fillPath(rings, opaque);
        return image;
    };
    EXPECT_EQ(direct(Qt::darkGreen, true), direct(Qt::darkGreen, false));
}

} // namespace element_drawing_frame_test
} // namespace tulvo::annotation
