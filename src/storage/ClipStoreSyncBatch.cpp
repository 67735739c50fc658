// The clips waiting to be sent, as snapshots, and their confirmation once the server saved them.
//
// A batch runs in two steps. First, in one write transaction, it picks the dirty rows and gives each
// its permanent cloud identity (record name, and for a live image its asset key), so two batches can
// never hand out two names for one clip. Then, outside any transaction, it reads the content that
// travels inline within the budgets; a clip that changes meanwhile is caught by the confirmation,
// which marks a row clean only when it is exactly as its snapshot read it.

#include "storage/ClipStoreSQLite.h"
#include "storage/ClipSyncBookkeeping.h"
#include "storage/StorageDiagnostics.h"
#include "storage/StoreTransaction.h"

#include "core/AttachmentStoring.h"
#include "core/ClipKind.h"
#include "core/RegularFile.h"
#include "syncdata/SyncAssetCrypto.h"
#include "syncdata/SyncContentPolicy.h"

#include <QUuid>

#include <string_view>

namespace tulvo {

namespace {
namespace sync_batch_impl {

constexpr std::string_view kSelectDirty = "SELECT * FROM clip_item\n"
                                          "WHERE sync_state = 1 AND sync_excluded = 0\n"
                                          "ORDER BY last_used_at DESC, id DESC\n"
                                          "LIMIT ?";
constexpr std::string_view kSelectRow = "SELECT * FROM clip_item WHERE id = ?";
constexpr std::string_view kSetSyncUUID = "UPDATE clip_item SET sync_uuid = ? WHERE id = ?";
constexpr std::string_view kSetAssetKey = "UPDATE clip_item SET sync_asset_key = ? WHERE id = ?";
constexpr std::string_view kSelectReps = "SELECT uti, inline, file_path, byte_size FROM clip_rep\n"
                                         "WHERE item_id = ? ORDER BY byte_size ASC, id ASC";
constexpr std::string_view kConfirm = "UPDATE clip_item SET sync_state = 0\n"
                                      "WHERE sync_uuid = ? AND updated_at = ? AND last_used_at = ?\n"
                                      "  AND IFNULL(field_clocks, '') = ?";

// One stored representation that may travel inline.
struct RepMeta {
    QString uti;
    std::optional<QByteArray> inlineData;
    std::optional<QString> filePath;
    std::int64_t byteSize = 0;
};

// A snapshot as the transaction read it, before its content is read.
struct PendingEntry {
    SyncItemSnapshot base;
    std::vector<RepMeta> repMetas; // smallest first; empty when nothing is packed
    std::optional<QString> thumbPath;
};

// Columns of "SELECT *" by name, so the selection does not depend on the column order the
// migrations left.
class Columns {
public:
    explicit Columns(const db::Row& row) : m_row(row) {}

    QString text(QStringView name) const { return m_row.text(index(name)); }
    std::optional<QString> optionalText(QStringView name) const { return m_row.optionalText(index(name)); }
    std::int64_t int64(QStringView name) const { return m_row.int64(index(name)); }
    std::optional<double> optionalReal(QStringView name) const { return m_row.optionalReal(index(name)); }
    std::optional<QByteArray> optionalBlob(QStringView name) const { return m_row.optionalBlob(index(name)); }

private:
    int index(QStringView name) const
    {
        const int found = m_row.indexOf(name);
        Q_ASSERT(found >= 0);
        return found;
    }

    const db::Row& m_row;
};

// New record names are upper-case UUIDs in their 36-character form.
QString newSyncUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Inside the batch's transaction: gives the row what it lacks of its cloud identity and reads it as
// an entry.
StoreResult<PendingEntry> takeEntry(db::Connection& connection, const db::Row& selected,
                                    const QString& deviceID)
{
    const Columns c(selected);
    const std::int64_t id = c.int64(u"id");
    const bool live = !c.optionalReal(u"deleted_at");
    bool wrote = false;
    if (!c.optionalText(u"sync_uuid")) {
        if (auto done = connection.execute(kSetSyncUUID, {newSyncUUID(), id}); !done)
            return clipstore::databaseFailure(done.error());
        wrote = true;
    }
    // Other kinds get their keys when their originals are queued for upload.
    if (live && c.text(u"kind") == rawName(ClipKind::image) && !c.optionalBlob(u"sync_asset_key")) {
        if (auto done = connection.execute(kSetAssetKey, {SyncAssetCrypto::makeKey(), id}); !done)
            return clipstore::databaseFailure(done.error());
        wrote = true;
    }
    std::optional<db::Row> reread;
    if (wrote) {
        auto row = connection.fetchOne(kSelectRow, {id});
        if (!row) return clipstore::databaseFailure(row.error());
        reread = std::move(*row);
    }
    const db::Row& row = reread ? *reread : selected;

    const bool packsReps = live && SyncContentPolicy::packsReps(Columns(row).text(u"kind"));
    PendingEntry entry{clipstore::snapshotOfRow(row, deviceID, packsReps), {}, std::nullopt};
    if (packsReps) {
        auto reps = connection.fetchAll(kSelectReps, {id});
        if (!reps) return clipstore::databaseFailure(reps.error());
        entry.repMetas.reserve(reps->size());
        for (const db::Row& rep : *reps)
            entry.repMetas.push_back({rep.text(0), rep.optionalBlob(1), rep.optionalText(2), rep.int64(3)});
    }
    if (live) entry.thumbPath = Columns(row).optionalText(u"thumb_path");
    return entry;
}

// Outside any transaction: the inline content within the budgets, and the thumbnail.
SyncItemSnapshot finish(PendingEntry entry, AttachmentStoring* attachments)
{
    SyncItemSnapshot snapshot = std::move(entry.base);
    std::int64_t budget = SyncContentPolicy::repsBudgetBytes;
    for (RepMeta& meta : entry.repMetas) {
        // Sorted by size: once one does not fit, none after it does either.
        if (meta.byteSize > budget) {
            snapshot.contentComplete = false;
            continue;
        }
        std::optional<QByteArray> bytes = std::move(meta.inlineData);
        if (!bytes && meta.filePath && attachments) {
            // A file that cannot be read leaves this one representation out; the clip and the rest
            // of the batch still go.
            auto read = attachments->read(*meta.filePath);
            if (read) {
                bytes = std::move(*read);
            } else {
                StorageDiagnostics::log([&] {
                    return QStringLiteral("sync batch: representation of record %1 unreadable, left out: %2")
                        .arg(snapshot.syncUUID, read.error().description());
                });
            }
        }
        if (!bytes) {
            snapshot.contentComplete = false;
            continue;
        }
        snapshot.reps.push_back({meta.uti, std::move(*bytes), false});
        budget -= meta.byteSize;
    }
    if (entry.thumbPath) {
        // Missing, unreadable or too large: the snapshot simply has no thumbnail.
        snapshot.thumbPNG = RegularFile::read(*entry.thumbPath, SyncContentPolicy::thumbBudgetBytes);
    }
    return snapshot;
}

} // namespace sync_batch_impl
} // namespace

StoreResult<std::vector<SyncItemSnapshot>> ClipStoreSQLite::pendingSyncBatch(int limit,
                                                                             const QString& deviceID)
{
    namespace impl = sync_batch_impl;
    if (limit <= 0) return std::vector<SyncItemSnapshot>{};
    auto entries = clipstore::writeTransaction<std::vector<impl::PendingEntry>>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<std::vector<impl::PendingEntry>> {
            auto rows = connection.fetchAll(impl::kSelectDirty, {static_cast<std::int64_t>(limit)});
            if (!rows) return clipstore::databaseFailure(rows.error());
            std::vector<impl::PendingEntry> taken;
            taken.reserve(rows->size());
            for (const db::Row& row : *rows) {
                auto entry = impl::takeEntry(connection, row, deviceID);
                if (!entry) return std::unexpected(entry.error());
                taken.push_back(std::move(*entry));
            }
            return taken;
        });
    if (!entries) return std::unexpected(entries.error());

    std::vector<SyncItemSnapshot> snapshots;
    snapshots.reserve(entries->size());
    for (impl::PendingEntry& entry : *entries)
        snapshots.push_back(impl::finish(std::move(entry), m_attachments.get()));
    return snapshots;
}

StoreResult<void> ClipStoreSQLite::confirmSynced(const std::vector<SyncItemSnapshot>& snapshots)
{
    namespace impl = sync_batch_impl;
    if (snapshots.empty()) return {};
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& connection) -> StoreResult<void> {
        for (const SyncItemSnapshot& snapshot : snapshots) {
            // The clocks compare as text: their text form is canonical, so what was read and encoded
            // again is what is stored, and no clocks at all is the empty text.
            auto done = connection.execute(impl::kConfirm,
                                           {snapshot.syncUUID, snapshot.updatedAt, snapshot.lastUsedAt,
                                            snapshot.clocks.encoded().value_or(QString())});
            if (!done) return clipstore::databaseFailure(done.error());
        }
        return {};
    });
}

} // namespace tulvo
