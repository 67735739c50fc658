#pragma once

// The seam between the clip history and everything that uses it. Callers hold the store through
// this interface only, so the domain logic runs against any conforming store.
//
// Every call is synchronous and safe to make from any thread; the implementation serialises its
// own state. Failures come back as StoreFailure: a ClipStoreError where the operation says so,
// otherwise the database or file layer's failure unchanged. The two observations return at once
// with a stream.

#include "core/AsyncStream.h"
#include "core/CategoryRule.h"
#include "core/ClipItem.h"
#include "core/ClipPage.h"
#include "core/NameTable.h"
#include "core/PlainText.h"
#include "core/RetentionPolicy.h"
#include "core/SearchQuery.h"
#include "core/SnippetFolder.h"
#include "core/Subscription.h"
#include "core/TextExpansion.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace tulvo {

class MainQueue;

// The store's own typed failures. Nothing persists them.
enum class ClipStoreError {
    notFound,                     // the named clip is not a live clip
    duplicateContent,             // a content replacement would duplicate another live clip
    duplicateSnippetAbbreviation, // an enabled abbreviation collides with another snippet's
    notSnippet,                   // expansion enabled on a clip that is not a snippet
    invalidFolderName,            // the folder rules refuse the name
};

inline constexpr auto kClipStoreErrorNames = makeNameTable<ClipStoreError>({
    {ClipStoreError::notFound, u"notFound"},
    {ClipStoreError::duplicateContent, u"duplicateContent"},
    {ClipStoreError::duplicateSnippetAbbreviation, u"duplicateSnippetAbbreviation"},
    {ClipStoreError::notSnippet, u"notSnippet"},
    {ClipStoreError::invalidFolderName, u"invalidFolderName"},
});
constexpr const auto& nameTable(std::type_identity<ClipStoreError>)
{
    return kClipStoreErrorNames;
}

// The error of every store call: a ClipStoreError, or a failure of the layer below (the database
// or the file system) with its code and a message. Messages never hold clip content.
struct StoreFailure {
    enum class Layer { database, file };

    struct LowerLayer {
        Layer layer = Layer::database;
        int code = 0; // SQLite result code, or errno for files
        QString message;
        bool operator==(const LowerLayer&) const = default;
    };

    std::variant<ClipStoreError, LowerLayer> value;

    bool operator==(const StoreFailure&) const = default;

    static StoreFailure of(ClipStoreError error) { return {error}; }
    static StoreFailure database(int code, QString message)
    {
        return {LowerLayer{Layer::database, code, std::move(message)}};
    }
    static StoreFailure file(int code, QString message)
    {
        return {LowerLayer{Layer::file, code, std::move(message)}};
    }

    // The store's own error, if that is what this is.
    std::optional<ClipStoreError> storeError() const;
    const LowerLayer* lowerLayer() const { return std::get_if<LowerLayer>(&value); }
    bool is(ClipStoreError error) const { return storeError() == error; }

    // One line for logs: the error's name, or the layer, code and message.
    QString description() const;
};

template <typename T> using StoreResult = std::expected<T, StoreFailure>;

// The count and total stored size of the live clips a rule selects.
struct ClipStoreStats {
    std::int64_t count = 0;
    std::int64_t byteSize = 0; // 0 when there are none

    bool operator==(const ClipStoreStats&) const = default;
};

// The result of importing one clip from an archive.
struct ImportOutcome {
    // Stored as a new clip, returned as stored.
    struct Inserted {
        ClipItem clip;
        bool operator==(const Inserted&) const = default;
    };
    // A live clip with the same content already exists; nothing changed.
    struct SkippedDuplicate {
        bool operator==(const SkippedDuplicate&) const = default;
    };

    std::variant<Inserted, SkippedDuplicate> value;

    bool operator==(const ImportOutcome&) const = default;

    static ImportOutcome inserted(ClipItem clip) { return {Inserted{std::move(clip)}}; }
    static ImportOutcome skippedDuplicate() { return {SkippedDuplicate{}}; }

    // The stored clip of an insertion; null for a skipped duplicate.
    const ClipItem* insertedClip() const;
};

// An empty id list asks for nothing to happen.
class ClipStore {
public:
    using ClipID = std::int64_t;
    using ClipIDs = std::vector<ClipID>;

    virtual ~ClipStore() = default;

    // Stores a captured clip; a live clip with the same content is used again and becomes the most
    // recently used. Returns the clip as stored.
    virtual StoreResult<ClipItem> ingest(const CapturedClip& clip) = 0;
    // Stores the clip as a snippet (or turns the live clip with the same content into one).
    virtual StoreResult<ClipItem> addSnippet(const CapturedClip& clip,
                                             const std::optional<QString>& title) = 0;
    // Replaces a live clip's content in place; notFound or duplicateContent.
    virtual StoreResult<ClipItem> replaceContent(ClipID id, const CapturedClip& clip) = 0;
    // Stores a clip from an archive with its own times, or reports a skipped duplicate.
    virtual StoreResult<ImportOutcome> importHistory(const CapturedClip& clip, TimePoint createdAt,
                                                     TimePoint lastUsedAt, bool isSnippet,
                                                     const std::optional<QString>& customTitle) = 0;
    // The live clip with that id, or none.
    virtual StoreResult<std::optional<ClipItem>> item(ClipID id) = 0;
    // One page of live clips in display order, at most `limit` long, continuing after the cursor;
    // `next` is present only when the page is full.
    virtual StoreResult<ClipPage> page(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                       bool manualSnippetOrder, int limit,
                                       const std::optional<ClipPage::Cursor>& after) = 0;
    // Live clips matching the rule (all live clips without one).
    virtual StoreResult<std::int64_t> count(const std::optional<CategoryRule>& rule) = 0;
    virtual StoreResult<ClipStoreStats> stats(const std::optional<CategoryRule>& rule) = 0;
    // The largest live clips, largest first.
    virtual StoreResult<std::vector<ClipItem>> largestClips(int limit,
                                                            const std::optional<CategoryRule>& rule);
    // Every stored representation of the clip, in stored order, with its bytes.
    virtual StoreResult<std::vector<Representation>> representations(ClipID id) = 0;
    // A bounded text preview of the clip, or none.
    virtual StoreResult<std::optional<PlainTextPreview>> plainText(ClipID id, std::int64_t limit) = 0;
    // The next piece of the clip's full text from a byte offset, or none.
    virtual StoreResult<std::optional<PlainTextChunk>> plainTextChunk(ClipID id, std::int64_t byteOffset,
                                                                      std::int64_t maxBytes) = 0;
    virtual StoreResult<void> setSnippet(ClipID id, bool isSnippet) = 0;
    virtual StoreResult<void> setSnippetOrder(const ClipIDs& ids) = 0;
    virtual StoreResult<void> setCustomTitle(ClipID id, const std::optional<QString>& title) = 0;
    // Files the clips under a category, or removes them from any.
    virtual StoreResult<void> setManualCategory(const ClipIDs& ids,
                                                const std::optional<QString>& categoryID) = 0;
    virtual StoreResult<void> clearManualCategory(const QString& categoryID) = 0;
    // All snippet folders in their order.
    virtual StoreResult<std::vector<SnippetFolder>> snippetFolders();
    // The folder list now and after every change, as a blocking stream for a background consumer.
    virtual AsyncStream<std::vector<SnippetFolder>> observeSnippetFolders();
    // The same, handed to `onFolders` on the main queue while the subscription lives (see the
    // main-queue observe below).
    virtual Subscription observeSnippetFolders(MainQueue& mainQueue,
                                               std::function<void(std::vector<SnippetFolder>)> onFolders);
    // A new folder at the end of the order; invalidFolderName for a blank name.
    virtual StoreResult<SnippetFolder> createSnippetFolder(const QString& name);
    virtual StoreResult<void> renameSnippetFolder(const QString& id, const QString& name);
    virtual StoreResult<void> setSnippetFolderOrder(const std::vector<QString>& ids);
    // The folder's snippets stay, outside any folder.
    virtual StoreResult<void> deleteSnippetFolder(const QString& id);
    // Moves snippets into a folder, or out of any.
    virtual StoreResult<void> setSnippetFolder(const ClipIDs& ids, const std::optional<QString>& folderID);
    // notFound, notSnippet or duplicateSnippetAbbreviation.
    virtual StoreResult<void> setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                               bool enabled) = 0;
    // The abbreviations of all live snippets with expansion enabled, in snippet order.
    virtual StoreResult<std::vector<TextExpansionTrigger>> textExpansionTriggers() = 0;
    // Makes the clip the most recently used (after a paste).
    virtual StoreResult<void> touchAndPromote(ClipID id) = 0;
    // Live image clips whose text recognition is still pending.
    virtual StoreResult<ClipIDs> imageClipsNeedingOCR(int limit) = 0;
    virtual StoreResult<void> setOCRResult(ClipID id, const std::optional<QString>& text,
                                           OCRStatus status) = 0;
    // Gives the live clip with that id and content hash its thumbnail (PNG bytes), kept as a new
    // clip's is; observers see the change. notFound when no live clip has both (it was deleted, or
    // its content replaced, while the thumbnail was being made).
    virtual StoreResult<void> setThumbnail(ClipID id, const QString& contentHash, const QByteArray& png) = 0;
    virtual StoreResult<void> softDelete(const ClipIDs& ids) = 0;
    // Undoes soft deletions. A clip whose content (or enabled abbreviation) a live clip holds again
    // stays deleted; its id comes back in the result, the others are restored.
    virtual StoreResult<ClipIDs> restore(const ClipIDs& ids) = 0;
    virtual StoreResult<void> hardDelete(const ClipIDs& ids) = 0;
    // The whole history, or all but snippets and manually filed clips.
    virtual StoreResult<void> clearAll(bool keepingSnippets) = 0;
    virtual StoreResult<void> clearMatching(const std::optional<CategoryRule>& rule,
                                            bool keepingSnippets) = 0;
    // Removes what the policy no longer keeps.
    virtual StoreResult<void> pruneHistory(const RetentionPolicy& policy) = 0;
    // Deletes files no clip refers to any more; returns how many.
    virtual StoreResult<std::int64_t> reclaimOrphans();
    // The first page of the query now and again after every change of the history, as a blocking
    // stream for a consumer on a background thread of its own. Never fails: the stream ends instead.
    virtual AsyncStream<ClipPage> observe(const SearchQuery& query,
                                          const std::optional<CategoryRule>& category,
                                          bool manualSnippetOrder, int limit) = 0;
    // The same pages for a consumer on the main thread: each is handed to `onPage` on the main
    // queue for as long as the subscription lives, and no thread waits for changes meanwhile. A
    // page not yet handed over when a newer one is read is replaced by it, so a busy main thread
    // gets only the newest. A failing observation ends silently.
    virtual Subscription observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                 bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                                 std::function<void(ClipPage)> onPage) = 0;

protected:
    ClipStore() = default;
    ClipStore(const ClipStore&) = default;
    ClipStore& operator=(const ClipStore&) = default;
};

} // namespace tulvo
