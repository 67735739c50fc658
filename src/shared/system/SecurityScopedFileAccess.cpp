#include "shared/system/SecurityScopedFileAccess.h"

#include "shared/BuildTarget.h"

#include <mutex>

namespace tulvo {

namespace security_scoped_access_detail {

struct State {
    std::mutex lock;
    std::shared_ptr<FileBookmarkStoring> store;
};

State& state()
{
    static State shared;
    return shared;
}

} // namespace security_scoped_access_detail

std::vector<QUrl> SecurityScopedFileAccess::Handle::urls() const
{
    std::vector<QUrl> list;
    list.reserve(accesses.size());
    for (const Access& access : accesses)
        list.push_back(access.url);
    return list;
}

void SecurityScopedFileAccess::Handle::stop() const
{
    if (scoped) scoped->stop();
}

bool SecurityScopedFileAccess::isNeeded()
{
    return BuildTarget::current().needsSecurityScopedFileAccess();
}

void SecurityScopedFileAccess::configure(std::shared_ptr<FileBookmarkStoring> store)
{
    if (!isNeeded()) return;
    auto& shared = security_scoped_access_detail::state();
    std::shared_ptr<FileBookmarkStoring> previous;
    {
        std::lock_guard guard(shared.lock);
        previous = std::exchange(shared.store, std::move(store));
    }
    // The previous store is released outside the lock.
}

std::shared_ptr<FileBookmarkStoring> SecurityScopedFileAccess::activeStore()
{
    if (!isNeeded()) return nullptr;
    auto& shared = security_scoped_access_detail::state();
    std::lock_guard guard(shared.lock);
    return shared.store;
}

void SecurityScopedFileAccess::captureFromPasteboard(const std::vector<Representation>&)
{
    // Bookmarks are minted only in the sandboxed channel; this build reads every file directly and
    // keeps none.
}

void SecurityScopedFileAccess::mint(const QUrl&)
{
    // As for copies: nothing to keep in the direct channel.
}

SecurityScopedFileAccess::Handle SecurityScopedFileAccess::begin(const std::vector<QString>& paths)
{
    Handle handle;
    handle.accesses.reserve(paths.size());
    if (const auto store = activeStore()) {
        ScopedBookmarkAccess scoped = store->beginAccess(paths);
        for (const ScopedBookmarkEntry& entry : scoped.entries)
            handle.accesses.push_back(Access{entry.url, entry.isScoped});
        handle.scoped = std::move(scoped);
        return handle;
    }
    for (const QString& path : paths)
        handle.accesses.push_back(Access{QUrl::fromLocalFile(path), false});
    return handle;
}

std::optional<std::int64_t> SecurityScopedFileAccess::storedCount()
{
    if (const auto store = activeStore()) return store->count();
    return std::nullopt;
}

void SecurityScopedFileAccess::pruneUnreferenced()
{
    if (const auto store = activeStore()) store->pruneUnreferenced();
}

std::vector<QString> SecurityScopedFileAccess::inaccessible(const std::vector<QString>& paths)
{
    const auto store = activeStore();
    if (!store) return {};
    const FileBookmarkStoring::Bookmarks stored = store->bookmarks(paths);
    std::vector<QString> missing;
    for (const QString& path : paths)
        if (!stored.contains(path)) missing.push_back(path);
    return missing;
}

} // namespace tulvo
