#include "core/FilterCategory.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using tulvo::CategoryKind;
using tulvo::CategoryPredicate;
using tulvo::CategoryRule;
using tulvo::CategorySeeding;
using tulvo::ClipKind;
using tulvo::ClipSubkind;
using tulvo::DateRangeRule;
using tulvo::DecodingError;
using tulvo::FilterCategory;

namespace {

using P = CategoryPredicate;
using Combinator = CategoryRule::Combinator;

FilterCategory builtinNamed(QStringView id)
{
    return *FilterCategory::builtinDefault(id);
}

FilterCategory userCategory(const QString& id, const QString& name)
{
    return FilterCategory{id,    name,  u"tag"_qs,           std::nullopt,
                          false, false, CategoryKind::smart, CategoryRule{Combinator::all, {P::isSnippet()}}};
}

QStringList idsOf(const std::vector<FilterCategory>& categories)
{
    QStringList ids;
    for (const FilterCategory& c : categories)
        ids << c.id;
    return ids;
}

} // namespace

TEST(FilterCategory, BuiltinDefaultsAreTheNineTabsInOrder)
{
    using K = ClipKind;
    using S = ClipSubkind;
    struct Row {
        const char16_t* id;
        const char16_t* name;
        const char16_t* symbol;
        bool hidden;
        std::vector<CategoryPredicate> predicates;
    };
    const Row rows[] = {
        {u"all", u"All", u"doc.on.clipboard", false, {}},
        {u"snippets", u"Snippets", u"star", false, {P::isSnippet()}},
        {u"today", u"Today", u"clock", true, {P::dateRange(DateRangeRule::today())}},
        {u"text", u"Text", u"text.alignleft", false, {P::type({K::text, K::html, K::richText, K::link}, {})}},
        {u"image", u"Images", u"photo", false, {P::type({K::image}, {S::imageFile})}},
        {u"file", u"Files", u"folder", false, {P::type({K::fileURL}, {})}},
        {u"link", u"Links", u"link", true, {P::type({K::link}, {S::link})}},
        {u"color", u"Colors", u"paintpalette", true, {P::type({K::color}, {S::color})}},
        {u"other", u"Other", u"circle.grid.2x2", true, {P::type({K::other}, {})}},
    };
    const auto& defaults = FilterCategory::builtinDefaults();
    ASSERT_EQ(defaults.size(), std::size(rows));
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        const Row& row = rows[i];
        const FilterCategory expected{QString::fromUtf16(row.id),
                                      QString::fromUtf16(row.name),
                                      QString::fromUtf16(row.symbol),
                                      std::nullopt,
                                      true,
                                      row.hidden,
                                      CategoryKind::smart,
                                      CategoryRule{Combinator::all, row.predicates}};
        EXPECT_EQ(defaults[i], expected) << i;
        EXPECT_EQ(FilterCategory::builtinDefault(defaults[i].id), expected);
    }
    EXPECT_EQ(FilterCategory::builtinDefault(u"All"), std::nullopt);
    EXPECT_EQ(FilterCategory::builtinDefault(u""), std::nullopt);
    EXPECT_EQ(&FilterCategory::builtinDefaults(), &defaults);

    QStringList shown;
    for (const FilterCategory& c : defaults) {
        if (!c.isHidden) shown << c.id;
    }
    EXPECT_EQ(shown, (QStringList{u"all"_qs, u"snippets"_qs, u"text"_qs, u"image"_qs, u"file"_qs}));
}

TEST(FilterCategory, PermissionsFollowIdAndKind)
{
    const FilterCategory manual = FilterCategory::newManual(u"Work"_qs, u"folder"_qs, std::nullopt);
    const FilterCategory custom =
        FilterCategory::newCustom(u"Mine"_qs, u"tag"_qs, std::nullopt, CategoryRule::matchAll());
    FilterCategory manualNamedLikeBuiltin = manual;
    manualNamedLikeBuiltin.id = u"today"_qs;

    struct Case {
        FilterCategory category;
        bool canHide, canDelete, canEditRule, isManual, manualSnippetOrder;
    };
    const Case cases[] = {
        {builtinNamed(u"all"), false, false, false, false, false},
        {builtinNamed(u"snippets"), true, false, false, false, true},
        {builtinNamed(u"today"), true, true, true, false, false},
        {builtinNamed(u"other"), true, true, true, false, false},
        {custom, true, true, true, false, false},
        {manual, true, true, false, true, false},
        {manualNamedLikeBuiltin, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        const std::string id = c.category.id.toStdString();
        EXPECT_EQ(c.category.canHide(), c.canHide) << id;
        EXPECT_EQ(c.category.canDelete(), c.canDelete) << id;
        EXPECT_EQ(c.category.canEditRule(), c.canEditRule) << id;
        EXPECT_EQ(c.category.isManual(), c.isManual) << id;
        EXPECT_EQ(c.category.usesManualSnippetOrder(), c.manualSnippetOrder) << id;
    }
}

TEST(FilterCategory, NewCategoriesGetFreshUpperCaseUUIDs)
{
    static const QRegularExpression uuid(
        u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_qs);

    const CategoryRule rule{Combinator::any, {P::textContains(u"x"_qs)}};
    const FilterCategory custom = FilterCategory::newCustom(
        u"Mine"_qs, FilterCategory::defaultCustomSymbol.toString(), u"#FF0000"_qs, rule);
    EXPECT_TRUE(uuid.match(custom.id).hasMatch()) << custom.id.toStdString();
    EXPECT_EQ(custom.name, u"Mine");
    EXPECT_EQ(custom.symbol, u"line.3.horizontal.decrease.circle");
    EXPECT_EQ(custom.tint, u"#FF0000"_qs);
    EXPECT_FALSE(custom.isBuiltin);
    EXPECT_FALSE(custom.isHidden);
    EXPECT_EQ(custom.kind, CategoryKind::smart);
    EXPECT_EQ(custom.rule, rule);

    const FilterCategory first =
        FilterCategory::newManual(u"Work"_qs, FilterCategory::defaultManualSymbol.toString(), std::nullopt);
    const FilterCategory second = FilterCategory::newManual(u"Work"_qs, u"folder"_qs, std::nullopt);
    EXPECT_TRUE(uuid.match(first.id).hasMatch()) << first.id.toStdString();
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.symbol, u"folder");
    EXPECT_EQ(first.kind, CategoryKind::manual);
    EXPECT_FALSE(first.isBuiltin);
    EXPECT_FALSE(first.isHidden);
    EXPECT_EQ(first.rule, (CategoryRule{Combinator::all, {P::manualCategory(first.id)}}));
}

TEST(FilterCategory, EncodesTheStoredFormAndLeavesANoneTintOut)
{
    FilterCategory category = builtinNamed(u"snippets");
    EXPECT_EQ(category.toJson().dump(),
              R"({"id":"snippets","name":"Snippets","symbol":"star","isBuiltin":true,"isHidden":false,)"
              R"("kind":"smart","rule":{"combinator":"all","predicates":[{"isSnippet":{}}]}})");
    category.tint = u"blue"_qs;
    EXPECT_EQ(nlohmann::json::parse(category.toJson().dump())["tint"], "blue");
    EXPECT_EQ(category.toJson().begin().key(), "id");
    EXPECT_EQ(std::next(category.toJson().begin(), 3).key(), "tint");
}

TEST(FilterCategory, MissingOptionalKeysTakeTheirDefaults)
{
    auto decoded = FilterCategory::fromJson(nlohmann::json::parse(
        R"({"id":"X","name":"Mine","symbol":"tag","isBuiltin":false,"rule":{"combinator":"all","predicates":[]}})"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, (FilterCategory{u"X"_qs, u"Mine"_qs, u"tag"_qs, std::nullopt, false, false,
                                        CategoryKind::smart, CategoryRule::matchAll()}));

    auto withNulls = FilterCategory::fromJson(nlohmann::json::parse(
        R"({"id":"X","name":"","symbol":"","tint":null,"isBuiltin":true,"isHidden":null,"kind":null,)"
        R"("rule":{"combinator":"any","predicates":[]},"extra":1})"));
    ASSERT_TRUE(withNulls.has_value());
    EXPECT_EQ(withNulls->tint, std::nullopt);
    EXPECT_FALSE(withNulls->isHidden);
    EXPECT_EQ(withNulls->kind, CategoryKind::smart);
}

TEST(FilterCategory, RequiredKeysAndKnownValuesAreEnforced)
{
    using Kind = DecodingError::Kind;
    const std::string rule = R"("rule":{"combinator":"all","predicates":[]})";
    struct Case {
        std::string json;
        Kind kind;
        std::vector<std::string> path;
    };
    const Case cases[] = {
        {R"({"name":"n","symbol":"s","isBuiltin":false,)" + rule + "}", Kind::keyNotFound, {}},
        {R"({"id":"i","symbol":"s","isBuiltin":false,)" + rule + "}", Kind::keyNotFound, {}},
        {R"({"id":"i","name":"n","isBuiltin":false,)" + rule + "}", Kind::keyNotFound, {}},
        {R"({"id":"i","name":"n","symbol":"s",)" + rule + "}", Kind::keyNotFound, {}},
        {R"({"id":"i","name":"n","symbol":"s","isBuiltin":false})", Kind::keyNotFound, {}},
        {R"({"id":7,"name":"n","symbol":"s","isBuiltin":false,)" + rule + "}", Kind::typeMismatch, {"id"}},
        {R"({"id":"i","name":"n","symbol":"s","isBuiltin":"yes",)" + rule + "}",
         Kind::typeMismatch,
         {"isBuiltin"}},
        {R"({"id":"i","name":"n","symbol":"s","isBuiltin":false,"isHidden":1,)" + rule + "}",
         Kind::typeMismatch,
         {"isHidden"}},
        {R"({"id":"i","name":"n","symbol":"s","tint":1,"isBuiltin":false,)" + rule + "}",
         Kind::typeMismatch,
         {"tint"}},
        {R"({"id":"i","name":"n","symbol":"s","isBuiltin":false,"kind":"folder",)" + rule + "}",
         Kind::dataCorrupted,
         {"kind"}},
        {R"({"id":"i","name":"n","symbol":"s","isBuiltin":false,"rule":{"combinator":"all"}})",
         Kind::keyNotFound,
         {"rule"}},
        {R"({"id":"i","name":"n","symbol":"s","isBuiltin":false,"rule":null})",
         Kind::valueNotFound,
         {"rule"}},
    };
    for (const Case& c : cases) {
        auto decoded = FilterCategory::fromJson(nlohmann::json::parse(c.json));
        ASSERT_FALSE(decoded.has_value()) << c.json;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.json;
        EXPECT_EQ(decoded.error().codingPath, c.path) << c.json;
    }
}

TEST(FilterCategory, ListsRoundTripAndOneBadCategoryFailsTheWholeList)
{
    std::vector<FilterCategory> categories = FilterCategory::builtinDefaults();
    categories.push_back(FilterCategory::newManual(u"Wörk \"quoted\""_qs, u"folder"_qs, u"#00FF00"_qs));
    categories[2].isHidden = false;
    categories[3].rule = CategoryRule{Combinator::any, {P::kind({ClipKind::text}), P::sizeAtLeastKB(-1)}};

    const QByteArray data = FilterCategory::encodeList(categories);
    EXPECT_FALSE(data.contains('\n'));
    EXPECT_FALSE(data.contains(": "));
    auto decoded = FilterCategory::decodeList(data);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription;
    EXPECT_EQ(*decoded, categories);

    EXPECT_EQ(FilterCategory::encodeList({}), "[]");
    auto empty = FilterCategory::decodeList("[]");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // A kind this version does not know, deep inside the second category.
    const QByteArray laterVersion =
        R"([{"id":"all","name":"All","symbol":"s","isBuiltin":true,"rule":{"combinator":"all","predicates":[]}},)"
        R"({"id":"x","name":"n","symbol":"s","isBuiltin":false,)"
        R"("rule":{"combinator":"all","predicates":[{"type":{"kinds":["hologram"],"subkinds":[]}}]}}])";
    auto failed = FilterCategory::decodeList(laterVersion);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(failed.error().codingPath, (std::vector<std::string>{"Index 1", "rule", "predicates", "Index 0",
                                                                   "type", "kinds", "Index 0"}));

    for (const char* bad : {"", "[", "{\"id\":\"all\"}", "null", "[1]", "\xff"}) {
        EXPECT_FALSE(FilterCategory::decodeList(QByteArray(bad)).has_value()) << bad;
    }
}

TEST(FilterCategory, EqualityAndHashCoverAllFields)
{
    const FilterCategory base = userCategory(u"A"_qs, u"Mine"_qs);
    std::vector<FilterCategory> variants(7, base);
    variants[0].id = u"B"_qs;
    variants[1].name = u"mine"_qs;
    variants[2].symbol = u"star"_qs;
    variants[3].tint = u""_qs;
    variants[4].isBuiltin = true;
    variants[5].isHidden = true;
    variants[6].kind = CategoryKind::manual;
    FilterCategory ruleVariant = base;
    ruleVariant.rule.combinator = Combinator::any;
    variants.push_back(ruleVariant);

    std::unordered_set<FilterCategory> stdSet{base};
    QSet<FilterCategory> qtSet{base};
    for (const FilterCategory& v : variants) {
        EXPECT_NE(v, base);
        stdSet.insert(v);
        qtSet.insert(v);
    }
    EXPECT_EQ(stdSet.size(), variants.size() + 1);
    EXPECT_EQ(static_cast<std::size_t>(qtSet.size()), variants.size() + 1);
    EXPECT_TRUE(stdSet.contains(userCategory(u"A"_qs, u"Mine"_qs)));
}

TEST(FilterCategory, ResolvingNothingStoredGivesTheBuiltins)
{
    EXPECT_EQ(CategorySeeding::resolve(std::nullopt), FilterCategory::builtinDefaults());
    EXPECT_EQ(idsOf(CategorySeeding::resolve(std::vector<FilterCategory>{})),
              (QStringList{u"all"_qs, u"snippets"_qs}));
}

TEST(FilterCategory, ResolvingRestoresPinnedBuiltinsAtTheFront)
{
    const FilterCategory user = userCategory(u"U1"_qs, u"Mine"_qs);
    struct Case {
        std::vector<FilterCategory> stored;
        QStringList expected;
    };
    const Case cases[] = {
        {{builtinNamed(u"text"), user}, {u"all"_qs, u"snippets"_qs, u"text"_qs, u"U1"_qs}},
        {{builtinNamed(u"text"), builtinNamed(u"all")}, {u"snippets"_qs, u"text"_qs, u"all"_qs}},
        {{builtinNamed(u"snippets"), user}, {u"all"_qs, u"snippets"_qs, u"U1"_qs}},
        {{user, builtinNamed(u"snippets"), builtinNamed(u"all")}, {u"U1"_qs, u"snippets"_qs, u"all"_qs}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(CategorySeeding::resolve(c.stored)), c.expected);
}

TEST(FilterCategory, ResolvingMergesStoredBuiltinsWithTheirDefaults)
{
    FilterCategory all = builtinNamed(u"all");
    all.isHidden = true;
    all.name = u"Everything"_qs;
    all.rule = CategoryRule{Combinator::all, {P::isSnippet()}};
    all.kind = CategoryKind::manual;

    FilterCategory snippets = builtinNamed(u"snippets");
    snippets.isHidden = true;
    snippets.symbol = QString();
    snippets.rule = CategoryRule::matchAll();

    FilterCategory today = builtinNamed(u"today");
    today.name = QString();
    today.tint = u"orange"_qs;
    today.isHidden = false;
    today.rule = CategoryRule{Combinator::all, {P::dateRange(DateRangeRule::lastDays(2))}};

    FilterCategory image = builtinNamed(u"image");
    image.isBuiltin = false;
    image.kind = CategoryKind::manual;
    image.name = u"Pictures"_qs;
    image.symbol = u"camera"_qs;
    image.tint = u"red"_qs;
    image.isHidden = true;
    image.rule = CategoryRule{Combinator::any, {P::textContains(u"png"_qs), P::isSnippet()}};

    const auto resolved = CategorySeeding::resolve(std::vector{all, snippets, today, image});
    ASSERT_EQ(resolved.size(), 4u);

    EXPECT_EQ(resolved[0], (FilterCategory{u"all"_qs, u"Everything"_qs, u"doc.on.clipboard"_qs, std::nullopt,
                                           true, false, CategoryKind::smart, CategoryRule::matchAll()}));
    EXPECT_EQ(resolved[1], (FilterCategory{u"snippets"_qs, u"Snippets"_qs, u"star"_qs, std::nullopt, true,
                                           true, CategoryKind::smart, builtinNamed(u"snippets").rule}));
    EXPECT_EQ(resolved[2], (FilterCategory{u"today"_qs, u"Today"_qs, u"clock"_qs, u"orange"_qs, true, false,
                                           CategoryKind::smart, today.rule}));
    EXPECT_EQ(resolved[3], (FilterCategory{u"image"_qs, u"Pictures"_qs, u"camera"_qs, u"red"_qs, true, true,
                                           CategoryKind::smart, image.rule}));
}

TEST(FilterCategory, ResolvingDropsDuplicatesAndUnknownBuiltins)
{
    FilterCategory stale = userCategory(u"sparkles"_qs, u"Sparkles"_qs);
    stale.isBuiltin = true;
    const FilterCategory first = userCategory(u"U1"_qs, u"First"_qs);
    const FilterCategory again = userCategory(u"U1"_qs, u"Second"_qs);
    FilterCategory textAgain = builtinNamed(u"text");
    textAgain.name = u"Second text"_qs;

    const auto resolved =
        CategorySeeding::resolve(std::vector{builtinNamed(u"all"), builtinNamed(u"snippets"), stale, first,
                                             builtinNamed(u"text"), again, textAgain});
    EXPECT_EQ(idsOf(resolved), (QStringList{u"all"_qs, u"snippets"_qs, u"U1"_qs, u"text"_qs}));
    EXPECT_EQ(resolved[2].name, u"First");
    EXPECT_EQ(resolved[3].name, u"Text");
}

TEST(FilterCategory, ResolvingMigratesLegacyRules)
{
    FilterCategory legacy = userCategory(u"U1"_qs, u"Old"_qs);
    legacy.rule = CategoryRule{Combinator::any, {P::kind({ClipKind::text}), P::subkind({ClipSubkind::code})}};
    FilterCategory oldText = builtinNamed(u"text");
    oldText.rule = CategoryRule{Combinator::all, {P::kind({ClipKind::text})}};

    const auto resolved = CategorySeeding::resolve(std::vector{legacy, oldText});
    ASSERT_EQ(resolved.size(), 4u);
    EXPECT_EQ(resolved[2].rule,
              (CategoryRule{Combinator::all, {P::type({ClipKind::text}, {ClipSubkind::code})}}));
    EXPECT_EQ(resolved[3].rule, (CategoryRule{Combinator::all, {P::type({ClipKind::text}, {})}}));
}

TEST(FilterCategory, InjectsTheNewerBuiltinsBeforeOtherOnce)
{
    EXPECT_EQ(CategorySeeding::newerBuiltinIDs.size(), 2u);
    EXPECT_EQ(CategorySeeding::newerBuiltinIDs[0], u"link");
    EXPECT_EQ(CategorySeeding::newerBuiltinIDs[1], u"color");

    struct Case {
        QStringList stored;
        QStringList expected;
    };
    const Case cases[] = {
        {{u"all"_qs, u"snippets"_qs, u"text"_qs, u"other"_qs},
         {u"all"_qs, u"snippets"_qs, u"text"_qs, u"link"_qs, u"color"_qs, u"other"_qs}},
        {{u"all"_qs, u"link"_qs}, {u"all"_qs, u"link"_qs, u"color"_qs}},
        {{u"color"_qs, u"other"_qs, u"link"_qs}, {u"color"_qs, u"other"_qs, u"link"_qs}},
        {{u"color"_qs, u"all"_qs, u"other"_qs}, {u"color"_qs, u"all"_qs, u"link"_qs, u"other"_qs}},
        {{}, {u"link"_qs, u"color"_qs}},
    };
    for (const Case& c : cases) {
        std::vector<FilterCategory> stored;
        for (const QString& id : c.stored)
            stored.push_back(builtinNamed(id));
        const auto injected = CategorySeeding::injectingNewBuiltins(stored);
        EXPECT_EQ(idsOf(injected), c.expected) << c.stored.join(u',').toStdString();
        for (const FilterCategory& category : injected) {
            if (!c.stored.contains(category.id)) {
                EXPECT_EQ(category, builtinNamed(category.id));
            }
        }
    }
    const auto withBoth = CategorySeeding::resolve(std::nullopt);
    EXPECT_EQ(CategorySeeding::injectingNewBuiltins(withBoth), withBoth);
    EXPECT_TRUE(builtinNamed(u"link").isHidden);
    EXPECT_TRUE(builtinNamed(u"color").isHidden);
}
