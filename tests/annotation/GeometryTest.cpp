#include "annotation/Geometry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tulvo::annotation {
namespace geometry_test {

TEST(GeometryTest, BoundingBoxOfEachCase)
{
    struct Case {
        const char* name;
        Geometry geometry;
        Rect box;
    };
    const std::vector<Case> cases{
        {"segment", Geometry::segment({30, 40}, {10, 5}), Rect(10, 5, 20, 35)},
        {"reversed segment", Geometry::segment({10, 5}, {30, 40}), Rect(10, 5, 20, 35)},
        {"degenerate segment", Geometry::segment({7, 8}, {7, 8}), Rect(7, 8, 0, 0)},
        {"negative rect", Geometry::rect(Rect(100, 100, -40, -20)), Rect(60, 80, 40, 20)},
        {"empty path", Geometry::path({}), Rect(0, 0, 0, 0)},
        {"one-point path", Geometry::path({{12, -3}}), Rect(12, -3, 0, 0)},
        {"path", Geometry::path({{5, 9}, {-2, 4}, {8, 1}}), Rect(-2, 1, 10, 8)},
        {"point", Geometry::point({3, 4}), Rect(3, 4, 0, 0)},
    };
    for (const Case& c : cases) {
        const Rect box = c.geometry.boundingBox();
        EXPECT_EQ(box.origin, c.box.origin) << c.name;
        EXPECT_EQ(box.size, c.box.size) << c.name;
    }
}

TEST(GeometryTest, EqualityAndHashAgreeAcrossStoredSigns)
{
    const Geometry negative = Geometry::rect(Rect(100, 100, -40, -20));
    const Geometry positive = Geometry::rect(Rect(60, 80, 40, 20));
    EXPECT_EQ(negative, positive);
    EXPECT_EQ(hashValue(negative), hashValue(positive));
    EXPECT_EQ(hashValue(Geometry::point({-0.0, 1})), hashValue(Geometry::point({0.0, 1})));

    EXPECT_NE(Geometry::point({1, 2}), Geometry::path({{1, 2}})) << "cases differ";
    EXPECT_NE(Geometry::path({{1, 2}, {3, 4}}), Geometry::path({{3, 4}, {1, 2}})) << "order counts";
    EXPECT_NE(Geometry::path({{1, 2}}), Geometry::path({{1, 2}, {1, 2}})) << "count counts";
    EXPECT_NE(Geometry::segment({0, 0}, {1, 1}), Geometry::segment({1, 1}, {0, 0}));
}

TEST(GeometryTest, TranslationMovesEveryCaseAndKeepsPathOrder)
{
    const Point by{5, -2};
    EXPECT_EQ(Geometry::segment({0, 0}, {10, 10}).translated(by), Geometry::segment({5, -2}, {15, 8}));
    const Geometry moved = Geometry::rect(Rect(10, 10, -4, 6)).translated(by);
    ASSERT_NE(moved.asRect(), nullptr);
    EXPECT_EQ(moved.asRect()->size, (Size{-4, 6})) << "the stored size is kept";
    EXPECT_EQ(moved.asRect()->origin, (Point{15, 8}));
    EXPECT_EQ(Geometry::path({{1, 1}, {0, 0}, {2, 2}}).translated(by),
              Geometry::path({{6, -1}, {5, -2}, {7, 0}}));
    const Geometry empty = Geometry::path({}).translated(by);
    ASSERT_NE(empty.asPath(), nullptr);
    EXPECT_TRUE(empty.asPath()->empty());
    EXPECT_EQ(Geometry::point({3, 4}).translated({0, 0}), Geometry::point({3, 4}));
}

TEST(GeometryJsonTest, WritesTheCaseFormsAndReadsThemBack)
{
    struct Case {
        Geometry geometry;
        const char* json;
    };
    const std::vector<Case> cases{
        {Geometry::segment({1, 2}, {3.5, -4}), R"({"segment":{"from":[1,2],"to":[3.5,-4]}})"},
        {Geometry::rect(Rect(100, 100, -40, -20)), R"({"rect":{"_0":[[100,100],[-40,-20]]}})"},
        {Geometry::path({{1, 2}, {3, 4}}), R"({"path":{"_0":[[1,2],[3,4]]}})"},
        {Geometry::path({}), R"({"path":{"_0":[]}})"},
        {Geometry::point({7, 8}), R"({"point":{"_0":[7,8]}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toJson(c.geometry), nlohmann::json::parse(c.json)) << c.json;
        const auto read = geometryFromJson(nlohmann::json::parse(c.json), {});
        ASSERT_TRUE(read.has_value()) << c.json << ": " << read.error().debugDescription;
        EXPECT_EQ(*read, c.geometry) << c.json;
    }
    const auto stored = geometryFromJson(toJson(Geometry::rect(Rect(100, 100, -40, -20))), {});
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->asRect()->size, (Size{-40, -20})) << "read back as stored";
}

TEST(GeometryJsonTest, CaseKeysMustNameExactlyOneCase)
{
    for (const char* json :
         {R"({"rect":{"_0":[[0,0],[1,1]]},"point":{"_0":[1,1]}})", "{}", R"({"circle":{"_0":[1,1]}})"}) {
        const auto read = geometryFromJson(nlohmann::json::parse(json), {"geometry"});
        ASSERT_FALSE(read.has_value()) << json;
        EXPECT_EQ(read.error().kind, DecodingError::Kind::typeMismatch) << json;
        EXPECT_EQ(read.error().debugDescription, "Invalid number of keys found, expected one.") << json;
        EXPECT_EQ(read.error().codingPath, (coding::CodingPath{"geometry"})) << json;
    }
    const auto extra = geometryFromJson(nlohmann::json::parse(R"({"point":{"_0":[1,2]},"note":5})"), {});
    ASSERT_TRUE(extra.has_value());
    EXPECT_EQ(*extra, Geometry::point({1, 2}));
}

TEST(GeometryJsonTest, MissingOrMisshapenValuesFailWithTheReadersError)
{
    struct Case {
        const char* json;
        DecodingError::Kind kind;
    };
    for (const Case& c : {Case{R"({"segment":{"from":[1,2]}})", DecodingError::Kind::keyNotFound},
                          Case{R"({"point":{}})", DecodingError::Kind::keyNotFound},
                          Case{R"({"point":{"_0":"1,2"}})", DecodingError::Kind::typeMismatch},
                          Case{R"({"rect":{"_0":[1,2]}})", DecodingError::Kind::typeMismatch},
                          Case{R"({"path":{"_0":[[1,2],["a",3]]}})", DecodingError::Kind::typeMismatch},
                          Case{R"({"point":[1,2]})", DecodingError::Kind::typeMismatch}}) {
        const auto read = geometryFromJson(nlohmann::json::parse(c.json), {});
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_EQ(read.error().kind, c.kind) << c.json << ": " << read.error().debugDescription;
    }
}

} // namespace geometry_test
} // namespace tulvo::annotation
