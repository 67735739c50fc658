#pragma once

// The in-memory store with what the panel's tests need on top. Its clips live in an
// InMemoryClipStore (pages, observation and the writes made there work as there: a write re-emits
// the first page of each live observation), and this adds:
//   - each clip's representations, as the test sets them (none set: an empty list, as for a clip
//     whose content is on another device);
//   - each clip's plain text: as the test sets it, otherwise the clip's own text (also read in
//     pieces, cut on character boundaries; a failing plainText fails those reads too);
//   - abbreviations with the store's collision rule, manual categories and the snippet order;
//   - restore can keep chosen clips deleted (as the real store does for a clip whose content a live
//     clip holds again) and reports them;
//   - any of the operations below fails from now on, until cleared;
//   - every call of those operations is logged with its ids (and category), in order.
// Thread-safe.

#include "fakes/InMemoryClipStore.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

class ScriptedClipStore final : public ClipStore {
public:
    // The operations that can fail and are logged, named as the store's calls.
    enum class Operation {
        item,
        representations,
        plainText,
        setSnippet,
        setSnippetOrder,
        setCustomTitle,
        setThumbnail,
        setManualCategory,
        clearManualCategory,
        setTextExpansion,
        textExpansionTriggers,
        touchAndPromote,
        softDelete,
        restore,
        hardDelete,
    };
    struct Call {
        Operation operation;
        ClipIDs ids;                         // the clips the call names, if any
        std::optional<QString> categoryID{}; // of setManualCategory and clearManualCategory
        bool operator==(const Call&) const = default;
    };

    explicit ScriptedClipStore(std::shared_ptr<InMemoryClipStore> history);

    InMemoryClipStore& history() { return *m_history; }

    void setRepresentations(ClipID id, std::vector<Representation> representations);
    // The clip's plain text from now on (none: the clip has none), in place of its own.
    void setPlainText(ClipID id, std::optional<QString> text);
    // Restore leaves these clips deleted and reports them.
    void setRestoreKeepsDeleted(ClipIDs ids);

    // The database failure an operation gives when the test names none.
    static StoreFailure injectedFailure();
    // The operation fails from now on with `failure`, until cleared.
    void setFailing(Operation operation, StoreFailure failure = injectedFailure());
    void clearFailing(Operation operation);

    // The log of calls, in order: all of them, those of one operation, or how many of those.
    std::vector<Call> calls() const;
    std::vector<Call> calls(Operation operation) const;
    int callCount(Operation operation) const;
    // The snippet order last stored.
    std::vector<ClipID> lastSnippetOrder() const;

    StoreResult<ClipItem> ingest(const CapturedClip& clip) override { return m_history->ingest(clip); }
    StoreResult<ClipItem> addSnippet(const CapturedClip& clip, const std::optional<QString>& title) override
    {
        return m_history->addSnippet(clip, title);
    }
    StoreResult<ClipItem> replaceContent(ClipID id, const CapturedClip& clip) override
    {
        return m_history->replaceContent(id, clip);
    }
    StoreResult<ImportOutcome> importHistory(const CapturedClip& clip, TimePoint createdAt,
                                             TimePoint lastUsedAt, bool isSnippet,
                                             const std::optional<QString>& customTitle) override
    {
        return m_history->importHistory(clip, createdAt, lastUsedAt, isSnippet, customTitle);
    }
    StoreResult<std::optional<ClipItem>> item(ClipID id) override;
    StoreResult<ClipPage> page(const SearchQuery& query, const std::optional<CategoryRule>& category,
                               bool manualSnippetOrder, int limit,
                               const std::optional<ClipPage::Cursor>& after) override
    {
        return m_history->page(query, category, manualSnippetOrder, limit, after);
    }
    StoreResult<std::int64_t> count(const std::optional<CategoryRule>& rule) override
    {
        return m_history->count(rule);
    }
    StoreResult<ClipStoreStats> stats(const std::optional<CategoryRule>& rule) override
    {
        return m_history->stats(rule);
    }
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
    StoreResult<ClipIDs> imageClipsNeedingOCR(int limit) override
    {
        return m_history->imageClipsNeedingOCR(limit);
    }
    StoreResult<void> setOCRResult(ClipID id, const std::optional<QString>& text, OCRStatus status) override
    {
        return m_history->setOCRResult(id, text, status);
    }
    StoreResult<void> softDelete(const ClipIDs& ids) override;
    StoreResult<ClipIDs> restore(const ClipIDs& ids) override;
    StoreResult<void> hardDelete(const ClipIDs& ids) override;
    StoreResult<void> clearAll(bool keepingSnippets) override { return m_history->clearAll(keepingSnippets); }
    StoreResult<void> clearMatching(const std::optional<CategoryRule>& rule, bool keepingSnippets) override
    {
        return m_history->clearMatching(rule, keepingSnippets);
    }
    StoreResult<void> pruneHistory(const RetentionPolicy& policy) override
    {
        return m_history->pruneHistory(policy);
    }
    AsyncStream<ClipPage> observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                  bool manualSnippetOrder, int limit) override
    {
        return m_history->observe(query, category, manualSnippetOrder, limit);
    }
    Subscription observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                         bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                         std::function<void(ClipPage)> onPage) override
    {
        return m_history->observe(query, category, manualSnippetOrder, limit, mainQueue, std::move(onPage));
    }

private:
    // Logs the call; the failure it is to give, if any.
    std::optional<StoreFailure> enter(Call call);
    std::vector<ClipItem> allClips();

    std::shared_ptr<InMemoryClipStore> m_history;
    mutable std::mutex m_mutex;
    std::map<ClipID, std::vector<Representation>> m_representations;
    std::map<ClipID, std::optional<QString>> m_texts;
    // The text set for the clip, else its own.
    std::optional<QString> textOf(ClipID id);
    ClipIDs m_restoreKeepsDeleted;
    std::map<Operation, StoreFailure> m_failing;
    std::vector<Call> m_calls;
    std::vector<ClipID> m_snippetOrder;
};

} // namespace tulvo
