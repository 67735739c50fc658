#include "core/CategoryPredicate.h"

#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <unordered_set>

using tulvo::AppRef;
using tulvo::CategoryPredicate;
using tulvo::ClipKind;
using tulvo::ClipSubkind;
using tulvo::DateRangeRule;
using tulvo::DecodingError;

namespace {

using P = CategoryPredicate;

// Parsed value of an encoding, for comparison by value.
nlohmann::json predicateEncoded(const CategoryPredicate& p)
{
    return nlohmann::json::parse(p.toJson().dump());
}

} // namespace

TEST(CategoryPredicate, DecodesEveryCaseFromItsStoredFormAndEncodesBackToIt)
{
    struct Case {
        const char* json;
        CategoryPredicate expected;
    };
    const Case cases[] = {
        {R"({"kind":{"_0":[]}})", P::kind({})},
        {R"({"kind":{"_0":["text","richText","html","image","fileURL","color","link","other"]}})",
         P::kind({ClipKind::text, ClipKind::richText, ClipKind::html, ClipKind::image, ClipKind::fileURL,
                  ClipKind::color, ClipKind::link, ClipKind::other})},
        {R"({"subkind":{"_0":["code","none","imageFile","code"]}})",
         P::subkind({ClipSubkind::code, ClipSubkind::none, ClipSubkind::imageFile, ClipSubkind::code})},
        {R"({"type":{"kinds":["image"],"subkinds":["imageFile"]}})",
         P::type({ClipKind::image}, {ClipSubkind::imageFile})},
        {R"({"type":{"kinds":[],"subkinds":[]}})", P::type({}, {})},
        {R"({"app":{"_0":[{"bundleID":"org.kde.kate","name":"Kate"},{"name":"Firefox"},{}]}})",
         P::app({AppRef{u"org.kde.kate"_qs, u"Kate"_qs}, AppRef{std::nullopt, u"Firefox"_qs}, AppRef{}})},
        {R"({"dateRange":{"_0":{"today":{}}}})", P::dateRange(DateRangeRule::today())},
        {R"({"dateRange":{"_0":{"lastDays":{"_0":7}}}})", P::dateRange(DateRangeRule::lastDays(7))},
        {R"({"dateRange":{"_0":{"lastDays":{"_0":-3}}}})", P::dateRange(DateRangeRule::lastDays(-3))},
        {R"({"dateRange":{"_0":{"olderThanDays":{"_0":30}}}})",
         P::dateRange(DateRangeRule::olderThanDays(30))},
        {R"({"textContains":{"_0":"  Ünïcode \n"}})", P::textContains(u"  Ünïcode \n"_qs)},
        {R"({"textContains":{"_0":""}})", P::textContains(QString())},
        {R"({"isSnippet":{}})", P::isSnippet()},
        {R"({"sizeAtLeastKB":{"_0":9007199254740991}})", P::sizeAtLeastKB(9007199254740991)},
        {R"({"sizeAtLeastKB":{"_0":-9223372036854775808}})",
         P::sizeAtLeastKB(std::numeric_limits<std::int64_t>::min())},
        {R"({"sizeAtLeastKB":{"_0":9223372036854775807}})",
         P::sizeAtLeastKB(std::numeric_limits<std::int64_t>::max())},
        {R"({"manualCategory":{"_0":"5F0C6C1E-7A4B-4C8E-9A71-3E2B1D0C9F88"}})",
         P::manualCategory(u"5F0C6C1E-7A4B-4C8E-9A71-3E2B1D0C9F88"_qs)},
    };
    for (const Case& c : cases) {
        const nlohmann::json stored = nlohmann::json::parse(c.json);
        auto decoded = CategoryPredicate::fromJson(stored);
        ASSERT_TRUE(decoded.has_value()) << c.json << ": " << decoded.error().debugDescription;
        EXPECT_EQ(*decoded, c.expected) << c.json;
        EXPECT_EQ(predicateEncoded(c.expected), stored) << c.json;
    }
}

TEST(CategoryPredicate, IgnoresKeysBesideTheCaseAndBesideThePayload)
{
    struct Case {
        const char* json;
        CategoryPredicate expected;
    };
    const Case cases[] = {
        {R"({"kind":{"_0":["text"]},"note":"x"})", P::kind({ClipKind::text})},
        {R"({"isSnippet":{"_0":1,"x":null}})", P::isSnippet()},
        {R"({"dateRange":{"_0":{"today":{"x":1}},"y":2}})", P::dateRange(DateRangeRule::today())},
        {R"({"type":{"subkinds":["code"],"extra":[],"kinds":[]}})", P::type({}, {ClipSubkind::code})},
        {R"({"app":{"_0":[{"name":null,"bundleID":null,"path":"/usr/bin/x"}]}})", P::app({AppRef{}})},
    };
    for (const Case& c : cases) {
        auto decoded = CategoryPredicate::fromJson(nlohmann::json::parse(c.json));
        ASSERT_TRUE(decoded.has_value()) << c.json;
        EXPECT_EQ(*decoded, c.expected) << c.json;
    }
}

TEST(CategoryPredicate, DecodingIsStrict)
{
    using Kind = DecodingError::Kind;
    struct Case {
        const char* json;
        Kind kind;
        std::vector<std::string> path;
    };
    const Case cases[] = {
        {R"({"isSnippet":true})", Kind::typeMismatch, {"isSnippet"}},
        {R"({"isSnippet":null})", Kind::valueNotFound, {"isSnippet"}},
        {R"({"isSnippet":[]})", Kind::typeMismatch, {"isSnippet"}},
        {R"("isSnippet")", Kind::typeMismatch, {}},
        {R"(null)", Kind::valueNotFound, {}},
        {R"({"type":{"kinds":["image"]}})", Kind::keyNotFound, {"type"}},
        {R"({"type":{"kinds":["image"],"subkinds":null}})", Kind::valueNotFound, {"type", "subkinds"}},
        {R"({"kind":{}})", Kind::keyNotFound, {"kind"}},
        {R"({"kind":{"_0":"text"}})", Kind::typeMismatch, {"kind", "_0"}},
        {R"({"kind":{"_0":["text","hologram"]}})", Kind::dataCorrupted, {"kind", "_0", "Index 1"}},
        {R"({"subkind":{"_0":["Code"]}})", Kind::dataCorrupted, {"subkind", "_0", "Index 0"}},
        {R"({"kind":{"_0":[1]}})", Kind::typeMismatch, {"kind", "_0", "Index 0"}},
        {R"({"app":{"_0":[{},{"name":5}]}})", Kind::typeMismatch, {"app", "_0", "Index 1", "name"}},
        {R"({"app":{"_0":["Kate"]}})", Kind::typeMismatch, {"app", "_0", "Index 0"}},
        {R"({"dateRange":{"_0":{"lastDays":{}}}})", Kind::keyNotFound, {"dateRange", "_0", "lastDays"}},
        {R"({"dateRange":{"_0":{"lastDays":{"_0":1.5}}}})",
         Kind::dataCorrupted,
         {"dateRange", "_0", "lastDays", "_0"}},
        {R"({"dateRange":{"_0":{"today":[]}}})", Kind::typeMismatch, {"dateRange", "_0", "today"}},
        {R"({"dateRange":{"_0":null}})", Kind::valueNotFound, {"dateRange", "_0"}},
        {R"({"dateRange":{}})", Kind::keyNotFound, {"dateRange"}},
        {R"({"textContains":{"_0":5}})", Kind::typeMismatch, {"textContains", "_0"}},
        {R"({"textContains":{"_0":null}})", Kind::valueNotFound, {"textContains", "_0"}},
        {R"({"sizeAtLeastKB":{"_0":"5"}})", Kind::typeMismatch, {"sizeAtLeastKB", "_0"}},
        {R"({"sizeAtLeastKB":{"_0":true}})", Kind::typeMismatch, {"sizeAtLeastKB", "_0"}},
        {R"({"sizeAtLeastKB":{"_0":9223372036854775808}})", Kind::dataCorrupted, {"sizeAtLeastKB", "_0"}},
        {R"({"sizeAtLeastKB":{"_0":1e3}})", Kind::dataCorrupted, {"sizeAtLeastKB", "_0"}},
        {R"({"manualCategory":{"_0":[]}})", Kind::typeMismatch, {"manualCategory", "_0"}},
    };
    for (const Case& c : cases) {
        auto decoded = CategoryPredicate::fromJson(nlohmann::json::parse(c.json));
        ASSERT_FALSE(decoded.has_value()) << c.json;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.json << ": " << decoded.error().debugDescription;
        EXPECT_EQ(decoded.error().codingPath, c.path) << c.json;
    }
}

TEST(CategoryPredicate, RequiresExactlyOneCaseName)
{
    const char* cases[] = {
        R"({"kind":{"_0":["text"]},"subkind":{"_0":["code"]}})",
        R"({})",
        R"({"note":{}})",
        R"({"isSnippet":{},"manualCategory":{"_0":"x"}})",
        R"({"dateRange":{"_0":{"today":{},"lastDays":{"_0":1}}}})",
        R"({"dateRange":{"_0":{"yesterday":{}}}})",
    };
    for (const char* json : cases) {
        auto decoded = CategoryPredicate::fromJson(nlohmann::json::parse(json), {"predicates", "Index 0"});
        ASSERT_FALSE(decoded.has_value()) << json;
        EXPECT_EQ(decoded.error().kind, DecodingError::Kind::typeMismatch) << json;
        EXPECT_EQ(decoded.error().debugDescription, "Invalid number of keys found, expected one.") << json;
        EXPECT_EQ(decoded.error().codingPath.front(), "predicates") << json;
    }
}

TEST(CategoryPredicate, AppRefDerivesItsIdAndDisplayName)
{
    struct Case {
        AppRef ref;
        QString id;
        QString displayName;
    };
    const Case cases[] = {
        {AppRef{u"org.kde.kate"_qs, u"Kate"_qs}, u"org.kde.kate"_qs, u"Kate"_qs},
        {AppRef{u"org.kde.kate"_qs, std::nullopt}, u"org.kde.kate"_qs, u"org.kde.kate"_qs},
        {AppRef{std::nullopt, u"Kate"_qs}, u"Kate"_qs, u"Kate"_qs},
        {AppRef{}, QString(), u"Unknown app"_qs},
        {AppRef{u""_qs, u""_qs}, QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ref.id(), c.id);
        EXPECT_EQ(c.ref.displayName(), c.displayName);
    }
}

TEST(CategoryPredicate, WritesKeysInTheirOrderAndLeavesAbsentAppFieldsOut)
{
    EXPECT_EQ(AppRef(std::nullopt, u"Kate"_qs).toJson().dump(), R"({"name":"Kate"})");
    EXPECT_EQ(AppRef(u"org.kde.kate"_qs, std::nullopt).toJson().dump(), R"({"bundleID":"org.kde.kate"})");
    EXPECT_EQ(AppRef{}.toJson().dump(), "{}");
    EXPECT_EQ(P::app({AppRef{u"b"_qs, u"n"_qs}}).toJson().dump(),
              R"({"app":{"_0":[{"bundleID":"b","name":"n"}]}})");
    EXPECT_EQ(P::type({}, {}).toJson().dump(), R"({"type":{"kinds":[],"subkinds":[]}})");
    EXPECT_EQ(P::isSnippet().toJson().dump(), R"({"isSnippet":{}})");
    EXPECT_EQ(P::dateRange(DateRangeRule::lastDays(7)).toJson().dump(),
              R"({"dateRange":{"_0":{"lastDays":{"_0":7}}}})");
}

TEST(CategoryPredicate, EqualityFollowsCaseAndPayloadInOrder)
{
    EXPECT_NE(P::kind({ClipKind::text, ClipKind::image}), P::kind({ClipKind::image, ClipKind::text}));
    EXPECT_NE(P::kind({ClipKind::link}), P::type({ClipKind::link}, {}));
    EXPECT_NE(P::kind({}), P::subkind({}));
    EXPECT_NE(P::dateRange(DateRangeRule::lastDays(3)), P::dateRange(DateRangeRule::olderThanDays(3)));
    EXPECT_NE(P::app({AppRef{std::nullopt, u"x"_qs}}), P::app({AppRef{u"x"_qs, std::nullopt}}));
    EXPECT_NE(P::manualCategory(u"a"_qs), P::manualCategory(u"A"_qs));
    EXPECT_EQ(P::app({AppRef{u"b"_qs, u"n"_qs}}), P::app({AppRef{u"b"_qs, u"n"_qs}}));
}

TEST(CategoryPredicate, DistinctValuesAreDistinctSetMembers)
{
    const std::vector<CategoryPredicate> distinct = {
        P::kind({ClipKind::text, ClipKind::image}),
        P::kind({ClipKind::image, ClipKind::text}),
        P::kind({}),
        P::subkind({}),
        P::type({}, {}),
        P::type({ClipKind::link}, {}),
        P::type({}, {ClipSubkind::link}),
        P::app({}),
        P::app({AppRef{}}),
        P::app({AppRef{u""_qs, std::nullopt}}),
        P::app({AppRef{std::nullopt, u""_qs}}),
        P::dateRange(DateRangeRule::today()),
        P::dateRange(DateRangeRule::lastDays(0)),
        P::dateRange(DateRangeRule::olderThanDays(0)),
        P::textContains(u""_qs),
        P::textContains(u" "_qs),
        P::isSnippet(),
        P::sizeAtLeastKB(0),
        P::sizeAtLeastKB(1),
        P::manualCategory(u""_qs),
        P::manualCategory(u"a"_qs),
    };
    std::unordered_set<CategoryPredicate> stdSet(distinct.begin(), distinct.end());
    QSet<CategoryPredicate> qtSet(distinct.begin(), distinct.end());
    EXPECT_EQ(stdSet.size(), distinct.size());
    EXPECT_EQ(static_cast<std::size_t>(qtSet.size()), distinct.size());

    // Equal values built apart hash alike.
    for (const CategoryPredicate& p : distinct) {
        auto copy = CategoryPredicate::fromJson(predicateEncoded(p));
        ASSERT_TRUE(copy.has_value());
        EXPECT_TRUE(stdSet.contains(*copy));
        EXPECT_TRUE(qtSet.contains(*copy));
    }
}
