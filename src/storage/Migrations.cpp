#include "storage/Migrations.h"

#include "storage/ClipSearchIndex.h"
#include "storage/StorageDiagnostics.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string_view>

namespace tulvo {

namespace {

db::Migrator::Body migrationStatements(std::initializer_list<std::string_view> statements)
{
    return
        [sqls = std::vector<std::string_view>(statements)](db::Connection& connection) -> db::Result<void> {
            for (const auto sql : sqls) {
                if (auto done = connection.execute(sql); !done) return done;
            }
            return {};
        };
}

db::Migrator buildMigrator()
{
    db::Migrator migrator;
    migrator.registerMigration(
        QStringLiteral("v1_initial"),
        migrationStatements({
            "CREATE TABLE clip_item (\n"
            "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
            "  kind TEXT NOT NULL,\n"
            "  subkind TEXT,\n"
            "  source_bundle TEXT,\n"
            "  source_name TEXT,\n"
            "  preview TEXT NOT NULL,\n"
            "  plain_text TEXT,\n"
            "  content_hash TEXT NOT NULL,\n"
            "  thumb_path TEXT,\n"
            "  byte_size INTEGER NOT NULL,\n"
            "  is_snippet INTEGER NOT NULL DEFAULT 0,\n"
            "  snippet_order INTEGER,\n"
            "  custom_title TEXT,\n"
            "  snippet_abbreviation TEXT,\n"
            "  snippet_expansion_enabled INTEGER NOT NULL DEFAULT 0,\n"
            "  ocr_text TEXT,\n"
            "  ocr_status INTEGER NOT NULL DEFAULT 0,\n"
            "  created_at REAL NOT NULL,\n"
            "  updated_at REAL NOT NULL,\n"
            "  last_used_at REAL NOT NULL,\n"
            "  deleted_at REAL\n"
            ")",
            "CREATE UNIQUE INDEX idx_clip_hash ON clip_item(content_hash) WHERE deleted_at IS NULL",
            "CREATE INDEX idx_clip_recent ON clip_item(last_used_at DESC) WHERE deleted_at IS NULL",
            "CREATE INDEX idx_clip_kind ON clip_item(kind, last_used_at DESC) WHERE deleted_at IS NULL",
            "CREATE INDEX idx_clip_ocr ON clip_item(last_used_at DESC) WHERE kind = 'image' AND ocr_status = "
            "0 AND "
            "deleted_at IS NULL",
            "CREATE INDEX idx_clip_snippet_order ON clip_item(snippet_order) WHERE is_snippet = 1 AND "
            "deleted_at IS NULL",
            "CREATE INDEX idx_clip_created ON clip_item(created_at DESC) WHERE deleted_at IS NULL",
            "CREATE INDEX idx_clip_source ON clip_item(source_bundle) WHERE deleted_at IS NULL",
            "CREATE UNIQUE INDEX idx_clip_snippet_abbreviation ON clip_item(LOWER(snippet_abbreviation)) "
            "WHERE "
            "snippet_expansion_enabled = 1 AND is_snippet = 1 AND deleted_at IS NULL",
            "CREATE TABLE clip_rep (\n"
            "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
            "  item_id INTEGER NOT NULL REFERENCES clip_item(id) ON DELETE CASCADE,\n"
            "  uti TEXT NOT NULL,\n"
            "  inline BLOB,\n"
            "  file_path TEXT,\n"
            "  byte_size INTEGER NOT NULL,\n"
            "  is_canonical INTEGER NOT NULL DEFAULT 0\n"
            ")",
            "CREATE INDEX idx_rep_item ON clip_rep(item_id)",
            "CREATE TABLE app_icon (\n"
            "  bundle_id TEXT PRIMARY KEY,\n"
            "  name TEXT,\n"
            "  icon_png BLOB,\n"
            "  updated_at REAL NOT NULL\n"
            ")",
        }));
    migrator.registerMigration(
        QStringLiteral("v2_sync"),
        migrationStatements({
            "ALTER TABLE clip_item ADD COLUMN sync_uuid TEXT",
            "ALTER TABLE clip_item ADD COLUMN sync_state INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE clip_item ADD COLUMN sync_excluded INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE clip_item ADD COLUMN origin_device TEXT",
            "ALTER TABLE clip_item ADD COLUMN field_clocks TEXT",
            "CREATE UNIQUE INDEX idx_clip_sync_uuid ON clip_item(sync_uuid) WHERE sync_uuid IS NOT NULL",
            "CREATE INDEX idx_clip_sync_dirty ON clip_item(sync_state, last_used_at DESC) WHERE sync_state = "
            "1",
            // Every live clip that exists at this point has local changes to upload.
            "UPDATE clip_item SET sync_state = 1 WHERE deleted_at IS NULL",
            "CREATE TABLE sync_meta (\n"
            "  key TEXT PRIMARY KEY,\n"
            "  value BLOB\n"
            ")",
            "CREATE TABLE sync_pending_delete (\n"
            "  record_name TEXT PRIMARY KEY\n"
            ")",
        }));
    migrator.registerMigration(
        QStringLiteral("v3_sync_assets"),
        migrationStatements({
            "ALTER TABLE clip_item ADD COLUMN sync_asset_key BLOB",
            "ALTER TABLE clip_item ADD COLUMN sync_asset_state INTEGER NOT NULL DEFAULT 0",
            "CREATE INDEX idx_clip_asset_pending ON clip_item(sync_asset_state) WHERE sync_asset_state = 0 "
            "AND "
            "sync_uuid IS NOT NULL AND deleted_at IS NULL",
        }));
    migrator.registerMigration(QStringLiteral("v4_ckrecord_metadata"), migrationStatements({
                                                                           "CREATE TABLE sync_ckrecord (\n"
                                                                           "  record_name TEXT PRIMARY KEY,\n"
                                                                           "  system_fields BLOB NOT NULL\n"
                                                                           ")",
                                                                       }));
    migrator.registerMigration(
        QStringLiteral("v5_asset_bytes"),
        migrationStatements({"ALTER TABLE clip_item ADD COLUMN sync_asset_bytes INTEGER"}));
    migrator.registerMigration(
        QStringLiteral("v6_manual_category"),
        migrationStatements({
            "ALTER TABLE clip_item ADD COLUMN manual_category_id TEXT",
            "CREATE INDEX idx_clip_manual_category ON clip_item(manual_category_id, last_used_at DESC) WHERE "
            "manual_category_id IS NOT NULL AND deleted_at IS NULL",
        }));
    migrator.registerMigration(QStringLiteral("v7_file_bookmark"), migrationStatements({
                                                                       "CREATE TABLE file_bookmark (\n"
                                                                       "  path TEXT PRIMARY KEY,\n"
                                                                       "  bookmark BLOB NOT NULL,\n"
                                                                       "  updated_at REAL NOT NULL\n"
                                                                       ")",
                                                                   }));
    migrator.registerMigration(QStringLiteral("v8_snippet_folders"),
                               migrationStatements({
                                   "CREATE TABLE snippet_folder (\n"
                                   "  id TEXT PRIMARY KEY,\n"
                                   "  name TEXT NOT NULL,\n"
                                   "  sort_order INTEGER NOT NULL,\n"
                                   "  updated_at REAL NOT NULL\n"
                                   ")",
                                   "ALTER TABLE clip_item ADD COLUMN snippet_folder_id TEXT",
                                   "CREATE INDEX idx_clip_snippet_folder ON clip_item(snippet_folder_id) "
                                   "WHERE snippet_folder_id IS NOT NULL "
                                   "AND deleted_at IS NULL",
                               }));
    // Derived from clip_item, so rebuilt whenever it is found missing or damaged: by the quick checks
    // after each run, or by the first search that reads the damage.
    migrator.registerMigration(QStringLiteral("v9_clip_search"), &ClipSearchIndex::rebuild);
    // A new snippet goes after every snippet, soft-deleted ones included; without an index over all of
    // them, finding the last order read the whole history for every snippet added.
    migrator.registerMigration(QStringLiteral("v9_snippet_order_all"),
                               migrationStatements({
                                   "CREATE INDEX idx_clip_snippet_order_all ON clip_item(snippet_order) "
                                   "WHERE is_snippet = 1",
                               }));
    // The text lookups (which representation to read, its size and file) find what they need in
    // the index: file_path and byte_size lie after the inline value in a row, so reading them from
    // the table walks every overflow page of that value, megabytes for a large text.
    migrator.registerMigration(
        QStringLiteral("v9_text_rep_index"),
        migrationStatements({
            "CREATE INDEX idx_rep_item_uti ON clip_rep(item_id, uti, file_path, byte_size)",
        }));
    return migrator;
}

// ["a", "b"]
QString migrationList(const std::vector<QString>& identifiers)
{
    QStringList quoted;
    for (const auto& identifier : identifiers)
        quoted << QLatin1Char('"') + identifier + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

const db::Migrator& Migrations::migrator()
{
    static const db::Migrator migrator = buildMigrator();
    return migrator;
}

db::Result<void> Migrations::migrate(db::Pool& pool)
{
    const auto& registered = migrator();

    // A database no migration has touched has no record yet: that counts as nothing applied.
    auto recorded = db::Migrator::appliedIdentifiers(pool);
    std::vector<QString> applied = recorded ? std::move(*recorded) : std::vector<QString>{};
    std::ranges::sort(applied);

    const std::vector<QString> identifiers = registered.identifiers();
    const std::set<QString> appliedSet(applied.begin(), applied.end());
    std::vector<QString> pending;
    std::ranges::copy_if(identifiers, std::back_inserter(pending),
                         [&](const QString& identifier) { return !appliedSet.contains(identifier); });
    const std::vector<QString> unrecognised = registered.unknownIdentifiers(applied);

    StorageDiagnostics::log([&] {
        return QStringLiteral("migrate applied=") + migrationList(applied) + QStringLiteral(" pending=") +
               migrationList(pending) + QStringLiteral(" unknownInThisBuild=") + migrationList(unrecognised);
    });
    if (!unrecognised.empty()) {
        // A newer version's layout is not ours to change: the database is left exactly as it is.
        StorageDiagnostics::log([&] {
            QStringList names(unrecognised.begin(), unrecognised.end());
            return QStringLiteral("migrate REFUSED: the database was written by a NEWER build (") +
                   names.join(QLatin1Char(',')) + QStringLiteral("); it is not written");
        });
        return std::unexpected(db::Migrator::newerVersion(unrecognised));
    }

    db::Migrator::Events events;
    events.started = [](const QString& identifier) {
        StorageDiagnostics::log(
            [&] { return QStringLiteral("migration ") + identifier + QStringLiteral(" start"); });
    };
    events.finished = [](const QString& identifier, double milliseconds) {
        StorageDiagnostics::log([&] {
            return QStringLiteral("migration ") + identifier + QStringLiteral(" done in ") +
                   QString::asprintf("%.1f", milliseconds) + QStringLiteral("ms");
        });
    };
    events.failed = [](const QString& identifier, const db::Error& error) {
        StorageDiagnostics::log([&] {
            return QStringLiteral("migration ") + identifier + QStringLiteral(" FAILED: ") +
                   error.description();
        });
    };

    auto result = registered.migrate(pool, events);
    if (!result) {
        StorageDiagnostics::log([&] {
            return QStringLiteral("migrate FAILED: ") + result.error().description() +
                   QStringLiteral(" [domain=") + db::Error::domain() + QStringLiteral(" code=") +
                   QString::number(result.error().code) + QStringLiteral("]");
        });
        return result;
    }
    // An index that cannot be repaired fails the searches that use it, not the opening of the history.
    if (auto repaired = ClipSearchIndex::repair(pool); !repaired) {
        StorageDiagnostics::log([&] {
            return QStringLiteral("migrate WARNING: cannot repair the search index: ") +
                   repaired.error().description();
        });
    }
    StorageDiagnostics::log([] { return QStringLiteral("migrate ok"); });
    return {};
}

} // namespace tulvo
