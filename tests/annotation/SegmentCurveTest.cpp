#include "annotation/SegmentCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace segment_curve_test {

void expectNear(Point actual, Point expected, const char* label, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << label;
}

AnnotationStyle styleWith(double curvature, std::optional<std::vector<Point>> midPoints)
{
    AnnotationStyle style = AnnotationStyle::defaultStyle();
    style.curvature = curvature;
    style.midPoints = std::move(midPoints);
    return style;
}

bool contains(const std::vector<Point>& points, Point point)
{
    for (const Point p : points)
        if (p == point) return true;
    return false;
}

// A gesture that starts at the origin; every update's chord starts there too.
struct Gesture {
    DraftBendGesture gesture;
    Gesture() { gesture.reset({0, 0}); }
    double drag(Point chordEnd, Point pointer) { return gesture.update({0, 0}, chordEnd, pointer); }
    double drag(Point pointer) { return drag(pointer, pointer); }
};

TEST(SegmentCurveTest, ControlApexAndCurvatureFollowTheChordNormal)
{
    struct Case {
        const char* label;
        Point from, to;
        double curvature;
        Point apex, control;
    };
    // The normal of a rightward chord points down the image (y grows downward).
    const Case cases[] = {
        {"rightward", {0, 0}, {100, 0}, 10, {50, 10}, {50, 20}},
        {"rightward, negative", {0, 0}, {100, 0}, -10, {50, -10}, {50, -20}},
        {"downward", {0, 0}, {0, 100}, 5, {-5, 50}, {-10, 50}},
        {"diagonal 3-4-5", {0, 0}, {30, 40}, 10, {7, 26}, {-1, 32}},
        {"straight", {10, 20}, {30, 60}, 0, {20, 40}, {20, 40}},
        {"zero-length chord", {5, 5}, {5, 5}, 20, {5, 5}, {5, 5}},
    };
    for (const Case& c : cases) {
        expectNear(SegmentCurve::apex(c.from, c.to, c.curvature), c.apex, c.label);
        expectNear(SegmentCurve::control(c.from, c.to, c.curvature), c.control, c.label);
        // The Bézier's point at t = 1/2 is the apex.
        const auto curve =
            SegmentCurve::samples(c.from, SegmentCurve::control(c.from, c.to, c.curvature), c.to, 2);
        ASSERT_EQ(curve.size(), 3u) << c.label;
        expectNear(curve[1], c.apex, c.label);
    }

    EXPECT_EQ(SegmentCurve::curvature({5, 5}, {5, 5}, {40, -3}), 0);
    for (const double k : {-37.5, -1.0, 0.25, 12.0, 400.0}) {
        for (const auto& [from, to] :
             {std::pair{Point{0, 0}, Point{100, 0}}, std::pair{Point{-20, 7}, Point{13, -90}}}) {
            EXPECT_NEAR(SegmentCurve::curvature(from, to, SegmentCurve::apex(from, to, k)), k, 1e-9) << k;
        }
    }
    // Only the perpendicular part of the apex offset counts.
    EXPECT_NEAR(SegmentCurve::curvature({0, 0}, {100, 0}, {90, -12}), -12, 1e-12);
}

TEST(SegmentCurveTest, BezierSamplesCountAndEnds)
{
    const Point from{0, 0};
    const Point control{50, 100};
    const Point to{100, 0};
    struct Case {
        int count;
        std::size_t points;
    };
    for (const Case c :
         {Case{-4, 3}, Case{0, 3}, Case{1, 3}, Case{2, 3}, Case{3, 4}, Case{4, 5}, Case{48, 49}}) {
        const auto curve = SegmentCurve::samples(from, control, to, c.count);
        ASSERT_EQ(curve.size(), c.points) << c.count;
        EXPECT_EQ(curve.front(), from) << c.count;
        EXPECT_EQ(curve.back(), to) << c.count;
    }
    const auto quarters = SegmentCurve::samples(from, control, to, 4);
    // (1 - t)^2 from + 2 (1 - t) t control + t^2 to at t = 1/4.
    expectNear(quarters[1], {0.375 * 50 + 0.0625 * 100, 0.375 * 100}, "t = 1/4");
    expectNear(quarters[2], {50, 50}, "t = 1/2");
}

TEST(SegmentCurveTest, SpineFollowsMidPointsThenCurvatureThenStraight)
{
    const Point from{0, 0};
    const Point to{100, 0};

    EXPECT_EQ(SegmentCurve::spine(from, to, styleWith(0, std::nullopt), 24), (std::vector<Point>{from, to}));
    EXPECT_EQ(SegmentCurve::spine(from, to, styleWith(0, std::vector<Point>{}), 24),
              (std::vector<Point>{from, to}));

    // A bend: 2 * perSegment intervals, at least 2; an empty mid-point list does not stop it.
    struct Case {
        int perSegment;
        std::size_t points;
    };
    for (const Case c : {Case{24, 49}, Case{16, 33}, Case{8, 17}, Case{1, 3}, Case{0, 3}}) {
        for (const auto& midPoints :
             {std::optional<std::vector<Point>>{}, std::optional{std::vector<Point>{}}}) {
            const auto bent = SegmentCurve::spine(from, to, styleWith(20, midPoints), c.perSegment);
            ASSERT_EQ(bent.size(), c.points) << c.perSegment;
            EXPECT_EQ(bent.front(), from);
            EXPECT_EQ(bent.back(), to);
            expectNear(bent[bent.size() / 2], {50, 20}, "apex in the middle");
        }
    }

    // Mid points win over the curvature; the spline passes through every point.
    const std::vector<Point> midPoints{{30, -40}, {70, 25}};
    const auto throughMid = SegmentCurve::spine(from, to, styleWith(35, midPoints), 12);
    EXPECT_EQ(throughMid, SegmentCurve::splineSamples({from, midPoints[0], midPoints[1], to}, 12));
    ASSERT_EQ(throughMid.size(), 1u + 3 * 12);
    EXPECT_EQ(throughMid[0], from);
    EXPECT_EQ(throughMid[12], midPoints[0]);
    EXPECT_EQ(throughMid[24], midPoints[1]);
    EXPECT_EQ(throughMid[36], to);

    // Too few samples per gap still gives each gap two.
    const auto coarse = SegmentCurve::spine(from, to, styleWith(0, std::vector<Point>{{50, 30}}), 1);
    ASSERT_EQ(coarse.size(), 5u);
    EXPECT_EQ(coarse[2], (Point{50, 30}));
    EXPECT_NE(coarse[1], (Point{25, 15})) << "a gap's inner sample lies on the curve, not the chord";
}

TEST(SegmentCurveTest, SplineSamplesShortInputCoincidentPointsAndShape)
{
    EXPECT_TRUE(SegmentCurve::splineSamples({}, 8).empty());
    EXPECT_EQ(SegmentCurve::splineSamples({{3, 4}}, 8), (std::vector<Point>{{3, 4}}));
    EXPECT_EQ(SegmentCurve::splineSamples({{3, 4}, {90, -2}}, 8), (std::vector<Point>{{3, 4}, {90, -2}}));

    // Repeated points must not divide by zero.
    const std::vector<Point> repeated{{10, 10}, {10, 10}, {10, 10}, {40, 20}, {40, 20}};
    const auto safe = SegmentCurve::splineSamples(repeated, 8);
    ASSERT_EQ(safe.size(), 1u + 4 * 8);
    for (const Point p : safe) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    for (const Point p : repeated)
        EXPECT_TRUE(contains(safe, p));

    // Evenly spaced points on a line: the middle gap is the straight line itself.
    const auto line = SegmentCurve::splineSamples({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 4);
    ASSERT_EQ(line.size(), 13u);
    expectNear(line[5], {12.5, 0}, "middle gap, k = 1");
    expectNear(line[6], {15, 0}, "middle gap, k = 2");
    expectNear(line[7], {17.5, 0}, "middle gap, k = 3");

    // A symmetric shape gives a mirrored polyline that bulges past its chords.
    const auto peak = SegmentCurve::splineSamples({{0, 0}, {50, -50}, {100, 0}}, 16);
    ASSERT_EQ(peak.size(), 33u);
    for (std::size_t k = 0; k < peak.size(); ++k) {
        const Point mirror = peak[peak.size() - 1 - k];
        EXPECT_NEAR(peak[k].x + mirror.x, 100, 1e-9) << k;
        EXPECT_NEAR(peak[k].y, mirror.y, 1e-9) << k;
    }
    EXPECT_LT(peak[8].y, -peak[8].x) << "the first gap's middle lies above its chord y = -x";
}

TEST(SegmentCurveTest, PathBendOffsetKeepsTheFarthestSignedDeviation)
{
    struct Case {
        const char* label;
        Point start, end;
        std::vector<Point> path;
        double minDeviation;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"zero-length chord", {5, 5}, {5, 5}, {{5, 50}}, 0, std::nullopt},
        {"empty path, no minimum", {0, 0}, {100, 0}, {}, 0, 0.0},
        {"empty path, minimum", {0, 0}, {100, 0}, {}, 1, std::nullopt},
        {"positive side", {0, 0}, {100, 0}, {{50, 40}}, 30, 40.0},
        {"negative side", {0, 0}, {100, 0}, {{50, -40}}, 30, -40.0},
        {"farthest wins", {0, 0}, {100, 0}, {{10, 12}, {60, -35}, {80, 20}}, 30, -35.0},
        {"tie keeps the first", {0, 0}, {100, 0}, {{10, 30}, {20, -30}}, 0, 30.0},
        {"tie keeps the first, other order", {0, 0}, {100, 0}, {{20, -30}, {10, 30}}, 0, -30.0},
        {"below the minimum", {0, 0}, {100, 0}, {{50, 29.5}}, 30, std::nullopt},
        {"at the minimum", {0, 0}, {100, 0}, {{50, -30}}, 30, -30.0},
        {"beyond the chord's ends", {0, 0}, {100, 0}, {{400, 35}}, 30, 35.0},
        {"downward chord", {0, 0}, {0, 100}, {{-20, 50}}, 0, 20.0},
    };
    for (const Case& c : cases) {
        const auto offset = SegmentCurve::pathBendOffset(c.start, c.end, c.path, c.minDeviation);
        ASSERT_EQ(offset.has_value(), c.expected.has_value()) << c.label;
        if (offset) {
            EXPECT_DOUBLE_EQ(*offset, *c.expected) << c.label;
        }
    }
}

TEST(SegmentCurveTest, DraftBendSideRule)
{
    using Decision = DraftBend::Decision;
    struct Case {
        std::optional<double> offset, committed;
        Decision expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {std::nullopt, 1.0, {}},
        {12.0, std::nullopt, {1.0, 12.0}},
        {-12.0, std::nullopt, {-1.0, -12.0}},
        {0.0, std::nullopt, {1.0, 0.0}},
        {12.0, 1.0, {1.0, 12.0}},
        {-12.0, -1.0, {-1.0, -12.0}},
        {12.0, -1.0, {}},
        {-12.0, 1.0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DraftBend::decide(c.offset, c.committed), c.expected)
            << c.offset.value_or(999) << " committed " << c.committed.value_or(999);
    }
}

TEST(SegmentCurveTest, GestureBendsPastTheDeviationUpToAQuarterOfTheChord)
{
    Gesture within;
    for (const Point p : {Point{20, 10}, Point{50, 29}, Point{80, -29}, Point{100, 0}})
        EXPECT_EQ(within.drag({100, 0}, p), 0) << p.x << "," << p.y;
    EXPECT_EQ(within.drag({140, 0}), 0);

    Gesture capped;
    EXPECT_EQ(capped.drag({50, 40}), 0) << "the pointer is the chord's end";
    EXPECT_DOUBLE_EQ(capped.drag({100, 0}), 25);

    Gesture negative;
    EXPECT_EQ(negative.drag({50, -40}), 0);
    EXPECT_DOUBLE_EQ(negative.drag({100, 0}), -25);

    Gesture uncapped;
    EXPECT_DOUBLE_EQ(uncapped.drag({200, 0}, {100, 35}), 35);
    EXPECT_DOUBLE_EQ(uncapped.drag({200, 0}, {100, 45}), 45) << "follows the farthest deviation";
    EXPECT_DOUBLE_EQ(uncapped.drag({200, 0}, {100, 38}), 45) << "a nearer point does not pull it back";
}

TEST(SegmentCurveTest, GestureKeepsItsRatioWhileTheChordIsLong)
{
    Gesture g;
    EXPECT_DOUBLE_EQ(g.drag({200, 0}, {100, 30}), 30);  // ratio 0.15
    EXPECT_DOUBLE_EQ(g.drag({320, 0}, {160, 70}), 48);  // locked: 0.15 * 320, not 70
    EXPECT_DOUBLE_EQ(g.drag({400, 0}, {200, 150}), 60); // grows only with the chord
    EXPECT_EQ(g.drag({400, 0}, {200, -160}), 0) << "swapping sides releases it";
    EXPECT_EQ(g.drag({400, 0}, {200, 150}), 0);

    // Starting long: the first bend needs the larger deviation.
    Gesture longChord;
    EXPECT_EQ(longChord.drag({400, 0}, {200, 59}), 0);
    EXPECT_DOUBLE_EQ(longChord.drag({400, 0}, {200, 60}), 60);
}

TEST(SegmentCurveTest, GestureComingBackUnderTheLockStartsItsPathOver)
{
    Gesture g;
    EXPECT_DOUBLE_EQ(g.drag({200, 0}, {100, 30}), 30);
    EXPECT_DOUBLE_EQ(g.drag({320, 0}, {160, 70}), 48);
    EXPECT_EQ(g.drag({290, 0}), 0) << "the old path no longer counts";
    EXPECT_EQ(g.drag({280, 0}, {150, 29}), 0);
    EXPECT_DOUBLE_EQ(g.drag({280, 0}, {150, 30}), 30) << "not released: a fresh deviation bends again";
}

TEST(SegmentCurveTest, ReleasedBendStaysStraightUntilTheGestureStartsOver)
{
    Gesture g;
    EXPECT_DOUBLE_EQ(g.drag({100, 0}, {50, 40}), 25);
    EXPECT_EQ(g.drag({100, 0}, {50, -50}), 0);
    for (const Point p : {Point{50, 90}, Point{60, -90}, Point{70, 300}, Point{80, -300}})
        EXPECT_EQ(g.drag({120, 0}, p), 0) << p.y;
    g.gesture.reset({0, 0});
    EXPECT_DOUBLE_EQ(g.drag({100, 0}, {50, 40}), 25) << "reset starts over";

    // Falling under the threshold releases it too.
    Gesture fading;
    EXPECT_DOUBLE_EQ(fading.drag({100, 0}, {50, 40}), 25);
    EXPECT_EQ(fading.drag({100, 80}), 0) << "every point lies on the new chord";
    EXPECT_EQ(fading.drag({100, 80}, {50, 100}), 0);

    // Pinning straight forgets the path so far.
    Gesture pinned;
    EXPECT_DOUBLE_EQ(pinned.drag({100, 0}, {50, 40}), 25);
    pinned.gesture.pinStraight({100, 0});
    EXPECT_EQ(pinned.drag({100, 0}), 0);
    EXPECT_DOUBLE_EQ(pinned.drag({100, 0}, {50, 40}), 25);
}

TEST(SegmentCurveTest, PullingTheEndWellBackStartsTheGestureOver)
{
    struct Case {
        double longest, back;
        double probe; // the bend of a fresh 40-unit deviation after pulling back
    };
    const Case cases[] = {
        {200, 60, 15}, // under half and by more than the slack
        {200, 99, 24.75},
        {200, 110, 0}, // not under half
        {50, 20, 0},   // a shrink of exactly the slack is not enough
    };
    for (const Case& c : cases) {
        Gesture g;
        EXPECT_GT(g.drag({c.longest, 0}, {c.longest / 2, 40}), 0) << c.longest;
        EXPECT_EQ(g.drag({c.longest, 0}, {c.longest / 2, -50}), 0) << "released";
        EXPECT_EQ(g.drag({c.back, 0}), 0) << c.back;
        EXPECT_DOUBLE_EQ(g.drag({c.back, 0}, {c.back / 2, 40}), c.probe) << c.longest << " to " << c.back;
    }
}

namespace walks {

// The spline and the bent spine as their rules read, each point computed into a list.
std::vector<Point> plainSpline(const std::vector<Point>& points, int perSegment)
{
    if (points.size() < 3) return points;
    static constexpr double kEpsilon = 0.0001;
    const int n = perSegment < 3 ? 2 : perSegment;
    const auto knot = [](Point a, Point b) { return std::sqrt(std::max(distance(a, b), kEpsilon)); };
    const auto lerp = [](Point a, Point b, double numerator, double denominator) {
        return a + (b - a) * (numerator / std::max(denominator, kEpsilon));
    };
    std::vector<Point> result{points.front()};
    const std::size_t count = points.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Point p0 = points[i == 0 ? 0 : i - 1];
        const Point p1 = points[i];
        const Point p2 = points[i + 1];
        const Point p3 = points[std::min(i + 2, count - 1)];
        const double t1 = knot(p0, p1);
        const double t2 = t1 + knot(p1, p2);
        const double t3 = t2 + knot(p2, p3);
        for (int k = 1; k < n; ++k) {
            const double t = t1 + k * (t2 - t1) / n;
            const Point a1 = lerp(p0, p1, t, t1);
            const Point a2 = lerp(p1, p2, t - t1, t2 - t1);
            const Point a3 = lerp(p2, p3, t - t2, t3 - t2);
            const Point b1 = lerp(a1, a2, t, t2);
            const Point b2 = lerp(a2, a3, t - t1, t3 - t1);
            result.push_back(lerp(b1, b2, t - t1, t2 - t1));
        }
        result.push_back(p2);
    }
    return result;
}

std::vector<Point> plainSpine(Point from, Point to, const AnnotationStyle& style, int perSegment)
{
    if (style.midPoints && !style.midPoints->empty()) {
        std::vector<Point> through{from};
        through.insert(through.end(), style.midPoints->begin(), style.midPoints->end());
        through.push_back(to);
        return plainSpline(through, perSegment);
    }
    if (style.curvature == 0) return {from, to};
    const Point control = SegmentCurve::control(from, to, style.curvature);
    const int m = std::max(2 * perSegment, 2) < 3 ? 2 : 2 * perSegment;
    std::vector<Point> result;
    for (int j = 0; j <= m; ++j) {
        const double t = static_cast<double>(j) / m;
        const double u = 1 - t;
        result.push_back(from * (u * u) + control * (2 * u * t) + to * (t * t));
    }
    return result;
}

// The points a walk hands out until `visit` has seen `stopAfter` of them (all, when negative), and
// what the walk returned.
template <typename Walk> std::pair<std::vector<Point>, bool> walked(Walk&& walk, int stopAfter)
{
    std::vector<Point> seen;
    const bool stopped = walk([&](Point p) {
        seen.push_back(p);
        return static_cast<int>(seen.size()) == stopAfter;
    });
    return {seen, stopped};
}

TEST(SegmentCurveWalkTest, WalksHandOutExactlyTheSampledPointsAndStopWhenAsked)
{
    const std::vector<std::vector<Point>> pointSets{
        {},
        {{3, 4}},
        {{0, 0}, {100, 0}},
        {{0, 0}, {30, 200}, {60, 0}, {90, 200}, {100, 0}, {300, 10}, {290, 0}},
        {{10, 10}, {10, 10}, {10, 10}, {40, 20}, {40, 20}},
        {{0, 0}, {0.001, 0}, {5000, 3000}, {5000.0001, 3000}, {-2, 7}},
    };
    for (const int perSegment : {-1, 1, 3, 8, 12, 16}) {
        for (const std::vector<Point>& points : pointSets) {
            const std::vector<Point> plain = plainSpline(points, perSegment);
            ASSERT_EQ(SegmentCurve::splineSamples(points, perSegment), plain) << perSegment;
            const auto walk = [&](auto&& visit) {
                return SegmentCurve::walkSpline(
                    points.size(), [&](std::size_t i) { return points[i]; }, perSegment, visit);
            };
            EXPECT_EQ(walked(walk, -1), std::make_pair(plain, false)) << perSegment;
            if (plain.size() > 2) {
                const std::vector<Point> prefix(plain.begin(), plain.begin() + 3);
                EXPECT_EQ(walked(walk, 3), std::make_pair(prefix, true)) << perSegment;
            }
        }
        for (const AnnotationStyle& style :
             {styleWith(0, std::nullopt), styleWith(-35, std::nullopt), styleWith(12, std::vector<Point>{}),
              styleWith(12, std::vector<Point>{{50, 80}, {120, -40}})}) {
            const std::vector<Point> plain = plainSpine({0, 0}, {200, 10}, style, perSegment);
            EXPECT_EQ(SegmentCurve::spine({0, 0}, {200, 10}, style, perSegment), plain) << perSegment;
            const auto walk = [&](auto&& visit) {
                return SegmentCurve::walkSpine({0, 0}, {200, 10}, style, perSegment, visit);
            };
            EXPECT_EQ(walked(walk, -1), std::make_pair(plain, false)) << perSegment;
            EXPECT_EQ(walked(walk, 2),
                      std::make_pair(std::vector<Point>(plain.begin(), plain.begin() + 2), true))
                << perSegment;
        }
    }
}

} // namespace walks

} // namespace segment_curve_test
} // namespace tulvo::annotation
