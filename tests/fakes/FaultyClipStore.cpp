#include "fakes/FaultyClipStore.h"

#include "core/PlainText.h"

#include <algorithm>
#include <utility>

namespace tulvo {

namespace {

StoreFailure injected()
{
    return StoreFailure::database(10, QStringLiteral("disk I/O error"));
}

} // namespace

FaultyClipStore::FaultyClipStore(std::shared_ptr<InMemoryClipStore> clips) : m_clips(std::move(clips)) {}

void FaultyClipStore::setFails(Operation operation, bool fails)
{
    std::lock_guard lock(m_mutex);
    if (fails)
        m_failing.insert(operation);
    else
        m_failing.erase(operation);
}

void FaultyClipStore::setRepresentations(ClipID id, std::vector<Representation> representations)
{
    std::lock_guard lock(m_mutex);
    m_representations[id] = std::move(representations);
}

void FaultyClipStore::setRestoreKeepsDeleted(ClipIDs ids)
{
    std::lock_guard lock(m_mutex);
    m_restoreKeepsDeleted = std::move(ids);
}

std::vector<FaultyClipStore::Call> FaultyClipStore::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<FaultyClipStore::Call> FaultyClipStore::calls(Operation operation) const
{
    std::vector<Call> matching;
    for (const Call& call : calls())
        if (call.operation == operation) matching.push_back(call);
    return matching;
}

bool FaultyClipStore::record(Operation operation, ClipIDs ids)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({operation, std::move(ids)});
    return m_failing.contains(operation);
}

StoreResult<std::vector<Representation>> FaultyClipStore::representations(ClipID id)
{
    if (record(Operation::representations, {id})) return std::unexpected(injected());
    std::lock_guard lock(m_mutex);
    const auto found = m_representations.find(id);
    return found == m_representations.end() ? std::vector<Representation>{} : found->second;
}

StoreResult<std::optional<PlainTextPreview>> FaultyClipStore::plainText(ClipID id, std::int64_t limit)
{
    if (record(Operation::plainText, {id})) return std::unexpected(injected());
    const auto clip = m_clips->item(id);
    if (!clip || !*clip || !(*clip)->plainText) return std::optional<PlainTextPreview>();
    const QString& text = *(*clip)->plainText;
    return std::optional<PlainTextPreview>(PlainTextPreview::make(text, text.toUtf8().size(), limit));
}

StoreResult<void> FaultyClipStore::touchAndPromote(ClipID id)
{
    if (record(Operation::touch, {id})) return std::unexpected(injected());
    return m_clips->touchAndPromote(id);
}

StoreResult<void> FaultyClipStore::softDelete(const ClipIDs& ids)
{
    if (record(Operation::softDelete, ids)) return std::unexpected(injected());
    return m_clips->softDelete(ids);
}

StoreResult<ClipStore::ClipIDs> FaultyClipStore::restore(const ClipIDs& ids)
{
    if (record(Operation::restore, ids)) return std::unexpected(injected());
    ClipIDs kept;
    ClipIDs restored;
    {
        std::lock_guard lock(m_mutex);
        for (const ClipID id : ids)
            (std::ranges::find(m_restoreKeepsDeleted, id) != m_restoreKeepsDeleted.end() ? kept : restored)
                .push_back(id);
    }
    if (auto result = m_clips->restore(restored); !result) return std::unexpected(result.error());
    return kept;
}

StoreResult<void> FaultyClipStore::hardDelete(const ClipIDs& ids)
{
    if (record(Operation::hardDelete, ids)) return std::unexpected(injected());
    return m_clips->hardDelete(ids);
}

StoreResult<ClipItem> FaultyClipStore::ingest(const CapturedClip& clip)
{
    return m_clips->ingest(clip);
}
StoreResult<ClipItem> FaultyClipStore::addSnippet(const CapturedClip& clip,
                                                  const std::optional<QString>& title)
{
    return m_clips->addSnippet(clip, title);
}
StoreResult<ClipItem> FaultyClipStore::replaceContent(ClipID id, const CapturedClip& clip)
{
    return m_clips->replaceContent(id, clip);
}
StoreResult<ImportOutcome> FaultyClipStore::importHistory(const CapturedClip& clip, TimePoint createdAt,
                                                          TimePoint lastUsedAt, bool isSnippet,
                                                          const std::optional<QString>& customTitle)
{
    return m_clips->importHistory(clip, createdAt, lastUsedAt, isSnippet, customTitle);
}
StoreResult<std::optional<ClipItem>> FaultyClipStore::item(ClipID id)
{
    return m_clips->item(id);
}
StoreResult<ClipPage> FaultyClipStore::page(const SearchQuery& query,
                                            const std::optional<CategoryRule>& category,
                                            bool manualSnippetOrder, int limit,
                                            const std::optional<ClipPage::Cursor>& after)
{
    return m_clips->page(query, category, manualSnippetOrder, limit, after);
}
StoreResult<std::int64_t> FaultyClipStore::count(const std::optional<CategoryRule>& rule)
{
    return m_clips->count(rule);
}
StoreResult<ClipStoreStats> FaultyClipStore::stats(const std::optional<CategoryRule>& rule)
{
    return m_clips->stats(rule);
}
StoreResult<std::optional<PlainTextChunk>> FaultyClipStore::plainTextChunk(ClipID id, std::int64_t byteOffset,
                                                                           std::int64_t maxBytes)
{
    return m_clips->plainTextChunk(id, byteOffset, maxBytes);
}
StoreResult<void> FaultyClipStore::setSnippet(ClipID id, bool isSnippet)
{
    return m_clips->setSnippet(id, isSnippet);
}
StoreResult<void> FaultyClipStore::setSnippetOrder(const ClipIDs& ids)
{
    return m_clips->setSnippetOrder(ids);
}
StoreResult<void> FaultyClipStore::setCustomTitle(ClipID id, const std::optional<QString>& title)
{
    return m_clips->setCustomTitle(id, title);
}
StoreResult<void> FaultyClipStore::setThumbnail(ClipID id, const QString& contentHash, const QByteArray& png)
{
    return m_clips->setThumbnail(id, contentHash, png);
}
StoreResult<void> FaultyClipStore::setManualCategory(const ClipIDs& ids,
                                                     const std::optional<QString>& categoryID)
{
    return m_clips->setManualCategory(ids, categoryID);
}
StoreResult<void> FaultyClipStore::clearManualCategory(const QString& categoryID)
{
    return m_clips->clearManualCategory(categoryID);
}
StoreResult<void> FaultyClipStore::setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                                    bool enabled)
{
    return m_clips->setTextExpansion(id, abbreviation, enabled);
}
StoreResult<std::vector<TextExpansionTrigger>> FaultyClipStore::textExpansionTriggers()
{
    return m_clips->textExpansionTriggers();
}
StoreResult<ClipStore::ClipIDs> FaultyClipStore::imageClipsNeedingOCR(int limit)
{
    return m_clips->imageClipsNeedingOCR(limit);
}
StoreResult<void> FaultyClipStore::setOCRResult(ClipID id, const std::optional<QString>& text,
                                                OCRStatus status)
{
    return m_clips->setOCRResult(id, text, status);
}
StoreResult<void> FaultyClipStore::clearAll(bool keepingSnippets)
{
    return m_clips->clearAll(keepingSnippets);
}
StoreResult<void> FaultyClipStore::clearMatching(const std::optional<CategoryRule>& rule,
                                                 bool keepingSnippets)
{
    return m_clips->clearMatching(rule, keepingSnippets);
}
StoreResult<void> FaultyClipStore::pruneHistory(const RetentionPolicy& policy)
{
    return m_clips->pruneHistory(policy);
}
AsyncStream<ClipPage> FaultyClipStore::observe(const SearchQuery& query,
                                               const std::optional<CategoryRule>& category,
                                               bool manualSnippetOrder, int limit)
{
    return m_clips->observe(query, category, manualSnippetOrder, limit);
}
Subscription FaultyClipStore::observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                      bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                                      std::function<void(ClipPage)> onPage)
{
    return m_clips->observe(query, category, manualSnippetOrder, limit, mainQueue, std::move(onPage));
}

} // namespace tulvo
