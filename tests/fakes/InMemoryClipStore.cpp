#include "fakes/InMemoryClipStore.h"

#include "core/MainQueue.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace tulvo {

namespace {

StoreFailure unsupported()
{
    return StoreFailure::database(1, QStringLiteral("not kept by the in-memory store"));
}

bool matchesQuery(const ClipItem& clip, const SearchQuery& query)
{
    for (const SearchToken& token : query.tokens)
        if (token.isSnippet() && !clip.isSnippet) return false;
    for (const QString& term : query.terms) {
        const bool found = clip.preview.contains(term, Qt::CaseInsensitive) ||
                           clip.customTitle.value_or(QString()).contains(term, Qt::CaseInsensitive) ||
                           clip.plainText.value_or(QString()).contains(term, Qt::CaseInsensitive);
        if (!found) return false;
    }
    return true;
}

bool before(const ClipItem& a, const ClipItem& b)
{
    if (a.lastUsedAt != b.lastUsedAt) return a.lastUsedAt > b.lastUsedAt;
    return a.id > b.id;
}

bool after(const ClipItem& clip, const ClipPage::Cursor& cursor)
{
    return clip.lastUsedAt < cursor.lastUsedAt ||
           (clip.lastUsedAt == cursor.lastUsedAt && clip.id < cursor.id);
}

} // namespace

struct InMemoryClipStore::Observer {
    SearchQuery query;
    std::optional<CategoryRule> category;
    int limit = 0;
    MainQueue* mainQueue = nullptr;
    std::function<void(ClipPage)> onPage;
    std::shared_ptr<std::atomic<bool>> active = std::make_shared<std::atomic<bool>>(true);
};

struct InMemoryClipStore::Shared {
    mutable std::mutex mutex;
    std::vector<Row> rows;
    std::vector<std::shared_ptr<Observer>> observers;
    bool pagesFail = false;
    int pageCalls = 0;
    int observeCalls = 0;
    std::optional<SearchQuery> lastObservedQuery;
    std::optional<CategoryRule> lastObservedCategory;
    std::optional<ClipPage::Cursor> lastPageCursor;
};

InMemoryClipStore::InMemoryClipStore(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock)), m_shared(std::make_shared<Shared>())
{
}

InMemoryClipStore::~InMemoryClipStore()
{
    std::lock_guard lock(m_shared->mutex);
    for (const auto& observer : m_shared->observers)
        observer->active->store(false);
}

TimePoint InMemoryClipStore::now() const
{
    return m_clock ? m_clock->now() : 0;
}

void InMemoryClipStore::add(ClipItem clip)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->rows.push_back({std::move(clip), false});
    }
    notifyObservers();
}

void InMemoryClipStore::addTextClips(ClipID first, int count)
{
    {
        std::lock_guard lock(m_shared->mutex);
        for (int i = 0; i < count; ++i) {
            ClipItem clip;
            clip.id = first + i;
            clip.kind = ClipKind::text;
            clip.preview = QStringLiteral("clip %1").arg(clip.id);
            clip.plainText = clip.preview;
            clip.contentHash = QStringLiteral("hash-%1").arg(clip.id);
            clip.createdAt = clip.updatedAt = clip.lastUsedAt = 1000.0 + static_cast<double>(clip.id);
            m_shared->rows.push_back({std::move(clip), false});
        }
    }
    notifyObservers();
}

void InMemoryClipStore::update(const ClipItem& clip)
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (Row* row = find(clip.id)) row->clip = clip;
    }
    notifyObservers();
}

void InMemoryClipStore::setPagesFail(bool fail)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->pagesFail = fail;
}

int InMemoryClipStore::pageCallCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->pageCalls;
}

int InMemoryClipStore::observeCallCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->observeCalls;
}

int InMemoryClipStore::activeObservationCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return static_cast<int>(m_shared->observers.size());
}

std::optional<SearchQuery> InMemoryClipStore::lastObservedQuery() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->lastObservedQuery;
}

std::optional<CategoryRule> InMemoryClipStore::lastObservedCategory() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->lastObservedCategory;
}

std::optional<ClipPage::Cursor> InMemoryClipStore::lastPageCursor() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->lastPageCursor;
}

InMemoryClipStore::Row* InMemoryClipStore::find(ClipID id)
{
    for (Row& row : m_shared->rows)
        if (row.clip.id == id) return &row;
    return nullptr;
}

ClipPage InMemoryClipStore::readPage(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                     int limit, const std::optional<ClipPage::Cursor>& cursor) const
{
    const TimePoint at = now();
    std::vector<ClipItem> matching;
    for (const Row& row : m_shared->rows) {
        if (row.deleted || !matchesQuery(row.clip, query)) continue;
        if (category && !category->matches(row.clip, at)) continue;
        if (cursor && !after(row.clip, *cursor)) continue;
        matching.push_back(row.clip);
    }
    std::ranges::sort(matching, before);
    ClipPage page;
    const auto size = std::min(matching.size(), static_cast<std::size_t>(std::max(limit, 0)));
    page.items.assign(matching.begin(), matching.begin() + static_cast<std::ptrdiff_t>(size));
    if (limit > 0 && page.items.size() == static_cast<std::size_t>(limit))
        page.next = ClipPage::Cursor{page.items.back().lastUsedAt, page.items.back().id, 0};
    return page;
}

void InMemoryClipStore::notifyObservers()
{
    std::vector<std::pair<std::shared_ptr<Observer>, ClipPage>> deliveries;
    {
        std::lock_guard lock(m_shared->mutex);
        for (const auto& observer : m_shared->observers)
            deliveries.emplace_back(observer,
                                    readPage(observer->query, observer->category, observer->limit, {}));
    }
    for (auto& [observer, page] : deliveries) {
        observer->mainQueue->async([active = observer->active, onPage = observer->onPage, page]() {
            if (active->load()) onPage(page);
        });
    }
}

StoreResult<ClipPage> InMemoryClipStore::page(const SearchQuery& query,
                                              const std::optional<CategoryRule>& category, bool, int limit,
                                              const std::optional<ClipPage::Cursor>& cursor)
{
    std::lock_guard lock(m_shared->mutex);
    ++m_shared->pageCalls;
    m_shared->lastPageCursor = cursor;
    if (m_shared->pagesFail)
        return std::unexpected(StoreFailure::database(10, QStringLiteral("disk I/O error")));
    return readPage(query, category, limit, cursor);
}

AsyncStream<ClipPage> InMemoryClipStore::observe(const SearchQuery& query,
                                                 const std::optional<CategoryRule>& category, bool, int limit)
{
    std::lock_guard lock(m_shared->mutex);
    ++m_shared->observeCalls;
    return AsyncStream<ClipPage>::of({readPage(query, category, limit, {})});
}

Subscription InMemoryClipStore::observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                        bool, int limit, MainQueue& mainQueue,
                                        std::function<void(ClipPage)> onPage)
{
    auto observer = std::make_shared<Observer>();
    observer->query = query;
    observer->category = category;
    observer->limit = limit;
    observer->mainQueue = &mainQueue;
    observer->onPage = std::move(onPage);
    ClipPage first;
    {
        std::lock_guard lock(m_shared->mutex);
        ++m_shared->observeCalls;
        m_shared->lastObservedQuery = query;
        m_shared->lastObservedCategory = category;
        m_shared->observers.push_back(observer);
        first = readPage(query, category, limit, {});
    }
    mainQueue.async([active = observer->active, onPage = observer->onPage, first]() {
        if (active->load()) onPage(first);
    });
    return Subscription([weak = std::weak_ptr<Shared>(m_shared), observer] {
        observer->active->store(false);
        if (const auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            std::erase(shared->observers, observer);
        }
    });
}

StoreResult<std::optional<ClipItem>> InMemoryClipStore::item(ClipID id)
{
    std::lock_guard lock(m_shared->mutex);
    const Row* row = find(id);
    if (!row || row->deleted) return std::optional<ClipItem>();
    return std::optional<ClipItem>(row->clip);
}

StoreResult<void> InMemoryClipStore::touchAndPromote(ClipID id)
{
    {
        std::lock_guard lock(m_shared->mutex);
        Row* row = find(id);
        if (!row || row->deleted) return {};
        row->clip.lastUsedAt = now();
    }
    notifyObservers();
    return {};
}

StoreResult<void> InMemoryClipStore::softDelete(const ClipIDs& ids)
{
    {
        std::lock_guard lock(m_shared->mutex);
        for (const ClipID id : ids)
            if (Row* row = find(id)) row->deleted = true;
    }
    notifyObservers();
    return {};
}

StoreResult<ClipStore::ClipIDs> InMemoryClipStore::restore(const ClipIDs& ids)
{
    {
        std::lock_guard lock(m_shared->mutex);
        for (const ClipID id : ids)
            if (Row* row = find(id)) row->deleted = false;
    }
    notifyObservers();
    return ClipIDs{};
}

StoreResult<void> InMemoryClipStore::hardDelete(const ClipIDs& ids)
{
    {
        std::lock_guard lock(m_shared->mutex);
        std::erase_if(m_shared->rows,
                      [&](const Row& row) { return std::ranges::find(ids, row.clip.id) != ids.end(); });
    }
    notifyObservers();
    return {};
}

StoreResult<void> InMemoryClipStore::setCustomTitle(ClipID id, const std::optional<QString>& title)
{
    {
        std::lock_guard lock(m_shared->mutex);
        Row* row = find(id);
        if (!row || row->deleted) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        row->clip.customTitle = title;
    }
    notifyObservers();
    return {};
}

StoreResult<void> InMemoryClipStore::setThumbnail(ClipID id, const QString& contentHash,
                                                  const QByteArray& png)
{
    (void)png;
    {
        std::lock_guard lock(m_shared->mutex);
        Row* row = find(id);
        if (!row || row->deleted || row->clip.contentHash != contentHash)
            return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        row->clip.thumbPath = contentHash + QStringLiteral(".png");
    }
    notifyObservers();
    return {};
}

StoreResult<void> InMemoryClipStore::setSnippet(ClipID id, bool isSnippet)
{
    {
        std::lock_guard lock(m_shared->mutex);
        Row* row = find(id);
        if (!row || row->deleted) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        row->clip.isSnippet = isSnippet;
    }
    notifyObservers();
    return {};
}

StoreResult<std::int64_t> InMemoryClipStore::count(const std::optional<CategoryRule>& rule)
{
    std::lock_guard lock(m_shared->mutex);
    const TimePoint at = now();
    return static_cast<std::int64_t>(std::ranges::count_if(m_shared->rows, [&](const Row& row) {
        return !row.deleted && (!rule || rule->matches(row.clip, at));
    }));
}

StoreResult<ClipItem> InMemoryClipStore::ingest(const CapturedClip&)
{
    return std::unexpected(unsupported());
}
StoreResult<ClipItem> InMemoryClipStore::addSnippet(const CapturedClip&, const std::optional<QString>&)
{
    return std::unexpected(unsupported());
}
StoreResult<ClipItem> InMemoryClipStore::replaceContent(ClipID id, const CapturedClip& clip)
{
    ClipItem updated;
    {
        std::lock_guard lock(m_shared->mutex);
        Row* row = find(id);
        if (!row || row->deleted) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        // The new content under the same id; what belongs to the clip (title, snippet) stays.
        row->clip.kind = clip.kind;
        row->clip.subkind = clip.subkind;
        row->clip.preview = clip.preview;
        row->clip.plainText = clip.plainText;
        row->clip.contentHash = clip.contentHash;
        row->clip.byteSize = clip.totalBytes;
        row->clip.updatedAt = now();
        updated = row->clip;
    }
    notifyObservers();
    return updated;
}
StoreResult<ImportOutcome> InMemoryClipStore::importHistory(const CapturedClip&, TimePoint, TimePoint, bool,
                                                            const std::optional<QString>&)
{
    return std::unexpected(unsupported());
}
StoreResult<ClipStoreStats> InMemoryClipStore::stats(const std::optional<CategoryRule>&)
{
    return std::unexpected(unsupported());
}
StoreResult<std::vector<Representation>> InMemoryClipStore::representations(ClipID)
{
    return std::unexpected(unsupported());
}
StoreResult<std::optional<PlainTextPreview>> InMemoryClipStore::plainText(ClipID, std::int64_t)
{
    return std::unexpected(unsupported());
}
StoreResult<std::optional<PlainTextChunk>>
InMemoryClipStore::plainTextChunk(ClipID id, std::int64_t byteOffset, std::int64_t maxBytes)
{
    std::lock_guard lock(m_shared->mutex);
    const Row* row = find(id);
    if (!row || row->deleted || !row->clip.plainText) return std::optional<PlainTextChunk>{};
    return std::optional<PlainTextChunk>(utf8Chunk(*row->clip.plainText, byteOffset, maxBytes));
}

PlainTextChunk utf8Chunk(const QString& text, std::int64_t byteOffset, std::int64_t maxBytes)
{
    const QByteArray bytes = text.toUtf8();
    const std::int64_t total = bytes.size();
    const std::int64_t start = std::clamp<std::int64_t>(byteOffset, 0, total);
    std::int64_t end = std::min(total, start + std::max<std::int64_t>(maxBytes, 1));
    const auto continuation = [&](std::int64_t at) {
        return (static_cast<unsigned char>(bytes.at(static_cast<qsizetype>(at))) & 0xC0) == 0x80;
    };
    // Never inside a character: back off over continuation bytes.
    while (end < total && end > start && continuation(end))
        --end;
    if (end == start && start < total) {
        // A piece smaller than one character still carries that whole character.
        end = start + 1;
        while (end < total && continuation(end))
            ++end;
    }
    return PlainTextChunk{QString::fromUtf8(bytes.mid(start, end - start)), start, end, total, end >= total};
}
StoreResult<void> InMemoryClipStore::setSnippetOrder(const ClipIDs&)
{
    return std::unexpected(unsupported());
}
StoreResult<void> InMemoryClipStore::setManualCategory(const ClipIDs&, const std::optional<QString>&)
{
    return std::unexpected(unsupported());
}
StoreResult<void> InMemoryClipStore::clearManualCategory(const QString&)
{
    return std::unexpected(unsupported());
}
StoreResult<void> InMemoryClipStore::setTextExpansion(ClipID, const std::optional<QString>&, bool)
{
    return std::unexpected(unsupported());
}
StoreResult<std::vector<TextExpansionTrigger>> InMemoryClipStore::textExpansionTriggers()
{
    return std::unexpected(unsupported());
}
StoreResult<ClipStore::ClipIDs> InMemoryClipStore::imageClipsNeedingOCR(int)
{
    return std::unexpected(unsupported());
}
StoreResult<void> InMemoryClipStore::setOCRResult(ClipID, const std::optional<QString>&, OCRStatus)
{
    return std::unexpected(unsupported());
}
StoreResult<void> InMemoryClipStore::clearAll(bool)
{
    return std::unexpected(unsupported());
}
StoreResult<void> InMemoryClipStore::clearMatching(const std::optional<CategoryRule>&, bool)
{
    return std::unexpected(unsupported());
}
StoreResult<void> InMemoryClipStore::pruneHistory(const RetentionPolicy&)
{
    return std::unexpected(unsupported());
}

} // namespace tulvo
