#pragma once

// The in-memory store with what the panel's editing, category and drag-out tests need on top:
// stored representations and texts per clip, abbreviations with the store's collision rule, manual
// categories and the snippet order, every call of those recorded, and any of them made to fail on
// demand. Everything else is the in-memory store's, unchanged (observation included: a write here
// re-emits the first page like any write there).

#include "fakes/InMemoryClipStore.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tulvo {

class ScriptedClipStore final : public ClipStore {
public:
    explicit ScriptedClipStore(std::shared_ptr<InMemoryClipStore> history);

    InMemoryClipStore& history() { return *m_history; }

    void setRepresentations(ClipID id, std::vector<Representation> representations);
    void setPlainText(ClipID id, std::optional<QString> text);
    // The named operation ("setCustomTitle", "setSnippet", "representations", ...) fails from now
    // on with `failure`, until cleared.
    void setFailing(const std::string& operation, StoreFailure failure);
    void clearFailing(const std::string& operation);
    // How often the named operation was called.
    int callCount(const std::string& operation) const;
    std::vector<ClipID> lastSnippetOrder() const;
    std::vector<QString> clearedCategories() const;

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
                                                              std::int64_t maxBytes) override
    {
        return m_history->plainTextChunk(id, byteOffset, maxBytes);
    }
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
    StoreResult<void> touchAndPromote(ClipID id) override { return m_history->touchAndPromote(id); }
    StoreResult<ClipIDs> imageClipsNeedingOCR(int limit) override
    {
        return m_history->imageClipsNeedingOCR(limit);
    }
    StoreResult<void> setOCRResult(ClipID id, const std::optional<QString>& text, OCRStatus status) override
    {
        return m_history->setOCRResult(id, text, status);
    }
    StoreResult<void> softDelete(const ClipIDs& ids) override { return m_history->softDelete(ids); }
    StoreResult<ClipIDs> restore(const ClipIDs& ids) override { return m_history->restore(ids); }
    StoreResult<void> hardDelete(const ClipIDs& ids) override { return m_history->hardDelete(ids); }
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
    // Counts the call; the failure it is to give, if any.
    std::optional<StoreFailure> enter(const std::string& operation);
    std::vector<ClipItem> allClips();

    std::shared_ptr<InMemoryClipStore> m_history;
    mutable std::mutex m_mutex;
    std::map<ClipID, std::vector<Representation>> m_representations;
    std::map<ClipID, std::optional<QString>> m_texts;
    std::map<std::string, StoreFailure> m_failing;
    std::map<std::string, int> m_calls;
    std::vector<ClipID> m_snippetOrder;
    std::vector<QString> m_clearedCategories;
};

} // namespace tulvo
