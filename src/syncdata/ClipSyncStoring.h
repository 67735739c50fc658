#pragma once

// What the sync engine asks of the clip history: the engine's durable state kept beside the
// history, the rows waiting to be sent and their confirmation, the queue of cloud records to
// delete, the numbers and per-clip rows the sync status shows, and the application of what other
// devices sent.
//
// Every call is synchronous, safe from any thread, and meant for the sync engine's own thread (never
// the GUI thread). Each write is one transaction, applied whole or not at all; reads see the last
// commit. None of them calls the store's local-mutation callback unless it says so. Failures come
// back as StoreFailure: the database's or the attachment store's error unchanged. A list argument
// that is empty returns at once without touching the database.

#include "core/HashMixing.h"
#include "core/StoreFailure.h"
#include "syncdata/SyncItemSnapshot.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

// What applying a batch of remote snapshots did.
struct SyncApplyReport {
    int inserted = 0;                           // stored as new clips
    int merged = 0;                             // merged into existing clips, the deduplicated ones included
    int deduplicated = 0;                       // matched to a live clip by content rather than record name
    int skippedTombstones = 0;                  // deleted remotely with nothing here to delete
    int hashCollisionsKeptLocal = 0;            // the remote content belonged to another clip: ours was kept
    std::vector<QString> abbreviationConflicts; // each settled clash, in the order met

    bool operator==(const SyncApplyReport&) const = default;
};

// Clip ids are the history's row ids (std::int64_t, as ClipStore::ClipID).
class ClipSyncStoring {
public:
    // One cloud record's archived system fields, by record name.
    struct RecordSystemFields {
        QString recordName;
        QByteArray systemFields;

        bool operator==(const RecordSystemFields&) const = default;
    };

    // Live clips that take part in sync, and those of them whose record is in the cloud and clean.
    struct SyncCounts {
        std::int64_t synced = 0;
        std::int64_t total = 0;

        bool operator==(const SyncCounts&) const = default;
    };

    // One clip's sync status as the details list and the panel show it.
    struct SyncItemStatusRow {
        std::int64_t id = 0;
        QString kind; // raw clip kind
        std::optional<QString> subkind;
        QString title;              // the custom title when it is not empty, else the preview
        bool neverUploaded = false; // no record name yet
        bool pendingUpload = false; // the record waits to be sent
        bool excluded = false;
        bool isLocalOrigin = false; // made on this device
        std::optional<QString> originDevice;
        bool hasLocalContent = false; // at least one representation is stored here
        int assetState = 0;           // 0 pending, 1 uploaded, 9 undecryptable here
        std::optional<std::int64_t> assetBytes;
        std::int64_t byteSize = 0;

        bool operator==(const SyncItemStatusRow&) const = default;
    };

    // Where a clip's original is.
    struct RemoteAvailability {
        std::optional<QString> originDeviceID;
        bool hasLocalContent = false;
        int assetState = 0;
        std::optional<std::int64_t> assetBytes;

        bool operator==(const RemoteAvailability&) const = default;
    };

    // One original ready to be sealed and uploaded.
    struct SyncAssetUpload {
        std::int64_t itemID = 0;
        QString recordName; // the clip's record name, also that of its asset record
        QByteArray assetKey;
        QString uti;                     // the image's type, or "public.file-url" for files
        QByteArray data;                 // plain: image bytes, one file's contents, or an archive
        std::optional<QString> filename; // none for images; a file's or folder's name, or "<n> items"
        bool isArchive = false;

        bool operator==(const SyncAssetUpload&) const = default;
    };

    // What a download needs to know about a clip.
    struct SyncAssetHandle {
        QString recordName;
        QByteArray assetKey;
        int assetState = 0;
        bool hasLocalContent = false; // at least one representation is stored here
        QString kind;                 // raw clip kind

        bool operator==(const SyncAssetHandle&) const = default;
    };

    virtual ~ClipSyncStoring() = default;

    // --- The engine's durable state and the cloud records' system fields ---

    // The value under `key`, or none when the key has no row.
    virtual StoreResult<std::optional<QByteArray>> syncMeta(const QString& key) = 0;
    // Stores the value under `key`; no value removes the key.
    virtual StoreResult<void> setSyncMeta(const QString& key, const std::optional<QByteArray>& value) = 0;
    // Inserts or replaces each pair, in order; a later pair for the same name wins.
    virtual StoreResult<void> saveCKSystemFields(const std::vector<RecordSystemFields>& fields) = 0;
    // The stored fields of those names that have some.
    virtual StoreResult<std::map<QString, QByteArray>>
    ckSystemFields(const std::vector<QString>& recordNames) = 0;
    virtual StoreResult<void> deleteCKSystemFields(const std::vector<QString>& recordNames) = 0;
    // After the cloud data was erased: every clip loses its record name, live clips wait to be sent
    // again (deleted ones do not), assets go back to pending, and the deletion queue and every stored
    // system field are dropped. Asset keys, clocks and origins stay.
    virtual StoreResult<void> resetSyncIdentity() = 0;
    // After a switch to another cloud: system fields are dropped, every clip that was ever sent waits
    // to be sent again under its record name, and uploaded assets of clips made on this device (or
    // on `deviceID`) go back to pending.
    virtual StoreResult<void> forgetCloudStateForEnvironmentChange(const QString& deviceID) = 0;

    // --- Sending clips ---

    // Up to `limit` clips waiting to be sent, most recently used first (ties: higher id first). A
    // clip gets its permanent record name the first time, a live image its asset key; those stay
    // even when reading the content afterwards fails. Small content travels inline within the
    // content budgets; a representation that does not fit or cannot be read is left out and its
    // snapshot marked incomplete. `deviceID` stands for the origin of clips made on this device.
    virtual StoreResult<std::vector<SyncItemSnapshot>> pendingSyncBatch(int limit,
                                                                        const QString& deviceID) = 0;
    // The server saved these snapshots: each clip is marked clean, unless it changed or was used
    // since its snapshot was taken.
    virtual StoreResult<void> confirmSynced(const std::vector<SyncItemSnapshot>& snapshots) = 0;

    // --- Cloud records to delete, tombstones and numbers ---

    // The record names waiting to be deleted in the cloud. No defined order.
    virtual StoreResult<std::vector<QString>> pendingSyncDeletions() = 0;
    // Those names are deleted in the cloud (or unknown there); others stay queued.
    virtual StoreResult<void> confirmSyncDeletions(const std::vector<QString>& recordNames) = 0;
    // Removes soft-deleted clips (never snippets) deleted more than `olderThanSeconds` ago, queuing
    // their records for deletion; the number of clips removed.
    virtual StoreResult<std::int64_t> reclaimSyncTombstones(double olderThanSeconds) = 0;
    // The asset records of clips soft-deleted more than `olderThanSeconds` ago whose asset was
    // uploaded (never snippets).
    virtual StoreResult<std::vector<QString>> deletedAssetRecordsToReclaim(double olderThanSeconds) = 0;
    // Those clips' assets are gone from the cloud.
    virtual StoreResult<void> markDeletedAssetsReclaimed(const std::vector<QString>& syncUUIDs) = 0;
    // Clips waiting to be sent plus queued record deletions.
    virtual StoreResult<std::int64_t> pendingSyncCount() = 0;
    virtual StoreResult<SyncCounts> syncCounts() = 0;
    // Bytes the synced live clips take in the cloud: uploaded assets plus the content of clips whose
    // content travels in their records.
    virtual StoreResult<std::int64_t> syncedCloudByteEstimate() = 0;

    // --- Per-clip status ---

    // The most recently used live clips (ties: higher id first), of one raw kind when given.
    virtual StoreResult<std::vector<SyncItemStatusRow>> syncStatusItems(const std::optional<QString>& kindRaw,
                                                                        int limit) = 0;
    // Rows of those of the clips that are live. No defined order.
    virtual StoreResult<std::vector<SyncItemStatusRow>>
    syncStatusRows(const std::vector<std::int64_t>& ids) = 0;
    // Live or soft-deleted; none when there is no such clip.
    virtual StoreResult<std::optional<RemoteAvailability>> remoteAvailability(std::int64_t id) = 0;
    // For each live file clip among `ids` that names exactly one regular file: that file's size on
    // disk. Missing files, folders and unreadable entries are left out.
    virtual StoreResult<std::map<std::int64_t, std::int64_t>>
    onDiskFileSizes(const std::vector<std::int64_t>& ids) = 0;

    // --- Originals: uploads, downloads and their cache ---

    // Up to `limit` image clips whose record is sent and clean and whose original is pending, most
    // recently used first, each with its largest image representation of at most `thresholdBytes`.
    // A representation that cannot be read is left out and the clip's next one tried.
    virtual StoreResult<std::vector<SyncAssetUpload>> pendingAssetUploads(int limit,
                                                                          std::int64_t thresholdBytes) = 0;
    // The same for file clips that name exactly one regular file of at most `thresholdBytes` (never
    // screen recordings); notes each file's size and gives a clip without a key its key.
    virtual StoreResult<std::vector<SyncAssetUpload>>
    pendingFileAssetUploads(int limit, std::int64_t thresholdBytes) = 0;
    // The original of one live clip whose asset is pending, at the user's request, without a size
    // limit: an image, one file, or an archive of several files or a folder. None when there is
    // nothing to upload; a clip without a key keeps the key made here.
    virtual StoreResult<std::optional<SyncAssetUpload>> manualAssetUpload(std::int64_t id) = 0;
    // The originals are in the cloud: the clips' records go out again. Calls the local-mutation
    // callback after the commit.
    virtual StoreResult<void> markAssetsUploaded(const std::vector<std::int64_t>& itemIDs) = 0;
    // The downloaded original cannot be opened here (state 9); never fails.
    virtual void markAssetUndecryptable(std::int64_t id) = 0;
    // Back from 9 to uploaded after a download that opened; other states stay. Never fails.
    virtual void restoreAssetAvailable(std::int64_t id) = 0;
    // None for a missing clip or one without a record name or key.
    virtual StoreResult<std::optional<SyncAssetHandle>> assetHandle(std::int64_t id) = 0;

    // A downloaded file, kept in the clip's folder of "SyncedFiles" under `filename` ("file" when
    // empty); a name that is no plain file name is refused. Adds the file's representation unless
    // the clip has representations already.
    virtual StoreResult<void> storeDownloadedFile(std::int64_t id, const QString& filename,
                                                  const QByteArray& data) = 0;
    // A downloaded archive, unpacked into the clip's folder (replacing what it held); one
    // representation per top-level entry unless the clip has some already. An archive with entries
    // outside the folder, links out of it or devices is refused.
    virtual StoreResult<void> storeDownloadedArchive(std::int64_t id, const QByteArray& data) = 0;
    // A downloaded image (or other typed original), stored as any representation is.
    virtual StoreResult<void> storeDownloadedAsset(std::int64_t id, const QString& uti,
                                                   const QByteArray& data) = 0;
    // Live image clips with an uploaded original of at most `maxBytes` and nothing stored here,
    // most recently used first (ties: higher id first).
    virtual StoreResult<std::vector<std::int64_t>> assetPrefetchCandidates(int limit,
                                                                           std::int64_t maxBytes) = 0;
    // Drops the downloaded originals of clips from other devices, least recently used first, until
    // they take at most `capBytes`.
    virtual StoreResult<void> pruneDownloadedAssetCache(std::int64_t capBytes) = 0;

    // --- What other devices sent ---

    // Merges each snapshot into the clip it describes (by record name, else a live clip with the same
    // content) or stores it as a new clip, all in one transaction. `deviceID` stands for the origin
    // of clips made on this device.
    virtual StoreResult<SyncApplyReport> applyRemoteChanges(const std::vector<SyncItemSnapshot>& snapshots,
                                                            const QString& deviceID) = 0;
    // The records were deleted in the cloud: soft-deleted clips go for good, live ones lose their
    // record name and wait to be sent as new records. One transaction.
    virtual StoreResult<void> applyRemoteDeletions(const std::vector<QString>& recordNames) = 0;

protected:
    ClipSyncStoring() = default;
    ClipSyncStoring(const ClipSyncStoring&) = default;
    ClipSyncStoring& operator=(const ClipSyncStoring&) = default;
};

namespace sync_storing_hash {

inline std::size_t mixOptional(std::size_t seed, const std::optional<std::int64_t>& value)
{
    seed = hashing::mix(seed, std::size_t{value.has_value()});
    return value ? hashing::mix(seed, static_cast<std::size_t>(*value)) : seed;
}

} // namespace sync_storing_hash

inline std::size_t qHash(const ClipSyncStoring::SyncCounts& counts, std::size_t seed = 0) noexcept
{
    seed = hashing::mix(seed, static_cast<std::size_t>(counts.synced));
    return hashing::mix(seed, static_cast<std::size_t>(counts.total));
}

inline std::size_t qHash(const ClipSyncStoring::SyncItemStatusRow& row, std::size_t seed = 0) noexcept
{
    seed = hashing::mix(seed, static_cast<std::size_t>(row.id));
    seed = hashing::mix(seed, row.kind);
    seed = hashing::mix(seed, row.subkind);
    seed = hashing::mix(seed, row.title);
    seed = hashing::mix(seed, std::size_t{row.neverUploaded});
    seed = hashing::mix(seed, std::size_t{row.pendingUpload});
    seed = hashing::mix(seed, std::size_t{row.excluded});
    seed = hashing::mix(seed, std::size_t{row.isLocalOrigin});
    seed = hashing::mix(seed, row.originDevice);
    seed = hashing::mix(seed, std::size_t{row.hasLocalContent});
    seed = hashing::mix(seed, static_cast<std::size_t>(row.assetState));
    seed = sync_storing_hash::mixOptional(seed, row.assetBytes);
    return hashing::mix(seed, static_cast<std::size_t>(row.byteSize));
}

inline std::size_t qHash(const SyncApplyReport& report, std::size_t seed = 0) noexcept
{
    seed = hashing::mix(seed, static_cast<std::size_t>(report.inserted));
    seed = hashing::mix(seed, static_cast<std::size_t>(report.merged));
    seed = hashing::mix(seed, static_cast<std::size_t>(report.deduplicated));
    seed = hashing::mix(seed, static_cast<std::size_t>(report.skippedTombstones));
    seed = hashing::mix(seed, static_cast<std::size_t>(report.hashCollisionsKeptLocal));
    for (const QString& abbreviation : report.abbreviationConflicts)
        seed = hashing::mix(seed, abbreviation);
    return seed;
}

inline std::size_t qHash(const ClipSyncStoring::RemoteAvailability& availability,
                         std::size_t seed = 0) noexcept
{
    seed = hashing::mix(seed, availability.originDeviceID);
    seed = hashing::mix(seed, std::size_t{availability.hasLocalContent});
    seed = hashing::mix(seed, static_cast<std::size_t>(availability.assetState));
    return sync_storing_hash::mixOptional(seed, availability.assetBytes);
}

} // namespace tulvo
