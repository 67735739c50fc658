#pragma once

// The clip store in memory: the one store double of the tests, for every role of the store.
//
// It behaves as the real store does where tests look: pages come in history order (most recently
// used first, ties by the larger id) with the same keyset cursor rule, or in the manual snippet
// order when asked; a query's words must all appear in a clip's preview, title or text (any case),
// the snippet filter keeps snippets, other filter words are ignored, and a category rule is matched
// at the clock's time. Same content is stored once (ingest promotes it, import skips it, a content
// replacement refuses it), abbreviations follow the collision rule, folders keep their order and
// leave their snippets ungrouped when deleted, and restore keeps deleted a clip whose content a
// live clip holds again. Live image clips with content wait for text recognition until a result is
// written (new content waits again); pruning by age counts from when a clip was made; clearing
// with snippets kept also keeps manually filed clips, unless it clears a manual category; the
// tests under tests/storage hold these rules to the real store's. Every write hands the first page of each
// live main-queue observation to its main queue (and a folder change the folder list to each folder
// observation), as the real store's change notification does; the blocking observations give their first
// value and end.
//
// What tests need on top:
//   - each clip's representations and plain text as the test sets them (a clip added without
//     representations has none, as one whose content is on another device);
//   - restore can keep chosen clips deleted and report them;
//   - any operation fails from now on, for its next calls only, or only for the calls a test picks
//     (those naming a clip, or reading by a category), until cleared;
//   - every call is logged in order with the clips (and category, folder or name) it names, and with
//     the limit, offset and category rule of a read;
//   - a clip as stored, its text-recognition state and the retention policy last pruned to can be
//     looked at without a logged call;
//   - folder changes can be held back until the test announces them;
//   - a call can run the test's code first, to hold it midway or see where it runs.
// Thread-safe.

#include "core/CategoryRule.h"
#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "core/RetentionPolicy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class InMemoryClipStore final : public ClipStore {
public:
    // One per store call; the two forms of an observation share one.
    enum class Operation {
        ingest,
        addSnippet,
        replaceContent,
        importHistory,
        item,
        page,
        count,
        stats,
        largestClips,
        representations,
        plainText, // also the piecewise reads
        setSnippet,
        setSnippetOrder,
        setCustomTitle,
        setManualCategory,
        clearManualCategory,
        snippetFolders,
        observeSnippetFolders,
        createSnippetFolder,
        renameSnippetFolder,
        setSnippetFolderOrder,
        deleteSnippetFolder,
        setSnippetFolder,
        setTextExpansion,
        textExpansionTriggers,
        touchAndPromote,
        imageClipsNeedingOCR,
        setOCRResult,
        setThumbnail,
        softDelete,
        restore,
        hardDelete,
        clearAll,
        clearMatching,
        pruneHistory,
        reclaimOrphans,
        observe,
    };
    struct Call {
        Operation operation;
        ClipIDs ids{};                // the clips the call names, if any
        std::optional<QString> key{}; // the category, folder, name or content hash the call names
        std::vector<QString> order{}; // the folder order of setSnippetFolderOrder
        // Reads: the most clips or bytes asked for, where a piecewise read starts, the category rule
        // read or cleared by, and whether the manual snippet order was asked for.
        std::optional<std::int64_t> limit{};
        std::optional<std::int64_t> offset{};
        std::optional<CategoryRule> category{};
        bool manualSnippetOrder = false;
        bool operator==(const Call&) const = default;
    };
    // Picks the calls a failure applies to.
    using CallFilter = std::function<bool(const Call&)>;

    // `clock` gives "now" for category rules, stored times and touches; none: time 0.
    explicit InMemoryClipStore(std::shared_ptr<const Clock> clock = {});
    ~InMemoryClipStore() override;

    InMemoryClipStore(const InMemoryClipStore&) = delete;
    InMemoryClipStore& operator=(const InMemoryClipStore&) = delete;

    // --- Setup: no call is logged and no failure applies ---

    // Stores the clip as it is (its id and times included) and notifies the observers.
    void add(ClipItem clip, std::vector<Representation> representations = {});
    // `count` text clips with ids first..first+count-1, the larger id the more recently used.
    void addTextClips(ClipID first, int count);
    // Replaces the stored clip with the same id (an edit made elsewhere) and notifies.
    void update(const ClipItem& clip);
    void setRepresentations(ClipID id, std::vector<Representation> representations);
    // The clip's plain text from now on (none: the clip has none), in place of its own.
    void setPlainText(ClipID id, std::optional<QString> text);
    // Restore leaves these clips deleted and reports them.
    void setRestoreKeepsDeleted(ClipIDs ids);
    // Folder changes reach the folder observations after each write (true, as the real store) or
    // only when the test calls announceFolders (false).
    void setAnnouncesFolderChanges(bool announces);
    // Hands the current folders to every folder observation.
    void announceFolders();
    // Each call of the operation runs `hook` first, on the caller's thread and outside the store's
    // lock, so it may block; an empty hook removes it.
    void setOnCall(Operation operation, std::function<void()> hook);

    // --- Failures ---

    // The database failure an operation gives when the test names none.
    static StoreFailure injectedFailure();
    // The operation fails from now on with `failure`, until cleared.
    void setFailing(Operation operation, StoreFailure failure = injectedFailure());
    // Only the operation's next `times` calls fail; later ones work.
    void failNext(Operation operation, int times = 1, StoreFailure failure = injectedFailure());
    // Only the calls of the operation that `picks` chooses fail from now on, until cleared.
    void setFailingWhere(Operation operation, CallFilter picks, StoreFailure failure = injectedFailure());
    // Picks the calls that name the clip.
    static CallFilter naming(ClipID id);
    void clearFailing(Operation operation);

    // --- What happened ---

    // The log of calls, in order: all of them, those of one operation, or how many of those.
    std::vector<Call> calls() const;
    std::vector<Call> calls(Operation operation) const;
    int callCount(Operation operation) const;
    // How many calls of the operation name the clip.
    int callCount(Operation operation, ClipID id) const;
    void clearCalls();
    // The clip as stored, deleted or not; none when there is no such row.
    std::optional<ClipItem> storedClip(ClipID id) const;
    // Where text recognition of the clip stands; none when there is no such row.
    std::optional<OCRStatus> ocrStatus(ClipID id) const;
    // The policy of the most recent pruning.
    std::optional<RetentionPolicy> lastRetentionPolicy() const;
    // The snippet order last stored.
    std::vector<ClipID> lastSnippetOrder() const;
    // The stored thumbnail of a clip, if it has one.
    std::optional<QByteArray> thumbnail(ClipID id) const;
    int activeObservationCount() const;
    // The query and category of the most recent main-queue observation.
    std::optional<SearchQuery> lastObservedQuery() const;
    std::optional<CategoryRule> lastObservedCategory() const;
    // The cursor of the most recent page read.
    std::optional<ClipPage::Cursor> lastPageCursor() const;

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

private:
    struct Shared;

    TimePoint now() const;
    void runHook(Operation operation) const;
    // Hands each live observation its current value after a write: the first page to the history
    // observations, and the folder list to the folder observations when the folders changed.
    void notify(bool pages, bool folders = false);

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Shared> m_shared;
};

// The piece of `text` (as UTF-8) from `byteOffset`, at most `maxBytes` long and never cut inside a
// character, as the store's chunked reads answer.
PlainTextChunk utf8Chunk(const QString& text, std::int64_t byteOffset, std::int64_t maxBytes);

} // namespace tulvo
