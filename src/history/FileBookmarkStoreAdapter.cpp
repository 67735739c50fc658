#include "history/FileBookmarkStoreAdapter.h"

#include "storage/FileBookmarkStore.h"

namespace tulvo {

namespace {

// The opened access carries what it needs to stop (its started URLs and the platform).
class OpenedAccessStop final : public ScopedBookmarkStopping {
public:
    explicit OpenedAccessStop(FileBookmarkStore::ScopedFileAccess opened) : m_opened(std::move(opened)) {}
    void stop() const override { m_opened.stop(); }

private:
    FileBookmarkStore::ScopedFileAccess m_opened;
};

} // namespace

FileBookmarkStoreAdapter::FileBookmarkStoreAdapter(std::shared_ptr<FileBookmarkStore> store,
                                                   std::shared_ptr<const Clock> clock)
    : m_store(std::move(store)), m_clock(std::move(clock))
{
}

ScopedBookmarkAccess FileBookmarkStoreAdapter::beginAccess(const std::vector<QString>& paths)
{
    FileBookmarkStore::ScopedFileAccess opened = m_store->beginAccess(paths);
    ScopedBookmarkAccess access;
    access.entries.reserve(opened.entries.size());
    for (const auto& entry : opened.entries)
        access.entries.push_back(ScopedBookmarkEntry{entry.url, entry.isScoped});
    access.stopping = std::make_shared<OpenedAccessStop>(std::move(opened));
    return access;
}

void FileBookmarkStoreAdapter::save(const Bookmarks& bookmarks)
{
    m_store->save(bookmarks, m_clock->now());
}

FileBookmarkStoring::Bookmarks FileBookmarkStoreAdapter::bookmarks(const std::vector<QString>& paths)
{
    return m_store->bookmarks(paths);
}

std::int64_t FileBookmarkStoreAdapter::count()
{
    return m_store->count();
}

void FileBookmarkStoreAdapter::pruneUnreferenced()
{
    m_store->pruneUnreferenced();
}

} // namespace tulvo
