// The clip store's sync bookkeeping: rows flagged for upload with their field-group clocks, and the
// cloud system fields of uploaded records.

#include "storage/ClipSyncBookkeeping.h"

#include "storage/ClipIdStatements.h"
#include "storage/StoreTransaction.h"

#include <algorithm>
#include <string>

namespace tulvo::clipstore {

namespace {
// Unique inner name: the library is built as a unity build.
namespace sync_bookkeeping_impl {

constexpr std::string_view kMarkDirtyPrefix = "UPDATE clip_item SET sync_state = 1 WHERE id IN (";
constexpr std::string_view kReadClocks = "SELECT field_clocks FROM clip_item WHERE id = ?";
constexpr std::string_view kWriteClocks =
    "UPDATE clip_item SET sync_state = 1, field_clocks = ? WHERE id = ?";

constexpr std::string_view kUpsert =
    "INSERT INTO sync_ckrecord (record_name, system_fields) VALUES (?, ?)\n"
    "ON CONFLICT(record_name) DO UPDATE SET system_fields = excluded.system_fields";
constexpr std::string_view kDeletePrefix = "DELETE FROM sync_ckrecord WHERE record_name IN (";

} // namespace sync_bookkeeping_impl
} // namespace

db::Result<void> markSyncDirty(db::Connection& connection, const ClipStore::ClipIDs& ids,
                               std::optional<SyncFieldGroup> clockGroup, double at)
{
    namespace impl = sync_bookkeeping_impl;
    if (ids.empty()) return {};
    if (!clockGroup) {
        return clipsql::forEachIdChunk(ids, [&](std::span<const std::int64_t> chunk) {
            db::Arguments arguments;
            clipsql::appendIds(arguments, chunk);
            return connection.execute(clipsql::idListStatement(impl::kMarkDirtyPrefix, chunk.size()),
                                      arguments);
        });
    }
    for (const ClipStore::ClipID id : ids) {
        auto row = connection.fetchOne(impl::kReadClocks, {id});
        if (!row) return std::unexpected(row.error());
        std::optional<QString> stored;
        if (*row && !(*row)->isNull(0)) stored = (*row)->optionalText(0);
        const SyncClocks clocks = SyncClocks::decode(stored).bumping(*clockGroup, at);
        auto written = connection.execute(impl::kWriteClocks, {clipsql::textOrNull(clocks.encoded()), id});
        if (!written) return written;
    }
    return {};
}

SyncItemSnapshot snapshotOfRow(const db::Row& row, const QString& deviceID, bool contentComplete)
{
    // Columns by name, so the reading does not depend on the column order the migrations left.
    const auto at = [&row](QStringView name) { return row.indexOf(name); };
    SyncItemSnapshot snapshot;
    snapshot.syncUUID = row.text(at(u"sync_uuid"));
    snapshot.kind = row.text(at(u"kind"));
    snapshot.subkind = row.optionalText(at(u"subkind"));
    snapshot.sourceBundle = row.optionalText(at(u"source_bundle"));
    snapshot.sourceName = row.optionalText(at(u"source_name"));
    snapshot.preview = row.text(at(u"preview"));
    snapshot.plainText = row.optionalText(at(u"plain_text"));
    snapshot.contentHash = row.text(at(u"content_hash"));
    snapshot.byteSize = row.int64(at(u"byte_size"));
    snapshot.isSnippet = row.int64(at(u"is_snippet")) != 0;
    snapshot.snippetOrder = row.optionalInt64(at(u"snippet_order"));
    snapshot.customTitle = row.optionalText(at(u"custom_title"));
    snapshot.manualCategoryID = row.optionalText(at(u"manual_category_id"));
    snapshot.snippetFolderID = row.optionalText(at(u"snippet_folder_id"));
    snapshot.snippetAbbreviation = row.optionalText(at(u"snippet_abbreviation"));
    snapshot.snippetExpansionEnabled = row.int64(at(u"snippet_expansion_enabled")) != 0;
    snapshot.ocrText = row.optionalText(at(u"ocr_text"));
    snapshot.ocrStatus = static_cast<int>(row.int64(at(u"ocr_status")));
    snapshot.createdAt = row.real(at(u"created_at"));
    snapshot.updatedAt = row.real(at(u"updated_at"));
    snapshot.lastUsedAt = row.real(at(u"last_used_at"));
    snapshot.deletedAt = row.optionalReal(at(u"deleted_at"));
    // The row keeps NULL for a clip made here; the record names this device.
    snapshot.originDevice = row.optionalText(at(u"origin_device")).value_or(deviceID);
    snapshot.clocks = SyncClocks::decode(row.optionalText(at(u"field_clocks")));
    snapshot.contentComplete = contentComplete;
    snapshot.assetKey = row.optionalBlob(at(u"sync_asset_key"));
    snapshot.assetState = static_cast<int>(row.int64(at(u"sync_asset_state")));
    snapshot.assetByteSize = row.optionalInt64(at(u"sync_asset_bytes"));
    return snapshot;
}

StoreResult<void> saveCKSystemFields(db::Pool& pool,
                                     const std::vector<std::pair<QString, QByteArray>>& fields)
{
    namespace impl = sync_bookkeeping_impl;
    if (fields.empty()) return {};
    return writeTransaction<void>(pool, [&](db::Connection& c) -> StoreResult<void> {
        for (const auto& [recordName, systemFields] : fields) {
            if (auto done = c.execute(impl::kUpsert, {recordName, systemFields}); !done) {
                return databaseFailure(done.error());
            }
        }
        return {};
    });
}

StoreResult<void> deleteCKSystemFields(db::Pool& pool, const std::vector<QString>& recordNames)
{
    namespace impl = sync_bookkeeping_impl;
    if (recordNames.empty()) return {};
    return writeTransaction<void>(pool, [&](db::Connection& c) -> StoreResult<void> {
        for (std::size_t start = 0; start < recordNames.size(); start += clipsql::maxIdsPerStatement) {
            const std::size_t length = std::min(clipsql::maxIdsPerStatement, recordNames.size() - start);
            const db::Arguments arguments(recordNames.begin() + static_cast<std::ptrdiff_t>(start),
                                          recordNames.begin() + static_cast<std::ptrdiff_t>(start + length));
            if (auto done = c.execute(clipsql::idListStatement(impl::kDeletePrefix, length), arguments);
                !done)
                return databaseFailure(done.error());
        }
        return {};
    });
}

} // namespace tulvo::clipstore
