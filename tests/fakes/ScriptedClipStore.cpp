#include "fakes/ScriptedClipStore.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tulvo {

ScriptedClipStore::ScriptedClipStore(std::shared_ptr<InMemoryClipStore> history)
    : m_history(std::move(history))
{
}

void ScriptedClipStore::setRepresentations(ClipID id, std::vector<Representation> representations)
{
    std::lock_guard lock(m_mutex);
    m_representations[id] = std::move(representations);
}

void ScriptedClipStore::setPlainText(ClipID id, std::optional<QString> text)
{
    std::lock_guard lock(m_mutex);
    m_texts[id] = std::move(text);
}

void ScriptedClipStore::setRestoreKeepsDeleted(ClipIDs ids)
{
    std::lock_guard lock(m_mutex);
    m_restoreKeepsDeleted = std::move(ids);
}

StoreFailure ScriptedClipStore::injectedFailure()
{
    return StoreFailure::database(10, QStringLiteral("disk I/O error"));
}

void ScriptedClipStore::setFailing(Operation operation, StoreFailure failure)
{
    std::lock_guard lock(m_mutex);
    m_failing.insert_or_assign(operation, std::move(failure));
}

void ScriptedClipStore::clearFailing(Operation operation)
{
    std::lock_guard lock(m_mutex);
    m_failing.erase(operation);
}

std::vector<ScriptedClipStore::Call> ScriptedClipStore::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<ScriptedClipStore::Call> ScriptedClipStore::calls(Operation operation) const
{
    std::vector<Call> matching;
    for (const Call& call : calls())
        if (call.operation == operation) matching.push_back(call);
    return matching;
}

int ScriptedClipStore::callCount(Operation operation) const
{
    return static_cast<int>(calls(operation).size());
}

std::vector<ClipStore::ClipID> ScriptedClipStore::lastSnippetOrder() const
{
    std::lock_guard lock(m_mutex);
    return m_snippetOrder;
}

std::optional<StoreFailure> ScriptedClipStore::enter(Call call)
{
    std::lock_guard lock(m_mutex);
    const Operation operation = call.operation;
    m_calls.push_back(std::move(call));
    if (const auto found = m_failing.find(operation); found != m_failing.end()) return found->second;
    return std::nullopt;
}

std::vector<ClipItem> ScriptedClipStore::allClips()
{
    auto page =
        m_history->page(SearchQuery{}, std::nullopt, false, std::numeric_limits<int>::max(), std::nullopt);
    return page ? page->items : std::vector<ClipItem>{};
}

StoreResult<std::optional<ClipItem>> ScriptedClipStore::item(ClipID id)
{
    if (auto failure = enter({Operation::item, {id}})) return std::unexpected(*failure);
    return m_history->item(id);
}

StoreResult<std::vector<Representation>> ScriptedClipStore::representations(ClipID id)
{
    if (auto failure = enter({Operation::representations, {id}})) return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    const auto found = m_representations.find(id);
    if (found == m_representations.end()) return std::vector<Representation>{};
    return found->second;
}

std::optional<QString> ScriptedClipStore::textOf(ClipID id)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_texts.find(id); found != m_texts.end()) return found->second;
    }
    const auto clip = m_history->item(id);
    if (clip && *clip) return (*clip)->plainText;
    return std::nullopt;
}

StoreResult<std::optional<PlainTextPreview>> ScriptedClipStore::plainText(ClipID id, std::int64_t limit)
{
    if (auto failure = enter({Operation::plainText, {id}})) return std::unexpected(*failure);
    const std::optional<QString> text = textOf(id);
    if (!text) return std::optional<PlainTextPreview>{};
    return PlainTextPreview::make(*text, text->toUtf8().size(), limit);
}

StoreResult<std::optional<PlainTextChunk>>
ScriptedClipStore::plainTextChunk(ClipID id, std::int64_t byteOffset, std::int64_t maxBytes)
{
    if (auto failure = enter({Operation::plainText, {id}})) return std::unexpected(*failure);
    const std::optional<QString> text = textOf(id);
    if (!text) return std::optional<PlainTextChunk>{};
    return std::optional<PlainTextChunk>(utf8Chunk(*text, byteOffset, maxBytes));
}

StoreResult<void> ScriptedClipStore::setSnippet(ClipID id, bool isSnippet)
{
    if (auto failure = enter({Operation::setSnippet, {id}})) return std::unexpected(*failure);
    return m_history->setSnippet(id, isSnippet);
}

StoreResult<void> ScriptedClipStore::setSnippetOrder(const ClipIDs& ids)
{
    if (auto failure = enter({Operation::setSnippetOrder, ids})) return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    m_snippetOrder = ids;
    return {};
}

StoreResult<void> ScriptedClipStore::setCustomTitle(ClipID id, const std::optional<QString>& title)
{
    if (auto failure = enter({Operation::setCustomTitle, {id}})) return std::unexpected(*failure);
    return m_history->setCustomTitle(id, title);
}

StoreResult<void> ScriptedClipStore::setThumbnail(ClipID id, const QString& contentHash,
                                                  const QByteArray& png)
{
    if (auto failure = enter({Operation::setThumbnail, {id}})) return std::unexpected(*failure);
    return m_history->setThumbnail(id, contentHash, png);
}

StoreResult<void> ScriptedClipStore::setManualCategory(const ClipIDs& ids,
                                                       const std::optional<QString>& categoryID)
{
    if (auto failure = enter({Operation::setManualCategory, ids, categoryID}))
        return std::unexpected(*failure);
    for (const ClipID id : ids) {
        auto clip = m_history->item(id);
        if (clip && *clip) m_history->update((*clip)->withManualCategory(categoryID));
    }
    return {};
}

StoreResult<void> ScriptedClipStore::clearManualCategory(const QString& categoryID)
{
    if (auto failure = enter({Operation::clearManualCategory, {}, categoryID}))
        return std::unexpected(*failure);
    for (const ClipItem& clip : allClips())
        if (clip.manualCategoryID == categoryID) m_history->update(clip.withManualCategory(std::nullopt));
    return {};
}

StoreResult<void> ScriptedClipStore::setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                                      bool enabled)
{
    if (auto failure = enter({Operation::setTextExpansion, {id}})) return std::unexpected(*failure);
    auto clip = m_history->item(id);
    if (!clip || !*clip) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
    const ClipItem updated = (*clip)->withTextExpansion(abbreviation, enabled);
    if (updated.snippetExpansionEnabled) {
        if (!updated.isSnippet) return std::unexpected(StoreFailure::of(ClipStoreError::notSnippet));
        for (const ClipItem& other : allClips())
            if (other.id != id && other.isSnippet && other.snippetExpansionEnabled &&
                other.snippetAbbreviation.value_or(QString()).compare(*updated.snippetAbbreviation,
                                                                      Qt::CaseInsensitive) == 0)
                return std::unexpected(StoreFailure::of(ClipStoreError::duplicateSnippetAbbreviation));
    }
    m_history->update(updated);
    return {};
}

StoreResult<std::vector<TextExpansionTrigger>> ScriptedClipStore::textExpansionTriggers()
{
    if (auto failure = enter({Operation::textExpansionTriggers, {}})) return std::unexpected(*failure);
    std::vector<TextExpansionTrigger> triggers;
    for (const ClipItem& clip : allClips())
        if (clip.isSnippet && clip.snippetExpansionEnabled && clip.snippetAbbreviation)
            triggers.push_back({clip.id, *clip.snippetAbbreviation});
    return triggers;
}

StoreResult<void> ScriptedClipStore::touchAndPromote(ClipID id)
{
    if (auto failure = enter({Operation::touchAndPromote, {id}})) return std::unexpected(*failure);
    return m_history->touchAndPromote(id);
}

StoreResult<void> ScriptedClipStore::softDelete(const ClipIDs& ids)
{
    if (auto failure = enter({Operation::softDelete, ids})) return std::unexpected(*failure);
    return m_history->softDelete(ids);
}

StoreResult<ClipStore::ClipIDs> ScriptedClipStore::restore(const ClipIDs& ids)
{
    if (auto failure = enter({Operation::restore, ids})) return std::unexpected(*failure);
    ClipIDs kept;
    ClipIDs restored;
    {
        std::lock_guard lock(m_mutex);
        for (const ClipID id : ids)
            (std::ranges::find(m_restoreKeepsDeleted, id) != m_restoreKeepsDeleted.end() ? kept : restored)
                .push_back(id);
    }
    if (auto result = m_history->restore(restored); !result) return std::unexpected(result.error());
    return kept;
}

StoreResult<void> ScriptedClipStore::hardDelete(const ClipIDs& ids)
{
    if (auto failure = enter({Operation::hardDelete, ids})) return std::unexpected(*failure);
    return m_history->hardDelete(ids);
}

} // namespace tulvo
