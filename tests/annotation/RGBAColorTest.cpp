#include "annotation/RGBAColor.h"

#include <QColor>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace tulvo::annotation {
namespace rgba_color_test {

TEST(RGBAColorTest, NamedColoursEqualAndHashLikeTheirComponents)
{
    EXPECT_EQ((RGBAColor{0, 0, 0, 1}), colors::black);
    EXPECT_EQ(hashValue(RGBAColor{0, 0, 0, 1}), hashValue(colors::black));
    EXPECT_EQ(hashValue(RGBAColor{-0.0, 0, 0, 1}), hashValue(colors::black)) << "-0 equals 0";
    EXPECT_EQ(colors::all.front(), colors::red);
    EXPECT_NE(colors::red, colors::red.withAlpha(0.5));
    const RGBAColor nan{std::nan(""), 0, 0, 1};
    EXPECT_NE(nan, nan);
}

TEST(RGBAColorTest, WithAlphaStoresAnyValueUnclamped)
{
    for (const double alpha : {1.5, -1.0, 0.0}) {
        const RGBAColor c = colors::blue.withAlpha(alpha);
        EXPECT_EQ(c.alpha, alpha);
        EXPECT_EQ((RGBAColor{c.red, c.green, c.blue, 1}), colors::blue);
    }
}

TEST(RGBAColorTest, PaintsWithTheSameComponents)
{
    const QColor c = RGBAColor{1, 0.5, 0, 0.25}.qColor();
    EXPECT_NEAR(c.redF(), 1, 1e-4) << "QColor keeps 16 bits a component";
    EXPECT_NEAR(c.greenF(), 0.5, 1e-4) << "QColor keeps 16 bits a component";
    EXPECT_NEAR(c.blueF(), 0, 1e-4) << "QColor keeps 16 bits a component";
    EXPECT_NEAR(c.alphaF(), 0.25, 1e-4) << "QColor keeps 16 bits a component";
}

TEST(RGBAColorJsonTest, WritesTheFourComponentsAndReadsThemBack)
{
    EXPECT_EQ(toJson(colors::red), nlohmann::json::parse(R"({"red":1,"green":0.23,"blue":0.19,"alpha":1})"));
    EXPECT_EQ(toJson(colors::red).dump().find("0.23") != std::string::npos, true);
    for (const RGBAColor c : {colors::red, colors::green, RGBAColor{1.75, -0.5, 1e-9, 2}}) {
        const auto read = colorFromJson(nlohmann::json::parse(toJson(c).dump()), {});
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c);
    }
    const auto named = colorFromJson(
        nlohmann::json::parse(R"({"red":0,"green":0.48,"blue":1,"alpha":1,"name":"blue"})"), {});
    ASSERT_TRUE(named.has_value()) << "an extra key is ignored";
    EXPECT_EQ(*named, colors::blue);
}

TEST(RGBAColorJsonTest, AMissingOrNonNumericComponentFails)
{
    struct Case {
        const char* json;
        DecodingError::Kind kind;
    };
    for (const Case& c :
         {Case{R"({"red":1,"green":0,"blue":0})", DecodingError::Kind::keyNotFound},
          Case{R"({"red":"1","green":0,"blue":0,"alpha":1})", DecodingError::Kind::typeMismatch},
          Case{R"({"red":1,"green":null,"blue":0,"alpha":1})", DecodingError::Kind::valueNotFound},
          Case{R"([1,0,0,1])", DecodingError::Kind::typeMismatch}}) {
        const auto read = colorFromJson(nlohmann::json::parse(c.json), {"strokeColor"});
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_EQ(read.error().kind, c.kind) << c.json;
    }
}

} // namespace rgba_color_test
} // namespace tulvo::annotation
