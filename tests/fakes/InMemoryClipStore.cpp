#include "fakes/InMemoryClipStore.h"

#include "core/MainQueue.h"
#include "core/PlainText.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace tulvo {

namespace {

using ClipID = ClipStore::ClipID;
using ClipIDs = ClipStore::ClipIDs;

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

bool historyBefore(const ClipItem& a, const ClipItem& b)
{
    if (a.lastUsedAt != b.lastUsedAt) return a.lastUsedAt > b.lastUsedAt;
    return a.id > b.id;
}

bool historyAfter(const ClipItem& clip, const ClipPage::Cursor& cursor)
{
    return clip.lastUsedAt < cursor.lastUsedAt ||
           (clip.lastUsedAt == cursor.lastUsedAt && clip.id < cursor.id);
}

bool contains(const ClipIDs& ids, ClipID id)
{
    return std::ranges::find(ids, id) != ids.end();
}

} // namespace

struct InMemoryClipStore::Shared {
    struct Row {
        ClipItem clip;
        bool deleted = false;
        std::vector<Representation> representations;
        std::optional<QByteArray> thumbnail;
        OCRStatus ocrStatus = OCRStatus::pending;
        std::int64_t snippetOrder = 0;

        static Row of(ClipItem clip)
        {
            Row row;
            row.clip = std::move(clip);
            return row;
        }
    };
    template <typename Deliver> struct Observer {
        MainQueue* mainQueue = nullptr;
        Deliver deliver;
        std::shared_ptr<std::atomic<bool>> active = std::make_shared<std::atomic<bool>>(true);
    };
    struct PageWatch {
        SearchQuery query;
        std::optional<CategoryRule> category;
        bool manualSnippetOrder = false;
        int limit = 0;
    };
    struct Failure {
        StoreFailure failure;
        int remaining = -1; // -1: until cleared
        CallFilter picks{}; // none: every call
    };
    using PageObserver = Observer<std::function<void(ClipPage)>>;
    using FolderObserver = Observer<std::function<void(std::vector<SnippetFolder>)>>;

    mutable std::mutex mutex;
    // Rows in the order they were added; `append` keeps the indexes below, other changes mark them
    // stale.
    std::vector<Row> rows;
    std::map<ClipID, std::size_t> positions;
    std::multimap<QString, ClipID> byContent;
    bool indexesValid = true;
    std::vector<SnippetFolder> folders;
    int nextFolder = 1;
    std::vector<std::pair<PageWatch, std::shared_ptr<PageObserver>>> pageObservers;
    std::vector<std::shared_ptr<FolderObserver>> folderObservers;
    bool announcesFolderChanges = true;
    std::map<Operation, Failure> failing;
    std::map<Operation, std::function<void()>> hooks;
    std::vector<Call> calls;
    // What the test set in place of a clip's own content, kept by id (the clip need not exist).
    std::map<ClipID, std::vector<Representation>> representationsSet;
    std::map<ClipID, std::optional<QString>> textsSet;
    ClipIDs restoreKeepsDeleted;
    std::vector<ClipID> lastSnippetOrder;
    std::optional<SearchQuery> lastObservedQuery;
    std::optional<CategoryRule> lastObservedCategory;
    std::optional<ClipPage::Cursor> lastPageCursor;
    std::optional<RetentionPolicy> lastRetentionPolicy;

    // The indexes are rebuilt after rows go or a clip's content changes, so that lookups stay cheap
    // for histories of benchmark size.
    void ensureIndexes()
    {
        if (indexesValid) return;
        positions.clear();
        byContent.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            positions.emplace(rows[i].clip.id, i);
            byContent.emplace(rows[i].clip.contentHash, rows[i].clip.id);
        }
        indexesValid = true;
    }
    void invalidateIndexes() { indexesValid = false; }
    Row& append(Row row)
    {
        rows.push_back(std::move(row));
        Row& added = rows.back();
        if (indexesValid) {
            positions.emplace(added.clip.id, rows.size() - 1);
            byContent.emplace(added.clip.contentHash, added.clip.id);
        }
        return added;
    }
    template <typename Predicate> void removeIf(Predicate doomed)
    {
        if (std::erase_if(rows, doomed) > 0) invalidateIndexes();
    }
    Row* find(ClipID id)
    {
        ensureIndexes();
        const auto found = positions.find(id);
        return found == positions.end() ? nullptr : &rows[found->second];
    }
    Row* live(ClipID id)
    {
        Row* row = find(id);
        return row && !row->deleted ? row : nullptr;
    }
    Row* liveWithContent(const QString& contentHash, ClipID except = 0)
    {
        ensureIndexes();
        const auto [first, last] = byContent.equal_range(contentHash);
        for (auto it = first; it != last; ++it)
            if (Row* row = live(it->second); row && it->second != except) return row;
        return nullptr;
    }
    ClipID nextID()
    {
        ensureIndexes();
        return positions.empty() ? 1 : positions.rbegin()->first + 1;
    }
    // What the test set in place of the clip's representations, else its own.
    const std::vector<Representation>* representationsOf(ClipID id)
    {
        if (const auto found = representationsSet.find(id); found != representationsSet.end())
            return &found->second;
        const Row* row = find(id);
        return row ? &row->representations : nullptr;
    }
    std::int64_t nextSnippetOrder() const
    {
        std::int64_t next = 0;
        for (const Row& row : rows)
            if (row.clip.isSnippet) next = std::max(next, row.snippetOrder + 1);
        return next;
    }
    // The text set for the clip, else the live clip's own.
    std::optional<QString> textOf(ClipID id)
    {
        if (const auto found = textsSet.find(id); found != textsSet.end()) return found->second;
        const Row* row = live(id);
        return row ? row->clip.plainText : std::nullopt;
    }
    // The live clips in the order of a page, before any cursor.
    std::vector<const Row*> ordered(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                    bool manualSnippetOrder, TimePoint at) const
    {
        std::vector<const Row*> matching;
        for (const Row& row : rows) {
            if (row.deleted || !matchesQuery(row.clip, query)) continue;
            if (category && !category->matches(row.clip, at)) continue;
            matching.push_back(&row);
        }
        std::ranges::sort(matching, [&](const Row* a, const Row* b) {
            if (manualSnippetOrder && a->clip.isSnippet != b->clip.isSnippet) return a->clip.isSnippet;
            if (manualSnippetOrder && a->clip.isSnippet && a->snippetOrder != b->snippetOrder)
                return a->snippetOrder < b->snippetOrder;
            return historyBefore(a->clip, b->clip);
        });
        return matching;
    }
    ClipPage readPage(const PageWatch& watch, const std::optional<ClipPage::Cursor>& cursor,
                      TimePoint at) const
    {
        const std::vector<const Row*> all =
            ordered(watch.query, watch.category, watch.manualSnippetOrder, at);
        auto start = all.begin();
        if (cursor) {
            if (watch.manualSnippetOrder) {
                // The manual order is no keyset: continue after the cursor's clip.
                const auto found =
                    std::ranges::find_if(all, [&](const Row* row) { return row->clip.id == cursor->id; });
                start = found == all.end() ? all.end() : found + 1;
            } else {
                start = std::ranges::find_if(
                    all, [&](const Row* row) { return historyAfter(row->clip, *cursor); });
            }
        }
        ClipPage page;
        const auto limit = static_cast<std::size_t>(std::max(watch.limit, 0));
        for (auto it = start; it != all.end() && page.items.size() < limit; ++it)
            page.items.push_back((*it)->clip);
        if (limit > 0 && page.items.size() == limit)
            page.next = ClipPage::Cursor{page.items.back().lastUsedAt, page.items.back().id, 0};
        return page;
    }
    std::vector<SnippetFolder> orderedFolders() const
    {
        std::vector<SnippetFolder> sorted = folders;
        std::ranges::sort(sorted, [](const SnippetFolder& a, const SnippetFolder& b) {
            if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
            if (a.name != b.name) return a.name < b.name;
            return a.id < b.id;
        });
        return sorted;
    }
    SnippetFolder* folder(const QString& id)
    {
        const auto found = std::ranges::find(folders, id, &SnippetFolder::id);
        return found == folders.end() ? nullptr : &*found;
    }
    // Logs the call; the failure it is to give, if any.
    std::optional<StoreFailure> enter(Call call)
    {
        const Operation operation = call.operation;
        calls.push_back(std::move(call));
        const auto found = failing.find(operation);
        if (found == failing.end()) return std::nullopt;
        if (found->second.picks && !found->second.picks(calls.back())) return std::nullopt;
        StoreFailure failure = found->second.failure;
        if (found->second.remaining > 0 && --found->second.remaining == 0) failing.erase(found);
        return failure;
    }
};

namespace {

// Delivers on each observer's main queue, outside the store's lock; an ended observation is skipped.
template <typename Observers, typename Values> void deliver(const Observers& observers, const Values& values)
{
    for (std::size_t i = 0; i < observers.size(); ++i)
        observers[i]->mainQueue->async(
            [active = observers[i]->active, onValue = observers[i]->deliver, value = values[i]]() {
                if (active->load()) onValue(value);
            });
}

} // namespace

// Logs the call and returns its failure when the test made it fail.
#define TULVO_FAKE_ENTER(...)                                                                                \
    if (auto failure = m_shared->enter(Call{__VA_ARGS__})) return std::unexpected(*failure)

InMemoryClipStore::InMemoryClipStore(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock)), m_shared(std::make_shared<Shared>())
{
}

InMemoryClipStore::~InMemoryClipStore()
{
    std::lock_guard lock(m_shared->mutex);
    for (const auto& entry : m_shared->pageObservers)
        entry.second->active->store(false);
    for (const auto& observer : m_shared->folderObservers)
        observer->active->store(false);
}

TimePoint InMemoryClipStore::now() const
{
    return m_clock ? m_clock->now() : 0;
}

void InMemoryClipStore::notify(bool pages, bool folders)
{
    std::vector<std::shared_ptr<Shared::PageObserver>> pageObservers;
    std::vector<ClipPage> firstPages;
    std::vector<std::shared_ptr<Shared::FolderObserver>> folderObservers;
    std::vector<std::vector<SnippetFolder>> folderLists;
    {
        std::lock_guard lock(m_shared->mutex);
        const TimePoint at = now();
        if (pages) {
            for (const auto& [watch, observer] : m_shared->pageObservers) {
                pageObservers.push_back(observer);
                firstPages.push_back(m_shared->readPage(watch, std::nullopt, at));
            }
        }
        if (folders && m_shared->announcesFolderChanges) {
            for (const auto& observer : m_shared->folderObservers) {
                folderObservers.push_back(observer);
                folderLists.push_back(m_shared->orderedFolders());
            }
        }
    }
    deliver(pageObservers, firstPages);
    deliver(folderObservers, folderLists);
}

// --- Setup ---

void InMemoryClipStore::add(ClipItem clip, std::vector<Representation> representations)
{
    {
        std::lock_guard lock(m_shared->mutex);
        Shared::Row row = Shared::Row::of(std::move(clip));
        row.representations = std::move(representations);
        if (row.clip.isSnippet) row.snippetOrder = m_shared->nextSnippetOrder();
        m_shared->append(std::move(row));
    }
    notify(true);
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
            m_shared->append(Shared::Row::of(std::move(clip)));
        }
    }
    notify(true);
}

void InMemoryClipStore::update(const ClipItem& clip)
{
    {
        std::lock_guard lock(m_shared->mutex);
        Shared::Row* row = m_shared->find(clip.id);
        if (!row) return;
        if (clip.isSnippet && !row->clip.isSnippet) row->snippetOrder = m_shared->nextSnippetOrder();
        row->clip = clip;
        m_shared->invalidateIndexes();
    }
    notify(true);
}

void InMemoryClipStore::setRepresentations(ClipID id, std::vector<Representation> representations)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->representationsSet[id] = std::move(representations);
}

void InMemoryClipStore::setPlainText(ClipID id, std::optional<QString> text)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->textsSet[id] = std::move(text);
}

void InMemoryClipStore::setRestoreKeepsDeleted(ClipIDs ids)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->restoreKeepsDeleted = std::move(ids);
}

void InMemoryClipStore::setAnnouncesFolderChanges(bool announces)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->announcesFolderChanges = announces;
}

void InMemoryClipStore::announceFolders()
{
    std::vector<std::shared_ptr<Shared::FolderObserver>> observers;
    std::vector<std::vector<SnippetFolder>> lists;
    {
        std::lock_guard lock(m_shared->mutex);
        observers = m_shared->folderObservers;
        lists.assign(observers.size(), m_shared->orderedFolders());
    }
    deliver(observers, lists);
}

void InMemoryClipStore::setOnCall(Operation operation, std::function<void()> hook)
{
    std::lock_guard lock(m_shared->mutex);
    if (hook)
        m_shared->hooks.insert_or_assign(operation, std::move(hook));
    else
        m_shared->hooks.erase(operation);
}

void InMemoryClipStore::runHook(Operation operation) const
{
    std::function<void()> hook;
    {
        std::lock_guard lock(m_shared->mutex);
        if (const auto found = m_shared->hooks.find(operation); found != m_shared->hooks.end())
            hook = found->second;
    }
    if (hook) hook();
}

// --- Failures and the log ---

StoreFailure InMemoryClipStore::injectedFailure()
{
    return StoreFailure::database(10, QStringLiteral("disk I/O error"));
}

void InMemoryClipStore::setFailing(Operation operation, StoreFailure failure)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->failing.insert_or_assign(operation, Shared::Failure{std::move(failure), -1});
}

void InMemoryClipStore::failNext(Operation operation, int times, StoreFailure failure)
{
    std::lock_guard lock(m_shared->mutex);
    if (times > 0) m_shared->failing.insert_or_assign(operation, Shared::Failure{std::move(failure), times});
}

void InMemoryClipStore::setFailingWhere(Operation operation, CallFilter picks, StoreFailure failure)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->failing.insert_or_assign(operation, Shared::Failure{std::move(failure), -1, std::move(picks)});
}

InMemoryClipStore::CallFilter InMemoryClipStore::naming(ClipID id)
{
    return [id](const Call& call) { return contains(call.ids, id); };
}

void InMemoryClipStore::clearFailing(Operation operation)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->failing.erase(operation);
}

std::vector<InMemoryClipStore::Call> InMemoryClipStore::calls() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->calls;
}

std::vector<InMemoryClipStore::Call> InMemoryClipStore::calls(Operation operation) const
{
    std::vector<Call> matching;
    for (const Call& call : calls())
        if (call.operation == operation) matching.push_back(call);
    return matching;
}

int InMemoryClipStore::callCount(Operation operation) const
{
    return static_cast<int>(calls(operation).size());
}

int InMemoryClipStore::callCount(Operation operation, ClipID id) const
{
    return static_cast<int>(std::ranges::count_if(calls(operation), naming(id)));
}

void InMemoryClipStore::clearCalls()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->calls.clear();
}

std::vector<ClipID> InMemoryClipStore::lastSnippetOrder() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->lastSnippetOrder;
}

std::optional<ClipItem> InMemoryClipStore::storedClip(ClipID id) const
{
    std::lock_guard lock(m_shared->mutex);
    const Shared::Row* row = m_shared->find(id);
    return row ? std::optional(row->clip) : std::nullopt;
}

std::optional<OCRStatus> InMemoryClipStore::ocrStatus(ClipID id) const
{
    std::lock_guard lock(m_shared->mutex);
    const Shared::Row* row = m_shared->find(id);
    return row ? std::optional(row->ocrStatus) : std::nullopt;
}

std::optional<RetentionPolicy> InMemoryClipStore::lastRetentionPolicy() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->lastRetentionPolicy;
}

std::optional<QByteArray> InMemoryClipStore::thumbnail(ClipID id) const
{
    std::lock_guard lock(m_shared->mutex);
    for (const Shared::Row& row : m_shared->rows)
        if (row.clip.id == id) return row.thumbnail;
    return std::nullopt;
}

int InMemoryClipStore::activeObservationCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return static_cast<int>(m_shared->pageObservers.size());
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

// --- Writes of whole clips ---

namespace {

ClipItem newClip(ClipID id, const CapturedClip& captured, TimePoint at)
{
    ClipItem clip;
    clip.id = id;
    clip.kind = captured.kind;
    clip.subkind = captured.subkind;
    clip.preview = captured.preview;
    clip.plainText = captured.plainText;
    clip.source = captured.source;
    clip.contentHash = captured.contentHash;
    clip.byteSize = captured.totalBytes;
    clip.createdAt = clip.updatedAt = clip.lastUsedAt = at;
    if (captured.thumbnailPNG) clip.thumbPath = captured.contentHash + QStringLiteral(".png");
    return clip;
}

} // namespace

StoreResult<ClipItem> InMemoryClipStore::ingest(const CapturedClip& clip)
{
    runHook(Operation::ingest);
    ClipItem stored;
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::ingest, {}, clip.contentHash);
        const TimePoint at = clip.capturedAt != 0 ? clip.capturedAt : now();
        if (Shared::Row* same = m_shared->liveWithContent(clip.contentHash)) {
            same->clip.lastUsedAt = at;
            stored = same->clip;
        } else {
            Shared::Row row = Shared::Row::of(newClip(m_shared->nextID(), clip, at));
            row.representations = clip.representations;
            row.thumbnail = clip.thumbnailPNG;
            stored = row.clip;
            m_shared->append(std::move(row));
        }
        m_shared->calls.back().ids = {stored.id};
    }
    notify(true);
    return stored;
}

StoreResult<ClipItem> InMemoryClipStore::addSnippet(const CapturedClip& clip,
                                                    const std::optional<QString>& title)
{
    runHook(Operation::addSnippet);
    ClipItem stored;
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::addSnippet, {}, title);
        const TimePoint at = clip.capturedAt != 0 ? clip.capturedAt : now();
        Shared::Row* row = m_shared->liveWithContent(clip.contentHash);
        if (!row) {
            Shared::Row added = Shared::Row::of(newClip(m_shared->nextID(), clip, at));
            added.representations = clip.representations;
            added.thumbnail = clip.thumbnailPNG;
            row = &m_shared->append(std::move(added));
        }
        if (!row->clip.isSnippet) row->snippetOrder = m_shared->nextSnippetOrder();
        row->clip.isSnippet = true;
        if (title) row->clip.customTitle = title;
        stored = row->clip;
        m_shared->calls.back().ids = {stored.id};
    }
    notify(true);
    return stored;
}

StoreResult<ClipItem> InMemoryClipStore::replaceContent(ClipID id, const CapturedClip& clip)
{
    runHook(Operation::replaceContent);
    ClipItem updated;
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::replaceContent, {id});
        Shared::Row* row = m_shared->live(id);
        if (!row) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        if (m_shared->liveWithContent(clip.contentHash, id))
            return std::unexpected(StoreFailure::of(ClipStoreError::duplicateContent));
        // The new content under the same id; what belongs to the clip (title, snippet) stays.
        row->clip.kind = clip.kind;
        row->clip.subkind = clip.subkind;
        row->clip.preview = clip.preview;
        row->clip.plainText = clip.plainText;
        row->clip.contentHash = clip.contentHash;
        row->clip.byteSize = clip.totalBytes;
        row->clip.updatedAt = now();
        // The recognised text belonged to the old content.
        row->clip.ocrText.reset();
        row->ocrStatus = OCRStatus::pending;
        row->representations = clip.representations;
        m_shared->invalidateIndexes();
        m_shared->representationsSet.erase(id);
        m_shared->textsSet.erase(id);
        updated = row->clip;
    }
    notify(true);
    return updated;
}

StoreResult<ImportOutcome> InMemoryClipStore::importHistory(const CapturedClip& clip, TimePoint createdAt,
                                                            TimePoint lastUsedAt, bool isSnippet,
                                                            const std::optional<QString>& customTitle)
{
    runHook(Operation::importHistory);
    ClipItem stored;
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::importHistory, {}, customTitle);
        if (m_shared->liveWithContent(clip.contentHash)) return ImportOutcome::skippedDuplicate();
        Shared::Row row = Shared::Row::of(newClip(m_shared->nextID(), clip, createdAt));
        row.clip.lastUsedAt = lastUsedAt;
        row.clip.isSnippet = isSnippet;
        row.clip.customTitle = customTitle;
        row.representations = clip.representations;
        row.thumbnail = clip.thumbnailPNG;
        if (isSnippet) row.snippetOrder = m_shared->nextSnippetOrder();
        stored = row.clip;
        m_shared->append(std::move(row));
        m_shared->calls.back().ids = {stored.id};
    }
    notify(true);
    return ImportOutcome::inserted(stored);
}

// --- Reads ---

StoreResult<std::optional<ClipItem>> InMemoryClipStore::item(ClipID id)
{
    runHook(Operation::item);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::item, {id});
    const Shared::Row* row = m_shared->live(id);
    if (!row) return std::optional<ClipItem>();
    return std::optional<ClipItem>(row->clip);
}

StoreResult<ClipPage> InMemoryClipStore::page(const SearchQuery& query,
                                              const std::optional<CategoryRule>& category,
                                              bool manualSnippetOrder, int limit,
                                              const std::optional<ClipPage::Cursor>& cursor)
{
    runHook(Operation::page);
    std::lock_guard lock(m_shared->mutex);
    m_shared->lastPageCursor = cursor;
    TULVO_FAKE_ENTER(Operation::page, {}, {}, {}, limit, {}, category, manualSnippetOrder);
    return m_shared->readPage({query, category, manualSnippetOrder, limit}, cursor, now());
}

StoreResult<std::int64_t> InMemoryClipStore::count(const std::optional<CategoryRule>& rule)
{
    runHook(Operation::count);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::count, {}, {}, {}, {}, {}, rule);
    return static_cast<std::int64_t>(m_shared->ordered({}, rule, false, now()).size());
}

StoreResult<ClipStoreStats> InMemoryClipStore::stats(const std::optional<CategoryRule>& rule)
{
    runHook(Operation::stats);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::stats, {}, {}, {}, {}, {}, rule);
    ClipStoreStats stats;
    for (const Shared::Row* row : m_shared->ordered({}, rule, false, now())) {
        ++stats.count;
        stats.byteSize += row->clip.byteSize;
    }
    return stats;
}

StoreResult<std::vector<ClipItem>> InMemoryClipStore::largestClips(int limit,
                                                                   const std::optional<CategoryRule>& rule)
{
    runHook(Operation::largestClips);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::largestClips, {}, {}, {}, limit, {}, rule);
    std::vector<ClipItem> clips;
    for (const Shared::Row* row : m_shared->ordered({}, rule, false, now()))
        clips.push_back(row->clip);
    std::ranges::sort(clips, [](const ClipItem& a, const ClipItem& b) {
        return a.byteSize != b.byteSize ? a.byteSize > b.byteSize : a.id > b.id;
    });
    if (clips.size() > static_cast<std::size_t>(std::max(limit, 0)))
        clips.resize(static_cast<std::size_t>(std::max(limit, 0)));
    return clips;
}

StoreResult<std::vector<Representation>> InMemoryClipStore::representations(ClipID id)
{
    runHook(Operation::representations);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::representations, {id});
    const std::vector<Representation>* representations = m_shared->representationsOf(id);
    if (!representations) return std::vector<Representation>{};
    return *representations;
}

StoreResult<std::optional<PlainTextPreview>> InMemoryClipStore::plainText(ClipID id, std::int64_t limit)
{
    runHook(Operation::plainText);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::plainText, {id}, {}, {}, limit);
    const std::optional<QString> text = m_shared->textOf(id);
    if (!text) return std::optional<PlainTextPreview>{};
    return PlainTextPreview::make(*text, text->toUtf8().size(), limit);
}

StoreResult<std::optional<PlainTextChunk>>
InMemoryClipStore::plainTextChunk(ClipID id, std::int64_t byteOffset, std::int64_t maxBytes)
{
    runHook(Operation::plainText);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::plainText, {id}, {}, {}, maxBytes, byteOffset);
    const std::optional<QString> text = m_shared->textOf(id);
    if (!text) return std::optional<PlainTextChunk>{};
    return std::optional<PlainTextChunk>(utf8Chunk(*text, byteOffset, maxBytes));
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

// --- Edits of single clips ---

StoreResult<void> InMemoryClipStore::setSnippet(ClipID id, bool isSnippet)
{
    runHook(Operation::setSnippet);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setSnippet, {id});
        Shared::Row* row = m_shared->live(id);
        if (!row) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        if (isSnippet && !row->clip.isSnippet) row->snippetOrder = m_shared->nextSnippetOrder();
        row->clip.isSnippet = isSnippet;
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::setSnippetOrder(const ClipIDs& ids)
{
    runHook(Operation::setSnippetOrder);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setSnippetOrder, ids);
        m_shared->lastSnippetOrder = ids;
        std::int64_t order = 0;
        for (const ClipID id : ids)
            if (Shared::Row* row = m_shared->live(id); row && row->clip.isSnippet)
                row->snippetOrder = order++;
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::setCustomTitle(ClipID id, const std::optional<QString>& title)
{
    runHook(Operation::setCustomTitle);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setCustomTitle, {id}, title);
        Shared::Row* row = m_shared->live(id);
        if (!row) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        row->clip.customTitle = title;
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::setManualCategory(const ClipIDs& ids,
                                                       const std::optional<QString>& categoryID)
{
    runHook(Operation::setManualCategory);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setManualCategory, ids, categoryID);
        for (const ClipID id : ids)
            if (Shared::Row* row = m_shared->live(id)) row->clip.manualCategoryID = categoryID;
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::clearManualCategory(const QString& categoryID)
{
    runHook(Operation::clearManualCategory);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::clearManualCategory, {}, categoryID);
        for (Shared::Row& row : m_shared->rows)
            if (row.clip.manualCategoryID == categoryID) row.clip.manualCategoryID.reset();
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::touchAndPromote(ClipID id)
{
    runHook(Operation::touchAndPromote);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::touchAndPromote, {id});
        Shared::Row* row = m_shared->live(id);
        if (!row) return {};
        row->clip.lastUsedAt = now();
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::softDelete(const ClipIDs& ids)
{
    runHook(Operation::softDelete);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::softDelete, ids);
        for (const ClipID id : ids)
            if (Shared::Row* row = m_shared->find(id)) row->deleted = true;
    }
    notify(true);
    return {};
}

StoreResult<ClipStore::ClipIDs> InMemoryClipStore::restore(const ClipIDs& ids)
{
    runHook(Operation::restore);
    ClipIDs kept;
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::restore, ids);
        for (const ClipID id : ids) {
            Shared::Row* row = m_shared->find(id);
            if (!row || !row->deleted) continue;
            const bool contentTaken = m_shared->liveWithContent(row->clip.contentHash, id) != nullptr;
            if (contentTaken || contains(m_shared->restoreKeepsDeleted, id))
                kept.push_back(id);
            else
                row->deleted = false;
        }
    }
    notify(true);
    return kept;
}

StoreResult<void> InMemoryClipStore::hardDelete(const ClipIDs& ids)
{
    runHook(Operation::hardDelete);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::hardDelete, ids);
        m_shared->removeIf([&](const Shared::Row& row) { return contains(ids, row.clip.id); });
    }
    notify(true);
    return {};
}

// --- Snippets and folders ---

StoreResult<void> InMemoryClipStore::setTextExpansion(ClipID id, const std::optional<QString>& abbreviation,
                                                      bool enabled)
{
    runHook(Operation::setTextExpansion);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setTextExpansion, {id}, abbreviation);
        Shared::Row* row = m_shared->live(id);
        if (!row) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        const ClipItem updated = row->clip.withTextExpansion(abbreviation, enabled);
        if (updated.snippetExpansionEnabled) {
            if (!updated.isSnippet) return std::unexpected(StoreFailure::of(ClipStoreError::notSnippet));
            // The rule of the real store (and of the abbreviation editors).
            std::vector<TextExpansionTrigger> others;
            for (const Shared::Row& other : m_shared->rows)
                if (!other.deleted && other.clip.id != id && other.clip.isSnippet &&
                    other.clip.snippetExpansionEnabled && other.clip.snippetAbbreviation)
                    others.push_back({other.clip.id, *other.clip.snippetAbbreviation});
            if (TextExpansionConflict::conflicting(*updated.snippetAbbreviation, id, others))
                return std::unexpected(StoreFailure::of(ClipStoreError::duplicateSnippetAbbreviation));
        }
        row->clip = updated;
    }
    notify(true);
    return {};
}

StoreResult<std::vector<TextExpansionTrigger>> InMemoryClipStore::textExpansionTriggers()
{
    runHook(Operation::textExpansionTriggers);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::textExpansionTriggers);
    std::vector<TextExpansionTrigger> triggers;
    for (const Shared::Row* row : m_shared->ordered({}, std::nullopt, true, now()))
        if (row->clip.isSnippet && row->clip.snippetExpansionEnabled && row->clip.snippetAbbreviation)
            triggers.push_back({row->clip.id, *row->clip.snippetAbbreviation});
    return triggers;
}

StoreResult<std::vector<SnippetFolder>> InMemoryClipStore::snippetFolders()
{
    runHook(Operation::snippetFolders);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::snippetFolders);
    return m_shared->orderedFolders();
}

AsyncStream<std::vector<SnippetFolder>> InMemoryClipStore::observeSnippetFolders()
{
    runHook(Operation::observeSnippetFolders);
    std::lock_guard lock(m_shared->mutex);
    m_shared->calls.push_back({Operation::observeSnippetFolders, {}});
    return AsyncStream<std::vector<SnippetFolder>>::of({m_shared->orderedFolders()});
}

Subscription
InMemoryClipStore::observeSnippetFolders(MainQueue& mainQueue,
                                         std::function<void(std::vector<SnippetFolder>)> onFolders)
{
    runHook(Operation::observeSnippetFolders);
    auto observer = std::make_shared<Shared::FolderObserver>();
    observer->mainQueue = &mainQueue;
    observer->deliver = std::move(onFolders);
    std::vector<SnippetFolder> first;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->calls.push_back({Operation::observeSnippetFolders, {}});
        m_shared->folderObservers.push_back(observer);
        first = m_shared->orderedFolders();
    }
    deliver(std::vector{observer}, std::vector<std::vector<SnippetFolder>>{first});
    return Subscription([weak = std::weak_ptr<Shared>(m_shared), observer] {
        observer->active->store(false);
        if (const auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            std::erase(shared->folderObservers, observer);
        }
    });
}

StoreResult<SnippetFolder> InMemoryClipStore::createSnippetFolder(const QString& name)
{
    runHook(Operation::createSnippetFolder);
    SnippetFolder made;
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::createSnippetFolder, {}, name);
        const std::optional<QString> normalized = SnippetFolder::normalizedName(name);
        if (!normalized) return std::unexpected(StoreFailure::of(ClipStoreError::invalidFolderName));
        std::int64_t order = 0;
        for (const SnippetFolder& folder : m_shared->folders)
            order = std::max(order, folder.sortOrder + 1);
        made = {QStringLiteral("folder-%1").arg(m_shared->nextFolder++), *normalized, order, now()};
        m_shared->folders.push_back(made);
    }
    notify(false, true);
    return made;
}

StoreResult<void> InMemoryClipStore::renameSnippetFolder(const QString& id, const QString& name)
{
    runHook(Operation::renameSnippetFolder);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::renameSnippetFolder, {}, id);
        const std::optional<QString> normalized = SnippetFolder::normalizedName(name);
        if (!normalized) return std::unexpected(StoreFailure::of(ClipStoreError::invalidFolderName));
        SnippetFolder* folder = m_shared->folder(id);
        if (!folder) return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        folder->name = *normalized;
        folder->updatedAt = now();
    }
    notify(false, true);
    return {};
}

StoreResult<void> InMemoryClipStore::setSnippetFolderOrder(const std::vector<QString>& ids)
{
    runHook(Operation::setSnippetFolderOrder);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setSnippetFolderOrder, {}, std::nullopt, ids);
        std::int64_t order = 0;
        for (const QString& id : ids)
            if (SnippetFolder* folder = m_shared->folder(id)) {
                folder->sortOrder = order++;
                folder->updatedAt = now();
            }
    }
    notify(false, true);
    return {};
}

StoreResult<void> InMemoryClipStore::deleteSnippetFolder(const QString& id)
{
    runHook(Operation::deleteSnippetFolder);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::deleteSnippetFolder, {}, id);
        std::erase_if(m_shared->folders, [&](const SnippetFolder& folder) { return folder.id == id; });
        for (Shared::Row& row : m_shared->rows)
            if (row.clip.snippetFolderID == id) row.clip.snippetFolderID.reset();
    }
    notify(true, true);
    return {};
}

StoreResult<void> InMemoryClipStore::setSnippetFolder(const ClipIDs& ids,
                                                      const std::optional<QString>& folderID)
{
    runHook(Operation::setSnippetFolder);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setSnippetFolder, ids, folderID);
        for (const ClipID id : ids)
            if (Shared::Row* row = m_shared->live(id)) row->clip.snippetFolderID = folderID;
    }
    notify(true);
    return {};
}

// --- Maintenance ---

StoreResult<ClipStore::ClipIDs> InMemoryClipStore::imageClipsNeedingOCR(int limit)
{
    runHook(Operation::imageClipsNeedingOCR);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::imageClipsNeedingOCR, {}, {}, {}, limit);
    ClipIDs ids;
    // As the real store: pending image clips that have content here, most recently used first.
    for (const Shared::Row* row : m_shared->ordered({}, std::nullopt, false, now())) {
        if (ids.size() >= static_cast<std::size_t>(std::max(limit, 0))) break;
        const std::vector<Representation>* representations = m_shared->representationsOf(row->clip.id);
        if (row->clip.kind == ClipKind::image && row->ocrStatus == OCRStatus::pending && representations &&
            !representations->empty())
            ids.push_back(row->clip.id);
    }
    return ids;
}

StoreResult<void> InMemoryClipStore::setOCRResult(ClipID id, const std::optional<QString>& text,
                                                  OCRStatus status)
{
    runHook(Operation::setOCRResult);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setOCRResult, {id}, text);
        // As the real store: the row is updated whether deleted or not, and a missing one is no error.
        Shared::Row* row = m_shared->find(id);
        if (!row) return {};
        row->clip.ocrText =
            text ? std::optional(StoragePolicy::truncateToByteLimit(*text, StoragePolicy::ocrTextIndexLimit))
                 : std::nullopt;
        row->ocrStatus = status;
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::setThumbnail(ClipID id, const QString& contentHash,
                                                  const QByteArray& png)
{
    runHook(Operation::setThumbnail);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::setThumbnail, {id}, contentHash);
        Shared::Row* row = m_shared->live(id);
        if (!row || row->clip.contentHash != contentHash)
            return std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        row->clip.thumbPath = contentHash + QStringLiteral(".png");
        row->thumbnail = png;
    }
    notify(true);
    return {};
}

namespace {

// What clearing keeps when asked to keep snippets: snippets, and manually filed clips unless the
// clearing is of a manual category.
bool keptByClearing(const ClipItem& clip, bool keepingSnippets, bool clearsManualCategory = false)
{
    return keepingSnippets &&
           (clip.isSnippet || (clip.manualCategoryID.has_value() && !clearsManualCategory));
}

bool namesManualCategory(const std::optional<CategoryRule>& rule)
{
    return rule && std::ranges::any_of(rule->predicates, [](const CategoryPredicate& predicate) {
               return predicate.as<CategoryPredicate::ManualCategory>() != nullptr;
           });
}

} // namespace

StoreResult<void> InMemoryClipStore::clearAll(bool keepingSnippets)
{
    runHook(Operation::clearAll);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::clearAll);
        m_shared->removeIf(
            [&](const Shared::Row& row) { return !keptByClearing(row.clip, keepingSnippets); });
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::clearMatching(const std::optional<CategoryRule>& rule,
                                                   bool keepingSnippets)
{
    runHook(Operation::clearMatching);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::clearMatching, {}, {}, {}, {}, {}, rule);
        const TimePoint at = now();
        const bool manual = namesManualCategory(rule);
        m_shared->removeIf([&](const Shared::Row& row) {
            return !row.deleted && (!rule || rule->matches(row.clip, at)) &&
                   !keptByClearing(row.clip, keepingSnippets, manual);
        });
    }
    notify(true);
    return {};
}

StoreResult<void> InMemoryClipStore::pruneHistory(const RetentionPolicy& policy)
{
    runHook(Operation::pruneHistory);
    {
        std::lock_guard lock(m_shared->mutex);
        TULVO_FAKE_ENTER(Operation::pruneHistory);
        m_shared->lastRetentionPolicy = policy;
        const TimePoint at = now();
        // Snippets and manually filed clips are never pruned; the others by age (since they were
        // made), then by count (the most recently used stay).
        std::vector<const Shared::Row*> prunable;
        for (const Shared::Row* row : m_shared->ordered({}, std::nullopt, false, at))
            if (!keptByClearing(row->clip, true)) prunable.push_back(row);
        ClipIDs doomed;
        const std::optional<double> maxAge = policy.seconds();
        const std::optional<std::int64_t> maxCount = policy.limit();
        std::int64_t kept = 0;
        for (const Shared::Row* row : prunable) {
            const bool tooOld = maxAge && row->clip.createdAt < at - *maxAge;
            if (tooOld || (maxCount && kept >= *maxCount))
                doomed.push_back(row->clip.id);
            else
                ++kept;
        }
        m_shared->removeIf([&](const Shared::Row& row) { return contains(doomed, row.clip.id); });
    }
    notify(true);
    return {};
}

StoreResult<std::int64_t> InMemoryClipStore::reclaimOrphans()
{
    runHook(Operation::reclaimOrphans);
    std::lock_guard lock(m_shared->mutex);
    TULVO_FAKE_ENTER(Operation::reclaimOrphans);
    // Nothing lives in files here, so nothing is ever left over.
    return std::int64_t{0};
}

// --- Observation ---

AsyncStream<ClipPage> InMemoryClipStore::observe(const SearchQuery& query,
                                                 const std::optional<CategoryRule>& category,
                                                 bool manualSnippetOrder, int limit)
{
    runHook(Operation::observe);
    std::lock_guard lock(m_shared->mutex);
    m_shared->calls.push_back(Call{.operation = Operation::observe,
                                   .limit = limit,
                                   .category = category,
                                   .manualSnippetOrder = manualSnippetOrder});
    return AsyncStream<ClipPage>::of(
        {m_shared->readPage({query, category, manualSnippetOrder, limit}, {}, now())});
}

Subscription InMemoryClipStore::observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                        bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                                        std::function<void(ClipPage)> onPage)
{
    runHook(Operation::observe);
    auto observer = std::make_shared<Shared::PageObserver>();
    observer->mainQueue = &mainQueue;
    observer->deliver = std::move(onPage);
    const Shared::PageWatch watch{query, category, manualSnippetOrder, limit};
    ClipPage first;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->calls.push_back(Call{.operation = Operation::observe,
                                       .limit = limit,
                                       .category = category,
                                       .manualSnippetOrder = manualSnippetOrder});
        m_shared->lastObservedQuery = query;
        m_shared->lastObservedCategory = category;
        m_shared->pageObservers.emplace_back(watch, observer);
        first = m_shared->readPage(watch, std::nullopt, now());
    }
    deliver(std::vector{observer}, std::vector<ClipPage>{first});
    return Subscription([weak = std::weak_ptr<Shared>(m_shared), observer] {
        observer->active->store(false);
        if (const auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            std::erase_if(shared->pageObservers, [&](const auto& entry) { return entry.second == observer; });
        }
    });
}

#undef TULVO_FAKE_ENTER

} // namespace tulvo
