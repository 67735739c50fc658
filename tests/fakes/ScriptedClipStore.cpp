#include "fakes/ScriptedClipStore.h"

#include <limits>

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

void ScriptedClipStore::setFailing(const std::string& operation, StoreFailure failure)
{
    std::lock_guard lock(m_mutex);
    m_failing.insert_or_assign(operation, std::move(failure));
}

void ScriptedClipStore::clearFailing(const std::string& operation)
{
    std::lock_guard lock(m_mutex);
    m_failing.erase(operation);
}

int ScriptedClipStore::callCount(const std::string& operation) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_calls.find(operation);
    return found == m_calls.end() ? 0 : found->second;
}

std::vector<ClipStore::ClipID> ScriptedClipStore::lastSnippetOrder() const
{
    std::lock_guard lock(m_mutex);
    return m_snippetOrder;
}

std::vector<QString> ScriptedClipStore::clearedCategories() const
{
    std::lock_guard lock(m_mutex);
    return m_clearedCategories;
}

std::optional<StoreFailure> ScriptedClipStore::enter(const std::string& operation)
{
    std::lock_guard lock(m_mutex);
    ++m_calls[operation];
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
    if (auto failure = enter("item")) return std::unexpected(*failure);
    return m_history->item(id);
}

StoreResult<std::vector<Representation>> ScriptedClipStore::representations(ClipID id)
{
    if (auto failure = enter("representations")) return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    const auto found = m_representations.find(id);
    if (found == m_representations.end()) return std::vector<Representation>{};
    return found->second;
}

StoreResult<std::optional<PlainTextPreview>> ScriptedClipStore::plainText(ClipID id, std::int64_t limit)
{
    if (auto failure = enter("plainText")) return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    const auto found = m_texts.find(id);
    if (found == m_texts.end() || !found->second) return std::optional<PlainTextPreview>{};
    return PlainTextPreview::make(*found->second, found->second->toUtf8().size(), limit);
}

StoreResult<void> ScriptedClipStore::setSnippet(ClipID id, bool isSnippet)
{
    if (auto failure = enter("setSnippet")) return std::unexpected(*failure);
    return m_history->setSnippet(id, isSnippet);
}

StoreResult<void> ScriptedClipStore::setSnippetOrder(const ClipIDs& ids)
{
    if (auto failure = enter("setSnippetOrder")) return std::unexpected(*failure);
    std::lock_guard lock(m_mutex);
    m_snippetOrder = ids;
    return {};
}

StoreResult<void> ScriptedClipStore::setCustomTitle(ClipID id, const std::optional<QString>& title)
{
    if (auto failure = enter("setCustomTitle")) return std::unexpected(*failure);
    return m_history->setCustomTitle(id, title);
}

StoreResult<void> ScriptedClipStore::setThumbnail(ClipID id, const QString& contentHash,
                                                  const QByteArray& png)
{
    if (auto failure = enter("setThumbnail")) return std::unexpected(*failure);
    return m_history->setThumbnail(id, contentHash, png);
}

StoreResult<void> ScriptedClipStore::setManualCategory(const ClipIDs& ids,
                                                       const std::optional<QString>& categoryID)
{
    if (auto failure = enter("setManualCategory")) return std::unexpected(*failure);
    for (const ClipID id : ids) {
        auto clip = m_history->item(id);
        if (clip && *clip) m_history->update((*clip)->withManualCategory(categoryID));
    }
    return {};
}

StoreResult<void> ScriptedClipStore::clearManualCategory(const QString& categoryID)
{
    if (auto failure = enter("clearManualCategory")) return std::unexpected(*failure);
    {
        std::lock_guard lock(m_mutex);
        m_clearedCategories.push_back(categoryID);
    }
    for (const ClipItem& clip : allClips())
        if (clip.manualCategoryID == categoryID) m_history->update(clip.withManualCategory(std::nullopt));
    return {};
}

StoreResult<void> ScriptedClipStore::setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                                      bool enabled)
{
    if (auto failure = enter("setTextExpansion")) return std::unexpected(*failure);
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
    if (auto failure = enter("textExpansionTriggers")) return std::unexpected(*failure);
    std::vector<TextExpansionTrigger> triggers;
    for (const ClipItem& clip : allClips())
        if (clip.isSnippet && clip.snippetExpansionEnabled && clip.snippetAbbreviation)
            triggers.push_back({clip.id, *clip.snippetAbbreviation});
    return triggers;
}

} // namespace tulvo
