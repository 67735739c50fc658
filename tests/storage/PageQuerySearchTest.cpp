// The page statement of a search against a plain reference statement that finds the same rows the
// slow way (the text conditions evaluated on every row, the rank sorted before time): over a
// generated store full of awkward texts, both must return the same ids in the same order, page
// after page, under every filter and page size.

#include "StoreFixture.h"

#include "storage/PageQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <variant>

namespace tulvo::testing {
namespace {
namespace page_query_search_test {

constexpr double kSearchNow = 1'700'000'000.0;
constexpr double kSearchToday = kSearchNow - 20'000.0;
constexpr int kGeneratedClipCount = 700;

// The texts the search looks in, in the plain form every clip row has held so far.
constexpr std::string_view kReferenceTextGroup =
    "(clip_item.plain_text LIKE ? ESCAPE '\\' COLLATE NOCASE OR clip_item.ocr_text LIKE ? ESCAPE '\\' "
    "COLLATE "
    "NOCASE OR clip_item.preview LIKE ? ESCAPE '\\' COLLATE NOCASE OR clip_item.custom_title LIKE ? ESCAPE "
    "'\\' COLLATE NOCASE OR clip_item.source_name LIKE ? ESCAPE '\\' COLLATE NOCASE)";
constexpr std::string_view kReferenceKeyset =
    "(clip_item.last_used_at < ? OR (clip_item.last_used_at = ? AND clip_item.id < ?))";
constexpr std::string_view kReferenceCursorPosition =
    "(SELECT cursor_row.snippet_order FROM clip_item AS cursor_row WHERE cursor_row.id = ?)";

void appendCopies(db::Arguments& arguments, const db::Value& value, int times)
{
    for (int i = 0; i < times; ++i)
        arguments.push_back(value);
}

std::string joinedParts(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// One statement that evaluates the text conditions on every live row and sorts all matches by rank,
// then by the page order.
PageQuery::Statement referenceStatement(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                        bool manualSnippetOrder, int limit,
                                        const std::optional<ClipPage::Cursor>& after)
{
    std::vector<std::string> conditions{"clip_item.deleted_at IS NULL"};
    db::Arguments selectArguments;
    db::Arguments conditionArguments;
    const bool snippetOrdering =
        manualSnippetOrder ||
        std::ranges::any_of(query.tokens, [](const SearchToken& token) { return token.isSnippet(); });
    const std::string rank = "(CASE WHEN " + std::string(kReferenceTextGroup) + " THEN 0 ELSE 1 END)";

    std::optional<QString> pattern;
    std::string select;
    if (!query.terms.empty()) {
        QStringList terms(query.terms.begin(), query.terms.end());
        pattern = PageQuery::likePattern(terms.join(QLatin1Char(' ')));
        conditions.push_back(
            "(" + std::string(kReferenceTextGroup) +
            " OR (clip_item.is_snippet = 1 AND clip_item.snippet_folder_id IN (SELECT id FROM "
            "snippet_folder WHERE name LIKE ? ESCAPE '\\' COLLATE NOCASE)))");
        appendCopies(conditionArguments, *pattern, 6);
        select =
            "SELECT " + std::string(PageQuery::columnList) + ", " + rank + " AS match_rank FROM clip_item ";
        appendCopies(selectArguments, *pattern, 5);
    } else {
        select = "SELECT " + std::string(PageQuery::columnList) + " FROM clip_item ";
    }
    if (category) {
        if (auto condition = PageQuery::compileCategory(*category, kSearchToday, kSearchNow)) {
            conditions.push_back(condition->sql);
            conditionArguments.insert(conditionArguments.end(), condition->arguments.begin(),
                                      condition->arguments.end());
        }
    }
    for (const SearchToken& token : query.tokens) {
        if (const auto* type = std::get_if<SearchToken::Type>(&token.value)) {
            conditions.emplace_back(
                "(clip_item.kind = ? COLLATE NOCASE OR clip_item.subkind = ? COLLATE NOCASE)");
            appendCopies(conditionArguments, type->value, 2);
        } else if (const auto* app = std::get_if<SearchToken::App>(&token.value)) {
            conditions.emplace_back(
                "(clip_item.source_name = ? COLLATE NOCASE OR clip_item.source_bundle = ?)");
            appendCopies(conditionArguments, app->value, 2);
        } else if (token.isToday()) {
            conditions.emplace_back("clip_item.created_at >= ?");
            conditionArguments.emplace_back(kSearchToday);
        } else {
            conditions.emplace_back("clip_item.is_snippet = 1");
        }
    }
    if (after) {
        std::string keyset;
        db::Arguments keysetArguments;
        if (snippetOrdering) {
            const std::string position(kReferenceCursorPosition);
            keyset = "((clip_item.snippet_order IS NULL) > (" + position +
                     " IS NULL) OR ((clip_item.snippet_order IS NULL) = (" + position +
                     " IS NULL) AND (clip_item.snippet_order > " + position +
                     " OR (clip_item.snippet_order IS " + position + " AND " + std::string(kReferenceKeyset) +
                     "))))";
            appendCopies(keysetArguments, after->id, 4);
        } else {
            keyset = std::string(kReferenceKeyset);
        }
        keysetArguments.insert(keysetArguments.end(), {after->lastUsedAt, after->lastUsedAt, after->id});
        if (pattern) {
            conditions.push_back("(" + rank + " > ? OR (" + rank + " = ? AND " + keyset + "))");
            appendCopies(conditionArguments, *pattern, 5);
            conditionArguments.emplace_back(std::int64_t{after->rank});
            appendCopies(conditionArguments, *pattern, 5);
            conditionArguments.emplace_back(std::int64_t{after->rank});
        } else {
            conditions.push_back(keyset);
        }
        conditionArguments.insert(conditionArguments.end(), keysetArguments.begin(), keysetArguments.end());
    }
    std::string sql = select + "WHERE " + joinedParts(conditions, " AND ") + " ORDER BY";
    if (pattern) sql += " match_rank ASC,";
    if (snippetOrdering) sql += " (clip_item.snippet_order IS NULL), clip_item.snippet_order ASC,";
    sql += " clip_item.last_used_at DESC, clip_item.id DESC LIMIT ?";
    conditionArguments.emplace_back(std::int64_t{std::max(limit, 0)});
    selectArguments.insert(selectArguments.end(), conditionArguments.begin(), conditionArguments.end());
    return {std::move(sql), std::move(selectArguments)};
}

// Words of the generated texts: cases, non-ASCII letters, LIKE's wildcard and escape characters,
// quotes, the full-text syntax's own characters.
const QStringList kGeneratedWords = {
    u"quarterly"_qs,  u"Quarterly"_qs, u"QUARTERLY"_qs, u"budget"_qs,  u"travel"_qs,  u"deploy"_qs,
    u"Straße"_qs,     u"STRASSE"_qs,   u"ärger"_qs,     u"ÄRGER"_qs,   u"naïve"_qs,   u"日本語テキスト"_qs,
    u"😀smile"_qs,     u"50%"_qs,       u"50%_off"_qs,   u"a_b"_qs,     u"axb"_qs,     u"back\\slash"_qs,
    u"\"quoted\""_qs, u"it's"_qs,      u"AND"_qs,       u"NEAR(x)"_qs, u"col:umn"_qs, u"*star"_qs,
    u"x"_qs,          u"qu"_qs,        u"ab"_qs,        u"Ωmega"_qs,   u"über"_qs,    u"ÜBER"_qs,
};

const QStringList kGeneratedFolderNames = {u"Recipes"_qs, u"Straße notes"_qs, u"50% folder"_qs, u"Budget"_qs};
const QStringList kGeneratedSourceNames = {u"Safari"_qs, u"Mail"_qs, u"Ärger App"_qs, u"budget tool"_qs};

// The texts searched for: whole words, parts of words, one and two characters, several terms.
const std::vector<std::vector<QString>> kSearchTexts = {
    {u"quarterly"_qs},
    {u"QUARTERLY"_qs},
    {u"uarterl"_qs},
    {u"budget"_qs, u"travel"_qs},
    {u"budget travel deploy"_qs},
    {u"Straße"_qs},
    {u"straße"_qs},
    {u"STRASSE"_qs},
    {u"ärger"_qs},
    {u"ÄRGER"_qs},
    {u"Ärger App"_qs},
    {u"日本語"_qs},
    {u"テ"_qs},
    {u"😀"_qs},
    {u"😀s"_qs},
    {u"%"_qs},
    {u"50%"_qs},
    {u"%_"_qs},
    {u"_"_qs},
    {u"a_b"_qs},
    {u"\\"_qs},
    {u"k\\s"_qs},
    {u"\""_qs},
    {u"\"quoted\""_qs},
    {u"it's"_qs},
    {u"'"_qs},
    {u"AND"_qs},
    {u"NEAR(x)"_qs},
    {u"col:umn"_qs},
    {u"*star"_qs},
    {u"x"_qs},
    {u"qu"_qs},
    {u"ab"_qs},
    {u"recipes"_qs},
    {u"notes"_qs},
    {u"50% fo"_qs},
    {u"safari"_qs},
    {u"tool"_qs},
    {u"recognised"_qs},
    {u"title"_qs},
    {u"nothing like this"_qs},
    {u"über ÜBER"_qs},
};

struct PageRun {
    std::vector<std::int64_t> ids;
    std::optional<ClipPage::Cursor> next;
};

} // namespace page_query_search_test
} // namespace

using namespace page_query_search_test;

class PageQuerySearchTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        for (int i = 0; i < kGeneratedFolderNames.size(); ++i) {
            exec("INSERT INTO snippet_folder (id, name, sort_order, updated_at) VALUES (?, ?, ?, 0)",
                 {QStringLiteral("F%1").arg(i), kGeneratedFolderNames[i], std::int64_t{i}});
        }
        std::mt19937 random(20240611);
        auto pick = [&](const QStringList& list) { return list[static_cast<int>(random() % list.size())]; };
        auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
        for (int i = 0; i < kGeneratedClipCount; ++i) {
            QStringList words;
            for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n)
                words << pick(kGeneratedWords);
            const QString text = words.join(QLatin1Char(' '));
            const bool image = chance(15);
            const bool snippet = chance(20);
            db::Value plainText = image ? db::Value{nullptr} : db::Value{text};
            db::Value preview = image ? db::Value{QStringLiteral("Image")} : db::Value{text.left(12)};
            db::Value ocr = image && chance(70)
                                ? db::Value{QStringLiteral("recognised ") + pick(kGeneratedWords)}
                                : db::Value{nullptr};
            db::Value title =
                chance(10) ? db::Value{QStringLiteral("title ") + pick(kGeneratedWords)} : db::Value{nullptr};
            db::Value sourceName = chance(60) ? db::Value{pick(kGeneratedSourceNames)} : db::Value{nullptr};
            db::Value folder =
                snippet && chance(70)
                    ? db::Value{QStringLiteral("F%1").arg(random() % kGeneratedFolderNames.size())}
                    : db::Value{nullptr};
            db::Value order =
                snippet && chance(50) ? db::Value{std::int64_t(random() % 20)} : db::Value{nullptr};
            // Few distinct times, so many rows tie on time and the id decides.
            const double usedAt = kSearchNow - static_cast<double>(random() % 300) * 100.0;
            db::Value deletedAt = chance(8) ? db::Value{usedAt} : db::Value{nullptr};
            exec(
                "INSERT INTO clip_item (kind, subkind, source_bundle, source_name, preview, plain_text, "
                "content_hash, byte_size, is_snippet, snippet_order, custom_title, ocr_text, created_at, "
                "updated_at, last_used_at, deleted_at, snippet_folder_id) VALUES (?, NULL, ?, ?, ?, ?, ?, ?, "
                "?, "
                "?, ?, ?, ?, ?, ?, ?, ?)",
                {image ? QStringLiteral("image") : QStringLiteral("text"),
                 sourceName == db::Value{nullptr} ? db::Value{nullptr} : db::Value{QStringLiteral("org.app")},
                 sourceName, preview, plainText, QStringLiteral("hash-%1").arg(i), std::int64_t{i * 100},
                 std::int64_t{snippet ? 1 : 0}, order, title, ocr, usedAt - 50.0, usedAt, usedAt, deletedAt,
                 folder});
        }
        // Later edits, so the index follows updates and deletions too.
        exec("UPDATE clip_item SET custom_title = 'title quarterly renamed' WHERE id % 37 = 0");
        exec("UPDATE clip_item SET ocr_text = 'recognised Straße' WHERE kind = 'image' AND id % 5 = 0");
        exec("UPDATE clip_item SET plain_text = NULL, preview = 'emptied' WHERE id % 53 = 0");
        exec("DELETE FROM clip_item WHERE id % 41 = 0");
        exec("UPDATE clip_item SET last_used_at = last_used_at + 1 WHERE id % 7 = 0");
    }

    PageRun run(const PageQuery::Statement& statement, int limit)
    {
        auto page = pool->read<ClipPage>([&](db::Connection& connection) -> db::Result<ClipPage> {
            auto fetched = connection.fetchAll(statement.sql, statement.arguments);
            if (!fetched) return std::unexpected(fetched.error());
            ClipPage out;
            for (const db::Row& row : *fetched) {
                auto item = mapClipItem(row);
                if (!item) return std::unexpected(item.error());
                out.items.push_back(*item);
            }
            if (limit > 0 && static_cast<std::size_t>(limit) == fetched->size()) {
                const db::Row& last = fetched->back();
                const int rank = last.indexOf(u"match_rank");
                out.next = ClipPage::Cursor{out.items.back().lastUsedAt, out.items.back().id,
                                            rank >= 0 ? static_cast<int>(last.int64(rank)) : 0};
            }
            return out;
        });
        EXPECT_TRUE(page.has_value()) << page.error().description().toStdString() << "\n" << statement.sql;
        PageRun out;
        if (!page) return out;
        for (const ClipItem& item : page->items)
            out.ids.push_back(item.id);
        out.next = page->next;
        return out;
    }

    // Pages through both statements, each from its own cursors; returns how many rows matched.
    std::size_t expectSamePages(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                bool manual, int limit)
    {
        std::optional<ClipPage::Cursor> cursor;
        std::size_t total = 0;
        for (int page = 0; page < 1000; ++page) {
            SCOPED_TRACE(::testing::Message() << "page " << page);
            const PageRun expected = run(referenceStatement(query, category, manual, limit, cursor), limit);
            const PageRun actual = run(
                PageQuery::build(query, category, manual, limit, cursor, kSearchToday, kSearchNow), limit);
            EXPECT_EQ(actual.ids, expected.ids);
            EXPECT_EQ(actual.next, expected.next);
            total += expected.ids.size();
            if (actual.ids != expected.ids || !expected.next) break;
            cursor = expected.next;
        }
        return total;
    }
};

TEST_F(PageQuerySearchTest, EverySearchFindsTheReferenceRowsPageByPage)
{
    std::size_t matched = 0;
    for (const auto& terms : kSearchTexts) {
        for (const int limit : {1, 7, 50}) {
            SCOPED_TRACE(::testing::Message()
                         << QStringList(terms.begin(), terms.end()).join(u'|').toStdString() << " limit "
                         << limit);
            matched += expectSamePages(SearchQuery{terms, {}}, std::nullopt, false, limit);
        }
    }
    // The store is varied enough that the searches find rows, not only nothing.
    EXPECT_GT(matched, 1000u);
}

TEST_F(PageQuerySearchTest, FiltersAndSnippetOrderKeepTheReferenceRows)
{
    const std::vector<std::pair<const char*, std::optional<CategoryRule>>> categories = {
        {"none", std::nullopt},
        {"images", CategoryRule{CategoryRule::Combinator::all, {CategoryPredicate::kind({ClipKind::image})}}},
        {"recent or snippets", CategoryRule{CategoryRule::Combinator::any,
                                            {CategoryPredicate::dateRange(DateRangeRule::lastDays(1)),
                                             CategoryPredicate::isSnippet()}}},
        {"older and text contains",
         CategoryRule{CategoryRule::Combinator::all,
                      {CategoryPredicate::dateRange(DateRangeRule::olderThanDays(0)),
                       CategoryPredicate::textContains(u"a"_qs)}}},
    };
    const std::vector<std::vector<SearchToken>> tokenSets = {
        {},
        {SearchToken::snippet()},
        {SearchToken::type(u"image"_qs)},
        {SearchToken::app(u"safari"_qs), SearchToken::today()},
    };
    const std::vector<std::vector<QString>> searches = {{u"quarterly"_qs}, {u"Straße"_qs}, {u"qu"_qs},
                                                        {u"recipes"_qs},   {u"budget"_qs}, {u"%"_qs}};
    std::size_t matched = 0;
    for (const auto& [name, category] : categories) {
        for (const auto& tokens : tokenSets) {
            for (const auto& terms : searches) {
                for (const bool manual : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << name << " tokens " << tokens.size() << " "
                                                      << terms.front().toStdString() << " manual " << manual);
                    matched += expectSamePages(SearchQuery{terms, tokens}, category, manual, 5);
                }
            }
        }
    }
    EXPECT_GT(matched, 500u);
}

TEST_F(PageQuerySearchTest, CursorsOfEveryRankContinueAsTheReferenceDoes)
{
    const SearchQuery query{{u"budget"_qs}, {}};
    const auto first =
        rows("SELECT last_used_at, id FROM clip_item WHERE deleted_at IS NULL ORDER BY id LIMIT 1");
    ASSERT_EQ(first.size(), 1u);
    for (const int rank : {-1, 0, 1, 2}) {
        SCOPED_TRACE(rank);
        const ClipPage::Cursor cursor{first.front().real(0), first.front().int64(1), rank};
        for (const bool manual : {false, true}) {
            const PageRun expected = run(referenceStatement(query, std::nullopt, manual, 500, cursor), 500);
            const PageRun actual = run(
                PageQuery::build(query, std::nullopt, manual, 500, cursor, kSearchToday, kSearchNow), 500);
            EXPECT_EQ(actual.ids, expected.ids);
        }
    }
}

TEST_F(PageQuerySearchTest, NegativeAndZeroPageSizesFindNothing)
{
    for (const int limit : {-1, 0}) {
        const PageRun actual = run(PageQuery::build({{u"quarterly"_qs}, {}}, std::nullopt, false, limit,
                                                    std::nullopt, kSearchToday, kSearchNow),
                                   limit);
        EXPECT_TRUE(actual.ids.empty());
    }
}

} // namespace tulvo::testing
