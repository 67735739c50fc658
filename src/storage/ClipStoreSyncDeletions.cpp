// How clips leave the synced history: the queue of cloud records to delete and its confirmation,
// old tombstones turned into queued deletions, the cloud originals of deleted clips, and the
// numbers the sync status shows.

#include "storage/ClipIdStatements.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/StoreTransaction.h"

#include "core/ClipKind.h"
#include "core/Clock.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tulvo {

namespace {
namespace sync_deletions_impl {

constexpr std::string_view kPendingDeletions = "SELECT record_name FROM sync_pending_delete";
constexpr std::string_view kConfirmDeletionsPrefix = "DELETE FROM sync_pending_delete WHERE record_name IN (";

// Soft-deleted snippets keep their tombstones: they stay in the history.
constexpr std::string_view kReclaimableTombstone =
    "deleted_at IS NOT NULL AND deleted_at < ? AND is_snippet = 0";
constexpr std::string_view kSelectReclaimable =
    "SELECT id FROM clip_item WHERE deleted_at IS NOT NULL AND deleted_at < ? AND is_snippet = 0";
constexpr std::string_view kDeleteRowsPrefix = "DELETE FROM clip_item WHERE id IN (";

constexpr std::string_view kDeletedAssets =
    "SELECT sync_uuid FROM clip_item\n"
    "WHERE deleted_at IS NOT NULL AND deleted_at < ?\n"
    "  AND sync_asset_state = 1 AND sync_uuid IS NOT NULL AND is_snippet = 0";
constexpr std::string_view kMarkAssetsReclaimedPrefix =
    "UPDATE clip_item SET sync_asset_state = 0, sync_asset_bytes = 0\n"
    "WHERE sync_uuid IN (";

constexpr std::string_view kDirtyCount =
    "SELECT COUNT(*) FROM clip_item WHERE sync_state = 1 AND sync_excluded = 0";
constexpr std::string_view kQueuedCount = "SELECT COUNT(*) FROM sync_pending_delete";
constexpr std::string_view kSyncedCount = "SELECT COUNT(*) FROM clip_item\n"
                                          "WHERE sync_uuid IS NOT NULL AND sync_state = 0\n"
                                          "  AND sync_excluded = 0 AND deleted_at IS NULL";
constexpr std::string_view kTotalCount =
    "SELECT COUNT(*) FROM clip_item WHERE sync_excluded = 0 AND deleted_at IS NULL";
constexpr std::string_view kCloudBytes =
    "SELECT\n"
    "    COALESCE(SUM(CASE WHEN sync_asset_state = 1 THEN sync_asset_bytes ELSE 0 END), 0)\n"
    "  + COALESCE(SUM(CASE WHEN kind NOT IN (?, ?) THEN byte_size ELSE 0 END), 0)\n"
    "FROM clip_item\n"
    "WHERE sync_uuid IS NOT NULL AND sync_excluded = 0 AND deleted_at IS NULL";

// Runs `statementPrefix` + "?,…)" over slices of `names` short enough for SQLite's limit of bound
// arguments, all inside the caller's transaction.
db::Result<void> executeForNames(db::Connection& connection, std::string_view statementPrefix,
                                 const std::vector<QString>& names)
{
    for (std::size_t start = 0; start < names.size(); start += clipsql::maxIdsPerStatement) {
        const std::size_t length = std::min(clipsql::maxIdsPerStatement, names.size() - start);
        db::Arguments arguments(names.begin() + static_cast<std::ptrdiff_t>(start),
                                names.begin() + static_cast<std::ptrdiff_t>(start + length));
        if (auto done = connection.execute(clipsql::idListStatement(statementPrefix, length), arguments);
            !done)
            return done;
    }
    return {};
}

db::Result<std::int64_t> count(db::Connection& connection, std::string_view sql,
                               const db::Arguments& arguments = {})
{
    auto row = connection.fetchOne(sql, arguments);
    if (!row) return std::unexpected(row.error());
    return *row ? (*row)->int64(0) : 0;
}

StoreResult<std::vector<QString>> texts(db::Connection& connection, std::string_view sql,
                                        const db::Arguments& arguments = {})
{
    auto rows = connection.fetchAll(sql, arguments);
    if (!rows) return clipstore::databaseFailure(rows.error());
    std::vector<QString> values;
    values.reserve(rows->size());
    for (const db::Row& row : *rows)
        values.push_back(row.text(0));
    return values;
}

} // namespace sync_deletions_impl
} // namespace

StoreResult<std::vector<QString>> ClipStoreSQLite::pendingSyncDeletions()
{
    namespace impl = sync_deletions_impl;
    return clipstore::readTransaction<std::vector<QString>>(*m_writer, [](db::Connection& connection) {
        return impl::texts(connection, impl::kPendingDeletions);
    });
}

StoreResult<void> ClipStoreSQLite::confirmSyncDeletions(const std::vector<QString>& recordNames)
{
    namespace impl = sync_deletions_impl;
    if (recordNames.empty()) return {};
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        if (auto done = impl::executeForNames(connection, impl::kConfirmDeletionsPrefix, recordNames); !done)
            return clipstore::databaseFailure(done.error());
        return {};
    });
}

StoreResult<std::int64_t> ClipStoreSQLite::reclaimSyncTombstones(double olderThanSeconds)
{
    namespace impl = sync_deletions_impl;
    const double cutoff = m_clock->now() - olderThanSeconds;
    auto removed = clipstore::writeTransaction<std::int64_t>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<std::int64_t> {
            std::string queue(clipsql::queuePendingDeletePrefix);
            queue += impl::kReclaimableTombstone;
            queue += ')';
            if (auto queued = connection.execute(queue, {cutoff}); !queued)
                return clipstore::databaseFailure(queued.error());
            auto rows = connection.fetchAll(impl::kSelectReclaimable, {cutoff});
            if (!rows) return clipstore::databaseFailure(rows.error());
            if (rows->empty()) return std::int64_t{0};
            std::vector<std::int64_t> ids;
            ids.reserve(rows->size());
            for (const db::Row& row : *rows)
                ids.push_back(row.int64(0));
            // Their representations go with them (ON DELETE CASCADE).
            auto deleted = clipsql::forEachIdChunk(ids, [&](std::span<const std::int64_t> chunk) {
                db::Arguments arguments;
                clipsql::appendIds(arguments, chunk);
                return connection.execute(clipsql::idListStatement(impl::kDeleteRowsPrefix, chunk.size()),
                                          arguments);
            });
            if (!deleted) return clipstore::databaseFailure(deleted.error());
            return static_cast<std::int64_t>(ids.size());
        });
    if (!removed) return removed;
    // Best effort: files left behind go with the next sweep.
    if (*removed > 0) (void)reclaimOrphans();
    return removed;
}

StoreResult<std::vector<QString>> ClipStoreSQLite::deletedAssetRecordsToReclaim(double olderThanSeconds)
{
    namespace impl = sync_deletions_impl;
    const double cutoff = m_clock->now() - olderThanSeconds;
    return clipstore::readTransaction<std::vector<QString>>(*m_writer, [&](db::Connection& connection) {
        return impl::texts(connection, impl::kDeletedAssets, {cutoff});
    });
}

StoreResult<void> ClipStoreSQLite::markDeletedAssetsReclaimed(const std::vector<QString>& syncUUIDs)
{
    namespace impl = sync_deletions_impl;
    if (syncUUIDs.empty()) return {};
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        if (auto done = impl::executeForNames(connection, impl::kMarkAssetsReclaimedPrefix, syncUUIDs); !done)
            return clipstore::databaseFailure(done.error());
        return {};
    });
}

StoreResult<std::int64_t> ClipStoreSQLite::pendingSyncCount()
{
    namespace impl = sync_deletions_impl;
    return clipstore::readTransaction<std::int64_t>(
        *m_writer, [](db::Connection& connection) -> StoreResult<std::int64_t> {
            auto dirty = impl::count(connection, impl::kDirtyCount);
            if (!dirty) return clipstore::databaseFailure(dirty.error());
            auto queued = impl::count(connection, impl::kQueuedCount);
            if (!queued) return clipstore::databaseFailure(queued.error());
            return *dirty + *queued;
        });
}

StoreResult<ClipSyncStoring::SyncCounts> ClipStoreSQLite::syncCounts()
{
    namespace impl = sync_deletions_impl;
    return clipstore::readTransaction<SyncCounts>(
        *m_writer, [](db::Connection& connection) -> StoreResult<SyncCounts> {
            auto synced = impl::count(connection, impl::kSyncedCount);
            if (!synced) return clipstore::databaseFailure(synced.error());
            auto total = impl::count(connection, impl::kTotalCount);
            if (!total) return clipstore::databaseFailure(total.error());
            return SyncCounts{*synced, *total};
        });
}

StoreResult<std::int64_t> ClipStoreSQLite::syncedCloudByteEstimate()
{
    namespace impl = sync_deletions_impl;
    return clipstore::readTransaction<std::int64_t>(
        *m_writer, [](db::Connection& connection) -> StoreResult<std::int64_t> {
            // Images and files travel as assets: their own size counts only once uploaded.
            auto bytes = impl::count(connection, impl::kCloudBytes,
                                     {rawName(ClipKind::image), rawName(ClipKind::fileURL)});
            if (!bytes) return clipstore::databaseFailure(bytes.error());
            return *bytes;
        });
}

} // namespace tulvo
