#include "core/CategoryRule.h"

#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using tulvo::AppRef;
using tulvo::CategoryPredicate;
using tulvo::CategoryRule;
using tulvo::ClipKind;
using tulvo::ClipSubkind;
using tulvo::DateRangeRule;
using tulvo::DecodingError;

namespace {

using P = CategoryPredicate;
using Combinator = CategoryRule::Combinator;

const P kAppPredicate = P::app({AppRef{u"org.kde.kate"_qs, std::nullopt}});

} // namespace

TEST(CategoryRule, MatchAllIsTheEmptyAllRuleAndAnyEmptyRuleIsMatchAll)
{
    EXPECT_EQ(CategoryRule::matchAll().combinator, Combinator::all);
    EXPECT_TRUE(CategoryRule::matchAll().predicates.empty());
    EXPECT_TRUE(CategoryRule::matchAll().isMatchAll());
    EXPECT_TRUE((CategoryRule{Combinator::any, {}}.isMatchAll()));
    EXPECT_NE((CategoryRule{Combinator::any, {}}), CategoryRule::matchAll());
    // One predicate is enough, effective or not.
    EXPECT_FALSE((CategoryRule{Combinator::all, {P::kind({})}}.isMatchAll()));
    EXPECT_FALSE((CategoryRule{Combinator::any, {P::isSnippet()}}.isMatchAll()));
}

TEST(CategoryRule, CombinatorsUseTheirRawNames)
{
    EXPECT_EQ(tulvo::rawName(Combinator::all), u"all");
    EXPECT_EQ(tulvo::rawName(Combinator::any), u"any");
    EXPECT_EQ(tulvo::fromRaw<CategoryRule::Combinator>(u"any"), Combinator::any);
    EXPECT_EQ(tulvo::fromRaw<CategoryRule::Combinator>(u"All"), std::nullopt);
}

TEST(CategoryRule, EncodesBothKeysInOrderAndRoundTrips)
{
    EXPECT_EQ(CategoryRule::matchAll().toJson().dump(), R"({"combinator":"all","predicates":[]})");

    const std::vector<CategoryRule> rules = {
        CategoryRule::matchAll(),
        CategoryRule{Combinator::any, {}},
        CategoryRule{Combinator::any,
                     {P::kind({ClipKind::text}), P::subkind({ClipSubkind::code}), kAppPredicate,
                      P::dateRange(DateRangeRule::olderThanDays(-2)), P::textContains(u"  x "_qs),
                      P::isSnippet(), P::sizeAtLeastKB(1), P::manualCategory(u"ID"_qs), P::type({}, {})}},
    };
    for (const CategoryRule& rule : rules) {
        auto decoded = CategoryRule::fromJson(nlohmann::json::parse(rule.toJson().dump()));
        ASSERT_TRUE(decoded.has_value()) << rule.toJson().dump();
        EXPECT_EQ(*decoded, rule);
    }
}

TEST(CategoryRule, DecodesCompletelyOrNotAtAll)
{
    auto anyEmpty = CategoryRule::fromJson(nlohmann::json::parse(R"({"predicates":[],"combinator":"any"})"));
    ASSERT_TRUE(anyEmpty.has_value());
    EXPECT_EQ(*anyEmpty, (CategoryRule{Combinator::any, {}}));
    EXPECT_TRUE(anyEmpty->isMatchAll());

    using Kind = DecodingError::Kind;
    struct Case {
        const char* json;
        Kind kind;
        std::vector<std::string> path;
    };
    const Case cases[] = {
        {R"({"predicates":[]})", Kind::keyNotFound, {}},
        {R"({"combinator":"all"})", Kind::keyNotFound, {}},
        {R"({"combinator":"none","predicates":[]})", Kind::dataCorrupted, {"combinator"}},
        {R"({"combinator":"ALL","predicates":[]})", Kind::dataCorrupted, {"combinator"}},
        {R"({"combinator":null,"predicates":[]})", Kind::valueNotFound, {"combinator"}},
        {R"({"combinator":"all","predicates":{}})", Kind::typeMismatch, {"predicates"}},
        {R"({"combinator":"all","predicates":[{"isSnippet":{}},{"kind":{"_0":["hologram"]}}]})",
         Kind::dataCorrupted,
         {"predicates", "Index 1", "kind", "_0", "Index 0"}},
        {R"({"combinator":"all","predicates":[{}]})", Kind::typeMismatch, {"predicates", "Index 0"}},
        {R"("all")", Kind::typeMismatch, {}},
    };
    for (const Case& c : cases) {
        auto decoded = CategoryRule::fromJson(nlohmann::json::parse(c.json));
        ASSERT_FALSE(decoded.has_value()) << c.json;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.json;
        EXPECT_EQ(decoded.error().codingPath, c.path) << c.json;
    }
}

TEST(CategoryRule, MigratesLegacyKindAndSubkindPredicates)
{
    struct Case {
        const char* name;
        CategoryRule rule;
        CategoryRule expected;
    };
    const Case cases[] = {
        {"all: replaced in place",
         CategoryRule{Combinator::all,
                      {P::kind({ClipKind::image}), kAppPredicate, P::subkind({ClipSubkind::code})}},
         CategoryRule{Combinator::all,
                      {P::type({ClipKind::image}, {}), kAppPredicate, P::type({}, {ClipSubkind::code})}}},
        {"any: merged at the first legacy predicate",
         CategoryRule{Combinator::any,
                      {kAppPredicate, P::kind({ClipKind::text, ClipKind::html}),
                       P::subkind({ClipSubkind::link}), P::kind({ClipKind::html, ClipKind::image})}},
         CategoryRule{Combinator::any,
                      {kAppPredicate,
                       P::type({ClipKind::text, ClipKind::html, ClipKind::image}, {ClipSubkind::link})}}},
        {"any: a single remaining predicate takes all",
         CategoryRule{Combinator::any, {P::kind({ClipKind::text}), P::subkind({ClipSubkind::code})}},
         CategoryRule{Combinator::all, {P::type({ClipKind::text}, {ClipSubkind::code})}}},
        {"any: repeats inside one list stay, repeats across lists go",
         CategoryRule{Combinator::any,
                      {P::kind({ClipKind::text, ClipKind::text}), P::isSnippet(),
                       P::kind({ClipKind::text, ClipKind::link, ClipKind::link})}},
         CategoryRule{Combinator::any,
                      {P::type({ClipKind::text, ClipKind::text, ClipKind::link, ClipKind::link}, {}),
                       P::isSnippet()}}},
        {"any: empty legacy lists still fold into one type",
         CategoryRule{Combinator::any, {P::kind({}), P::subkind({})}},
         CategoryRule{Combinator::all, {P::type({}, {})}}},
        {"all: existing type predicates stay",
         CategoryRule{Combinator::all, {P::type({ClipKind::link}, {}), P::subkind({})}},
         CategoryRule{Combinator::all, {P::type({ClipKind::link}, {}), P::type({}, {})}}},
        {"any without legacy predicates is unchanged",
         CategoryRule{Combinator::any, {P::type({ClipKind::color}, {ClipSubkind::color})}},
         CategoryRule{Combinator::any, {P::type({ClipKind::color}, {ClipSubkind::color})}}},
        {"empty any is unchanged", CategoryRule{Combinator::any, {}}, CategoryRule{Combinator::any, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rule.migratingLegacyTypePredicates(), c.expected) << c.name;
        EXPECT_EQ(c.expected.migratingLegacyTypePredicates(), c.expected) << c.name << " (again)";
    }
}

TEST(CategoryRule, EqualRulesShareAHashAndDistinctOnesAreDistinctKeys)
{
    const std::vector<CategoryRule> distinct = {
        CategoryRule{Combinator::all, {}},
        CategoryRule{Combinator::any, {}},
        CategoryRule{Combinator::all, {P::isSnippet()}},
        CategoryRule{Combinator::any, {P::isSnippet()}},
        CategoryRule{Combinator::all, {P::isSnippet(), kAppPredicate}},
        CategoryRule{Combinator::all, {kAppPredicate, P::isSnippet()}},
    };
    std::unordered_set<CategoryRule> stdSet(distinct.begin(), distinct.end());
    QSet<CategoryRule> qtSet(distinct.begin(), distinct.end());
    EXPECT_EQ(stdSet.size(), distinct.size());
    EXPECT_EQ(static_cast<std::size_t>(qtSet.size()), distinct.size());
    const CategoryRule copy{Combinator::all,
                            {P::app({AppRef{u"org.kde.kate"_qs, std::nullopt}}), P::isSnippet()}};
    EXPECT_EQ(std::hash<CategoryRule>{}(copy), std::hash<CategoryRule>{}(distinct[5]));
    EXPECT_TRUE(qtSet.contains(copy));
}
