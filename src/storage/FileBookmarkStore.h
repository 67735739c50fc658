#pragma once

// Bookmarks of copied files, one per path, kept in the history database so a copied file can be
// opened again later, and the opening and closing of access to a set of paths through them.
//
// On Linux a bookmark records the file's path with the device and inode it had when the bookmark
// was made. Resolving one fails when nothing is at the path any more, and reports it stale when a
// different file now stands there; access to a resolved file starts when the process may read it.

#include "core/Clock.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

namespace db {
class Connection;
class Pool;
} // namespace db

// How bookmark data is made and resolved and how access to a resolved file starts and ends.
class FileBookmarkPlatform {
public:
    struct Resolved {
        QUrl url;
        bool isStale = false; // the data should be made anew for `url`

        bool operator==(const Resolved&) const = default;
    };

    virtual ~FileBookmarkPlatform() = default;

    // Bookmark data for the file the URL names; none when there is no such file.
    virtual std::optional<QByteArray> makeBookmark(const QUrl& url) const = 0;
    // The file the data names; none when the data is damaged or the file is gone.
    virtual std::optional<Resolved> resolve(const QByteArray& data) const = 0;
    // Every successful start is matched by one stop.
    virtual bool startAccess(const QUrl& url) const = 0;
    virtual void stopAccess(const QUrl& url) const = 0;

protected:
    FileBookmarkPlatform() = default;
    FileBookmarkPlatform(const FileBookmarkPlatform&) = default;
    FileBookmarkPlatform& operator=(const FileBookmarkPlatform&) = default;
};

// Bookmark data is a small JSON object: {"tulvoBookmark": 1, "path": ..., "device": ..., "inode": ...}.
class LinuxFileBookmarks final : public FileBookmarkPlatform {
public:
    static constexpr int kFormatVersion = 1;

    std::optional<QByteArray> makeBookmark(const QUrl& url) const override;
    std::optional<Resolved> resolve(const QByteArray& data) const override;
    bool startAccess(const QUrl& url) const override;
    void stopAccess(const QUrl& url) const override;
};

class FileBookmarkStore {
public:
    // Path to bookmark data.
    using Bookmarks = std::map<QString, QByteArray>;

    // Bookmarks untouched for this long may go once no stored representation names their path.
    static constexpr double kPruneAgeSeconds = 86400.0;

    // One opened set of paths. The holder calls stop() once, when it is done with the files.
    struct ScopedFileAccess {
        struct Entry {
            QUrl url;              // the resolved bookmark's URL, or a plain file URL of the path
            bool isScoped = false; // access was started for this entry

            bool operator==(const Entry&) const = default;
        };

        std::vector<Entry> entries; // one per requested path, in request order
        std::vector<QUrl> started;  // the URLs whose access was started, in order

        std::vector<QUrl> urls() const;
        // Ends access for each URL of `started`, in order.
        void stop() const;

        bool operator==(const ScopedFileAccess& other) const
        {
            return entries == other.entries && started == other.started;
        }

        std::shared_ptr<const FileBookmarkPlatform> platform;
    };

    explicit FileBookmarkStore(
        std::shared_ptr<db::Pool> writer, std::shared_ptr<const Clock> clock,
        std::shared_ptr<const FileBookmarkPlatform> platform = std::make_shared<LinuxFileBookmarks>());

    // No operation fails: database failures read as nothing stored and writes that store nothing.

    // The stored bookmarks of those paths that have one.
    Bookmarks bookmarks(const std::vector<QString>& paths) const;
    std::optional<QByteArray> bookmark(const QString& path) const;
    // Stores the whole batch or, on a failure, none of it.
    void save(const Bookmarks& bookmarks, TimePoint now) const;
    std::int64_t count() const;
    // Removes bookmarks older than a day whose path no stored representation names.
    void pruneUnreferenced() const;

    // Opens the paths, renewing stale bookmarks of files whose access started.
    ScopedFileAccess beginAccess(const std::vector<QString>& paths) const;
    // The same on a connection the caller already holds inside its own transaction.
    ScopedFileAccess beginAccess(const std::vector<QString>& paths, db::Connection& db) const;

private:
    std::shared_ptr<db::Pool> m_writer;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<const FileBookmarkPlatform> m_platform;
};

} // namespace tulvo
