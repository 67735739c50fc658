// The sync engine's durable state kept beside the history: small values by key, the cloud system
// fields of the records this device has seen, and the two resets of the history's sync identity (an
// erase of the cloud data, a switch to another cloud).

#include "storage/ClipIdStatements.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/ClipSyncBookkeeping.h"
#include "storage/StoreTransaction.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace tulvo {

namespace {
namespace sync_meta_impl {

constexpr std::string_view kReadValue = "SELECT value FROM sync_meta WHERE key = ?";
constexpr std::string_view kWriteValue =
    "INSERT INTO sync_meta (key, value) VALUES (?,?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kDeleteValue = "DELETE FROM sync_meta WHERE key = ?";

constexpr std::string_view kReadFieldsPrefix =
    "SELECT record_name, system_fields FROM sync_ckrecord WHERE record_name IN (";

// The erase: live clips go out again under new record names; deleted ones stay clean, so no
// tombstone reaches the emptied cloud.
constexpr std::string_view kResetIdentity = "UPDATE clip_item SET sync_uuid = NULL,\n"
                                            "  sync_state = CASE WHEN deleted_at IS NULL THEN 1 ELSE 0 END,\n"
                                            "  sync_asset_state = 0, sync_asset_bytes = 0";
constexpr std::string_view kDropDeletionQueue = "DELETE FROM sync_pending_delete";
constexpr std::string_view kDropSystemFields = "DELETE FROM sync_ckrecord";

// The switch to another cloud: whatever was ever sent goes again under its record name, and the
// originals this device uploaded go up again.
constexpr std::string_view kResendEverSent =
    "UPDATE clip_item SET sync_state = 1 WHERE sync_uuid IS NOT NULL AND sync_excluded = 0";
constexpr std::string_view kReuploadOwnAssets = "UPDATE clip_item SET sync_asset_state = 0\n"
                                                "WHERE sync_asset_state = 1 AND sync_excluded = 0\n"
                                                "  AND (origin_device IS NULL OR origin_device = ?)";

// Runs each (statement, arguments) pair in order; the first failure ends the run.
StoreResult<void> runAll(db::Connection& connection,
                         std::initializer_list<std::pair<std::string_view, db::Arguments>> statements)
{
    for (const auto& [sql, arguments] : statements) {
        if (auto done = connection.execute(sql, arguments); !done)
            return clipstore::databaseFailure(done.error());
    }
    return {};
}

} // namespace sync_meta_impl
} // namespace

StoreResult<std::optional<QByteArray>> ClipStoreSQLite::syncMeta(const QString& key)
{
    namespace impl = sync_meta_impl;
    return clipstore::readTransaction<std::optional<QByteArray>>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<std::optional<QByteArray>> {
            auto row = connection.fetchOne(impl::kReadValue, {key});
            if (!row) return clipstore::databaseFailure(row.error());
            if (!*row) return std::nullopt;
            return (*row)->optionalBlob(0);
        });
}

StoreResult<void> ClipStoreSQLite::setSyncMeta(const QString& key, const std::optional<QByteArray>& value)
{
    namespace impl = sync_meta_impl;
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        auto done = value ? connection.execute(impl::kWriteValue, {key, *value})
                          : connection.execute(impl::kDeleteValue, {key});
        if (!done) return clipstore::databaseFailure(done.error());
        return {};
    });
}

StoreResult<void> ClipStoreSQLite::saveCKSystemFields(const std::vector<RecordSystemFields>& fields)
{
    std::vector<std::pair<QString, QByteArray>> pairs;
    pairs.reserve(fields.size());
    for (const RecordSystemFields& field : fields)
        pairs.emplace_back(field.recordName, field.systemFields);
    return clipstore::saveCKSystemFields(*m_writer, pairs);
}

StoreResult<std::map<QString, QByteArray>>
ClipStoreSQLite::ckSystemFields(const std::vector<QString>& recordNames)
{
    namespace impl = sync_meta_impl;
    if (recordNames.empty()) return std::map<QString, QByteArray>{};
    return clipstore::readTransaction<std::map<QString, QByteArray>>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<std::map<QString, QByteArray>> {
            std::map<QString, QByteArray> found;
            // Long lists go in slices below SQLite's limit of bound arguments, all in one read.
            for (std::size_t start = 0; start < recordNames.size(); start += clipsql::maxIdsPerStatement) {
                const std::size_t length = std::min(clipsql::maxIdsPerStatement, recordNames.size() - start);
                db::Arguments arguments(recordNames.begin() + static_cast<std::ptrdiff_t>(start),
                                        recordNames.begin() + static_cast<std::ptrdiff_t>(start + length));
                auto rows =
                    connection.fetchAll(clipsql::idListStatement(impl::kReadFieldsPrefix, length), arguments);
                if (!rows) return clipstore::databaseFailure(rows.error());
                for (const db::Row& row : *rows)
                    found.insert_or_assign(row.text(0), row.blob(1));
            }
            return found;
        });
}

StoreResult<void> ClipStoreSQLite::deleteCKSystemFields(const std::vector<QString>& recordNames)
{
    return clipstore::deleteCKSystemFields(*m_writer, recordNames);
}

StoreResult<void> ClipStoreSQLite::resetSyncIdentity()
{
    namespace impl = sync_meta_impl;
    return clipstore::writeTransaction<void>(*m_writer, [](db::Connection& connection) {
        return impl::runAll(
            connection,
            {{impl::kResetIdentity, {}}, {impl::kDropDeletionQueue, {}}, {impl::kDropSystemFields, {}}});
    });
}

StoreResult<void> ClipStoreSQLite::forgetCloudStateForEnvironmentChange(const QString& deviceID)
{
    namespace impl = sync_meta_impl;
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) {
        return impl::runAll(connection, {{impl::kDropSystemFields, {}},
                                         {impl::kResendEverSent, {}},
                                         {impl::kReuploadOwnAssets, {deviceID}}});
    });
}

} // namespace tulvo
