#pragma once

// A clip store for tests of what the panel does with the store's answers: it keeps its clips in an
// InMemoryClipStore (pages, observation and writes as there) and adds what that one leaves out and
// failures on demand:
//   - each clip's representations, as the test sets them (none set: an empty list, as for a clip
//     whose content is on another device);
//   - the clip's plain text as its text preview;
//   - any of the operations below fails from now on, with a database failure, until told otherwise;
//   - restore can keep chosen clips deleted (as the real store does for a clip whose content a live
//     clip holds again) and reports them;
//   - every call of those operations is recorded with its ids, in order.
// Thread-safe.

#include "fakes/InMemoryClipStore.h"

#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace tulvo {

class FaultyClipStore final : public ClipStore {
public:
    enum class Operation { softDelete, restore, hardDelete, representations, plainText, touch };
    struct Call {
        Operation operation;
        ClipIDs ids;
        bool operator==(const Call&) const = default;
    };

    explicit FaultyClipStore(std::shared_ptr<InMemoryClipStore> clips);

    InMemoryClipStore& clips() { return *m_clips; }
    void setFails(Operation operation, bool fails);
    void setRepresentations(ClipID id, std::vector<Representation> representations);
    void setRestoreKeepsDeleted(ClipIDs ids);
    std::vector<Call> calls() const;
    std::vector<Call> calls(Operation operation) const;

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
    // Records the call; true when the operation is set to fail.
    bool record(Operation operation, ClipIDs ids);

    std::shared_ptr<InMemoryClipStore> m_clips;
    mutable std::mutex m_mutex;
    std::set<Operation> m_failing;
    std::unordered_map<ClipID, std::vector<Representation>> m_representations;
    ClipIDs m_restoreKeepsDeleted;
    std::vector<Call> m_calls;
};

} // namespace tulvo
