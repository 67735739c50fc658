#include "storage/Migrations.h"

#include "DiagnosticLines.h"
#include "core/StoreFailureCause.h"
#include "storage/TulvoDatabase.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tulvo {
namespace {

using testing::DiagnosticLines;

const QStringList kAllMigrations{
    "v1_initial",        "v2_sync",
    "v3_sync_assets",    "v4_ckrecord_metadata",
    "v5_asset_bytes",    "v6_manual_category",
    "v7_file_bookmark",  "v8_snippet_folders",
    "v9_clip_search",    "v9_snippet_order_all",
    "v9_text_rep_index",
};

class MigrationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StorageDiagnostics::setSink(nullptr);
        ASSERT_TRUE(m_folder.isValid());
        auto pool = TulvoDatabase::makePool(m_folder.filePath(QStringLiteral("Tulvo.sqlite")));
        ASSERT_TRUE(pool.has_value());
        m_pool = *pool;
    }
    void TearDown() override { StorageDiagnostics::setSink(nullptr); }

    void migrateUpTo(const QString& identifier)
    {
        ASSERT_TRUE(Migrations::migrator().migrate(*m_pool, {}, identifier).has_value());
    }

    db::Result<void> write(std::string_view sql, const db::Arguments& arguments = {})
    {
        return m_pool->write<void>([&](db::Connection& c) { return c.execute(sql, arguments); });
    }

    QStringList texts(std::string_view sql)
    {
        auto rows = m_pool->read<std::vector<db::Row>>([&](db::Connection& c) { return c.fetchAll(sql); });
        EXPECT_TRUE(rows.has_value()) << sql;
        QStringList out;
        for (const auto& row : rows.value_or(std::vector<db::Row>{}))
            out << row.text(0);
        return out;
    }

    QStringList recorded()
    {
        auto applied = db::Migrator::appliedIdentifiers(*m_pool);
        EXPECT_TRUE(applied.has_value());
        QStringList out(applied->begin(), applied->end());
        out.sort();
        return out;
    }

    // Inserts a clip with the columns every version has.
    db::Result<void> insertClip(const QString& hash, bool deleted = false)
    {
        return write("INSERT INTO clip_item (kind, preview, content_hash, byte_size, created_at, updated_at, "
                     "last_used_at, deleted_at) VALUES ('text', 'p', ?, 1, 1.0, 1.0, 1.0, ?)",
                     {hash, deleted ? db::Value{2.0} : db::Value{nullptr}});
    }

    static QString list(const QStringList& identifiers)
    {
        QStringList quoted;
        for (const auto& identifier : identifiers)
            quoted << QStringLiteral("\"%1\"").arg(identifier);
        return QStringLiteral("[%1]").arg(quoted.join(QStringLiteral(", ")));
    }

    // The start/done lines of the migrations that ran, with the times blanked.
    static QStringList runLines(const QStringList& lines)
    {
        static const QRegularExpression done(QStringLiteral("^(migration \\S+ done in )\\d+\\.\\dms$"));
        QStringList out;
        for (const auto& line : lines) {
            if (!line.startsWith(QStringLiteral("migration "))) continue;
            auto match = done.match(line);
            out << (match.hasMatch() ? match.captured(1) + QStringLiteral("Tms") : line);
        }
        return out;
    }

    static QStringList expectedRuns(const QStringList& identifiers)
    {
        QStringList out;
        for (const auto& identifier : identifiers) {
            out << QStringLiteral("migration %1 start").arg(identifier)
                << QStringLiteral("migration %1 done in Tms").arg(identifier);
        }
        return out;
    }

    QTemporaryDir m_folder;
    std::shared_ptr<db::Pool> m_pool;
};

TEST_F(MigrationsTest, FreshDatabaseRunsEveryMigrationInOrder)
{
    DiagnosticLines log;
    ASSERT_TRUE(Migrations::migrate(*m_pool).has_value());
    const QStringList lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(
        lines.front(),
        QStringLiteral("migrate applied=[] pending=%1 unknownInThisBuild=[]").arg(list(kAllMigrations)));
    EXPECT_EQ(runLines(lines), expectedRuns(kAllMigrations));
    EXPECT_EQ(lines.back(), QStringLiteral("migrate ok"));
    EXPECT_EQ(lines.size(), 2 + 2 * kAllMigrations.size());
    EXPECT_EQ(recorded(), kAllMigrations);

    // A second launch finds nothing to do.
    log.clear();
    ASSERT_TRUE(Migrations::migrate(*m_pool).has_value());
    EXPECT_EQ(
        log.lines(),
        (QStringList{
            QStringLiteral("migrate applied=%1 pending=[] unknownInThisBuild=[]").arg(list(kAllMigrations)),
            QStringLiteral("migrate ok")}));
}

TEST_F(MigrationsTest, BuildsTheSchemaColumnByColumn)
{
    ASSERT_TRUE(Migrations::migrate(*m_pool).has_value());

    const QStringList clipItemColumns{
        "id",
        "kind",
        "subkind",
        "source_bundle",
        "source_name",
        "preview",
        "plain_text",
        "content_hash",
        "thumb_path",
        "byte_size",
        "is_snippet",
        "snippet_order",
        "custom_title",
        "snippet_abbreviation",
        "snippet_expansion_enabled",
        "ocr_text",
        "ocr_status",
        "created_at",
        "updated_at",
        "last_used_at",
        "deleted_at",
        "sync_uuid",
        "sync_state",
        "sync_excluded",
        "origin_device",
        "field_clocks",
        "sync_asset_key",
        "sync_asset_state",
        "sync_asset_bytes",
        "manual_category_id",
        "snippet_folder_id",
    };
    EXPECT_EQ(texts("SELECT name FROM pragma_table_info('clip_item') ORDER BY cid"), clipItemColumns);
    EXPECT_EQ(texts("SELECT type || ' ' || \"notnull\" || ' ' || IFNULL(dflt_value, '-') || ' ' || pk FROM "
                    "pragma_table_info('clip_item') WHERE name IN ('id', 'is_snippet', 'created_at', "
                    "'sync_asset_key', "
                    "'sync_asset_state') ORDER BY cid"),
              (QStringList{"INTEGER 0 - 1", "INTEGER 1 0 0", "REAL 1 - 0", "BLOB 0 - 0", "INTEGER 1 0 0"}));
    EXPECT_EQ(texts("SELECT name FROM pragma_table_info('clip_rep') ORDER BY cid"),
              (QStringList{"id", "item_id", "uti", "inline", "file_path", "byte_size", "is_canonical"}));
    EXPECT_EQ(texts("SELECT name FROM pragma_table_info('snippet_folder') ORDER BY cid"),
              (QStringList{"id", "name", "sort_order", "updated_at"}));
    EXPECT_EQ(
        texts(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
        (QStringList{"app_icon", "clip_item", "clip_rep", "clip_search", "clip_search_config",
                     "clip_search_data", "clip_search_docsize", "clip_search_idx", "file_bookmark",
                     "schema_migrations", "snippet_folder", "sync_ckrecord", "sync_meta",
                     "sync_pending_delete"}));
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx%' ORDER BY name"),
              (QStringList{"idx_clip_asset_pending", "idx_clip_created", "idx_clip_hash", "idx_clip_kind",
                           "idx_clip_manual_category", "idx_clip_ocr", "idx_clip_recent",
                           "idx_clip_snippet_abbreviation", "idx_clip_snippet_folder",
                           "idx_clip_snippet_order", "idx_clip_snippet_order_all", "idx_clip_source",
                           "idx_clip_sync_dirty", "idx_clip_sync_uuid", "idx_rep_item", "idx_rep_item_uti"}));
    // The only triggers keep the search index in step with clip_item.
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY name"),
              (QStringList{"clip_search_delete", "clip_search_insert", "clip_search_update"}));
}

TEST_F(MigrationsTest, DatabaseAtVersionFiveRunsOnlyTheRest)
{
    migrateUpTo(QStringLiteral("v5_asset_bytes"));
    EXPECT_EQ(recorded(), kAllMigrations.mid(0, 5));

    DiagnosticLines log;
    ASSERT_TRUE(Migrations::migrate(*m_pool).has_value());
    const QStringList lines = log.lines();
    EXPECT_EQ(lines.front(), QStringLiteral("migrate applied=%1 pending=%2 unknownInThisBuild=[]")
                                 .arg(list(kAllMigrations.mid(0, 5)), list(kAllMigrations.mid(5))));
    EXPECT_EQ(runLines(lines), expectedRuns(kAllMigrations.mid(5)));
    EXPECT_EQ(recorded(), kAllMigrations);
}

TEST_F(MigrationsTest, NewerIdentifiersRefuseTheRunAndChangeNothing)
{
    migrateUpTo(QStringLiteral("v5_asset_bytes"));
    ASSERT_TRUE(write("INSERT INTO schema_migrations (identifier) VALUES ('v9_future')").has_value());
    const QStringList schemaBefore = texts("SELECT sql FROM sqlite_master ORDER BY name");

    DiagnosticLines log;
    auto refused = Migrations::migrate(*m_pool);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, kNewerVersionCode);
    EXPECT_EQ(causeOf(StoreFailure::database(refused.error().code, refused.error().message)),
              StoreFailureCause::newerVersion);
    EXPECT_EQ(
        log.lines(),
        (QStringList{
            QStringLiteral("migrate applied=%1 pending=%2 unknownInThisBuild=[\"v9_future\"]")
                .arg(list(kAllMigrations.mid(0, 5) + QStringList{"v9_future"}), list(kAllMigrations.mid(5))),
            QStringLiteral("migrate REFUSED: the database was written by a NEWER build (v9_future); it "
                           "is not written"),
        }));
    // No pending migration ran: a newer version's layout is not this one's to change.
    EXPECT_EQ(recorded(), kAllMigrations.mid(0, 5) + QStringList{"v9_future"});
    EXPECT_EQ(texts("SELECT sql FROM sqlite_master ORDER BY name"), schemaBefore);

    // The runner itself refuses too, whoever calls it.
    auto direct = Migrations::migrator().migrate(*m_pool);
    ASSERT_FALSE(direct.has_value());
    EXPECT_EQ(direct.error(), db::Migrator::newerVersion({QStringLiteral("v9_future")}));
    EXPECT_EQ(recorded(), kAllMigrations.mid(0, 5) + QStringList{"v9_future"});
}

TEST_F(MigrationsTest, SyncMigrationMarksLiveClipsOnly)
{
    migrateUpTo(QStringLiteral("v1_initial"));
    ASSERT_TRUE(insertClip(QStringLiteral("live")).has_value());
    ASSERT_TRUE(insertClip(QStringLiteral("gone"), true).has_value());
    ASSERT_TRUE(Migrations::migrate(*m_pool).has_value());
    EXPECT_EQ(texts("SELECT content_hash || '=' || sync_state FROM clip_item ORDER BY id"),
              (QStringList{"live=1", "gone=0"}));
}

TEST_F(MigrationsTest, FailingMigrationRollsBackAndStopsTheRun)
{
    migrateUpTo(QStringLiteral("v7_file_bookmark"));
    // Blocks the last statement of the snippet folder migration.
    ASSERT_TRUE(write("CREATE INDEX idx_clip_snippet_folder ON file_bookmark(path)").has_value());

    DiagnosticLines log;
    auto failed = Migrations::migrate(*m_pool);
    ASSERT_FALSE(failed.has_value());
    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("migration v8_snippet_folders start"));
    EXPECT_EQ(lines[lines.size() - 2],
              QStringLiteral("migration v8_snippet_folders FAILED: %1").arg(failed.error().description()));
    EXPECT_EQ(lines.back(), QStringLiteral("migrate FAILED: %1 [domain=SQLite code=%2]")
                                .arg(failed.error().description())
                                .arg(failed.error().code));
    // Nothing of the failed migration stayed.
    EXPECT_EQ(recorded(), kAllMigrations.mid(0, 7));
    EXPECT_THAT(texts("SELECT name FROM sqlite_master WHERE name = 'snippet_folder'"), ::testing::IsEmpty());
    EXPECT_THAT(texts("SELECT name FROM pragma_table_info('clip_item') WHERE name = 'snippet_folder_id'"),
                ::testing::IsEmpty());

    // The next launch tries again.
    ASSERT_TRUE(write("DROP INDEX idx_clip_snippet_folder").has_value());
    ASSERT_TRUE(Migrations::migrate(*m_pool).has_value());
    EXPECT_EQ(recorded(), kAllMigrations);
}

class MigratedSchemaTest : public MigrationsTest {
protected:
    void SetUp() override
    {
        MigrationsTest::SetUp();
        ASSERT_TRUE(Migrations::migrate(*m_pool).has_value());
    }

    db::Result<void> insertSnippet(const QString& hash, const QString& abbreviation, bool enabled)
    {
        return write(
            "INSERT INTO clip_item (kind, preview, content_hash, byte_size, created_at, updated_at, "
            "last_used_at, is_snippet, snippet_abbreviation, snippet_expansion_enabled) VALUES ('text', 'p', "
            "?, 1, 1.0, 1.0, 1.0, 1, ?, ?)",
            {hash, abbreviation, std::int64_t{enabled ? 1 : 0}});
    }
};

TEST_F(MigratedSchemaTest, ContentHashIsUniqueAmongLiveClips)
{
    ASSERT_TRUE(insertClip(QStringLiteral("h"), true).has_value());
    ASSERT_TRUE(insertClip(QStringLiteral("h")).has_value());
    auto second = insertClip(QStringLiteral("h"));
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().code, SQLITE_CONSTRAINT_UNIQUE);
    ASSERT_TRUE(insertClip(QStringLiteral("h"), true).has_value());
}

TEST_F(MigratedSchemaTest, EnabledAbbreviationsAreUniqueIgnoringASCIICase)
{
    ASSERT_TRUE(insertSnippet(QStringLiteral("a"), QStringLiteral("Sig"), true).has_value());
    auto clash = insertSnippet(QStringLiteral("b"), QStringLiteral("sig"), true);
    ASSERT_FALSE(clash.has_value());
    EXPECT_EQ(clash.error().code, SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_TRUE(insertSnippet(QStringLiteral("c"), QStringLiteral("sig"), false).has_value());
}

TEST_F(MigratedSchemaTest, DeletingAClipDeletesItsRepresentations)
{
    ASSERT_TRUE(insertClip(QStringLiteral("h")).has_value());
    ASSERT_TRUE(
        write("INSERT INTO clip_rep (item_id, uti, inline, byte_size) VALUES (1, 'public.utf8-plain-text', "
              "x'41', 1)")
            .has_value());
    ASSERT_TRUE(write("DELETE FROM clip_item WHERE id = 1").has_value());
    EXPECT_THAT(texts("SELECT COUNT(*) FROM clip_rep"), ::testing::ElementsAre("0"));
    // A representation must belong to a clip.
    EXPECT_FALSE(write("INSERT INTO clip_rep (item_id, uti, byte_size) VALUES (99, 'x', 0)").has_value());
}

TEST_F(MigratedSchemaTest, SyncBookkeepingWritesDoNotWakeReadsOfClips)
{
    ASSERT_TRUE(insertClip(QStringLiteral("h")).has_value());
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QStringList> pages;
    auto observation = m_pool->observe<QStringList>(
        [](db::Connection& c) -> db::Result<QStringList> {
            auto rows = c.fetchAll("SELECT id, content_hash FROM clip_item WHERE deleted_at IS NULL ORDER BY "
                                   "last_used_at DESC, id DESC");
            if (!rows) return std::unexpected(rows.error());
            QStringList hashes;
            for (const auto& row : *rows)
                hashes << row.text(1);
            return hashes;
        },
        [&](QStringList page) {
            std::lock_guard lock(mutex);
            pages.push_back(std::move(page));
            changed.notify_all();
        },
        [](const db::Error&) {});
    auto waitForPages = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return pages.size() >= count; });
    };
    ASSERT_TRUE(waitForPages(1));

    ASSERT_TRUE(write("INSERT INTO sync_meta (key, value) VALUES ('token', x'01')").has_value());
    ASSERT_TRUE(write("INSERT INTO sync_pending_delete (record_name) VALUES ('r')").has_value());
    ASSERT_TRUE(
        write("INSERT INTO sync_ckrecord (record_name, system_fields) VALUES ('r', x'02')").has_value());
    ASSERT_TRUE(write("UPDATE clip_item SET sync_asset_state = 1, field_clocks = '{}'").has_value());
    // A soft delete is a change the read sees.
    ASSERT_TRUE(write("UPDATE clip_item SET deleted_at = 5.0").has_value());
    ASSERT_TRUE(waitForPages(2));
    std::lock_guard lock(mutex);
    EXPECT_EQ(pages, (std::vector<QStringList>{{"h"}, {}}));
}

} // namespace
} // namespace tulvo
