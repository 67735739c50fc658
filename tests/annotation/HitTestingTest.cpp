#include "annotation/HitTesting.h"
#include "annotation/HitIndex.h"
#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace hit_testing_test {

// Five em dashes: 100 × 24 at size 20 in a face with Helvetica's widths.
const QString kDashes = QString(5, QChar(0x2014));

AnnotationElement element(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

AnnotationStyle lineWidth(double width, std::optional<RGBAColor> fill = std::nullopt)
{
    AnnotationStyle style;
    style.lineWidth = width;
    style.fillColor = fill;
    return style;
}

struct Probe {
    const char* what;
    Point point;
    bool hit;
};

void expectProbes(const AnnotationElement& element, double tolerance, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes)
        EXPECT_EQ(HitTesting::hitTest(element, probe.point, tolerance), probe.hit) << probe.what;
}

TEST(HitTestingTopmostTest, TheLastElementHitInDrawingOrderWins)
{
    const AnnotationElement below =
        element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 100}), lineWidth(2, colors::red));
    const AnnotationElement above =
        element(AnnotationKind::rectangle(), Geometry::rect({50, 50, 100, 100}), lineWidth(2, colors::red));
    const std::vector<AnnotationElement> elements{below, above};
    EXPECT_EQ(HitTesting::topmost(elements, {75, 75}, 2), above.id);
    EXPECT_EQ(HitTesting::topmost({above, below}, {75, 75}, 2), below.id);
    // Only the lower one reaches here.
    EXPECT_EQ(HitTesting::topmost(elements, {25, 25}, 2), below.id);
    EXPECT_EQ(HitTesting::topmost(elements, {300, 300}, 2), std::nullopt);
    EXPECT_EQ(HitTesting::topmost({}, {75, 75}, 2), std::nullopt);
}

TEST(HitTestingShapeTest, AnUnfilledRectangleIsHitNearItsBorderAndAFilledOneInside)
{
    // Line width 2, tolerance 2: T = max(5, 1 + 2) = 5.
    const AnnotationElement open =
        element(AnnotationKind::rectangle(), Geometry::rect({100, 100, -100, -100}), lineWidth(2));
    expectProbes(open, 2,
                 {{"on the border", {0, 50}, true},
                  {"5 inside", {5, 50}, true},
                  {"5 outside", {-5, 50}, true},
                  {"5.5 outside", {-5.5, 50}, false},
                  {"5.5 inside", {50, 94.5}, false},
                  {"diagonally 5 off the corner", {103, 104}, true},
                  {"diagonally 5.4 off the corner", {103, 104.5}, false},
                  {"the centre", {50, 50}, false}});
    const AnnotationElement filled =
        element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 100}), lineWidth(2, colors::blue));
    expectProbes(filled, 2,
                 {{"the centre", {50, 50}, true},
                  {"the minimum corner", {0, 0}, true},
                  {"the maximum edge", {100, 50}, false},
                  {"outside within T", {-1, 50}, false}});
}

TEST(HitTestingShapeTest, TheStrokeWidthSetsHowFarFromALineItIsHit)
{
    struct Case {
        double width;
        double reach;
    };
    // T = max(5, width / 2 + 2).
    for (const Case c : {Case{20, 12}, Case{2, 5}, Case{0, 5}, Case{11, 7.5}}) {
        const AnnotationElement line =
            element(AnnotationKind::line(), Geometry::segment({0, 0}, {200, 0}), lineWidth(c.width));
        expectProbes(line, 2,
                     {{"at the reach", {100, c.reach}, true},
                      {"beyond the reach", {100, c.reach + 0.5}, false},
                      {"at the reach past the end", {200 + c.reach, 0}, true},
                      {"beyond the reach past the start", {-c.reach - 0.5, 0}, false}});
    }
}

TEST(HitTestingShapeTest, BentAndMultiPointStrokesAreHitAlongTheirCurve)
{
    // Curvature 50 puts the apex at (100, 50): hit there, missed on the straight chord's middle.
    AnnotationStyle bent = lineWidth(2);
    bent.curvature = 50;
    expectProbes(element(AnnotationKind::arrow(), Geometry::segment({0, 0}, {200, 0}), bent), 0,
                 {{"the apex", {100, 50}, true}, {"the chord's middle", {100, 0}, false}});
    AnnotationStyle through = lineWidth(2);
    through.midPoints = std::vector<Point>{{100, -80}};
    expectProbes(element(AnnotationKind::line(), Geometry::segment({0, 0}, {200, 0}), through), 0,
                 {{"the mid point", {100, -80}, true}, {"the chord's middle", {100, 0}, false}});
}

TEST(HitTestingShapeTest, ARotatedRectangleIsHitOnItsTurnedBorder)
{
    AnnotationStyle style = lineWidth(2);
    style.rotation = 45;
    const AnnotationElement turned =
        element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 100}), style);
    const Point turnedCorner = ElementRotation::toWorld({100, 0}, turned);
    ASSERT_GT(turnedCorner.x, 120);
    expectProbes(turned, 2,
                 {{"the turned corner, outside the unturned box", turnedCorner, true},
                  {"an unturned corner the turn moved away", {0, 0}, false},
                  {"the centre", {50, 50}, false}});
}

TEST(HitTestingShapeTest, EllipsesAreHitInsideWhenFilledAndNearTheBorderOtherwise)
{
    // A circle of radius 50 about (50, 50); line width 2, tolerance 0: T = 5.
    const AnnotationElement open =
        element(AnnotationKind::ellipse(), Geometry::rect({0, 0, 100, 100}), lineWidth(2));
    expectProbes(open, 0,
                 {{"on the border", {100, 50}, true},
                  {"4.5 outside", {104.5, 50}, true},
                  {"5.5 outside", {105.5, 50}, false},
                  {"6 inside", {94, 50}, false},
                  {"the centre", {50, 50}, false},
                  {"the box corner", {1, 1}, false}});
    const AnnotationElement filled =
        element(AnnotationKind::ellipse(), Geometry::rect({0, 0, 100, 100}), lineWidth(2, colors::green));
    expectProbes(filled, 0,
                 {{"the centre", {50, 50}, true},
                  {"on the border", {100, 50}, true},
                  {"just outside", {100.5, 50}, false},
                  {"the box corner", {1, 1}, false}});
    // A filled ellipse without height has no inside: its border counts.
    const AnnotationElement flat =
        element(AnnotationKind::ellipse(), Geometry::rect({0, 50, 100, 0}), lineWidth(2, colors::green));
    expectProbes(flat, 0, {{"4 off its line", {50, 54}, true}, {"6 off its line", {50, 56}, false}});
}

TEST(HitTestingShapeTest, RegionsAreHitAllOverAndSpotlightsOnlyAtTheirBorder)
{
    for (const AnnotationKind& kind :
         {AnnotationKind::mosaic(), AnnotationKind::blur(), AnnotationKind::magnifier(),
          AnnotationKind::image(AnnotationImage(QUuid::createUuid(), QByteArray(), 1, 1)),
          AnnotationKind::translatedText(TranslatedBlock{})}) {
        const AnnotationElement region = element(kind, Geometry::rect({0, 0, 200, 100}));
        expectProbes(region, 3,
                     {{"the centre", {100, 50}, true},
                      {"3 outside", {-3, 50}, true},
                      {"the grown maximum edge", {203, 50}, false},
                      {"4 outside", {100, -4}, false}});
    }
    const AnnotationElement spotlight =
        element(AnnotationKind::spotlight(), Geometry::rect({0, 0, 200, 100}), lineWidth(2, colors::black));
    expectProbes(
        spotlight, 0,
        {{"the clear centre", {100, 50}, false}, {"the border", {200, 50}, true}, {"5 in", {5, 50}, true}});
}

TEST(HitTestingShapeTest, AHiddenTranslatedBlockIsNeverHit)
{
    TranslatedBlock block;
    block.target = QStringLiteral("Hallo");
    const AnnotationElement shown =
        element(AnnotationKind::translatedText(block), Geometry::rect({10, 10, 100, 40}));
    EXPECT_TRUE(HitTesting::hitTest(shown, {60, 30}, 0));
    block.isHidden = true;
    const AnnotationElement hidden =
        element(AnnotationKind::translatedText(block), Geometry::rect({10, 10, 100, 40}));
    EXPECT_FALSE(HitTesting::hitTest(hidden, {60, 30}, 0));
    EXPECT_FALSE(HitTesting::hitTest(hidden, {60, 30}, 100));
    EXPECT_EQ(HitTesting::topmost({shown, hidden}, {60, 30}, 0), shown.id);
}

TEST(HitTestingPathTest, EmptyAndOnePointPathsAndFreehandCurves)
{
    // Line width 2, tolerance 2: T = 5.
    for (const AnnotationKind& kind : {AnnotationKind::freehand(), AnnotationKind::highlighter()}) {
        expectProbes(element(kind, Geometry::path({}), lineWidth(2)), 2,
                     {{"the origin", {0, 0}, false}, {"anywhere", {3, 3}, false}});
        expectProbes(
            element(kind, Geometry::path({{40, 40}}), lineWidth(2)), 2,
            {{"the point", {40, 40}, true}, {"5 away", {43, 44}, true}, {"5.4 away", {43, 44.5}, false}});
    }

    // A freehand stroke is its smooth curve; a highlighter stroke is its polyline. Where the curve
    // swings wide of the corner's legs, only the freehand stroke is hit.
    const std::vector<Point> corner{{0, 0}, {1000, 0}, {1000, 1000}};
    const std::vector<Point> curve = SegmentCurve::splineSamples(corner, 8);
    Point widest = curve.front();
    double widestDistance = 0;
    for (const Point p : curve) {
        const double d = std::min(HitTesting::distanceToSegment(p, corner[0], corner[1]),
                                  HitTesting::distanceToSegment(p, corner[1], corner[2]));
        if (d > widestDistance) {
            widest = p;
            widestDistance = d;
        }
    }
    ASSERT_GT(widestDistance, 10);
    EXPECT_TRUE(HitTesting::hitTest(element(AnnotationKind::freehand(), Geometry::path(corner), lineWidth(2)),
                                    widest, 2));
    EXPECT_FALSE(HitTesting::hitTest(
        element(AnnotationKind::highlighter(), Geometry::path(corner), lineWidth(2)), widest, 2));
    EXPECT_TRUE(HitTesting::hitTest(
        element(AnnotationKind::highlighter(), Geometry::path(corner), lineWidth(2)), {1000, 500}, 2));
}

// The distance from p to the polyline, the long way.
double polylineDistance(Point p, const std::vector<Point>& points)
{
    double nearest = INFINITY;
    for (std::size_t i = 1; i < points.size(); ++i)
        nearest = std::min(nearest, HitTesting::distanceToSegment(p, points[i - 1], points[i]));
    return nearest;
}

TEST(HitTestingPathTest, CurvesAreHitWhereTheySwingOutsideTheirPointsBox)
{
    // Sharp zigzags make the curves overshoot their points. Every point of a grid over and around
    // the strokes is hit exactly when it lies within T of the sampled curve.
    const std::vector<Point> zigzag{{0, 0}, {30, 200}, {60, 0}, {90, 200}, {100, 0}, {300, 10}, {290, 0}};
    AnnotationStyle throughMidPoints = lineWidth(2);
    throughMidPoints.midPoints = std::vector<Point>{{30, 200}, {60, 0}, {90, 200}, {100, 0}, {300, 10}};
    AnnotationStyle bent = lineWidth(2);
    bent.curvature = -120;
    struct Stroke {
        const char* what;
        AnnotationElement element;
        std::vector<Point> curve;
    };
    const std::vector<Stroke> strokes{
        {"freehand", element(AnnotationKind::freehand(), Geometry::path(zigzag), lineWidth(2)),
         SegmentCurve::splineSamples(zigzag, 8)},
        {"line through mid points",
         element(AnnotationKind::line(), Geometry::segment({0, 0}, {290, 0}), throughMidPoints),
         SegmentCurve::spine({0, 0}, {290, 0}, throughMidPoints, 16)},
        {"bent arrow", element(AnnotationKind::arrow(), Geometry::segment({0, 0}, {290, 0}), bent),
         SegmentCurve::spine({0, 0}, {290, 0}, bent, 16)},
    };
    // Line width 2, tolerance 0: T = 5.
    for (const Stroke& stroke : strokes) {
        double lowest = 0;
        for (const Point p : stroke.curve)
            lowest = std::min(lowest, p.y);
        ASSERT_LT(lowest, -5) << stroke.what << ": the curve swings out below its points";
        int hits = 0;
        for (double x = -20; x <= 320; x += 2.5)
            for (double y = lowest - 20; y <= 230; y += 2.5) {
                const bool near = polylineDistance({x, y}, stroke.curve) <= 5;
                EXPECT_EQ(HitTesting::hitTest(stroke.element, {x, y}, 0), near)
                    << stroke.what << " at " << x << ", " << y;
                hits += near ? 1 : 0;
            }
        EXPECT_GT(hits, 100) << stroke.what;
    }
}

// What hitTest answers, as the rule reads: the spines, curves and leaders computed whole, every
// segment measured, no way out before. Rectangles are left out: their test measures one shape.
bool plainHitTest(const AnnotationElement& e, Point p, double tolerance)
{
    const Point q = ElementRotation::toLocal(p, e);
    const double t = std::max(5.0, e.style.lineWidth * 0.5 + tolerance);
    if (const Geometry::Segment* segment = e.geometry.asSegment())
        return polylineDistance(q, SegmentCurve::spine(segment->from, segment->to, e.style, 16)) <= t;
    if (const std::vector<Point>* points = e.geometry.asPath()) {
        if (points->empty()) return false;
        if (points->size() == 1) return distance(q, points->front()) <= t;
        const bool smooth = e.kind.kind() == AnnotationKind::Case::freehand;
        return polylineDistance(q, smooth ? SegmentCurve::splineSamples(*points, 8) : *points) <= t;
    }
    const auto grownContains = [&](const Rect& r) {
        const std::optional<Rect> grown = r.insetBy(-tolerance, -tolerance);
        return grown && grown->contains(q);
    };
    if (!LeaderSupport::supportsLeader(e.kind)) return grownContains(ElementBounds::visualBox(e));
    const Rect body = LeaderSupport::bodyRect(e);
    if (grownContains(body)) return true;
    if (!e.style.leaderTip) return false;
    const Point start = LeaderSupport::leaderStart(e).value_or(body.center());
    return polylineDistance(p, SegmentCurve::spine(start, *e.style.leaderTip, e.style, 8)) <=
           std::max(5.0, tolerance + e.style.resolvedLeaderWidth() * 0.5);
}

bool plainIsOverLeader(const AnnotationElement& e, Point p, double tolerance)
{
    if (!LeaderSupport::supportsLeader(e.kind) || !e.geometry.asPoint() || !e.style.leaderTip) return false;
    const std::optional<Rect> grown = LeaderSupport::bodyRect(e).insetBy(-tolerance, -tolerance);
    if (grown && grown->contains(ElementRotation::toLocal(p, e))) return false;
    const Point start = LeaderSupport::leaderStart(e).value_or(LeaderSupport::bodyRect(e).center());
    return polylineDistance(p, SegmentCurve::spine(start, *e.style.leaderTip, e.style, 8)) <=
           std::max(6.0, tolerance + e.style.resolvedLeaderWidth() * 0.5);
}

AnnotationStyle styled(double curvature, std::optional<std::vector<Point>> midPoints = std::nullopt,
                       std::optional<double> rotation = std::nullopt, std::optional<Point> tip = std::nullopt)
{
    AnnotationStyle style = lineWidth(2);
    style.curvature = curvature;
    style.midPoints = std::move(midPoints);
    style.rotation = rotation;
    style.leaderTip = tip;
    return style;
}

struct Shape {
    const char* what;
    AnnotationElement element;
    // Whether some point hits it at all (a stroke whose every point is not a number has no place).
    bool hittable = true;
};

// Strokes and callouts of every shape the quick bounds treat differently: sharp and gentle
// splines, coincident and far-apart points, bends to both sides, turned bodies, leaders that leave
// their body and leaders it covers, and numbers that are not finite.
std::vector<Shape> quickBoundCases()
{
    const std::vector<Point> zigzag{{0, 0}, {30, 200}, {60, 0}, {90, 200}, {100, 0}, {300, 10}, {290, 0}};
    const std::vector<Point> repeated{{50, 50}, {50, 50}, {50, 50}, {120, 90}, {120, 90}, {121, 90}};
    const std::vector<Point> farApart{{0, 0}, {0.5, 0}, {250, 180}, {250.2, 180}, {-20, 160}};
    const double nan = std::nan("");
    const double inf = INFINITY;
    const auto text = [](const char* what, AnnotationStyle style) {
        style.fontSize = 20;
        return Shape{what,
                     element(AnnotationKind::text(kDashes), Geometry::point({40, 60}), std::move(style))};
    };
    const auto badge = [](const char* what, AnnotationStyle style) {
        style.fontSize = 14;
        return Shape{what, element(AnnotationKind::stepBadge(QStringLiteral("4")), Geometry::point({90, 80}),
                                   std::move(style))};
    };
    return {
        {"freehand zigzag", element(AnnotationKind::freehand(), Geometry::path(zigzag), lineWidth(2))},
        {"freehand turned", element(AnnotationKind::freehand(), Geometry::path(zigzag), styled(0, {}, 40))},
        {"freehand two points, turned",
         element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {80, 40}}), styled(0, {}, -70))},
        {"turned rectangle on a path",
         element(AnnotationKind::rectangle(), Geometry::path(zigzag), styled(0, {}, 120))},
        {"freehand repeated points",
         element(AnnotationKind::freehand(), Geometry::path(repeated), lineWidth(2))},
        {"freehand far apart", element(AnnotationKind::freehand(), Geometry::path(farApart), lineWidth(9))},
        {"freehand two points",
         element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {80, 40}}), lineWidth(2))},
        {"freehand with a point not a number",
         element(AnnotationKind::freehand(),
                 Geometry::path({{0, 0}, {40, 100}, {nan, 5}, {80, 0}, {120, 100}}), lineWidth(2))},
        {"freehand with an infinite point",
         element(AnnotationKind::freehand(), Geometry::path({{0, 0}, {40, 100}, {80, 0}, {inf, 3}}),
                 lineWidth(2))},
        {"freehand hairpin", element(AnnotationKind::freehand(),
                                     Geometry::path({{0, 0}, {900, 0}, {900, 30}, {0, 30}}), lineWidth(2))},
        {"freehand square turn", element(AnnotationKind::freehand(),
                                         Geometry::path({{0, 0}, {30, 0}, {30, 30}, {0, 30}}), lineWidth(2))},
        {"freehand tall zigzag",
         element(AnnotationKind::freehand(),
                 Geometry::path({{0, 0}, {40, 900}, {80, 0}, {120, 900}, {160, 0}}), lineWidth(2))},
        {"highlighter", element(AnnotationKind::highlighter(), Geometry::path(zigzag), lineWidth(30))},
        {"line through mid points",
         element(AnnotationKind::line(), Geometry::segment({0, 0}, {290, 0}),
                 styled(0, std::vector<Point>{{30, 200}, {60, 0}, {90, 200}, {100, 0}, {300, 10}}))},
        {"line through a hairpin", element(AnnotationKind::line(), Geometry::segment({0, 0}, {0, 30}),
                                           styled(0, std::vector<Point>{{900, 0}, {900, 30}}))},
        {"line through a square turn", element(AnnotationKind::line(), Geometry::segment({0, 0}, {0, 30}),
                                               styled(0, std::vector<Point>{{30, 0}, {30, 30}}))},
        {"line through coincident mid points",
         element(AnnotationKind::line(), Geometry::segment({0, 0}, {200, 0}),
                 styled(0, std::vector<Point>{{0, 0}, {200, 0}, {200, 0}}))},
        {"line through a mid point not a number",
         element(AnnotationKind::line(), Geometry::segment({0, 0}, {200, 0}),
                 styled(0, std::vector<Point>{{100, nan}}))},
        {"arrow bent one way",
         element(AnnotationKind::arrow(), Geometry::segment({0, 0}, {250, 60}), styled(90))},
        {"arrow bent the other way",
         element(AnnotationKind::arrow(), Geometry::segment({250, 60}, {0, 0}), styled(-140))},
        {"arrow of no length, bent",
         element(AnnotationKind::arrow(), Geometry::segment({80, 80}, {80, 80}), styled(50))},
        {"arrow bent by a number that is not one",
         element(AnnotationKind::arrow(), Geometry::segment({0, 0}, {250, 60}), styled(nan)), false},
        {"straight line",
         element(AnnotationKind::line(), Geometry::segment({10, 200}, {260, -20}), styled(0))},
        {"turned rectangle on a bent segment",
         element(AnnotationKind::rectangle(), Geometry::segment({0, 0}, {200, 100}), styled(60, {}, 25))},
        text("text without a leader", styled(0)),
        text("text, straight leader", styled(0, {}, {}, Point{260, 200})),
        text("text, bent leader", styled(70, {}, {}, Point{260, 200})),
        text("text, turned, bent leader", styled(-90, {}, 30, Point{260, 200})),
        text("text, leader through mid points",
             styled(40, std::vector<Point>{{20, 220}, {240, 260}}, {}, Point{280, 20})),
        text("text, turned, leader through mid points",
             styled(0, std::vector<Point>{{150, 150}, {30, 250}}, -50, Point{60, 70})),
        text("text, tip under the body", styled(0, {}, {}, Point{90, 70})),
        text("text, leader bent by a number that is not one", styled(nan, {}, {}, Point{260, 200})),
        badge("badge, straight leader", styled(0, {}, {}, Point{10, 250})),
        badge("badge, bent leader", styled(-60, {}, {}, Point{250, 250})),
        badge("badge, leader through mid points",
              styled(0, std::vector<Point>{{200, 90}, {95, 85}}, {}, Point{0, 100})),
        badge("badge, leader through a hairpin",
              styled(0, std::vector<Point>{{900, 80}, {900, 110}}, {}, Point{100, 110})),
        badge("badge, turned, tip inside", styled(20, {}, 45, Point{92, 82})),
        {"magnifier on a point",
         element(AnnotationKind::magnifier(), Geometry::point({100, 100}), styled(0, {}, 30))},
    };
}

// A grid over and around every shape, and points at every distance up to past the threshold
// around each point of each curve, where a bound that is too tight would show.
std::vector<Point> probesAround(const AnnotationElement& element)
{
    std::vector<Point> probes;
    for (double x = -100; x <= 400; x += 10)
        for (double y = -150; y <= 400; y += 10)
            probes.push_back({x, y});
    // Points of the curve in the element's own frame (a leader, which does not turn, in the world).
    std::vector<Point> curve;
    const bool leader = element.geometry.asPoint() != nullptr;
    if (const Geometry::Segment* s = element.geometry.asSegment())
        curve = SegmentCurve::spine(s->from, s->to, element.style, 16);
    else if (const std::vector<Point>* points = element.geometry.asPath())
        curve = SegmentCurve::splineSamples(*points, 8);
    else if (element.style.leaderTip)
        curve = SegmentCurve::spine(LeaderSupport::bodyRect(element).center(), *element.style.leaderTip,
                                    element.style, 8);
    for (const Point on : curve)
        for (const double reach : {4.99, 5.01, 6.49, 6.51})
            for (int turn = 0; turn < 6; ++turn) {
                const double angle = turn * std::numbers::pi / 3;
                const Point near{on.x + reach * std::cos(angle), on.y + reach * std::sin(angle)};
                probes.push_back(leader ? near : ElementRotation::toWorld(near, element));
            }
    return probes;
}

TEST(HitTestingQuickBoundTest, EveryAnswerIsTheOneTheWholeComputationGives)
{
    for (const Shape& c : quickBoundCases()) {
        const std::vector<Point> probes = probesAround(c.element);
        int hits = 0;
        for (const Point p : probes)
            for (const double tolerance : {0.0, 2.0}) {
                const bool expected = plainHitTest(c.element, p, tolerance);
                ASSERT_EQ(HitTesting::hitTest(c.element, p, tolerance), expected)
                    << c.what << " at " << p.x << ", " << p.y << " within " << tolerance;
                ASSERT_EQ(HitTesting::isOverLeader(c.element, p, tolerance),
                          plainIsOverLeader(c.element, p, tolerance))
                    << c.what << " at " << p.x << ", " << p.y << " within " << tolerance;
                hits += expected ? 1 : 0;
            }
        EXPECT_EQ(hits > 0, c.hittable) << c.what;
    }
}

// The element moved by `offset`, leader and mid points with it.
AnnotationElement movedBy(AnnotationElement element, Point offset)
{
    element.geometry = element.geometry.translated(offset);
    if (element.style.leaderTip) element.style.leaderTip = *element.style.leaderTip + offset;
    if (element.style.midPoints)
        for (Point& mid : *element.style.midPoints)
            mid = mid + offset;
    return element;
}

// The shapes laid over each other, each a little further right and down.
std::vector<AnnotationElement> crowded(const std::vector<Shape>& cases)
{
    std::vector<AnnotationElement> elements;
    for (std::size_t i = 0; i < cases.size(); ++i)
        elements.push_back(
            movedBy(cases[i].element, {static_cast<double>(i % 5) * 37, static_cast<double>(i / 5) * 29}));
    return elements;
}

TEST(HitTestingQuickBoundTest, TheTopmostElementOfACrowdedDocumentIsTheOneTheWholeComputationFinds)
{
    // Overlapping strokes and callouts of every kind; the topmost hit at each grid point is the last
    // element whose whole computation hits.
    const std::vector<Shape> cases = quickBoundCases();
    const std::vector<AnnotationElement> elements = crowded(cases);
    std::set<QUuid> found;
    for (double x = -100; x <= 600; x += 10)
        for (double y = -150; y <= 600; y += 10) {
            std::optional<QUuid> expected;
            for (auto it = elements.rbegin(); it != elements.rend() && !expected; ++it)
                if (plainHitTest(*it, {x, y}, 3)) expected = it->id;
            ASSERT_EQ(HitTesting::topmost(elements, {x, y}, 3), expected) << x << ", " << y;
            if (expected) found.insert(*expected);
        }
    EXPECT_GT(found.size(), cases.size() / 2) << "the grid reaches most elements";
}

// The shapes of the quick bounds and a box of every other kind, turned and not.
std::vector<Shape> reachCases()
{
    std::vector<Shape> cases = quickBoundCases();
    const auto boxed = [&](const char* what, AnnotationKind kind, AnnotationStyle style) {
        cases.push_back({what, element(std::move(kind), Geometry::rect({20, 130, 180, -90}), std::move(style))});
    };
    AnnotationStyle thick = lineWidth(14);
    thick.rotation = 30;
    boxed("rectangle, thick and turned", AnnotationKind::rectangle(), thick);
    AnnotationStyle filled = styled(0, {}, -60);
    filled.fillColor = colors::red;
    boxed("filled rectangle, turned", AnnotationKind::rectangle(), filled);
    boxed("ellipse, turned", AnnotationKind::ellipse(), styled(0, {}, 75));
    boxed("filled ellipse, turned", AnnotationKind::ellipse(), filled);
    boxed("spotlight, turned", AnnotationKind::spotlight(), thick);
    boxed("blur, turned", AnnotationKind::blur(), styled(0, {}, 45));
    boxed("picture", AnnotationKind::image(AnnotationImage(QUuid::createUuid(), QByteArray(), 1, 1)), {});
    TranslatedBlock block;
    block.target = QStringLiteral("Hallo");
    boxed("translated block, turned", AnnotationKind::translatedText(block), styled(0, {}, 10));
    return cases;
}

TEST(HitIndexTest, EveryHitLiesInItsElementsReachGrownByTheTolerance)
{
    for (const Shape& c : reachCases()) {
        const std::optional<Rect> reach = HitTesting::reach(c.element);
        // Only a number that is not finite leaves a shape here without a box.
        const std::set<std::string> unbounded{"freehand with a point not a number", "freehand with an infinite point",
                                              "line through a mid point not a number",
                                              "arrow bent by a number that is not one",
                                              "text, leader bent by a number that is not one"};
        EXPECT_EQ(reach.has_value(), !unbounded.contains(c.what)) << c.what;
        if (!reach) continue;
        for (const Point p : probesAround(c.element))
            for (const double tolerance : {0.0, 2.0, 9.0}) {
                if (!HitTesting::hitTest(c.element, p, tolerance)) continue;
                const double grow = tolerance * std::numbers::sqrt2;
                const std::optional<Rect> grown = reach->insetBy(-grow, -grow);
                ASSERT_TRUE(grown && grown->contains(p))
                    << c.what << " is hit at " << p.x << ", " << p.y << " within " << tolerance;
            }
    }
}

TEST(HitIndexTest, OnlyElementsThatMayBeHitAnywhereHaveNoReach)
{
    const AnnotationElement rectangle =
        element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 50}), lineWidth(2));
    const std::optional<Rect> reach = HitTesting::reach(rectangle);
    ASSERT_TRUE(reach);
    // The threshold at no tolerance is max(5, 2 / 2) = 5.
    EXPECT_NEAR(reach->minX(), -5, 1e-6);
    EXPECT_NEAR(reach->maxY(), 55, 1e-6);
    TranslatedBlock hidden;
    hidden.isHidden = true;
    for (const AnnotationElement& unbounded :
         {element(AnnotationKind::watermark(QStringLiteral("DRAFT")), Geometry::rect({0, 0, 400, 300})),
          element(AnnotationKind::translatedText(hidden), Geometry::rect({0, 0, 40, 30})),
          element(AnnotationKind::freehand(), Geometry::path({}))})
        EXPECT_FALSE(HitTesting::reach(unbounded).has_value());
}

// Layouts whose topmost element the index must find as the plain scan does: overlapping and turned
// elements, a hidden block over a box, a watermark under everything, and none at all.
std::vector<std::pair<const char*, std::vector<AnnotationElement>>> indexLayouts()
{
    std::vector<AnnotationElement> turned;
    for (int i = 0; i < 8; ++i) {
        AnnotationStyle style = styled(0, {}, i * 23.0);
        if (i % 2 == 0) style.fillColor = colors::blue;
        turned.push_back(element(i % 3 == 0 ? AnnotationKind::ellipse() : AnnotationKind::rectangle(),
                                 Geometry::rect({20.0 + i * 40, 40.0 + i * 20, 220, 90}), style));
    }
    TranslatedBlock hidden;
    hidden.target = QStringLiteral("Hallo");
    hidden.isHidden = true;
    AnnotationStyle offset;
    offset.watermarkOffset = Size{-120, 40};
    offset.fontSize = 30;
    std::vector<AnnotationElement> everything = crowded(reachCases());
    everything.insert(everything.begin(), element(AnnotationKind::watermark(QStringLiteral("CONFIDENTIAL")),
                                                  Geometry::rect({0, 0, 600, 500}), offset));
    return {{"every shape, crowded", crowded(reachCases())},
            {"turned boxes over each other", turned},
            {"a hidden block over a box",
             {element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 200, 200}), lineWidth(2, colors::red)),
              element(AnnotationKind::translatedText(hidden), Geometry::rect({50, 50, 100, 100}))}},
            {"a watermark under every shape", everything},
            {"nothing", {}}};
}

void expectScanAnswers(const char* what, const std::vector<AnnotationElement>& elements,
                       const std::function<std::optional<QUuid>(Point, double)>& indexed, double step = 10)
{
    for (double x = -100; x <= 600; x += step)
        for (double y = -150; y <= 600; y += step)
            for (const double tolerance : {0.0, 3.0})
                ASSERT_EQ(indexed({x, y}, tolerance), HitTesting::topmost(elements, {x, y}, tolerance))
                    << what << " at " << x << ", " << y << " within " << tolerance;
}

TEST(HitIndexTest, TheIndexAnswersAsThePlainScanOnEveryLayout)
{
    for (const auto& [what, elements] : indexLayouts()) {
        const HitIndex index(elements);
        expectScanAnswers(what, elements, [&](Point p, double tolerance) {
            return index.topmost(elements, p, tolerance);
        });
    }
}

TEST(HitIndexTest, TheCacheIndexesTheElementsAgainAfterEachChange)
{
    // One cache compares the elements, the other is told a count of changes, as the editor's
    // document keeps one.
    std::vector<AnnotationElement> elements = indexLayouts().front().second;
    const HitCache compared;
    const HitCache counted;
    std::uint64_t revision = 0;
    const auto answers = [&](const char* what) {
        expectScanAnswers(what, elements, [&](Point p, double tolerance) {
            return compared.topmost(elements, p, tolerance);
        }, 20);
        expectScanAnswers(what, elements, [&](Point p, double tolerance) {
            return counted.topmost(elements, revision, p, tolerance);
        }, 20);
    };
    answers("as indexed");
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the bottom element moved far", [&] { elements.front() = movedBy(elements.front(), {300, 250}); }},
        {"a box filled", [&] { elements[elements.size() - 3].style.fillColor = colors::green; }},
        {"a stroke turned", [&] { elements[1].style.rotation = 70; }},
        {"the top element sent to the bottom", [&] { std::rotate(elements.begin(), elements.end() - 1, elements.end()); }},
        {"an element removed", [&] { elements.erase(elements.begin() + 4); }},
        {"an element added on top",
         [&] { elements.push_back(element(AnnotationKind::rectangle(), Geometry::rect({100, 100, 300, 300}),
                                          lineWidth(2, colors::red))); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        ++revision;
        answers(what);
    }
}

TEST(HitTestingCalloutTest, TextsAndBadgesAreHitOnTheirBodyGrownByTheTolerance)
{
    AnnotationStyle size20;
    size20.fontSize = 20;
    // Body (10, 20, 100, 24).
    expectProbes(element(AnnotationKind::text(kDashes), Geometry::point({10, 20}), size20), 3,
                 {{"inside", {60, 30}, true},
                  {"3 left", {7, 30}, true},
                  {"4 left", {6, 30}, false},
                  {"just short of the grown bottom", {60, 46.9}, true},
                  {"the grown bottom edge", {60, 47}, false}});
    AnnotationStyle size8;
    size8.fontSize = 8;
    // Radius floored at 12: body (88, 88, 24, 24).
    expectProbes(element(AnnotationKind::stepBadge(QStringLiteral("3")), Geometry::point({100, 100}), size8),
                 0,
                 {{"11 left", {89, 100}, true}, {"12 left", {88, 100}, true}, {"13 left", {87, 100}, false}});
    // A magnifier on a point is hit at its visual box (a point) grown by the tolerance.
    expectProbes(element(AnnotationKind::magnifier(), Geometry::point({50, 50})), 2,
                 {{"1 off", {51, 49}, true}, {"3 off", {53, 50}, false}});
}

TEST(HitTestingCalloutTest, ALeaderIsHitWithinHalfItsWidthPlusTheTolerance)
{
    // Body (0, 0, 100, 24); the straight leader runs along y = 12 to the tip at (400, 12).
    AnnotationStyle style;
    style.fontSize = 20;
    style.leaderTip = Point{400, 12};
    const AnnotationElement defaultWidth =
        element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style);
    // Half width 4 and tolerance 2: 6.
    expectProbes(defaultWidth, 2,
                 {{"on the leader", {250, 12}, true},
                  {"6 off", {250, 18}, true},
                  {"6.5 off", {250, 18.5}, false},
                  {"at the tip", {400, 12}, true},
                  {"past the tip", {407, 12}, false}});
    style.leaderWidth = 30;
    expectProbes(element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style), 2,
                 {{"17 off", {250, 29}, true}, {"17.5 off", {250, 29.5}, false}});
    style.leaderWidth = 1;
    expectProbes(element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style), 0,
                 {{"5 off (the least)", {250, 17}, true}, {"5.5 off", {250, 17.5}, false}});
    style.leaderTip.reset();
    expectProbes(element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style), 2,
                 {{"where a leader would be", {250, 12}, false}});
}

TEST(HitTestingCalloutTest, ARotatedCalloutTestsItsLeaderAgainstTheUnturnedPointer)
{
    // Turned a quarter about (50, 12), the body stands upright over x 38...62; the leader stays on
    // y = 12 towards the tip.
    AnnotationStyle style;
    style.fontSize = 20;
    style.leaderTip = Point{400, 12};
    style.rotation = 90;
    const AnnotationElement text = element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style);
    const Point onLeader{250, 12};
    // In the body's frame that point lies far off the leader's line.
    ASSERT_GT(std::abs(ElementRotation::toLocal(onLeader, text).y - 12), 100);
    EXPECT_TRUE(HitTesting::hitTest(text, onLeader, 0));
    EXPECT_TRUE(HitTesting::isOverLeader(text, onLeader, 0));
    expectProbes(text, 0,
                 {{"the turned body's top", {50, -30}, true},
                  {"the unturned body's right end, off the turned body and the leader", {90, 0}, false}});
}

TEST(HitTestingCalloutTest, IsOverLeaderIsFalseOnTheBodyEvenWhereTheLeaderRunsUnderIt)
{
    // The badge's leader leaves to the right, turns back through the badge at (105, 105) and ends on
    // the left at (0, 100).
    AnnotationStyle style;
    style.fontSize = 12;
    style.leaderTip = Point{0, 100};
    style.midPoints = std::vector<Point>{{200, 100}, {105, 105}};
    const AnnotationElement badge =
        element(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({100, 100}), style);
    EXPECT_FALSE(HitTesting::isOverLeader(badge, {105, 105}, 0));
    EXPECT_TRUE(HitTesting::hitTest(badge, {105, 105}, 0));
    EXPECT_TRUE(HitTesting::isOverLeader(badge, {200, 100}, 0));
    EXPECT_TRUE(HitTesting::isOverLeader(badge, {0, 100}, 0));
    EXPECT_FALSE(HitTesting::isOverLeader(badge, {0, 140}, 0));
}

TEST(HitTestingCalloutTest, IsOverLeaderGivesALittleMoreRoomAndOnlyForCalloutLeaders)
{
    AnnotationStyle style;
    style.fontSize = 20;
    style.leaderTip = Point{400, 12};
    style.leaderWidth = 2;
    const AnnotationElement text = element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style);
    // Half width 1, tolerance 0: at least 6 over the leader, at least 5 for a hit.
    EXPECT_TRUE(HitTesting::isOverLeader(text, {250, 17.5}, 0));
    EXPECT_FALSE(HitTesting::hitTest(text, {250, 17.5}, 0));
    EXPECT_FALSE(HitTesting::isOverLeader(text, {250, 18.5}, 0));
    EXPECT_FALSE(HitTesting::isOverLeader(text, {50, 12}, 0)) << "on the body";

    const AnnotationElement onRect =
        element(AnnotationKind::text(kDashes), Geometry::rect({0, 0, 100, 24}), style);
    EXPECT_FALSE(HitTesting::isOverLeader(onRect, {250, 12}, 0));
    const AnnotationElement box =
        element(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 24}), style);
    EXPECT_FALSE(HitTesting::isOverLeader(box, {250, 12}, 0));
    style.leaderTip.reset();
    const AnnotationElement noTip = element(AnnotationKind::text(kDashes), Geometry::point({0, 0}), style);
    EXPECT_FALSE(HitTesting::isOverLeader(noTip, {250, 12}, 0));
}

TEST(HitTestingWatermarkTest, OnlyTheCentreTileAtTheCanvasAnchorIsHit)
{
    // The rectangle is the canvas: only its size counts. A 400 × 300 canvas with the pattern moved
    // by (10, -20) centres its tile (100 × 24, level) at (210, 130), wherever the rectangle lies.
    // Line width 2, tolerance 2: T = 5.
    AnnotationStyle style = lineWidth(2);
    style.fontSize = 20;
    style.watermarkAngle = 0;
    style.watermarkOffset = Size{10, -20};
    const AnnotationElement watermark =
        element(AnnotationKind::watermark(kDashes), Geometry::rect({100, 50, 400, 300}), style);
    expectProbes(watermark, 2,
                 {{"the anchor", {210, 130}, true},
                  {"T past the right end", {265, 130}, true},
                  {"beyond T past the right end", {265.5, 130}, false},
                  {"T below", {210, 147}, true},
                  {"beyond T below", {210, 147.5}, false},
                  {"the rectangle's own centre moved by the offset", {310, 180}, false},
                  {"a neighbouring tile", {210 + 160, 130}, false}});
    style.watermarkAngle = 90;
    expectProbes(element(AnnotationKind::watermark(kDashes), Geometry::rect({100, 50, 400, 300}), style), 2,
                 {{"turned upright: along the text", {210, 184}, true},
                  {"turned upright: where the level text ended", {264, 130}, false}});
}

TEST(HitTestingWatermarkTest, AnEmptyTextOrACanvasWithoutAreaIsNeverHit)
{
    AnnotationStyle style;
    style.watermarkAngle = 0;
    expectProbes(element(AnnotationKind::watermark(kDashes), Geometry::rect({0, 0, 400, 0}), style), 10,
                 {{"zero height", {200, 0}, false}});
    expectProbes(element(AnnotationKind::watermark(kDashes), Geometry::rect({0, 0, 0, 300}), style), 10,
                 {{"zero width", {0, 150}, false}});
    expectProbes(element(AnnotationKind::watermark(QString()), Geometry::rect({0, 0, 400, 300}), style), 10,
                 {{"empty text", {200, 150}, false}});
    expectProbes(element(AnnotationKind::watermark(kDashes), Geometry::rect({400, 300, -400, -300}), style),
                 0, {{"a canvas stored with a negative size", {200, 150}, true}});
}

TEST(HitTestingDistanceTest, DistancesToSegmentsRectangleBordersAndEllipseBorders)
{
    struct Case {
        const char* what;
        double actual;
        double expected;
    };
    const Rect square(0, 0, 100, 100);
    const Rect ellipse(0, 0, 200, 100);
    const std::vector<Case> cases{
        {"segment: beside the middle", HitTesting::distanceToSegment({50, 7}, {0, 0}, {100, 0}), 7},
        {"segment: beyond the end", HitTesting::distanceToSegment({103, 4}, {0, 0}, {100, 0}), 5},
        {"segment: before the start", HitTesting::distanceToSegment({-6, -8}, {0, 0}, {100, 0}), 10},
        {"segment of no length", HitTesting::distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5},
        {"rectangle: inside, nearest the left", HitTesting::distanceToRectBorder({10, 40}, square), 10},
        {"rectangle: inside, nearest the bottom", HitTesting::distanceToRectBorder({50, 97}, square), 3},
        {"rectangle: beside", HitTesting::distanceToRectBorder({-3, 50}, square), 3},
        {"rectangle: off a corner", HitTesting::distanceToRectBorder({103, 104}, square), 5},
        {"rectangle stored with a negative size",
         HitTesting::distanceToRectBorder({-3, 50}, Rect(100, 100, -100, -100)), 3},
        {"circle: outside", HitTesting::distanceToEllipseBorder({130, 50}, square), 30},
        {"circle: inside", HitTesting::distanceToEllipseBorder({60, 50}, square), 40},
        {"circle: on the border", HitTesting::distanceToEllipseBorder({80, 90}, square), 0},
        {"ellipse: the exact centre is the smaller semi-axis",
         HitTesting::distanceToEllipseBorder({100, 50}, ellipse), 50},
        {"ellipse: along the long axis", HitTesting::distanceToEllipseBorder({220, 50}, ellipse), 20},
        {"ellipse: along the short axis", HitTesting::distanceToEllipseBorder({100, 40}, ellipse), 40},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, 1e-9) << c.what;

    // An ellipse one unit wide is measured as its rectangle.
    const Rect thin(10, 0, 1, 50);
    for (const Point p : {Point{10.5, 25}, Point{30, 25}, Point{10.5, 60}, Point{0, -3}, Point{10.2, 1}})
        EXPECT_DOUBLE_EQ(HitTesting::distanceToEllipseBorder(p, thin),
                         HitTesting::distanceToRectBorder(p, thin))
            << p.x << ", " << p.y;
}

} // namespace hit_testing_test
} // namespace tulvo::annotation
