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
// ClipStoreEdits.cpp, ClipStoreSnippets.cpp, ClipStoreDeletion.cpp, ClipStorePruning.cpp,
// ClipStoreObservation.cpp, ClipStoreFolders.cpp and ClipStoreSync.cpp.

#include "core/ClipStore.h"
#include "core/SyncClocks.h"
#include "storage/Database.h"
#include "storage/PageQuery.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tulvo {

class AttachmentStoring;
class Clock;
class FileBookmarkStore;
class PrivateTempDir;

class ClipStoreSQLite final : public ClipStore {
public:
    // Called after a commit; may be called from any thread.
    using Callback = std::function<void()>;

    // A representation ready for its clip_rep row: exactly one of inlineData and filePath is set.
    struct StoredRepresentation {
        QString uti;
        std::optional<QByteArray> inlineData;
        std::optional<QString> filePath; // relative to the attachment store
        std::int64_t byteSize = 0;

        bool operator==(const StoredRepresentation&) const = default;
    };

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
    // The clip columns every item read selects (no plain_text, no sync columns).
    static constexpr std::string_view itemColumns =
        "clip_item.id, clip_item.kind, clip_item.subkind, clip_item.source_bundle, clip_item.source_name,\n"
        "clip_item.preview, clip_item.custom_title, clip_item.ocr_text, clip_item.content_hash, "
        "clip_item.thumb_path, clip_item.byte_size,\n"
        "clip_item.is_snippet, clip_item.manual_category_id, clip_item.snippet_folder_id, "
        "clip_item.snippet_abbreviation, clip_item.snippet_expansion_enabled,\n"
        "clip_item.created_at, clip_item.updated_at, clip_item.last_used_at";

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

    const QString& thumbsDirectory() const { return thumbsDirectory_; }

    // --- ClipStore ---

    StoreResult<ClipItem> ingest(const CapturedClip& clip) override;
    StoreResult<ClipItem> addSnippet(const CapturedClip& clip, const std::optional<QString>& title) override;
    StoreResult<ClipItem> replaceContent(ClipID id, const CapturedClip& clip) override;
    StoreResult<ImportOutcome> importHistory(const CapturedClip& clip, TimePoint createdAt,
                                             TimePoint lastUsedAt, bool isSnippet,
                                             const std::optional<QString>& customTitle) override;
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

    // --- Sync bookkeeping ---

    // Upserts (record name, system fields) pairs into sync_ckrecord in one transaction.
    StoreResult<void> saveCKSystemFields(const std::vector<std::pair<QString, QByteArray>>& fields);
    StoreResult<void> deleteCKSystemFields(const std::vector<QString>& recordNames);

    // --- Building blocks shared by the store's operations ---

    // Representations in the same order, large ones put into the attachment store (outside any
    // transaction). The attachment store's failure ends the whole preparation.
    StoreResult<std::vector<StoredRepresentation>>
    prepareRepresentations(const std::vector<Representation>& representations) const;

    // Inside a write transaction: the clip's thumbnail file (content hash + ".png" in the thumbnail
    // folder), written atomically unless it exists already. Its absolute path, or none for a clip
    // without thumbnail bytes; a failed write is a file failure.
    StoreResult<std::optional<QString>> writeThumbnail(const CapturedClip& clip) const;

    // Inside a transaction: the clip row with that id, live or not.
    static db::Result<ClipItem> readItemRow(db::Connection& connection, ClipID id);

    // Inside a write transaction: inserts the clip_rep rows of a clip, in order.
    static db::Result<void> insertRepresentations(db::Connection& connection, ClipID itemID,
                                                  const std::vector<StoredRepresentation>& representations);

    // Inside a write transaction: flags the rows for upload and, with a group, sets that group's clock
    // to `at`. An empty list does nothing; unknown ids change nothing.
    static db::Result<void> markSyncDirty(db::Connection& connection, const ClipIDs& ids,
                                          std::optional<SyncFieldGroup> clockGroup, double at);

    // Runs the page statement and builds the page: items in row order with colour previews resolved,
    // and a next cursor when the page is full. Used by page() and by every refresh of observe().
    static db::Result<ClipPage> fetchPage(db::Connection& connection, const PageQuery::Statement& statement,
                                          int limit);

    // Start of the local calendar day that contains `now`, in seconds since 1970.
    static double startOfDay(TimePoint now);

    static StoreFailure toStoreFailure(const db::Error& error);

    // A write transaction whose body may fail with any StoreFailure: a store error or file failure
    // rolls the transaction back and comes out unchanged, like a database error.
    template <typename T>
    StoreResult<T> writeTransaction(const std::function<StoreResult<T>(db::Connection&)>& body) const;
    // A write transaction of clips changed on this device: after the commit the local-mutation
    // callback runs.
    StoreResult<void> writeLocally(const std::function<StoreResult<void>(db::Connection&)>& body) const;
    // The same for a read transaction.
    template <typename T>
    StoreResult<T> readTransaction(const std::function<StoreResult<T>(db::Connection&)>& body) const;

private:
    std::shared_ptr<db::Pool> writer_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<AttachmentStoring> attachments_;
    QString thumbsDirectory_;
    std::shared_ptr<FileBookmarkStore> fileBookmarks_;
    // Owns the thumbnail folder when the store had to make a temporary one.
    std::unique_ptr<PrivateTempDir> temporaryThumbs_;

    // Runs the callback held in `slot` (one of the members below) as it is at the call.
    void invokeCallback(const Callback& slot) const;

    mutable std::mutex callbackMutex_;
    Callback onLocalMutation_;
    Callback onSnippetFolderMutation_;
};

namespace detail {

// Carries a non-database failure out of a pool transaction so the pool rolls back.
template <typename T, typename Run>
StoreResult<T> runStoreTransaction(Run&& run, const std::function<StoreResult<T>(db::Connection&)>& body)
{
    std::optional<StoreFailure> failure;
    auto wrapped = [&](db::Connection& connection) -> db::Result<T> {
        auto result = body(connection);
        if (result) {
            if constexpr (std::is_void_v<T>) {
                return {};
            } else {
                return std::move(*result);
            }
        }
        failure = std::move(result.error());
        // Any error rolls back; the real failure is returned below.
        return std::unexpected(db::Error{1, QStringLiteral("transaction abandoned")});
    };
    auto outcome = run(std::function<db::Result<T>(db::Connection&)>(wrapped));
    if (failure) return std::unexpected(std::move(*failure));
    if (!outcome) return std::unexpected(ClipStoreSQLite::toStoreFailure(outcome.error()));
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*outcome);
    }
}

} // namespace detail

template <typename T>
StoreResult<T>
ClipStoreSQLite::writeTransaction(const std::function<StoreResult<T>(db::Connection&)>& body) const
{
    return detail::runStoreTransaction<T>(
        [this](const std::function<db::Result<T>(db::Connection&)>& wrapped) {
            return writer_->write<T>(wrapped);
        },
        body);
}

template <typename T>
StoreResult<T>
ClipStoreSQLite::readTransaction(const std::function<StoreResult<T>(db::Connection&)>& body) const
{
    return detail::runStoreTransaction<T>(
        [this](const std::function<db::Result<T>(db::Connection&)>& wrapped) {
            return writer_->read<T>(wrapped);
        },
        body);
}

} // namespace tulvo
