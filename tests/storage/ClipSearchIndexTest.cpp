#include "StoreFixture.h"

#include "DiagnosticLines.h"
#include "storage/ClipSearchIndex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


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

    bool intact()
    {
        auto checked = pool->write<bool>(
            [](db::Connection& connection) { return ClipSearchIndex::isIntact(connection); });
        EXPECT_TRUE(checked.has_value());
        return checked.value_or(false);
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

TEST_F(ClipSearchIndexTest, MissingOrDamagedIndexIsRebuiltFromTheClipsOnOpening)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> damage;
    };
    const std::vector<Case> cases = {
        {"table dropped", {"DROP TABLE clip_search"}},
        {"trigger dropped", {"DROP TRIGGER clip_search_update"}},
        {"entries lost", {"INSERT INTO clip_search (clip_search) VALUES ('delete-all')"}},
        {"entry missing",
         {"DROP TRIGGER clip_search_insert",
          "INSERT INTO clip_item (kind, preview, plain_text, content_hash, byte_size, created_at, "
          "updated_at, last_used_at) VALUES ('text', 'p', 'quarterly late', 'late', 1, 1, 1, 1)",
          "CREATE TRIGGER clip_search_insert AFTER INSERT ON clip_item BEGIN SELECT 1; END"}},
        {"blocks overwritten", {"UPDATE clip_search_data SET block = x'0102030405' WHERE id > 10"}},
        {"configuration gone", {"DROP TABLE clip_search_config"}},
        {"configuration of another version", {"UPDATE clip_search_config SET v = 99 WHERE k = 'version'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM clip_item");
        const auto a = insertClip(u"a"_qs, u"quarterly report"_qs);
        const auto b = insertClip(u"b"_qs, u"quarterly budget"_qs);
        ASSERT_TRUE(intact());
        for (const auto sql : c.damage)
            exec(sql);
        // A fresh pool, as on the next launch: its connections have not seen the index before.
        store.reset();
        pool.reset();
        auto reopened = TulvoDatabase::makePool(databasePath());
        ASSERT_TRUE(reopened.has_value());
        pool = *reopened;

        DiagnosticLines log;
        ASSERT_TRUE(Migrations::migrate(*pool).has_value());
        EXPECT_TRUE(log.lines().contains(u"search index damaged or missing: rebuilding"_qs))
            << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(intact());
        const auto late = scalarInt("SELECT id FROM clip_item WHERE content_hash = 'late'");
        if (late != 0) {
            EXPECT_THAT(candidates(u"quarterly"_qs), ElementsAre(a, b, late));
        } else {
            EXPECT_THAT(candidates(u"quarterly"_qs), ElementsAre(a, b));
        }
        // The triggers work again.
        const auto c2 = insertClip(u"c"_qs, u"quarterly again"_qs);
        EXPECT_THAT(candidates(u"again"_qs), ElementsAre(c2));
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
