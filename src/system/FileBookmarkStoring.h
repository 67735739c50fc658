#pragma once

// The store of file bookmarks behind security-scoped file access, and the values it hands out.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tulvo {

// One requested path: the URL to read it through, and whether access to that URL was started
// through a bookmark.
struct ScopedBookmarkEntry {
    QUrl url;
    bool isScoped = false;

    bool operator==(const ScopedBookmarkEntry&) const = default;
};

// Ends every access a store started for one request. Callable from any thread.
class ScopedBookmarkStopping {
public:
    virtual ~ScopedBookmarkStopping() = default;
    virtual void stop() const = 0;
};

// What a store opened: one entry per requested path, in request order, and what ends every access
// the store started. A plain value: dropping it ends nothing.
struct ScopedBookmarkAccess {
    std::vector<ScopedBookmarkEntry> entries;
    // None when nothing was started.
    std::shared_ptr<const ScopedBookmarkStopping> stopping;

    void stop() const
    {
        if (stopping) stopping->stop();
    }
};

// None of the operations fails: a store that cannot answer gives an empty map, a count of 0, or
// does not save. Any thread.
class FileBookmarkStoring {
public:
    // Path to bookmark data.
    using Bookmarks = std::map<QString, QByteArray>;

    virtual ~FileBookmarkStoring() = default;

    // Resolves the stored bookmarks of the paths and starts access: exactly one entry per path, in
    // order; a path without a usable bookmark gets its plain file URL, not scoped. Its stop() ends
    // access to exactly the URLs whose access was started, once each.
    virtual ScopedBookmarkAccess beginAccess(const std::vector<QString>& paths) = 0;
    // Stores bookmark data by path; an existing entry of a path is replaced.
    virtual void save(const Bookmarks& bookmarks) = 0;
    // The stored data of those of the paths that have one.
    virtual Bookmarks bookmarks(const std::vector<QString>& paths) = 0;
    virtual std::int64_t count() = 0;
    // Drops bookmarks that no clip refers to any more.
    virtual void pruneUnreferenced() = 0;

protected:
    FileBookmarkStoring() = default;
    FileBookmarkStoring(const FileBookmarkStoring&) = default;
    FileBookmarkStoring& operator=(const FileBookmarkStoring&) = default;
};

} // namespace tulvo
