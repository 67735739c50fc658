#include "annotation/PathSimplify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace tulvo::annotation {
namespace path_simplify_test {

using Points = std::vector<Point>;

double distanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double t = length == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST(PathSimplifyTest, ShortPathsAndUnusableTolerancesComeBackUnchanged)
{
    const Points zigzag{{0, 0}, {1, 10}, {2, 0}, {3, 10}};
    struct Case {
        Points points;
        double tolerance;
    };
    for (const Case& c : {Case{{}, 3}, Case{{{1, 2}}, 3}, Case{{{1, 2}, {5, 6}}, 3}, Case{zigzag, 0},
                          Case{zigzag, -1}, Case{zigzag, std::numeric_limits<double>::quiet_NaN()}})
        EXPECT_EQ(PathSimplify::simplify(c.points, c.tolerance), c.points)
            << c.points.size() << " " << c.tolerance;
}

TEST(PathSimplifyTest, PointsOnTheChordAreDropped)
{
    EXPECT_EQ(PathSimplify::simplify({{0, 0}, {1, 1}, {2.5, 2.5}, {3, 3}, {10, 10}}, 0.75),
              (Points{{0, 0}, {10, 10}}));
}

TEST(PathSimplifyTest, OnlyPointsFartherThanTheToleranceStay)
{
    EXPECT_EQ(PathSimplify::simplify({{0, 0}, {5, 3}, {10, 0}}, PathSimplify::freehandTolerance),
              (Points{{0, 0}, {10, 0}}));
    EXPECT_EQ(PathSimplify::simplify({{0, 0}, {5, 3.01}, {10, 0}}, PathSimplify::freehandTolerance),
              (Points{{0, 0}, {5, 3.01}, {10, 0}}));
    // Beyond the chord's end the distance is to the end point, not to the line through it.
    EXPECT_EQ(PathSimplify::simplify({{0, 0}, {12, 0.5}, {10, 0}}, 1), (Points{{0, 0}, {12, 0.5}, {10, 0}}));
}

TEST(PathSimplifyTest, OfEquallyFarPointsTheFirstIsKept)
{
    // Either point alone keeps the other within tolerance; the first one is the one kept.
    EXPECT_EQ(PathSimplify::simplify({{0, 0}, {2, 4}, {4, 4}, {6, 0}}, 3), (Points{{0, 0}, {2, 4}, {6, 0}}));
}

TEST(PathSimplifyTest, AClosedLoopKeepsItsFarthestPointFromTheStart)
{
    const Points loop{{0, 0}, {10, 4}, {20, 10}, {10, 19}, {0, 1}, {0, 0}};
    EXPECT_EQ(PathSimplify::simplify(loop, 3), (Points{{0, 0}, {20, 10}, {10, 19}, {0, 0}}));
}

TEST(PathSimplifyTest, AWigglyStrokeThinsToASubsequenceWithinTheTolerance)
{
    Points stroke;
    for (int index = 0; index <= 400; ++index) {
        const double t = index / 10.0;
        stroke.push_back({t * 5, 20 * std::sin(t / 3) + 0.8 * std::sin(t * 7)});
    }
    const double tolerance = 2;
    const Points thinned = PathSimplify::simplify(stroke, tolerance);
    ASSERT_GE(thinned.size(), 3U);
    EXPECT_LT(thinned.size(), stroke.size() / 4);
    EXPECT_EQ(thinned.front(), stroke.front());
    EXPECT_EQ(thinned.back(), stroke.back());
    // Every recorded point is kept, in order, or lies within the tolerance of the kept segment
    // around it.
    std::size_t kept = 0;
    for (std::size_t index = 0; index < stroke.size(); ++index) {
        if (kept < thinned.size() && stroke[index] == thinned[kept]) {
            ++kept;
            continue;
        }
        ASSERT_GT(kept, 0U);
        ASSERT_LT(kept, thinned.size()) << "a point of the output was not in the input in order";
        EXPECT_LE(distanceToSegment(stroke[index], thinned[kept - 1], thinned[kept]), tolerance) << index;
    }
    EXPECT_EQ(kept, thinned.size());
}

} // namespace path_simplify_test
} // namespace tulvo::annotation
