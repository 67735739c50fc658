// Applying what other devices sent: each snapshot finds the clip it describes (by record name, else
// a live clip with the same content), is merged into it group by group, or becomes a new clip; the
// whole batch is one transaction.
//
// Four conflicts the history's uniqueness rules would otherwise refuse are settled here: two record
// names for one content (the smaller name survives, the other record is queued for deletion), a
// remote content another live clip already holds (ours is kept, with its own original), a record
// that brings back a clip deleted here while another live clip holds its content (that clip takes
// the record as in the first case, and the deleted one goes), and an abbreviation another snippet
// already expands (the earlier claim keeps it).

#include "storage/ClipIdStatements.h"
#include "storage/ClipRows.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/ClipSyncBookkeeping.h"
#include "storage/StoreFileGuard.h"
#include "storage/StoreTransaction.h"

#include "syncdata/SyncMergePolicy.h"

#include <algorithm>
#include <map>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace sync_apply_impl {

using ClipID = ClipStore::ClipID;
using Prepared = std::map<QString, std::vector<clipstore::StoredRepresentation>>;

constexpr std::string_view kByRecordName = "SELECT * FROM clip_item WHERE sync_uuid = ?";
constexpr std::string_view kLiveByContent =
    "SELECT * FROM clip_item WHERE content_hash = ? AND deleted_at IS NULL";
constexpr std::string_view kByID = "SELECT * FROM clip_item WHERE id = ?";
constexpr std::string_view kSetRecordName = "UPDATE clip_item SET sync_uuid = ? WHERE id = ?";
constexpr std::string_view kQueueRecordDeletion =
    "INSERT OR IGNORE INTO sync_pending_delete (record_name) VALUES (?)";
constexpr std::string_view kOtherLiveWithContent =
    "SELECT id FROM clip_item WHERE content_hash = ? AND deleted_at IS NULL AND id != ?";

// Two abbreviations clash when they are equal or one begins with the other, ignoring the case of
// ASCII letters. Compared as plain text: an abbreviation is never a LIKE pattern, so "%" and "_" in
// one stand for themselves.
constexpr std::string_view kAbbreviationConflict =
    "SELECT id, field_clocks, updated_at FROM clip_item\n"
    "WHERE (\n"
    "      LOWER(snippet_abbreviation) = LOWER(?)\n"
    "   OR substr(LOWER(snippet_abbreviation), 1, length(?)) = LOWER(?)\n"
    "   OR substr(LOWER(?), 1, length(snippet_abbreviation)) = LOWER(snippet_abbreviation)\n"
    ")\n"
    "  AND snippet_expansion_enabled = 1\n"
    "  AND is_snippet = 1\n"
    "  AND deleted_at IS NULL\n"
    "  AND id != ?";

constexpr std::string_view kGiveWayAtInsert =
    "UPDATE clip_item SET snippet_expansion_enabled = 0 WHERE id = ?";
constexpr std::string_view kGiveWayAtMerge =
    "UPDATE clip_item SET snippet_expansion_enabled = 0, sync_state = 1 WHERE id = ?";

constexpr std::string_view kUpdateMerged =
    "UPDATE clip_item SET\n"
    "  kind = ?, subkind = ?, source_bundle = ?, source_name = ?, preview = ?,\n"
    "  plain_text = ?, content_hash = ?, byte_size = ?, is_snippet = ?, snippet_order = ?,\n"
    "  custom_title = ?, manual_category_id = ?, snippet_folder_id = ?, snippet_abbreviation = ?,\n"
    "  snippet_expansion_enabled = ?, ocr_text = ?, ocr_status = ?, created_at = ?, updated_at = ?, "
    "last_used_at = ?,\n"
    "  deleted_at = ?, origin_device = ?, field_clocks = ?, sync_state = ?,\n"
    "  sync_asset_key = ?, sync_asset_state = ?, sync_asset_bytes = ?\n"
    "WHERE id = ?";

constexpr std::string_view kInsertCleanPrefix =
    "INSERT INTO clip_item\n"
    "  (kind, subkind, source_bundle, source_name, preview, plain_text, content_hash,\n"
    "   thumb_path, byte_size, is_snippet, snippet_order, custom_title, manual_category_id, "
    "snippet_folder_id,\n"
    "   snippet_abbreviation, snippet_expansion_enabled, ocr_text, ocr_status, created_at, updated_at, "
    "last_used_at,\n"
    "   deleted_at, sync_uuid, sync_state, sync_excluded, origin_device, field_clocks,\n"
    "   sync_asset_key, sync_asset_state, sync_asset_bytes)\n"
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,";
constexpr std::string_view kInsertSuffix = ",0,?,?,?,?,?)";

constexpr std::string_view kClearThumbnail = "UPDATE clip_item SET thumb_path = NULL WHERE id = ?";
constexpr std::string_view kSetThumbnail = "UPDATE clip_item SET thumb_path = ? WHERE id = ?";

db::Value valueOf(const std::optional<QString>& text)
{
    return clipsql::textOrNull(text);
}

db::Value valueOf(const std::optional<std::int64_t>& number)
{
    if (number) return *number;
    return nullptr;
}

db::Value valueOf(const std::optional<double>& time)
{
    if (time) return *time;
    return nullptr;
}

db::Value valueOf(const std::optional<QByteArray>& bytes)
{
    if (bytes) return *bytes;
    return nullptr;
}

std::int64_t flag(bool value)
{
    return value ? 1 : 0;
}

// A side's metadata time: its metadata clock, or its updated time without one.
TimePoint metadataTime(const SyncClocks& clocks, TimePoint updatedAt)
{
    return clocks.metadata.value_or(updatedAt);
}

struct ConflictRow {
    ClipID id = 0;
    TimePoint metadataTime = 0;
};

// The first live, expanding snippet other than `excludingID` whose abbreviation clashes.
StoreResult<std::optional<ConflictRow>>
abbreviationConflictRow(db::Connection& c, const QString& abbreviation, ClipID excludingID)
{
    auto row = c.fetchOne(kAbbreviationConflict,
                          {abbreviation, abbreviation, abbreviation, abbreviation, excludingID});
    if (!row) return clipstore::databaseFailure(row.error());
    if (!*row) return std::optional<ConflictRow>();
    const SyncClocks clocks = SyncClocks::decode((*row)->optionalText(1));
    return std::optional<ConflictRow>(ConflictRow{(*row)->int64(0), metadataTime(clocks, (*row)->real(2))});
}

// Where a thumbnail that came with a snapshot goes; none when it cannot be written.
std::optional<QString> storeThumbnail(const QString& thumbsDirectory, const QString& contentHash,
                                      const std::optional<QByteArray>& png)
{
    if (!png) return std::nullopt;
    auto path = clipstore::writeThumbnail(thumbsDirectory, contentHash, *png);
    if (!path) return std::nullopt;
    return *path;
}

const std::vector<clipstore::StoredRepresentation>* preparedFor(const Prepared& prepared,
                                                                const QString& syncUUID)
{
    const auto found = prepared.find(syncUUID);
    return found == prepared.end() ? nullptr : &found->second;
}

struct Batch {
    db::Connection& connection;
    const QString& deviceID;
    const QString& thumbsDirectory;
    const Prepared& prepared;
    SyncApplyReport& report;
    bool& contentSwapped;
};

// Merges the snapshot into the clip of `row`. Writes nothing and answers the id of another live clip
// when the merge would bring the clip, deleted here, back to life while that clip holds the merged
// content: the history keeps one live clip per content.
StoreResult<std::optional<ClipID>>
mergeRemote(Batch& batch, const SyncItemSnapshot& remote, const db::Row& row,
            const std::vector<clipstore::StoredRepresentation>* preparedReps, bool forceDirty)
{
    db::Connection& c = batch.connection;
    const ClipID id = row.int64(row.indexOf(u"id"));
    const std::optional<QString> thumbPathBefore = row.optionalText(row.indexOf(u"thumb_path"));
    const SyncItemSnapshot local = clipstore::snapshotOfRow(row, batch.deviceID, true);

    SyncMergePolicy::Resolution resolution = SyncMergePolicy::merge(local, remote);
    SyncItemSnapshot& merged = resolution.merged;

    // The remote content belongs to another live clip already: this clip keeps its own content,
    // and with it its own original (key, state, size) and thumbnail, which describe that content.
    if (resolution.remoteWonContent && merged.contentHash != local.contentHash) {
        auto other = c.fetchOne(kOtherLiveWithContent, {merged.contentHash, id});
        if (!other) return clipstore::databaseFailure(other.error());
        if (*other) {
            merged.kind = local.kind;
            merged.subkind = local.subkind;
            merged.sourceBundle = local.sourceBundle;
            merged.sourceName = local.sourceName;
            merged.preview = local.preview;
            merged.plainText = local.plainText;
            merged.contentHash = local.contentHash;
            merged.byteSize = local.byteSize;
            merged.clocks.content = local.clocks.content;
            merged.reps = local.reps;
            merged.contentComplete = local.contentComplete;
            merged.thumbPNG = local.thumbPNG;
            merged.assetKey = local.assetKey;
            merged.assetState = local.assetState;
            merged.assetByteSize = local.assetByteSize;
            resolution.remoteWonContent = false;
            resolution.localWon = true;
            ++batch.report.hashCollisionsKeptLocal;
        }
    }

    if (local.deletedAt && !merged.deletedAt) {
        auto twin = c.fetchOne(kOtherLiveWithContent, {merged.contentHash, id});
        if (!twin) return clipstore::databaseFailure(twin.error());
        if (*twin) return std::optional<ClipID>((*twin)->int64(0));
    }

    if (merged.snippetExpansionEnabled && merged.snippetAbbreviation) {
        auto conflict = abbreviationConflictRow(c, *merged.snippetAbbreviation, id);
        if (!conflict) return std::unexpected(conflict.error());
        if (*conflict) {
            const TimePoint mergedTime = metadataTime(merged.clocks, merged.updatedAt);
            if (mergedTime >= (*conflict)->metadataTime) {
                merged.snippetExpansionEnabled = false;
                merged.clocks.metadata = std::max(mergedTime, (*conflict)->metadataTime);
                resolution.localWon = true;
            } else {
                if (auto gaveWay = c.execute(kGiveWayAtMerge, {(*conflict)->id}); !gaveWay)
                    return clipstore::databaseFailure(gaveWay.error());
                if (auto marked =
                        clipstore::markSyncDirty(c, {(*conflict)->id}, SyncFieldGroup::metadata, mergedTime);
                    !marked)
                    return clipstore::databaseFailure(marked.error());
            }
            batch.report.abbreviationConflicts.push_back(*merged.snippetAbbreviation);
        }
    }

    const bool dirty = forceDirty || resolution.localWon;
    auto updated = c.execute(kUpdateMerged, {merged.kind,
                                             valueOf(merged.subkind),
                                             valueOf(merged.sourceBundle),
                                             valueOf(merged.sourceName),
                                             merged.preview,
                                             valueOf(merged.plainText),
                                             merged.contentHash,
                                             merged.byteSize,
                                             flag(merged.isSnippet),
                                             valueOf(merged.snippetOrder),
                                             valueOf(merged.customTitle),
                                             valueOf(merged.manualCategoryID),
                                             valueOf(merged.snippetFolderID),
                                             valueOf(merged.snippetAbbreviation),
                                             flag(merged.snippetExpansionEnabled),
                                             valueOf(merged.ocrText),
                                             std::int64_t{merged.ocrStatus},
                                             merged.createdAt,
                                             merged.updatedAt,
                                             merged.lastUsedAt,
                                             valueOf(merged.deletedAt),
                                             merged.originDevice,
                                             valueOf(merged.clocks.encoded()),
                                             flag(dirty),
                                             valueOf(merged.assetKey),
                                             std::int64_t{merged.assetState},
                                             valueOf(merged.assetByteSize),
                                             id});
    if (!updated) return clipstore::databaseFailure(updated.error());

    // The remote content replaces ours: its representations, and no thumbnail of the old content.
    // The swap comes before the thumbnail, so the new content's thumbnail stays.
    std::optional<QString> thumbPath = thumbPathBefore;
    if (resolution.remoteWonContent) {
        if (auto cleared = c.execute("DELETE FROM clip_rep WHERE item_id = ?", {id}); !cleared)
            return clipstore::databaseFailure(cleared.error());
        if (preparedReps) {
            if (auto inserted = clipstore::insertRepresentations(c, id, *preparedReps); !inserted)
                return clipstore::databaseFailure(inserted.error());
        }
        if (auto cleared = c.execute(kClearThumbnail, {id}); !cleared)
            return clipstore::databaseFailure(cleared.error());
        thumbPath.reset();
        batch.contentSwapped = true;
    }
    if (!thumbPath && merged.thumbPNG) {
        if (auto written = storeThumbnail(batch.thumbsDirectory, merged.contentHash, merged.thumbPNG)) {
            if (auto stored = c.execute(kSetThumbnail, {*written, id}); !stored)
                return clipstore::databaseFailure(stored.error());
        }
    }

    ++batch.report.merged;
    return std::optional<ClipID>();
}

StoreResult<void> insertRemote(Batch& batch, const SyncItemSnapshot& remote,
                               const std::vector<clipstore::StoredRepresentation>* preparedReps, bool dirty)
{
    db::Connection& c = batch.connection;
    const std::optional<QString> thumbPath =
        storeThumbnail(batch.thumbsDirectory, remote.contentHash, remote.thumbPNG);
    std::string sql(kInsertCleanPrefix);
    sql += dirty ? "1" : "0";
    sql += kInsertSuffix;
    // A clip that is no snippet is in no snippet folder.
    const std::optional<QString> folder = remote.isSnippet ? remote.snippetFolderID : std::nullopt;
    auto inserted = c.execute(sql, {remote.kind,
                                    valueOf(remote.subkind),
                                    valueOf(remote.sourceBundle),
                                    valueOf(remote.sourceName),
                                    remote.preview,
                                    valueOf(remote.plainText),
                                    remote.contentHash,
                                    valueOf(thumbPath),
                                    remote.byteSize,
                                    flag(remote.isSnippet),
                                    valueOf(remote.snippetOrder),
                                    valueOf(remote.customTitle),
                                    valueOf(remote.manualCategoryID),
                                    valueOf(folder),
                                    valueOf(remote.snippetAbbreviation),
                                    flag(remote.snippetExpansionEnabled),
                                    valueOf(remote.ocrText),
                                    std::int64_t{remote.ocrStatus},
                                    remote.createdAt,
                                    remote.updatedAt,
                                    remote.lastUsedAt,
                                    nullptr,
                                    remote.syncUUID,
                                    remote.originDevice,
                                    valueOf(remote.clocks.encoded()),
                                    valueOf(remote.assetKey),
                                    std::int64_t{remote.assetState},
                                    valueOf(remote.assetByteSize)});
    if (!inserted) return clipstore::databaseFailure(inserted.error());
    if (preparedReps) {
        if (auto reps = clipstore::insertRepresentations(c, c.lastInsertRowID(), *preparedReps); !reps)
            return clipstore::databaseFailure(reps.error());
    }
    ++batch.report.inserted;
    return {};
}

// Merges the snapshot into the live clip of `row`, which holds the same content under another record
// name or none.
StoreResult<void> mergeIntoLiveClip(Batch& batch, const SyncItemSnapshot& snapshot, const db::Row& row,
                                    const std::vector<clipstore::StoredRepresentation>* preparedReps)
{
    db::Connection& c = batch.connection;
    const ClipID id = row.int64(row.indexOf(u"id"));
    const std::optional<QString> rowName = row.optionalText(row.indexOf(u"sync_uuid"));
    SyncItemSnapshot incoming = snapshot;
    bool forceDirty = false;
    if (!rowName || *rowName == snapshot.syncUUID) {
        if (auto named = c.execute(kSetRecordName, {snapshot.syncUUID, id}); !named)
            return clipstore::databaseFailure(named.error());
    } else {
        // Two records for one content: the clip stays, under the surviving name, and is sent
        // again under it; the other record goes.
        const QString winner = SyncMergePolicy::dedupWinner(*rowName, snapshot.syncUUID);
        const QString loser = winner == *rowName ? snapshot.syncUUID : *rowName;
        if (auto queued = c.execute(kQueueRecordDeletion, {loser}); !queued)
            return clipstore::databaseFailure(queued.error());
        if (winner != *rowName) {
            if (auto named = c.execute(kSetRecordName, {winner, id}); !named)
                return clipstore::databaseFailure(named.error());
        }
        incoming.syncUUID = winner;
        forceDirty = true;
    }
    auto reread = c.fetchOne(kByID, {id});
    if (!reread) return clipstore::databaseFailure(reread.error());
    if (!*reread)
        return clipstore::databaseFailure(db::Error{1, QStringLiteral("clip row %1 is missing").arg(id)});
    ++batch.report.deduplicated;
    // A live clip never answers a twin.
    auto merged = mergeRemote(batch, incoming, **reread, preparedReps, forceDirty);
    if (!merged) return std::unexpected(merged.error());
    return {};
}

StoreResult<void> applyOne(Batch& batch, const SyncItemSnapshot& snapshot)
{
    db::Connection& c = batch.connection;
    const auto* preparedReps = preparedFor(batch.prepared, snapshot.syncUUID);

    auto byName = c.fetchOne(kByRecordName, {snapshot.syncUUID});
    if (!byName) return clipstore::databaseFailure(byName.error());
    if (*byName) {
        const db::Row& row = **byName;
        auto merged = mergeRemote(batch, snapshot, row, preparedReps, false);
        if (!merged) return std::unexpected(merged.error());
        if (!*merged) return {};
        // The record brings back a clip deleted here, whose content another live clip holds now (it
        // was copied again meanwhile): that clip takes the record, and the deleted one goes for good.
        const ClipID deletedID = row.int64(row.indexOf(u"id"));
        if (auto removed = c.execute("DELETE FROM clip_item WHERE id = ?", {deletedID}); !removed)
            return clipstore::databaseFailure(removed.error());
        // Its files may belong to no clip now.
        batch.contentSwapped = true;
        auto twin = c.fetchOne(kByID, {**merged});
        if (!twin) return clipstore::databaseFailure(twin.error());
        if (!*twin)
            return clipstore::databaseFailure(
                db::Error{1, QStringLiteral("clip row %1 is missing").arg(**merged)});
        return mergeIntoLiveClip(batch, snapshot, **twin, preparedReps);
    }

    auto byContent = c.fetchOne(kLiveByContent, {snapshot.contentHash});
    if (!byContent) return clipstore::databaseFailure(byContent.error());
    if (*byContent) return mergeIntoLiveClip(batch, snapshot, **byContent, preparedReps);

    if (snapshot.deletedAt) {
        ++batch.report.skippedTombstones;
        return {};
    }

    SyncItemSnapshot incoming = snapshot;
    bool dirty = false;
    if (snapshot.snippetExpansionEnabled && snapshot.snippetAbbreviation) {
        auto conflict = abbreviationConflictRow(c, *snapshot.snippetAbbreviation, -1);
        if (!conflict) return std::unexpected(conflict.error());
        if (*conflict) {
            const TimePoint incomingTime = metadataTime(snapshot.clocks, snapshot.updatedAt);
            if (incomingTime >= (*conflict)->metadataTime) {
                incoming.snippetExpansionEnabled = false;
                dirty = true;
            } else {
                if (auto gaveWay = c.execute(kGiveWayAtInsert, {(*conflict)->id}); !gaveWay)
                    return clipstore::databaseFailure(gaveWay.error());
                if (auto marked = clipstore::markSyncDirty(c, {(*conflict)->id}, SyncFieldGroup::metadata,
                                                           incomingTime);
                    !marked)
                    return clipstore::databaseFailure(marked.error());
            }
            batch.report.abbreviationConflicts.push_back(*snapshot.snippetAbbreviation);
        }
    }
    return insertRemote(batch, incoming, preparedReps, dirty);
}

} // namespace sync_apply_impl
} // namespace

StoreResult<SyncApplyReport>
ClipStoreSQLite::applyRemoteChanges(const std::vector<SyncItemSnapshot>& snapshots, const QString& deviceID)
{
    namespace impl = sync_apply_impl;
    if (snapshots.empty()) return SyncApplyReport{};

    SyncApplyReport report;
    bool contentSwapped = false;
    {
        // Attachment and thumbnail files written for this batch are not referenced by a committed
        // row until the commit.
        auto uncommittedFiles = storefiles::holdUncommittedFiles();
        impl::Prepared prepared;
        for (const SyncItemSnapshot& snapshot : snapshots) {
            if (snapshot.reps.empty() || snapshot.deletedAt) continue;
            std::vector<Representation> representations;
            representations.reserve(snapshot.reps.size());
            for (const SyncRep& rep : snapshot.reps)
                representations.push_back({rep.uti, rep.data});
            auto stored = clipstore::prepareRepresentations(m_attachments.get(), representations);
            if (!stored) return std::unexpected(stored.error());
            prepared[snapshot.syncUUID] = std::move(*stored);
        }

        auto applied =
            clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& c) -> StoreResult<void> {
                // A rolled back attempt leaves nothing behind in the report either.
                report = SyncApplyReport{};
                contentSwapped = false;
                impl::Batch batch{c, deviceID, m_thumbsDirectory, prepared, report, contentSwapped};
                for (const SyncItemSnapshot& snapshot : snapshots) {
                    if (auto done = impl::applyOne(batch, snapshot); !done) return done;
                }
                return {};
            });
        if (!applied) return std::unexpected(applied.error());
    }
    if (contentSwapped) (void)reclaimOrphans();
    return report;
}

} // namespace tulvo
