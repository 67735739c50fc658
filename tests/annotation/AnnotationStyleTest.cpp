#include "annotation/AnnotationStyle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace tulvo::annotation {
namespace annotation_style_test {

std::set<std::string> keysOf(const nlohmann::json& object)
{
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.insert(it.key());
    return keys;
}

// A style with every optional field present and every plain field off its default.
AnnotationStyle everyFieldSet()
{
    AnnotationStyle s;
    s.strokeColor = colors::blue;
    s.fillColor = colors::yellow.withAlpha(0.5);
    s.lineWidth = 7;
    s.opacity = 0.4;
    s.cornerRadius = 0;
    s.arrowHead = ArrowHeadStyle::none;
    s.fontSize = 31;
    s.mosaicBlockSize = 9;
    s.blurRadius = 3;
    s.magnifierZoom = 2.5;
    s.magnifierOffset = Size{10, -20};
    s.dashed = true;
    s.shadow = true;
    s.outline = true;
    s.outlineWidth = 1.5;
    s.shadowRadius = 6;
    s.shadowOffset = Size{2, 3};
    s.dashLength = 12;
    s.curvature = -14;
    s.textOutline = false;
    s.watermarkAngle = 30;
    s.watermarkSpacing = 2;
    s.watermarkOffset = Size{4, 5};
    s.leaderTip = Point{100, 200};
    s.leaderWidth = 0;
    s.midPoints = std::vector<Point>{{1, 2}, {3, 4}};
    s.rotation = 90;
    return s;
}

TEST(AnnotationStyleTest, TheDefaultStyleWritesExactlyItsSixteenRequiredKeys)
{
    const nlohmann::json json = toJson(AnnotationStyle::defaultStyle());
    EXPECT_EQ(keysOf(json), (std::set<std::string>{"strokeColor", "lineWidth", "opacity", "cornerRadius",
                                                   "arrowHead", "fontSize", "mosaicBlockSize", "blurRadius",
                                                   "dashed", "shadow", "outline", "curvature", "textOutline",
                                                   "watermarkAngle", "watermarkSpacing", "watermarkOffset"}));
    const nlohmann::json expected = nlohmann::json::parse(R"({
        "strokeColor": {"red":1,"green":0.23,"blue":0.19,"alpha":1},
        "lineWidth": 4, "opacity": 1, "cornerRadius": 16, "arrowHead": {"standard":{}},
        "fontSize": 24, "mosaicBlockSize": 16, "blurRadius": 12,
        "dashed": false, "shadow": false, "outline": false, "curvature": 0,
        "textOutline": true, "watermarkAngle": -45, "watermarkSpacing": 1, "watermarkOffset": [0,0]})");
    EXPECT_EQ(json, expected);
}

TEST(AnnotationStyleTest, EveryFieldTakesPartInEqualityAndRoundTrips)
{
    const AnnotationStyle full = everyFieldSet();
    const nlohmann::json json = toJson(full);
    EXPECT_EQ(keysOf(json).size(), 27u);
    const auto read = styleFromJson(nlohmann::json::parse(json.dump()), {});
    ASSERT_TRUE(read.has_value()) << read.error().debugDescription;
    EXPECT_EQ(*read, full);
    EXPECT_EQ(hashValue(*read), hashValue(full));

    // Dropping any one key of the full form yields a different style (or a failed read): no field
    // is left out of the reader or of equality.
    for (const std::string& key : keysOf(json)) {
        nlohmann::json without = json;
        without.erase(key);
        const auto partial = styleFromJson(without, {});
        if (partial) {
            EXPECT_NE(*partial, full) << key;
        }
    }
}

TEST(AnnotationStyleTest, AbsentDiffersFromEmptyOrZero)
{
    AnnotationStyle empty;
    empty.midPoints = std::vector<Point>{};
    EXPECT_NE(empty, AnnotationStyle::defaultStyle());
    EXPECT_EQ(toJson(empty)["midPoints"], nlohmann::json::array());
    const auto read = styleFromJson(toJson(empty), {});
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(read->midPoints.has_value());
    EXPECT_TRUE(read->midPoints->empty());

    AnnotationStyle turned;
    turned.rotation = 0;
    EXPECT_NE(turned, AnnotationStyle::defaultStyle());
}

TEST(AnnotationStyleTest, ResolvedLeaderWidthFallsBackOnlyWhenAbsent)
{
    AnnotationStyle s;
    EXPECT_EQ(s.resolvedLeaderWidth(), 8);
    for (const double width : {0.0, -3.0, 12.0}) {
        s.leaderWidth = width;
        EXPECT_EQ(s.resolvedLeaderWidth(), width);
    }
}

TEST(AnnotationStyleJsonTest, OptionalKeysMayBeNullAndRequiredOnesMayNotBeMissing)
{
    nlohmann::json json = toJson(AnnotationStyle::defaultStyle());
    json["fillColor"] = nullptr;
    json["rotation"] = nullptr;
    json["somethingNew"] = 3;
    const auto read = styleFromJson(json, {});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, AnnotationStyle::defaultStyle());

    struct Case {
        const char* key;
        nlohmann::json value; // null: the key is removed
        DecodingError::Kind kind;
    };
    const std::vector<Case> cases{
        {"dashed", nullptr, DecodingError::Kind::keyNotFound},
        {"curvature", nullptr, DecodingError::Kind::keyNotFound},
        {"watermarkOffset", nullptr, DecodingError::Kind::keyNotFound},
        {"lineWidth", "4", DecodingError::Kind::typeMismatch},
        {"midPoints", nlohmann::json::parse("[[1]]"), DecodingError::Kind::dataCorrupted},
        {"fillColor", "red", DecodingError::Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        nlohmann::json changed = toJson(AnnotationStyle::defaultStyle());
        if (c.value.is_null())
            changed.erase(c.key);
        else
            changed[c.key] = c.value;
        const auto failed = styleFromJson(changed, {"style"});
        ASSERT_FALSE(failed.has_value()) << c.key;
        EXPECT_EQ(failed.error().kind, c.kind) << c.key << ": " << failed.error().debugDescription;
    }
}

TEST(AnnotationStyleJsonTest, ArrowHeadNamesExactlyOneCase)
{
    struct Case {
        const char* json;
        std::optional<ArrowHeadStyle> head;
        const char* description;
    };
    for (const Case& c :
         {Case{R"({"none":{}})", ArrowHeadStyle::none, ""},
          Case{R"({"standard":{"ignored":1}})", ArrowHeadStyle::standard, ""},
          Case{R"({"none":{},"extra":1})", ArrowHeadStyle::none, ""},
          Case{R"({"none":{},"standard":{}})", std::nullopt, "Invalid number of keys found, expected one."},
          Case{R"({})", std::nullopt, "Invalid number of keys found, expected one."},
          Case{R"("none")", std::nullopt, ""}, Case{R"({"none":1})", std::nullopt, ""}}) {
        nlohmann::json style = toJson(AnnotationStyle::defaultStyle());
        style["arrowHead"] = nlohmann::json::parse(c.json);
        const auto read = styleFromJson(style, {});
        if (c.head) {
            ASSERT_TRUE(read.has_value()) << c.json;
            EXPECT_EQ(read->arrowHead, *c.head) << c.json;
            EXPECT_EQ(toJson(*c.head).dump(),
                      *c.head == ArrowHeadStyle::none ? R"({"none":{}})" : R"({"standard":{}})");
            continue;
        }
        ASSERT_FALSE(read.has_value()) << c.json;
        EXPECT_EQ(read.error().kind, DecodingError::Kind::typeMismatch) << c.json;
        if (*c.description) {
            EXPECT_EQ(read.error().debugDescription, c.description) << c.json;
        }
    }
}

} // namespace annotation_style_test
} // namespace tulvo::annotation
