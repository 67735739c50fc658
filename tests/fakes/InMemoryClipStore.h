#pragma once

// A clip store in memory, for tests of what reads the history page by page and follows it live.
//
// Pages come in history order (most recently used first, ties by the larger id) with the same keyset
// cursor rule as the real store; a query's words must all appear in a clip's preview, title or text
// (any case), the snippet filter keeps snippets, other filter words are ignored, and a category rule
// is matched with the clip rules at the clock's time. Every write re-reads the first page of each
// live main-queue observation and hands it to that observation's main queue, so a test sees what
// the real store's change notification does; the blocking observation gives its first page and ends.
//
// Writes that the panel makes (touch, soft and hard delete, restore, title, snippet flag, content
// replacement) work; operations no panel test needs answer a database failure. Thread-safe; calls
// are counted, and page reads can be made to fail.

#include "core/ClipStore.h"
#include "core/Clock.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

class InMemoryClipStore final : public ClipStore {
public:
    // `clock` gives "now" for category rules and for touches; none: time 0.
    explicit InMemoryClipStore(std::shared_ptr<const Clock> clock = {});
    ~InMemoryClipStore() override;

    // Test setup: stores the clip as it is (its id and times included) and notifies the observers.
    void add(ClipItem clip);
    // `count` text clips with ids first..first+count-1, the larger id the more recently used.
    void addTextClips(ClipID first, int count);
    // Replaces the stored clip with the same id (an edit made elsewhere) and notifies.
    void update(const ClipItem& clip);

    // Page reads fail from now on (true) or work again (false).
    void setPagesFail(bool fail);
    int pageCallCount() const;
    int observeCallCount() const;
    int activeObservationCount() const;
    // The query of the most recent observation.
    std::optional<SearchQuery> lastObservedQuery() const;
    std::optional<CategoryRule> lastObservedCategory() const;
    // The cursor of the most recent page read.
    std::optional<ClipPage::Cursor> lastPageCursor() const;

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
    StoreResult<std::vector<Representation>> representations(ClipID id) override;
    StoreResult<std::optional<PlainTextPreview>> plainText(ClipID id, std::int64_t limit) override;
    StoreResult<std::optional<PlainTextChunk>> plainTextChunk(ClipID id, std::int64_t byteOffset,
                                                              std::int64_t maxBytes) override;
    StoreResult<void> setSnippet(ClipID id, bool isSnippet) override;
    StoreResult<void> setSnippetOrder(const ClipIDs& ids) override;
    StoreResult<void> setCustomTitle(ClipID id, const std::optional<QString>& title) override;
    StoreResult<void> setThumbnail(ClipID id, const QString& contentHash, const QByteArray& png) override;
    StoreResult<void> setManualCategory(const ClipIDs& ids,
                                        const std::optional<QString>& categoryID) override;
    StoreResult<void> clearManualCategory(const QString& categoryID) override;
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
    AsyncStream<ClipPage> observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                  bool manualSnippetOrder, int limit) override;
    Subscription observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                         bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                         std::function<void(ClipPage)> onPage) override;

private:
    struct Row {
        ClipItem clip;
        bool deleted = false;
    };
    struct Observer;
    struct Shared;

    TimePoint now() const;
    ClipPage readPage(const SearchQuery& query, const std::optional<CategoryRule>& category, int limit,
                      const std::optional<ClipPage::Cursor>& after) const; // under the lock
    Row* find(ClipID id);                                                  // under the lock
    // Hands each live observation its first page, after a write.
    void notifyObservers();

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Shared> m_shared;
};

// The piece of `text` (as UTF-8) from `byteOffset`, at most `maxBytes` long and never cut inside a
// character, as the store's chunked reads answer.
PlainTextChunk utf8Chunk(const QString& text, std::int64_t byteOffset, std::int64_t maxBytes);

} // namespace tulvo
