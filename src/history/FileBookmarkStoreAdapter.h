#pragma once

// The history database's bookmark table as the bookmark store of security-scoped file access.

#include "core/Clock.h"
#include "system/FileBookmarkStoring.h"

#include <memory>

namespace tulvo {

class FileBookmarkStore;

class FileBookmarkStoreAdapter final : public FileBookmarkStoring {
public:
    // Saved bookmarks are stamped with `clock`'s current time.
    FileBookmarkStoreAdapter(std::shared_ptr<FileBookmarkStore> store, std::shared_ptr<const Clock> clock);

    // Its stop() ends the access of exactly the URLs the store started; any thread.
    ScopedBookmarkAccess beginAccess(const std::vector<QString>& paths) override;
    void save(const Bookmarks& bookmarks) override;
    Bookmarks bookmarks(const std::vector<QString>& paths) override;
    std::int64_t count() override;
    void pruneUnreferenced() override;

private:
    std::shared_ptr<FileBookmarkStore> m_store;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace tulvo
