// Per-clip sync status for the sync details list and the panel: status rows, where a clip's
// original is, and how large a file clip's file is on disk. Read-only.

#include "storage/ClipIdStatements.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/FileBookmarkStore.h"
#include "storage/StoreTransaction.h"

#include "core/ClipKind.h"
#include "core/FileURLPathDecoder.h"

#include <QFileInfo>

#include <string>
#include <string_view>

namespace tulvo {

namespace {
namespace sync_status_impl {

constexpr std::string_view kStatusSelect =
    "SELECT i.id, i.kind, i.subkind, i.preview, i.custom_title, i.sync_uuid, i.sync_state,\n"
    "  i.sync_excluded, i.origin_device, i.sync_asset_state, i.sync_asset_bytes, i.byte_size,\n"
    "  (SELECT COUNT(*) FROM clip_rep r WHERE r.item_id = i.id) AS reps\n"
    "FROM clip_item i\n"
    "WHERE i.deleted_at IS NULL";

constexpr std::string_view kAvailability =
    "SELECT origin_device, sync_asset_state, sync_asset_bytes,\n"
    "  (SELECT COUNT(*) FROM clip_rep WHERE item_id = clip_item.id) AS rep_count\n"
    "FROM clip_item WHERE id = ?";

constexpr std::string_view kLiveFileClipsPrefix = "SELECT id FROM clip_item WHERE id IN (";
constexpr std::string_view kInlineReps = "SELECT uti, inline FROM clip_rep WHERE item_id = ?";

ClipSyncStoring::SyncItemStatusRow statusRow(const db::Row& row)
{
    ClipSyncStoring::SyncItemStatusRow status;
    status.id = row.int64(0);
    status.kind = row.text(1);
    status.subkind = row.optionalText(2);
    const std::optional<QString> customTitle = row.optionalText(4);
    status.title = customTitle && !customTitle->isEmpty() ? *customTitle : row.text(3);
    status.neverUploaded = row.isNull(5);
    status.pendingUpload = row.int64(6) == 1;
    status.excluded = row.int64(7) != 0;
    status.originDevice = row.optionalText(8);
    status.isLocalOrigin = !status.originDevice;
    status.assetState = static_cast<int>(row.int64(9));
    status.assetBytes = row.optionalInt64(10);
    status.byteSize = row.int64(11);
    status.hasLocalContent = row.int64(12) > 0;
    return status;
}

StoreResult<std::vector<ClipSyncStoring::SyncItemStatusRow>>
statusRows(db::Pool& pool, const std::string& sql, const db::Arguments& arguments)
{
    using Rows = std::vector<ClipSyncStoring::SyncItemStatusRow>;
    return clipstore::readTransaction<Rows>(pool, [&](db::Connection& connection) -> StoreResult<Rows> {
        auto rows = connection.fetchAll(sql, arguments);
        if (!rows) return clipstore::databaseFailure(rows.error());
        Rows statuses;
        statuses.reserve(rows->size());
        for (const db::Row& row : *rows)
            statuses.push_back(statusRow(row));
        return statuses;
    });
}

// The size of the one file a file clip names, when it is there and not a folder.
std::optional<std::int64_t> fileSize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return std::nullopt;
    return info.size();
}

} // namespace sync_status_impl
} // namespace

StoreResult<std::vector<ClipSyncStoring::SyncItemStatusRow>>
ClipStoreSQLite::syncStatusItems(const std::optional<QString>& kindRaw, int limit)
{
    namespace impl = sync_status_impl;
    if (limit <= 0) return std::vector<SyncItemStatusRow>{};
    std::string sql(impl::kStatusSelect);
    db::Arguments arguments;
    if (kindRaw) {
        sql += " AND i.kind = ?";
        arguments.emplace_back(*kindRaw);
    }
    sql += " ORDER BY i.last_used_at DESC, i.id DESC LIMIT ?";
    arguments.emplace_back(static_cast<std::int64_t>(limit));
    return impl::statusRows(*m_writer, sql, arguments);
}

StoreResult<std::vector<ClipSyncStoring::SyncItemStatusRow>>
ClipStoreSQLite::syncStatusRows(const std::vector<std::int64_t>& ids)
{
    namespace impl = sync_status_impl;
    using Rows = std::vector<SyncItemStatusRow>;
    if (ids.empty()) return Rows{};
    return clipstore::readTransaction<Rows>(*m_writer, [&](db::Connection& connection) -> StoreResult<Rows> {
        Rows statuses;
        statuses.reserve(ids.size());
        auto status =
            clipsql::forEachIdChunk(ids, [&](std::span<const std::int64_t> chunk) -> db::Result<void> {
                std::string sql(impl::kStatusSelect);
                sql += " AND i.id IN (" + clipsql::idPlaceholders(chunk.size()) + ")";
                db::Arguments arguments;
                clipsql::appendIds(arguments, chunk);
                auto rows = connection.fetchAll(sql, arguments);
                if (!rows) return std::unexpected(rows.error());
                for (const db::Row& row : *rows)
                    statuses.push_back(impl::statusRow(row));
                return {};
            });
        if (!status) return clipstore::databaseFailure(status.error());
        return statuses;
    });
}

StoreResult<std::optional<ClipSyncStoring::RemoteAvailability>>
ClipStoreSQLite::remoteAvailability(std::int64_t id)
{
    namespace impl = sync_status_impl;
    using Answer = std::optional<RemoteAvailability>;
    return clipstore::readTransaction<Answer>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<Answer> {
            auto row = connection.fetchOne(impl::kAvailability, {id});
            if (!row) return clipstore::databaseFailure(row.error());
            if (!*row) return Answer{};
            const db::Row& found = **row;
            return RemoteAvailability{found.optionalText(0), found.int64(3) > 0,
                                      static_cast<int>(found.int64(1)), found.optionalInt64(2)};
        });
}

StoreResult<std::map<std::int64_t, std::int64_t>>
ClipStoreSQLite::onDiskFileSizes(const std::vector<std::int64_t>& ids)
{
    namespace impl = sync_status_impl;
    using Sizes = std::map<std::int64_t, std::int64_t>;
    using Clips = std::vector<std::pair<std::int64_t, std::vector<Representation>>>;
    if (ids.empty()) return Sizes{};
    auto clips =
        clipstore::readTransaction<Clips>(*m_writer, [&](db::Connection& connection) -> StoreResult<Clips> {
            Clips found;
            auto status =
                clipsql::forEachIdChunk(ids, [&](std::span<const std::int64_t> chunk) -> db::Result<void> {
                    std::string sql(impl::kLiveFileClipsPrefix);
                    sql += clipsql::idPlaceholders(chunk.size());
                    sql += ") AND kind = ? AND deleted_at IS NULL";
                    db::Arguments arguments;
                    clipsql::appendIds(arguments, chunk);
                    arguments.emplace_back(rawName(ClipKind::fileURL));
                    auto rows = connection.fetchAll(sql, arguments);
                    if (!rows) return std::unexpected(rows.error());
                    for (const db::Row& row : *rows) {
                        auto reps = connection.fetchAll(impl::kInlineReps, {row.int64(0)});
                        if (!reps) return std::unexpected(reps.error());
                        std::vector<Representation> representations;
                        for (const db::Row& rep : *reps) {
                            if (auto bytes = rep.optionalBlob(1))
                                representations.push_back({rep.text(0), *bytes});
                        }
                        found.emplace_back(row.int64(0), std::move(representations));
                    }
                    return {};
                });
            if (!status) return clipstore::databaseFailure(status.error());
            return found;
        });
    if (!clips) return std::unexpected(clips.error());

    Sizes sizes;
    for (const auto& [id, representations] : *clips) {
        const std::vector<QString> paths = FileURLPathDecoder::paths(representations);
        if (paths.size() != 1) continue;
        std::optional<FileBookmarkStore::ScopedFileAccess> access;
        if (m_fileBookmarks) access = m_fileBookmarks->beginAccess(paths);
        if (auto size = impl::fileSize(paths.front())) sizes.emplace(id, *size);
        if (access) access->stop();
    }
    return sizes;
}

} // namespace tulvo
