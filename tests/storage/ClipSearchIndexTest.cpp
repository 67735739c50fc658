#include "StoreFixture.h"

#include "DiagnosticLines.h"
#include "storage/ClipSearchIndex.h"

#include "core/SearchQuery.h"

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace tulvo::testing {
namespace {
namespace clip_search_index_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

} // namespace clip_search_index_test
} // namespace

using namespace clip_search_index_test;

TEST(ClipSearchIndexMatch, TrigramsSideBySideCoverTheWholeText)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> expression;
    };
    const std::vector<Case> cases = {
        {"too short", u"ab"_qs, std::nullopt},
        {"empty", QString(), std::nullopt},
        {"two characters of two UTF-16 units each", u"😀😀"_qs, std::nullopt},
        {"three characters", u"abc"_qs, u"\"abc\""_qs},
        {"last trigram overlaps to end with the text", u"abcd"_qs, u"\"abc\" AND \"bcd\""_qs},
        {"word", u"quarterly"_qs, u"\"qua\" AND \"rte\" AND \"rly\""_qs},
        {"phrase with spaces", u"foo bar"_qs, u"\"foo\" AND \" ba\" AND \"bar\""_qs},
        {"repeated trigram once", u"aaaaaa"_qs, u"\"aaa\""_qs},
        {"quotes doubled", u"a\"bc"_qs, u"\"a\"\"b\" AND \"\"\"bc\""_qs},
        {"query syntax stays text", u"AND*"_qs, u"\"AND\" AND \"ND*\""_qs},
        {"non-ASCII counted by character", u"😀ßü"_qs, u"\"😀ßü\""_qs},
        {"NUL character", QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd"), std::nullopt},
        {"beyond LIKE's pattern limit", QString(20'000, u'x'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipSearchIndex::matchExpression(c.text), c.expression);
    }
}

class ClipSearchIndexTest : public StoreFixture {
protected:
    // The clips the index offers for a text, in id order.
    std::vector<std::int64_t> candidates(const QString& text)
    {
        const auto expression = ClipSearchIndex::matchExpression(text);
        EXPECT_TRUE(expression.has_value());
        std::vector<std::int64_t> out;
        for (const db::Row& row :
             rows("SELECT rowid FROM clip_search WHERE clip_search MATCH ? ORDER BY rowid", {*expression}))
            out.push_back(row.int64(0));
        return out;
    }

    std::int64_t insertClip(const QString& hash, const db::Value& plainText, const db::Value& title = nullptr)
    {
        exec("INSERT INTO clip_item (kind, preview, plain_text, custom_title, content_hash, byte_size, "
             "created_at, updated_at, last_used_at) VALUES ('text', 'preview', ?, ?, ?, 1, 1.0, 1.0, 1.0)",
             {plainText, title, hash});
        return scalarInt("SELECT id FROM clip_item WHERE content_hash = ?", {hash});
    }

    // The index's own full check, and one entry per clip: what the opening no longer checks.
    bool intact()
    {
        auto checked = pool->write<bool>([](db::Connection& connection) -> db::Result<bool> {
            if (!connection.execute("INSERT INTO clip_search (clip_search) VALUES ('integrity-check')"))
                return false;
            auto counts = connection.fetchOne(
                "SELECT (SELECT COUNT(*) FROM clip_search), (SELECT COUNT(*) FROM clip_item)");
            if (!counts) return std::unexpected(counts.error());
            return *counts && (*counts)->int64(0) == (*counts)->int64(1);
        });
        EXPECT_TRUE(checked.has_value());
        return checked.value_or(false);
    }

    // A fresh pool and store on the same file, as on the next launch: its connections have not seen
    // the index before. Not migrated yet.
    void reopen()
    {
        store.reset();
        pool.reset();
        auto reopened = TulvoDatabase::makePool(databasePath());
        ASSERT_TRUE(reopened.has_value());
        pool = *reopened;
        store = makeStore(attachments);
    }

    // The ids of the clips a search through the store finds, in page order.
    StoreResult<std::vector<std::int64_t>> search(const QString& text)
    {
        auto page = store->page(SearchQueryParser::parse(text), std::nullopt, false, 50, std::nullopt);
        if (!page) return std::unexpected(page.error());
        std::vector<std::int64_t> ids;
        for (const ClipItem& item : page->items)
            ids.push_back(item.id);
        return ids;
    }
};

TEST_F(ClipSearchIndexTest, TriggersKeepTheIndexInStepWithEveryTextColumn)
{
    const auto a = insertClip(u"a"_qs, u"Quarterly Report"_qs);
    const auto b = insertClip(u"b"_qs, nullptr, u"Straße plan"_qs);
    EXPECT_THAT(candidates(u"quarterly"_qs), ElementsAre(a));
    // Case is folded for every letter: the index offers more than LIKE takes, never less.
    EXPECT_THAT(candidates(u"STRASSE"_qs), IsEmpty());
    EXPECT_THAT(candidates(u"STRAßE"_qs), ElementsAre(b));

    exec("UPDATE clip_item SET plain_text = 'budget', ocr_text = 'recognised words', source_name = 'Mail' "
         "WHERE id = ?",
         {a});
    EXPECT_THAT(candidates(u"quarterly"_qs), IsEmpty());
    EXPECT_THAT(candidates(u"budget"_qs), ElementsAre(a));
    EXPECT_THAT(candidates(u"recognised"_qs), ElementsAre(a));
    EXPECT_THAT(candidates(u"mail"_qs), ElementsAre(a));
    EXPECT_THAT(candidates(u"preview"_qs), ElementsAre(a, b));

    // Moving a clip to the top leaves the index alone; soft deletion keeps the clip's entry.
    exec("UPDATE clip_item SET last_used_at = 9.0, deleted_at = 9.0 WHERE id = ?", {b});
    EXPECT_THAT(candidates(u"straße"_qs), ElementsAre(b));

    exec("DELETE FROM clip_item WHERE id = ?", {b});
    EXPECT_THAT(candidates(u"straße"_qs), IsEmpty());
    EXPECT_THAT(candidates(u"preview"_qs), ElementsAre(a));
    EXPECT_TRUE(intact());
}

// Each damage is found either by the checks of the opening or by the first search that reads the
// damaged part; either way the index is rebuilt and that search answers as over a fresh index.
TEST_F(ClipSearchIndexTest, MissingOrDamagedIndexIsRebuiltAtOpeningOrFirstSearch)
{
    enum class FoundBy { opening, firstSearch };
    struct Case {
        const char* name;
        std::vector<std::string_view> damage;
        FoundBy foundBy;
    };
    const std::vector<Case> cases = {
        {"table dropped", {"DROP TABLE clip_search"}, FoundBy::opening},
        {"trigger dropped", {"DROP TRIGGER clip_search_update"}, FoundBy::opening},
        {"entries lost", {"INSERT INTO clip_search (clip_search) VALUES ('delete-all')"}, FoundBy::opening},
        {"entry missing",
         {"DROP TRIGGER clip_search_insert",
          "INSERT INTO clip_item (kind, preview, plain_text, content_hash, byte_size, created_at, "
          "updated_at, last_used_at) VALUES ('text', 'p', 'quarterly late', 'late', 1, 1, 1, 1)",
          "CREATE TRIGGER clip_search_insert AFTER INSERT ON clip_item BEGIN SELECT 1; END"},
         FoundBy::opening},
        {"blocks overwritten",
         {"UPDATE clip_search_data SET block = x'0102030405' WHERE id > 10"},
         FoundBy::firstSearch},
        {"configuration gone", {"DROP TABLE clip_search_config"}, FoundBy::opening},
        {"configuration of another version",
         {"UPDATE clip_search_config SET v = 99 WHERE k = 'version'"},
         FoundBy::opening},
    };
    const QString openingLine = u"search index damaged or missing: rebuilding"_qs;
    const QString searchLine = u"search failed on a damaged search index"_qs;
    const auto linesStartingWith = [](const QStringList& lines, const QString& start) {
        return std::ranges::count_if(lines, [&](const QString& line) { return line.startsWith(start); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM clip_item");
        const auto a = insertClip(u"a"_qs, u"quarterly report"_qs);
        const auto b = insertClip(u"b"_qs, u"quarterly budget"_qs);
        ASSERT_TRUE(intact());
        for (const auto sql : c.damage)
            exec(sql);
        reopen();

        DiagnosticLines log;
        ASSERT_TRUE(Migrations::migrate(*pool).has_value());
        EXPECT_EQ(log.lines().contains(openingLine), c.foundBy == FoundBy::opening)
            << log.lines().join(u'\n').toStdString();

        // Every clip row has the same recency: the page lists them newest id first.
        const auto late = scalarInt("SELECT id FROM clip_item WHERE content_hash = 'late'");
        const std::vector<std::int64_t> expected =
            late != 0 ? std::vector<std::int64_t>{late, b, a} : std::vector<std::int64_t>{b, a};
        auto found = search(u"quarterly"_qs);
        ASSERT_TRUE(found.has_value()) << found.error().description().toStdString();
        EXPECT_EQ(*found, expected);
        EXPECT_EQ(linesStartingWith(log.lines(), searchLine), c.foundBy == FoundBy::firstSearch ? 1 : 0)
            << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(intact());

        // The same answer from an index made afresh, and no more rebuilding.
        exec("INSERT INTO clip_search (clip_search) VALUES ('delete-all')");
        exec("INSERT INTO clip_search (rowid, plain_text, ocr_text, preview, custom_title, source_name) "
             "SELECT id, plain_text, ocr_text, preview, custom_title, source_name FROM clip_item");
        log.clear();
        auto fresh = search(u"quarterly"_qs);
        ASSERT_TRUE(fresh.has_value());
        EXPECT_EQ(*fresh, *found);
        EXPECT_THAT(log.lines(), IsEmpty());

        // The triggers work again.
        const auto c2 = insertClip(u"c"_qs, u"quarterly again"_qs);
        EXPECT_THAT(candidates(u"again"_qs), ElementsAre(c2));
        EXPECT_EQ(search(u"again"_qs), std::vector<std::int64_t>{c2});
    }
}

// A history that must not be written (read only) keeps its damaged index: the search asks for one
// rebuild, is refused, and reports the failure it met without asking again.
TEST_F(ClipSearchIndexTest, SearchOnADamagedIndexThatCannotBeRebuiltFailsOnce)
{
    insertClip(u"a"_qs, u"quarterly report"_qs);
    exec("UPDATE clip_search_data SET block = x'0102030405' WHERE id > 10");
    store.reset();
    pool.reset();
    auto readOnly =
        TulvoDatabase::makeReadOnlyPool(databasePath(), db::Error{SQLITE_READONLY, u"read only"_qs});
    ASSERT_TRUE(readOnly.has_value());
    pool = *readOnly;
    store = makeStore(attachments);

    DiagnosticLines log;
    auto found = search(u"quarterly"_qs);
    ASSERT_FALSE(found.has_value());
    // The search's own failure, not the refusal of the rebuild.
    ASSERT_NE(found.error().lowerLayer(), nullptr);
    EXPECT_EQ(found.error().lowerLayer()->code, SQLITE_CORRUPT_VTAB)
        << found.error().description().toStdString();
    const QStringList lines = log.lines();
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [](const QString& line) {
                                        return line.startsWith(u"search failed on a damaged search index"_qs);
                                    }),
              1)
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"cannot rebuild the search index: SQLite error 8: read only"_qs))
        << lines.join(u'\n').toStdString();
    // A search the index does not serve still works.
    EXPECT_TRUE(search(u"qu"_qs).has_value());
}

TEST(ClipSearchIndexDamage, CorruptionOrAnIndexFTS5CannotOpenIsDamage)
{
    struct Case {
        const char* name;
        db::Error error;
        bool damage;
    };
    const std::vector<Case> cases = {
        {"corrupt virtual table", {SQLITE_CORRUPT_VTAB, u"database disk image is malformed"_qs}, true},
        {"corrupt database page", {SQLITE_CORRUPT, u"database disk image is malformed"_qs}, true},
        {"unknown format version",
         {SQLITE_ERROR, u"invalid fts5 file format (found 99, expected 4) - run 'rebuild'"_qs},
         true},
        {"configuration table gone", {SQLITE_ERROR, u"vtable constructor failed: clip_search"_qs}, true},
        {"shadow table gone", {SQLITE_ERROR, u"no such table: main.clip_search_data"_qs}, true},
        {"busy", {SQLITE_BUSY, u"database is locked"_qs}, false},
        {"query syntax", {SQLITE_ERROR, u"fts5: syntax error near \"\""_qs}, false},
        {"other table gone", {SQLITE_ERROR, u"no such table: main.clip_rep"_qs}, false},
        {"out of memory", {SQLITE_NOMEM, u"out of memory"_qs}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipSearchIndex::isDamage(c.error), c.damage);
    }
}

TEST_F(ClipSearchIndexTest, IntactIndexIsLeftAsItIs)
{
    insertClip(u"a"_qs, u"quarterly report"_qs);
    const auto before = rows("SELECT id, block FROM clip_search_data ORDER BY id");
    DiagnosticLines log;
    auto repaired = ClipSearchIndex::repair(*pool);
    ASSERT_TRUE(repaired.has_value());
    EXPECT_FALSE(*repaired);
    ASSERT_TRUE(Migrations::migrate(*pool).has_value());
    EXPECT_THAT(log.lines(),
                ::testing::Not(::testing::Contains(u"search index damaged or missing: rebuilding"_qs)));
    const auto after = rows("SELECT id, block FROM clip_search_data ORDER BY id");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].int64(0), before[i].int64(0));
        EXPECT_EQ(after[i].blob(1), before[i].blob(1));
    }
}

} // namespace tulvo::testing
