#include "StoreFixture.h"

#include "storage/PageQuery.h"
#include "storage/RepresentationIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace tulvo::testing {
namespace {
namespace page_query_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr double kToday = 1'699'920'000.0;
constexpr double kNow = 1'700'000'000.0;

const std::string kColumns(PageQuery::columnList);
const std::string kTextGroup = "(clip_item.plain_text LIKE ? ESCAPE '\\' COLLATE NOCASE OR "
                               "clip_item.ocr_text LIKE ? ESCAPE '\\' COLLATE "
                               "NOCASE OR clip_item.preview LIKE ? ESCAPE '\\' COLLATE NOCASE OR "
                               "clip_item.custom_title LIKE ? ESCAPE '\\' "
                               "COLLATE NOCASE OR clip_item.source_name LIKE ? ESCAPE '\\' COLLATE NOCASE)";

db::Arguments repeated(const db::Value& value, int times)
{
    return db::Arguments(static_cast<std::size_t>(times), value);
}

db::Arguments concat(std::initializer_list<db::Arguments> parts)
{
    db::Arguments out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

CategoryRule allOf(std::vector<CategoryPredicate> predicates)
{
    return {CategoryRule::Combinator::all, std::move(predicates)};
}

} // namespace page_query_test
} // namespace

using namespace page_query_test;

TEST(PageQueryBuild, EmptyQueryIsTheRecentListWithTheLimitAsOnlyArgument)
{
    const auto statement = PageQuery::build({}, std::nullopt, false, 50, std::nullopt, kToday, kNow);
    EXPECT_EQ(statement.sql,
              "SELECT " + kColumns +
                  " FROM clip_item WHERE clip_item.deleted_at IS NULL ORDER BY clip_item.last_used_at "
                  "DESC, clip_item.id DESC LIMIT ?");
    EXPECT_EQ(statement.arguments, db::Arguments{std::int64_t{50}});
}

TEST(PageQueryBuild, TermsSearchOnePhraseOwnTextsThroughTheIndexThenFolderNames)
{
    const SearchQuery query{{QStringLiteral("foo"), QStringLiteral("bar")}, {}};
    const auto statement = PageQuery::build(query, std::nullopt, false, 10, std::nullopt, kToday, kNow);
    const QString pattern = QStringLiteral("%foo bar%");
    const std::string sortColumns = ", (clip_item.snippet_order IS NULL) AS snippet_unpositioned, "
                                    "clip_item.snippet_order AS snippet_position";
    const std::string order = " ORDER BY clip_item.last_used_at DESC, clip_item.id DESC LIMIT ?";
    EXPECT_EQ(
        statement.sql,
        "SELECT * FROM (SELECT " + kColumns + ", 0 AS match_rank" + sortColumns +
            " FROM clip_item WHERE clip_item.deleted_at IS NULL AND +clip_item.id IN (SELECT rowid FROM "
            "clip_search WHERE clip_search MATCH ?) AND " +
            kTextGroup + order + ") UNION ALL SELECT * FROM (SELECT " + kColumns + ", 1 AS match_rank" +
            sortColumns +
            " FROM clip_item WHERE clip_item.deleted_at IS NULL AND clip_item.is_snippet = 1 AND "
            "clip_item.snippet_folder_id IN (SELECT id FROM snippet_folder WHERE name LIKE ? ESCAPE '\\' "
            "COLLATE NOCASE) AND (CASE WHEN " +
            kTextGroup + " THEN 0 ELSE 1 END) = 1" + order +
            ") ORDER BY match_rank ASC, last_used_at DESC, id DESC LIMIT ?");
    EXPECT_EQ(statement.arguments, concat({{QStringLiteral("\"foo\" AND \" ba\" AND \"bar\"")},
                                           repeated(pattern, 5),
                                           {std::int64_t{10}},
                                           repeated(pattern, 6),
                                           {std::int64_t{10}, std::int64_t{10}}}));
}

TEST(PageQueryBuild, ShortTermsSearchWithoutTheIndex)
{
    const auto statement =
        PageQuery::build({{QStringLiteral("ab")}, {}}, std::nullopt, false, 10, std::nullopt, kToday, kNow);
    EXPECT_THAT(statement.sql, Not(HasSubstr("clip_search")));
    EXPECT_EQ(statement.arguments.front(), db::Value{QStringLiteral("%ab%")});
}

TEST(PageQueryBuild, TermsWithCursorContinueInTheCursorsRankAndStartTheNextOver)
{
    const SearchQuery query{{QStringLiteral("x")}, {}};
    const QString p = QStringLiteral("%x%");
    const std::string keyset =
        "(clip_item.last_used_at < ? OR (clip_item.last_used_at = ? AND clip_item.id < ?))";
    const db::Arguments keysetArguments{1234.5, 1234.5, std::int64_t{42}};

    // In the own-text rank: that rank continues after the row, the folder rank starts over.
    const auto inOwn =
        PageQuery::build(query, std::nullopt, false, 20, ClipPage::Cursor{1234.5, 42, 0}, kToday, kNow);
    EXPECT_THAT(inOwn.sql, HasSubstr(kTextGroup + " AND " + keyset + " ORDER BY"));
    EXPECT_THAT(inOwn.sql, HasSubstr("END) = 1 ORDER BY"));
    EXPECT_EQ(inOwn.arguments, concat({repeated(p, 5),
                                       keysetArguments,
                                       {std::int64_t{20}},
                                       repeated(p, 6),
                                       {std::int64_t{20}, std::int64_t{20}}}));

    // In the folder rank: the own-text rank is done.
    const auto inFolder =
        PageQuery::build(query, std::nullopt, false, 20, ClipPage::Cursor{1234.5, 42, 1}, kToday, kNow);
    EXPECT_THAT(inFolder.sql, HasSubstr(kTextGroup + " AND 0 ORDER BY"));
    EXPECT_THAT(inFolder.sql, HasSubstr("END) = 1 AND " + keyset + " ORDER BY"));
    EXPECT_EQ(inFolder.arguments, concat({repeated(p, 5),
                                          {std::int64_t{20}},
                                          repeated(p, 6),
                                          keysetArguments,
                                          {std::int64_t{20}, std::int64_t{20}}}));
}

TEST(PageQueryBuild, TokensAddTheirConditionsInTheOrderTyped)
{
    const SearchQuery query{{},
                            {SearchToken::app(QStringLiteral("Safari")), SearchToken::today(),
                             SearchToken::type(QStringLiteral("image"))}};
    const auto statement = PageQuery::build(query, std::nullopt, false, 5, std::nullopt, kToday, kNow);
    EXPECT_THAT(
        statement.sql,
        HasSubstr("WHERE clip_item.deleted_at IS NULL AND (clip_item.source_name = ? COLLATE NOCASE OR "
                  "clip_item.source_bundle = ?) AND clip_item.created_at >= ? AND (clip_item.kind = ? "
                  "COLLATE NOCASE OR clip_item.subkind = ? COLLATE NOCASE) ORDER BY"));
    EXPECT_EQ(statement.arguments,
              (db::Arguments{QStringLiteral("Safari"), QStringLiteral("Safari"), kToday,
                             QStringLiteral("image"), QStringLiteral("image"), std::int64_t{5}}));
}

TEST(PageQueryBuild, SnippetOrderingSortsByPositionWithUnpositionedLast)
{
    for (const bool manual : {true, false}) {
        SearchQuery query;
        if (!manual) query.tokens.push_back(SearchToken::snippet());
        const auto statement = PageQuery::build(query, std::nullopt, manual, 5, std::nullopt, kToday, kNow);
        EXPECT_THAT(statement.sql,
                    HasSubstr(" ORDER BY (clip_item.snippet_order IS NULL), clip_item.snippet_order ASC, "
                              "clip_item.last_used_at DESC, clip_item.id DESC LIMIT ?"));
    }
}

TEST(PageQueryBuild, NegativeLimitAsksForNothing)
{
    const auto statement = PageQuery::build({}, std::nullopt, false, -1, std::nullopt, kToday, kNow);
    EXPECT_EQ(statement.arguments, db::Arguments{std::int64_t{0}});
}

TEST(PageQueryLike, EscapesBackslashPercentAndUnderscore)
{
    EXPECT_EQ(PageQuery::likePattern(QStringLiteral("50%_off")), QStringLiteral("%50\\%\\_off%"));
    EXPECT_EQ(PageQuery::likePattern(QStringLiteral("a\\%")), QStringLiteral("%a\\\\\\%%"));
    EXPECT_EQ(PageQuery::escapeLike(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(PageQueryCategory, PredicatesThatSayNothingCompileToNothing)
{
    const CategoryRule rule =
        allOf({CategoryPredicate::sizeAtLeastKB(0), CategoryPredicate::manualCategory({}),
               CategoryPredicate::textContains(QStringLiteral(" \n\t ")), CategoryPredicate::kind({}),
               CategoryPredicate::subkind({}), CategoryPredicate::type({}, {}),
               CategoryPredicate::app({AppRef{}})});
    EXPECT_EQ(PageQuery::compileCategory(rule, kToday, kNow), std::nullopt);
}

TEST(PageQueryCategory, EachPredicateCompilesToItsCondition)
{
    struct Case {
        const char* name;
        CategoryPredicate predicate;
        std::string sql;
        db::Arguments arguments;
    };
    const std::vector<Case> cases = {
        {"kinds",
         CategoryPredicate::kind({ClipKind::image, ClipKind::link}),
         "(clip_item.kind IN (?, ?))",
         {QStringLiteral("image"), QStringLiteral("link")}},
        {"type",
         CategoryPredicate::type({ClipKind::text}, {ClipSubkind::code}),
         "((clip_item.kind IN (?) OR clip_item.subkind IN (?)))",
         {QStringLiteral("text"), QStringLiteral("code")}},
        {"type subkinds only",
         CategoryPredicate::type({}, {ClipSubkind::email}),
         "((clip_item.subkind IN (?)))",
         {QStringLiteral("email")}},
        {"app",
         CategoryPredicate::app({AppRef{QStringLiteral("org.Mozilla"), std::nullopt},
                                 AppRef{std::nullopt, QStringLiteral("Ärger App")},
                                 AppRef{QString(), QString()}}),
         "((clip_item.source_bundle IN (?) OR LOWER(clip_item.source_name) IN (?)))",
         {QStringLiteral("org.Mozilla"), QStringLiteral("ärger app")}},
        {"last days",
         CategoryPredicate::dateRange(DateRangeRule::lastDays(2)),
         "(clip_item.created_at >= ?)",
         {kNow - 2 * 86400.0}},
        {"negative days",
         CategoryPredicate::dateRange(DateRangeRule::lastDays(-5)),
         "(clip_item.created_at >= ?)",
         {kNow}},
        {"older than",
         CategoryPredicate::dateRange(DateRangeRule::olderThanDays(30)),
         "(clip_item.created_at < ?)",
         {kNow - 30 * 86400.0}},
        {"today",
         CategoryPredicate::dateRange(DateRangeRule::today()),
         "(clip_item.created_at >= ?)",
         {kToday}},
        {"text", CategoryPredicate::textContains(QStringLiteral("  a_b \n")), "(" + kTextGroup + ")",
         repeated(QStringLiteral("%a\\_b%"), 5)},
        {"size", CategoryPredicate::sizeAtLeastKB(3), "(clip_item.byte_size >= ?)", {std::int64_t{3072}}},
        {"manual",
         CategoryPredicate::manualCategory(QStringLiteral("cat-1")),
         "(clip_item.manual_category_id = ?)",
         {QStringLiteral("cat-1")}},
        {"snippet", CategoryPredicate::isSnippet(), "(clip_item.is_snippet = 1)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto condition = PageQuery::compileCategory(allOf({c.predicate}), kToday, kNow);
        ASSERT_TRUE(condition.has_value());
        EXPECT_EQ(condition->sql, c.sql);
        EXPECT_EQ(condition->arguments, c.arguments);
    }
}

TEST(PageQueryCategory, CombinatorJoinsTheConditionsThatExist)
{
    const CategoryRule rule{CategoryRule::Combinator::any,
                            {CategoryPredicate::isSnippet(), CategoryPredicate::sizeAtLeastKB(0),
                             CategoryPredicate::manualCategory(QStringLiteral("m"))}};
    const auto condition = PageQuery::compileCategory(rule, kToday, kNow);
    ASSERT_TRUE(condition.has_value());
    EXPECT_EQ(condition->sql, "(clip_item.is_snippet = 1 OR clip_item.manual_category_id = ?)");
    EXPECT_EQ(condition->arguments, db::Arguments{QStringLiteral("m")});
}

TEST(PageQueryCategory, SizeBeyondSixtyFourBitsBindsNoOverflowedValue)
{
    const auto largest = std::numeric_limits<std::int64_t>::max() / 1024;
    const auto fits =
        PageQuery::compileCategory(allOf({CategoryPredicate::sizeAtLeastKB(largest)}), kToday, kNow);
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(fits->arguments, db::Arguments{largest * 1024});

    const auto beyond =
        PageQuery::compileCategory(allOf({CategoryPredicate::sizeAtLeastKB(largest + 1)}), kToday, kNow);
    ASSERT_TRUE(beyond.has_value());
    EXPECT_TRUE(beyond->arguments.empty());
}

TEST(PageQueryMapping, UnknownNamesAndNullsMapToDefaults)
{
    auto names = std::make_shared<std::vector<QString>>(std::vector<QString>{"id",
                                                                             "kind",
                                                                             "subkind",
                                                                             "source_bundle",
                                                                             "source_name",
                                                                             "preview",
                                                                             "custom_title",
                                                                             "ocr_text",
                                                                             "content_hash",
                                                                             "thumb_path",
                                                                             "byte_size",
                                                                             "is_snippet",
                                                                             "manual_category_id",
                                                                             "snippet_folder_id",
                                                                             "snippet_abbreviation",
                                                                             "snippet_expansion_enabled",
                                                                             "created_at",
                                                                             "updated_at",
                                                                             "last_used_at",
                                                                             "match_rank"});
    const db::Row row(names, {std::int64_t{7},
                              QStringLiteral("pdf"),
                              nullptr,
                              nullptr,
                              nullptr,
                              QStringLiteral("p"),
                              nullptr,
                              nullptr,
                              QStringLiteral("h"),
                              nullptr,
                              std::int64_t{12},
                              std::int64_t{2},
                              nullptr,
                              nullptr,
                              nullptr,
                              std::int64_t{0},
                              1.5,
                              std::int64_t{2},
                              3.25,
                              std::int64_t{1}});
    const auto item = mapClipItem(row);
    ASSERT_TRUE(item.has_value()) << item.error().description().toStdString();
    ClipItem expected;
    expected.id = 7;
    expected.kind = ClipKind::other;
    expected.subkind = ClipSubkind::none;
    expected.preview = QStringLiteral("p");
    expected.contentHash = QStringLiteral("h");
    expected.byteSize = 12;
    expected.isSnippet = true;
    expected.createdAt = 1.5;
    expected.updatedAt = 2.0;
    expected.lastUsedAt = 3.25;
    EXPECT_EQ(*item, expected);

    db::Row withSource(names, {std::int64_t{7},
                               QStringLiteral("image"),
                               QStringLiteral("screenshot"),
                               nullptr,
                               QStringLiteral("Shot"),
                               QStringLiteral("p"),
                               QStringLiteral("T"),
                               QStringLiteral("O"),
                               QStringLiteral("h"),
                               QStringLiteral("/t.png"),
                               std::int64_t{12},
                               std::int64_t{0},
                               QStringLiteral("m"),
                               QStringLiteral("f"),
                               QStringLiteral("a"),
                               std::int64_t{1},
                               1.0,
                               2.0,
                               3.0,
                               nullptr});
    const auto full = mapClipItem(withSource);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->subkind, ClipSubkind::screenshot);
    EXPECT_EQ(full->source, (SourceApp{std::nullopt, QStringLiteral("Shot")}));
    EXPECT_EQ(full->customTitle, QStringLiteral("T"));
    EXPECT_EQ(full->ocrText, QStringLiteral("O"));
    EXPECT_EQ(full->thumbPath, QStringLiteral("/t.png"));
    EXPECT_EQ(full->manualCategoryID, QStringLiteral("m"));
    EXPECT_EQ(full->snippetFolderID, QStringLiteral("f"));
    EXPECT_EQ(full->snippetAbbreviation, QStringLiteral("a"));
    EXPECT_TRUE(full->snippetExpansionEnabled);
    EXPECT_FALSE(full->plainText.has_value());
}

TEST(PageQueryMapping, DamagedRowIsAnErrorNamingTheColumn)
{
    auto names = std::make_shared<std::vector<QString>>(std::vector<QString>{
        "id", "kind", "subkind", "source_bundle", "source_name", "preview", "custom_title", "ocr_text",
        "content_hash", "thumb_path", "byte_size", "is_snippet", "manual_category_id", "snippet_folder_id",
        "snippet_abbreviation", "snippet_expansion_enabled", "created_at", "updated_at", "last_used_at"});
    std::vector<db::Value> good{std::int64_t{1},
                                QStringLiteral("text"),
                                nullptr,
                                nullptr,
                                nullptr,
                                QStringLiteral("p"),
                                nullptr,
                                nullptr,
                                QStringLiteral("h"),
                                nullptr,
                                std::int64_t{1},
                                std::int64_t{0},
                                nullptr,
                                nullptr,
                                nullptr,
                                std::int64_t{0},
                                1.0,
                                1.0,
                                1.0};
    ASSERT_TRUE(mapClipItem(db::Row(names, good)).has_value());

    auto nullPreview = good;
    nullPreview[5] = nullptr;
    auto nullResult = mapClipItem(db::Row(names, nullPreview));
    ASSERT_FALSE(nullResult.has_value());
    EXPECT_THAT(nullResult.error().message.toStdString(), HasSubstr("preview"));

    auto textTime = good;
    textTime[18] = QStringLiteral("yesterday");
    auto typeResult = mapClipItem(db::Row(names, textTime));
    ASSERT_FALSE(typeResult.has_value());
    EXPECT_THAT(typeResult.error().message.toStdString(), HasSubstr("last_used_at"));
}

TEST(RepresentationIOChunks, BrokenSequencesAreReplacedAndOnlyACutCharacterWaits)
{
    using RepresentationIO::DecodedChunk;
    using RepresentationIO::decodeUTF8Chunk;
    const QByteArray euro = QByteArray("ab") + QByteArray("\xE2\x82\xAC", 3); // "ab€"
    const QString replacement(QChar::ReplacementCharacter);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool isFinal;
        DecodedChunk expected;
    };
    const std::vector<Case> cases = {
        {"empty", {}, false, {QString(), 0}},
        {"whole", euro, false, {QStringLiteral("ab€"), 5}},
        // Cut after the first two bytes of the euro sign: the next chunk starts at its first byte.
        {"cut character waits", euro.left(4), false, {QStringLiteral("ab"), 2}},
        {"only a cut character", euro.mid(2, 2), false, {QString(), 0}},
        {"cut four-byte character", QByteArray("a\xF0\x9F\x98", 4), false, {QStringLiteral("a"), 1}},
        // The end of the text cuts nothing short: what is left is broken.
        {"cut at the very end", euro.left(4), true, {QStringLiteral("ab") + replacement + replacement, 4}},
        {"broken start goes on",
         QByteArray("\xFF"
                    "abc",
                    4),
         false,
         {replacement + QStringLiteral("abc"), 4}},
        {"broken middle goes on",
         QByteArray("abc\xFF"
                    "def",
                    7),
         false,
         {QStringLiteral("abc") + replacement + QStringLiteral("def"), 7}},
        {"broken middle in the last chunk",
         QByteArray("abc\xFF"
                    "def",
                    7),
         true,
         {QStringLiteral("abc") + replacement + QStringLiteral("def"), 7}},
        // Bytes no continuation can make valid are not held back.
        {"overlong lead at the end", QByteArray("a\xC0", 2), false, {QStringLiteral("a") + replacement, 2}},
        {"surrogate start at the end",
         QByteArray("a\xED\xA0", 3),
         false,
         {QStringLiteral("a") + replacement + replacement, 3}},
        {"stray continuation at the end",
         QByteArray("a\x80", 2),
         false,
         {QStringLiteral("a") + replacement, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedChunk decoded = decodeUTF8Chunk(c.bytes, c.isFinal);
        EXPECT_EQ(decoded.consumedBytes, c.expected.consumedBytes);
        EXPECT_EQ(decoded.text.toStdU32String(), c.expected.text.toStdU32String());
    }
    // Overlong forms and encoded surrogates are not valid UTF-8.
    EXPECT_EQ(RepresentationIO::validUTF8PrefixLength(QByteArray("a\xC0\xAF", 3)), 1);
    EXPECT_EQ(RepresentationIO::validUTF8PrefixLength(QByteArray("a\xED\xA0\x80", 4)), 1);
    EXPECT_EQ(RepresentationIO::validUTF8PrefixLength(QByteArray("\xF0\x9F\x98\x80", 4)), 4);
}

// --- Against a migrated database ---

class PageQueryDatabaseTest : public StoreFixture {
protected:
    std::vector<std::int64_t> pageThrough(const SearchQuery& query, bool manualSnippetOrder, int limit,
                                          const std::optional<CategoryRule>& rule = std::nullopt)
    {
        std::vector<std::int64_t> ids;
        std::optional<ClipPage::Cursor> cursor;
        for (int guard = 0; guard < 100; ++guard) {
            auto page = store->page(query, rule, manualSnippetOrder, limit, cursor);
            EXPECT_TRUE(page.has_value());
            if (!page) break;
            for (const ClipItem& item : page->items)
                ids.push_back(item.id);
            if (!page->next) break;
            cursor = page->next;
        }
        return ids;
    }

    std::vector<std::int64_t> allAtOnce(const SearchQuery& query, bool manualSnippetOrder)
    {
        auto page = store->page(query, std::nullopt, manualSnippetOrder, 1000, std::nullopt);
        EXPECT_TRUE(page.has_value());
        std::vector<std::int64_t> ids;
        if (page) {
            for (const ClipItem& item : page->items)
                ids.push_back(item.id);
        }
        return ids;
    }
};

TEST_F(PageQueryDatabaseTest, SnippetPagesNeitherRepeatNorSkipRows)
{
    // Snippets with positions 2, 0, 1, two unpositioned snippets with equal times, and plain clips.
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(ingestText(QStringLiteral("clip %1").arg(i), kStartTime + (i % 3)).id);
    exec("UPDATE clip_item SET is_snippet = 1, snippet_order = 2 WHERE id = ?", {ids[0]});
    exec("UPDATE clip_item SET is_snippet = 1, snippet_order = 0 WHERE id = ?", {ids[1]});
    exec("UPDATE clip_item SET is_snippet = 1, snippet_order = 1 WHERE id = ?", {ids[2]});
    exec("UPDATE clip_item SET is_snippet = 1, snippet_order = 1 WHERE id = ?", {ids[3]});
    exec("UPDATE clip_item SET is_snippet = 1, snippet_order = NULL WHERE id IN (?, ?)", {ids[4], ids[5]});

    const SearchQuery snippets{{}, {SearchToken::snippet()}};
    const auto expected = allAtOnce(snippets, false);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(expected[0], ids[1]);
    EXPECT_EQ(expected[3], ids[0]);
    for (int limit : {1, 2, 4}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(pageThrough(snippets, false, limit), expected);
    }

    // The manual order flag over the whole history: positioned snippets, then everything else.
    const auto manual = allAtOnce({}, true);
    ASSERT_EQ(manual.size(), 8u);
    EXPECT_EQ(pageThrough({}, true, 3), manual);
}

TEST_F(PageQueryDatabaseTest, SearchPagesRankOwnMatchesBeforeFolderMatches)
{
    exec("INSERT INTO snippet_folder (id, name, sort_order, updated_at) VALUES ('F', 'Recipes', 0, 0)");
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(ingestText(QStringLiteral("recipe %1").arg(i), kStartTime + i).id);
    for (int i = 0; i < 3; ++i)
        ids.push_back(ingestText(QStringLiteral("soup %1").arg(i), kStartTime + 10 + i).id);
    ingestText(QStringLiteral("unrelated"), kStartTime + 20);
    exec("UPDATE clip_item SET is_snippet = 1, snippet_folder_id = 'F' WHERE id IN (?, ?, ?)",
         {ids[5], ids[6], ids[7]});

    const SearchQuery query{{QStringLiteral("RECIPE")}, {}};
    const auto expected = allAtOnce(query, false);
    // Own matches, newest first, then the folder's snippets.
    EXPECT_THAT(expected, ElementsAre(ids[4], ids[3], ids[2], ids[1], ids[0], ids[7], ids[6], ids[5]));
    for (int limit : {1, 3, 5}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(pageThrough(query, false, limit), expected);
    }
}

TEST_F(PageQueryDatabaseTest, TermsMatchWildcardCharactersLiterally)
{
    const auto percent = ingestText(QStringLiteral("50% off"), kStartTime);
    ingestText(QStringLiteral("500 off"), kStartTime + 1);
    const auto underscore = ingestText(QStringLiteral("a_b"), kStartTime + 2);
    ingestText(QStringLiteral("axb"), kStartTime + 3);
    EXPECT_THAT(allAtOnce({{QStringLiteral("50%")}, {}}, false), ElementsAre(percent.id));
    EXPECT_THAT(allAtOnce({{QStringLiteral("a_b")}, {}}, false), ElementsAre(underscore.id));
}

TEST_F(PageQueryDatabaseTest, OversizedSizeRuleMatchesNoClip)
{
    ingestText(QStringLiteral("small"), kStartTime);
    const auto beyond = std::numeric_limits<std::int64_t>::max() / 1024 + 1;
    const CategoryRule all = allOf({CategoryPredicate::sizeAtLeastKB(beyond)});
    EXPECT_TRUE(pageThrough({}, false, 10, all).empty());
    EXPECT_EQ(store->count(all), 0);
    // Under "any" the other predicates still select.
    const CategoryRule any{
        CategoryRule::Combinator::any,
        {CategoryPredicate::sizeAtLeastKB(beyond), CategoryPredicate::kind({ClipKind::text})}};
    EXPECT_EQ(store->count(any), 1);
}

TEST_F(PageQueryDatabaseTest, EveryBuiltStatementRunsOnTheSchema)
{
    ingestText(QStringLiteral("hello"), kStartTime);
    const CategoryRule rule =
        allOf({CategoryPredicate::kind({ClipKind::text}), CategoryPredicate::subkind({ClipSubkind::code}),
               CategoryPredicate::type({ClipKind::image}, {ClipSubkind::link}),
               CategoryPredicate::app({AppRef{QStringLiteral("b"), QStringLiteral("N")}}),
               CategoryPredicate::dateRange(DateRangeRule::today()),
               CategoryPredicate::textContains(QStringLiteral("x")), CategoryPredicate::isSnippet(),
               CategoryPredicate::sizeAtLeastKB(1), CategoryPredicate::manualCategory(QStringLiteral("m"))});
    const SearchQuery query{{QStringLiteral("he")},
                            {SearchToken::type(QStringLiteral("text")), SearchToken::app(QStringLiteral("a")),
                             SearchToken::today(), SearchToken::snippet()}};
    for (const bool manual : {false, true}) {
        auto page = store->page(query, rule, manual, 5, ClipPage::Cursor{kStartTime, 1, 0});
        EXPECT_TRUE(page.has_value()) << page.error().description().toStdString();
    }
    auto plain = store->page({{QStringLiteral("hello")}, {}}, std::nullopt, false, 5, std::nullopt);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->items.size(), 1u);
}

} // namespace tulvo::testing
