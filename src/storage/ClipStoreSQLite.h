#pragma once

// The clip history kept in SQLite: the one ClipStore of the application.
//
// Every call is synchronous and may come from any thread. Writes run one at a time on the pool's
// writer, each in one transaction that also flags the changed rows for sync; reads run on reader
// connections and see the last commit. Rules that depend on the current rows (same content, snippet
// order, abbreviation conflicts) are decided inside the write transaction. Large payloads live in the
// attachment store, thumbnails as PNG files in the thumbnail folder.
//
// The operations are implemented in several files, one per area: ClipStoreSQLite.cpp (construction,
// callbacks, ingest and the shared building blocks), ClipStoreImport.cpp, ClipStoreReads.cpp,
// ClipStoreEdits.cpp, ClipStoreSnippets.cpp, ClipStoreThumbnails.cpp, ClipStoreDeletion.cpp,
// ClipStorePruning.cpp, ClipStoreObservation.cpp, ClipStoreFolders.cpp, ClipStoreSync.cpp and the
// sync operations' ClipStoreSync*.cpp. What those files share stays in the
// storage folder's private headers: StoreTransaction.h (transactions and failures), ClipRows.h (clip
// rows, representations, thumbnails, pages) and ClipSyncBookkeeping.h (sync flags, clocks, cloud
// system fields and rows read as sync snapshots).

#include "core/ClipStore.h"
#include "syncdata/ClipSyncStoring.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace tulvo {

class AttachmentStoring;
class Clock;
class FileBookmarkStore;
class PrivateTempDir;
class TextExpansionConflictIndex;

namespace db {
class Connection;
class Pool;
} // namespace db
namespace clipstore {
struct StoredRepresentation;
} // namespace clipstore

class ClipStoreSQLite final : public ClipStore, public ClipSyncStoring {
public:
    // Called after a commit; may be called from any thread.
    using Callback = std::function<void()>;

    // The folder ids the sync side must upload and those whose cloud records it must delete.
    struct SnippetFolderSyncChanges {
        std::vector<QString> saves;
        std::vector<QString> deletes;

        bool operator==(const SnippetFolderSyncChanges&) const = default;
    };

    // Representations up to this size stay in the row; larger ones go to the attachment store.
    static constexpr std::int64_t inlineLimit = 32768;
    // The plain_text column never holds more UTF-8 bytes than this.
    static constexpr std::int64_t plainTextLimit = 8192;
    // Name prefix of the private thumbnail folder used when none is given.
    static constexpr std::string_view temporaryThumbsPrefix = "tulvo-thumbs-";

    // Never fails. Without a thumbnail folder the store uses a fresh private temporary folder;
    // without an attachment store every representation stays inline.
    ClipStoreSQLite(std::shared_ptr<db::Pool> writer, std::shared_ptr<const Clock> clock,
                    std::optional<QString> thumbsDirectory = std::nullopt,
                    std::shared_ptr<AttachmentStoring> attachments = nullptr,
                    std::shared_ptr<FileBookmarkStore> fileBookmarks = nullptr);
    ~ClipStoreSQLite() override;

    ClipStoreSQLite(const ClipStoreSQLite&) = delete;
    ClipStoreSQLite& operator=(const ClipStoreSQLite&) = delete;

    // Change callbacks, installed by the sync engine; an empty function removes one.
    void setOnLocalMutation(Callback callback);
    void notifyLocalMutation() const;
    void setOnSnippetFolderMutation(Callback callback);
    void notifySnippetFolderMutation() const;

    const QString& thumbsDirectory() const { return m_thumbsDirectory; }

    // --- ClipStore ---

    StoreResult<ClipItem> ingest(const CapturedClip& clip) override;
    StoreResult<ClipItem> addSnippet(const CapturedClip& clip, const std::optional<QString>& title) override;
    // One transaction for the whole batch.
    StoreResult<std::int64_t> addSnippets(const std::vector<SnippetToAdd>& snippets) override;
    StoreResult<ClipItem> replaceContent(ClipID id, const CapturedClip& clip) override;
    StoreResult<ImportOutcome> importHistory(const CapturedClip& clip, TimePoint createdAt,
                                             TimePoint lastUsedAt, bool isSnippet,
                                             const std::optional<QString>& customTitle) override;
    // One transaction for the whole batch, a savepoint for each clip.
    std::vector<StoreResult<ImportOutcome>>
    importHistoryBatch(const std::vector<HistoryImportClip>& clips) override;
    StoreResult<std::optional<ClipItem>> item(ClipID id) override;
    StoreResult<ClipPage> page(const SearchQuery& query, const std::optional<CategoryRule>& category,
                               bool manualSnippetOrder, int limit,
                               const std::optional<ClipPage::Cursor>& after) override;
    StoreResult<std::int64_t> count(const std::optional<CategoryRule>& rule) override;
    StoreResult<ClipStoreStats> stats(const std::optional<CategoryRule>& rule) override;
    StoreResult<std::vector<ClipItem>> largestClips(int limit,
                                                    const std::optional<CategoryRule>& rule) override;
    StoreResult<std::vector<Representation>> representations(ClipID id) override;
    StoreResult<std::optional<PlainTextPreview>> plainText(ClipID id, std::int64_t limit) override;
    StoreResult<std::optional<PlainTextChunk>> plainTextChunk(ClipID id, std::int64_t byteOffset,
                                                              std::int64_t maxBytes) override;
    StoreResult<void> setSnippet(ClipID id, bool isSnippet) override;
    StoreResult<void> setSnippetOrder(const ClipIDs& ids) override;
    StoreResult<void> setCustomTitle(ClipID id, const std::optional<QString>& title) override;
    StoreResult<void> setManualCategory(const ClipIDs& ids,
                                        const std::optional<QString>& categoryID) override;
    StoreResult<void> clearManualCategory(const QString& categoryID) override;
    StoreResult<std::vector<SnippetFolder>> snippetFolders() override;
    AsyncStream<std::vector<SnippetFolder>> observeSnippetFolders() override;
    Subscription observeSnippetFolders(MainQueue& mainQueue,
                                       std::function<void(std::vector<SnippetFolder>)> onFolders) override;
    StoreResult<SnippetFolder> createSnippetFolder(const QString& name) override;
    StoreResult<void> renameSnippetFolder(const QString& id, const QString& name) override;
    StoreResult<void> setSnippetFolderOrder(const std::vector<QString>& ids) override;
    StoreResult<void> deleteSnippetFolder(const QString& id) override;
    StoreResult<void> setSnippetFolder(const ClipIDs& ids, const std::optional<QString>& folderID) override;
    StoreResult<void> setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                       bool enabled) override;
    StoreResult<std::vector<TextExpansionTrigger>> textExpansionTriggers() override;
    StoreResult<void> touchAndPromote(ClipID id) override;
    StoreResult<ClipIDs> imageClipsNeedingOCR(int limit) override;
    StoreResult<void> setOCRResult(ClipID id, const std::optional<QString>& text, OCRStatus status) override;
    StoreResult<void> setThumbnail(ClipID id, const QString& contentHash, const QByteArray& png) override;
    StoreResult<void> softDelete(const ClipIDs& ids) override;
    StoreResult<ClipIDs> restore(const ClipIDs& ids) override;
    StoreResult<void> hardDelete(const ClipIDs& ids) override;
    StoreResult<void> clearAll(bool keepingSnippets) override;
    StoreResult<void> clearMatching(const std::optional<CategoryRule>& rule, bool keepingSnippets) override;
    StoreResult<void> pruneHistory(const RetentionPolicy& policy) override;
    StoreResult<std::int64_t> reclaimOrphans() override;
    AsyncStream<ClipPage> observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                  bool manualSnippetOrder, int limit) override;
    Subscription observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                         bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                         std::function<void(ClipPage)> onPage) override;

    // --- Snippet folders, as the sync engine uses them ---

    StoreResult<std::optional<SnippetFolder>> snippetFolder(const QString& id);
    // A folder record from the cloud; calls no callback.
    StoreResult<void> applyRemoteSnippetFolder(const SnippetFolder& folder);
    // The cloud reports the folder's record deleted; calls no callback.
    StoreResult<void> applyRemoteSnippetFolderDeletion(const QString& id);
    // Hands over the pending folder changes; the store keeps no copy.
    StoreResult<SnippetFolderSyncChanges> takeSnippetFolderSyncChanges();
    // Folders with no cloud system fields stored under `recordNamePrefix` + id. No defined order.
    StoreResult<std::vector<QString>> snippetFolderIDs(const QString& missingCloudRecordWithPrefix);

    // --- ClipSyncStoring: the engine's state, sending, deletions and status ---

    StoreResult<std::optional<QByteArray>> syncMeta(const QString& key) override;
    StoreResult<void> setSyncMeta(const QString& key, const std::optional<QByteArray>& value) override;
    StoreResult<void> saveCKSystemFields(const std::vector<RecordSystemFields>& fields) override;
    StoreResult<std::map<QString, QByteArray>>
    ckSystemFields(const std::vector<QString>& recordNames) override;
    StoreResult<void> deleteCKSystemFields(const std::vector<QString>& recordNames) override;
    StoreResult<void> resetSyncIdentity() override;
    StoreResult<void> forgetCloudStateForEnvironmentChange(const QString& deviceID) override;
    StoreResult<std::vector<SyncItemSnapshot>> pendingSyncBatch(int limit, const QString& deviceID) override;
    StoreResult<void> confirmSynced(const std::vector<SyncItemSnapshot>& snapshots) override;
    StoreResult<std::vector<QString>> pendingSyncDeletions() override;
    StoreResult<void> confirmSyncDeletions(const std::vector<QString>& recordNames) override;
    StoreResult<std::int64_t> reclaimSyncTombstones(double olderThanSeconds) override;
    StoreResult<std::vector<QString>> deletedAssetRecordsToReclaim(double olderThanSeconds) override;
    StoreResult<void> markDeletedAssetsReclaimed(const std::vector<QString>& syncUUIDs) override;
    StoreResult<std::int64_t> pendingSyncCount() override;
    StoreResult<SyncCounts> syncCounts() override;
    StoreResult<std::int64_t> syncedCloudByteEstimate() override;
    StoreResult<std::vector<SyncItemStatusRow>> syncStatusItems(const std::optional<QString>& kindRaw,
                                                                int limit) override;
    StoreResult<std::vector<SyncItemStatusRow>> syncStatusRows(const std::vector<std::int64_t>& ids) override;
    StoreResult<std::optional<RemoteAvailability>> remoteAvailability(std::int64_t id) override;
    StoreResult<std::map<std::int64_t, std::int64_t>>
    onDiskFileSizes(const std::vector<std::int64_t>& ids) override;

    // --- ClipSyncStoring: originals and what other devices sent ---

    StoreResult<std::vector<SyncAssetUpload>> pendingAssetUploads(int limit,
                                                                  std::int64_t thresholdBytes) override;
    StoreResult<std::vector<SyncAssetUpload>> pendingFileAssetUploads(int limit,
                                                                      std::int64_t thresholdBytes) override;
    StoreResult<std::optional<SyncAssetUpload>> manualAssetUpload(ClipID id) override;
    StoreResult<void> markAssetsUploaded(const ClipIDs& itemIDs) override;
    void markAssetUndecryptable(ClipID id) override;
    void restoreAssetAvailable(ClipID id) override;
    StoreResult<std::optional<SyncAssetHandle>> assetHandle(ClipID id) override;
    StoreResult<void> storeDownloadedFile(ClipID id, const QString& filename,
                                          const QByteArray& data) override;
    StoreResult<void> storeDownloadedArchive(ClipID id, const QByteArray& data) override;
    StoreResult<void> storeDownloadedAsset(ClipID id, const QString& uti, const QByteArray& data) override;
    StoreResult<ClipIDs> assetPrefetchCandidates(int limit, std::int64_t maxBytes) override;
    StoreResult<void> pruneDownloadedAssetCache(std::int64_t capBytes) override;
    StoreResult<SyncApplyReport> applyRemoteChanges(const std::vector<SyncItemSnapshot>& snapshots,
                                                    const QString& deviceID) override;
    StoreResult<void> applyRemoteDeletions(const std::vector<QString>& recordNames) override;

private:
    // The bodies of addSnippet, setSnippetFolder and setTextExpansion inside a write transaction, so
    // that a batch shares one. `triggers`: the live abbreviations of the other snippets, read once and
    // kept up to date by the caller across a batch; none reads them here.
    StoreResult<ClipItem> addSnippetRow(db::Connection& connection, const CapturedClip& clip,
                                        const std::optional<QString>& customTitle,
                                        const std::vector<clipstore::StoredRepresentation>& stored);
    StoreResult<bool> moveSnippetsToFolder(db::Connection& connection, const ClipIDs& ids,
                                           const std::optional<QString>& folderID, double now);
    StoreResult<void> setTextExpansionRow(db::Connection& connection, ClipID id,
                                          const std::optional<QString>& abbreviation, bool enabled,
                                          double now, TextExpansionConflictIndex* liveAbbreviations);

    std::shared_ptr<db::Pool> m_writer;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<AttachmentStoring> m_attachments;
    QString m_thumbsDirectory;
    std::shared_ptr<FileBookmarkStore> m_fileBookmarks;
    // Owns the thumbnail folder when the store had to make a temporary one.
    std::unique_ptr<PrivateTempDir> m_temporaryThumbs;

    // Runs the callback held in `slot` (one of the members below) as it is at the call.
    void invokeCallback(const Callback& slot) const;

    mutable std::mutex m_callbackMutex;
    Callback m_onLocalMutation;
    Callback m_onSnippetFolderMutation;
};

} // namespace tulvo
