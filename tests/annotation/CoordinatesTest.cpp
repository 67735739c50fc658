#include "annotation/Coordinates.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace tulvo::annotation {
namespace coordinates_test {

TEST(RectTest, ANegativelyStoredRectangleReadsAsItsStandardArea)
{
    const Rect stored(100, 100, -40, -20);
    EXPECT_EQ(stored.standardized().origin, (Point{60, 80}));
    EXPECT_EQ(stored.standardized().size, (Size{40, 20}));
    EXPECT_DOUBLE_EQ(stored.minX(), 60);
    EXPECT_DOUBLE_EQ(stored.maxY(), 100);
    EXPECT_DOUBLE_EQ(stored.width(), 40);
    EXPECT_EQ(stored, Rect(60, 80, 40, 20));
    EXPECT_EQ(hashValue(stored), hashValue(Rect(60, 80, 40, 20)));
    EXPECT_NE(stored, Rect(60, 80, 40, 21));
}

TEST(RectTest, ContainmentTakesTheMinimumEdgesAndLeavesTheMaximumEdges)
{
    const Rect r(10, 20, 30, 40);
    struct Case {
        Point point;
        bool inside;
    };
    for (const Case c : {Case{{10, 20}, true}, Case{{39.999, 59.999}, true}, Case{{40, 30}, false},
                         Case{{20, 60}, false}, Case{{9.999, 30}, false}}) {
        EXPECT_EQ(r.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    EXPECT_FALSE(Rect(5, 5, 0, 10).contains({5, 6})) << "nothing lies in a rectangle without width";
}

TEST(RectTest, IntegralGrowsOutwardToWholePixels)
{
    EXPECT_EQ(Rect(10.4, 20.6, 100, 50).integral(), Rect(10, 20, 101, 51));
    EXPECT_EQ(Rect(-0.5, -1.5, 1, 1).integral(), Rect(-1, -2, 2, 2));
    EXPECT_EQ(Rect(3, 4, 5, 6).integral(), Rect(3, 4, 5, 6));
    EXPECT_EQ(Rect(10.6, 20.6, -0.2, 0).integral(), Rect(10, 20, 1, 1));
}

TEST(RectTest, IntersectionUnionAndInset)
{
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(20, 0, 5, 5)), std::nullopt);
    const auto touching = Rect(0, 0, 10, 10).intersection(Rect(10, 0, 5, 5));
    ASSERT_TRUE(touching.has_value());
    EXPECT_TRUE(touching->isEmpty());

    EXPECT_EQ(Rect(0, 0, 10, 10).united(Point{20, -5}), Rect(0, -5, 20, 15));
    EXPECT_EQ(Rect(0, 0, 10, 10).united(Rect(15, 15, -10, -10)), Rect(0, 0, 15, 15));

    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-3, -3), Rect(-3, -3, 16, 16));
    EXPECT_EQ(Rect(10, 10, -10, -10).insetBy(2, 1), Rect(2, 1, 6, 8));
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(6, 0), std::nullopt);
}

TEST(PointTest, ANegativeZeroHashesLikeZero)
{
    EXPECT_EQ(hashValue(Point{-0.0, 3}), hashValue(Point{0.0, 3}));
    EXPECT_EQ((Point{-0.0, 3}), (Point{0.0, 3}));
    EXPECT_DOUBLE_EQ(distance({0, 0}, {3, 4}), 5);
}

TEST(CoordinatesJsonTest, WritesArraysAsStoredAndReadsThemBack)
{
    const Rect stored(100, 100, -40, -20);
    EXPECT_EQ(toJson(stored), nlohmann::json::parse("[[100, 100], [-40, -20]]"));
    const auto read = rectFromJson(toJson(stored), {});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size, stored.size) << "a rectangle is read as stored, not standardized";
    EXPECT_EQ(pointFromJson(nlohmann::json::parse("[1.5, -2]"), {}), (Point{1.5, -2}));
}

TEST(CoordinatesJsonTest, AWrongShapeFailsWithTheReadersError)
{
    struct Case {
        const char* json;
        DecodingError::Kind kind;
    };
    for (const Case c : {Case{"null", DecodingError::Kind::valueNotFound},
                         Case{"{\"x\": 1}", DecodingError::Kind::typeMismatch},
                         Case{"[1, 2]", DecodingError::Kind::typeMismatch},
                         Case{"[[1, 2]]", DecodingError::Kind::dataCorrupted},
                         Case{"[[1, \"2\"], [3, 4]]", DecodingError::Kind::typeMismatch}}) {
        const auto read = rectFromJson(nlohmann::json::parse(c.json), {"geometry"});
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_EQ(read.error().kind, c.kind) << c.json;
        EXPECT_EQ(read.error().codingPath.front(), "geometry") << c.json;
    }
}

} // namespace coordinates_test
} // namespace tulvo::annotation
