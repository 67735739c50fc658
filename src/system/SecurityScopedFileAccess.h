#pragma once

// Opening and closing access to the files that clips name. In the sandboxed distribution channel
// files outside the program's own folders are reached through bookmarks kept in a store: one is made
// for every copied file right after the copy and for every media file the program writes. In the
// direct channel (this build) every operation hands back plain file URLs and never touches a store
// or makes a bookmark, so every reader uses one code path in both channels.
//
// Whoever opens a Handle calls stop() on it exactly once when done; dropping it ends nothing.
// Every operation may be called from any thread; the store is called outside the lock that guards
// it.

#include "core/ClipItem.h"
#include "product/BuildTarget.h"
#include "system/FileBookmarkStoring.h"
#include "system/SecurityScopedFileAccessPlatform.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

class SecurityScopedFileAccess {
public:
    // One opened path: the URL to read it through, and whether access to it went through a bookmark.
    struct Access {
        QUrl url;
        bool isScoped = false;

        bool operator==(const Access&) const = default;
    };

    // An opened set of paths: one access per requested path, in request order.
    struct Handle {
        std::optional<ScopedBookmarkAccess> scoped;
        std::vector<Access> accesses;

        std::vector<QUrl> urls() const;
        // Ends what the store started; nothing for a handle opened without a store.
        void stop() const;
    };

    // Access as `target`'s channel gives it, with bookmarks made by `platform` (the system's when
    // null). The application makes one and hands it to every reader of files that clips name.
    explicit SecurityScopedFileAccess(const BuildTarget& target = BuildTarget::current(),
                                      std::shared_ptr<SecurityScopedBookmarkPlatform> platform = {});

    SecurityScopedFileAccess(const SecurityScopedFileAccess&) = delete;
    SecurityScopedFileAccess& operator=(const SecurityScopedFileAccess&) = delete;

    // Whether files are reached through bookmarks: exactly in the sandboxed channel.
    bool isNeeded() const;

    // Hands over the bookmark store once the history that keeps it is open (releasing an earlier
    // one). Ignored when bookmarks are not needed.
    void setStore(std::shared_ptr<FileBookmarkStoring> store);

    // Keeps bookmarks of the file URLs among the representations of a clipboard read, right after
    // the copy was read: one per path (the last URL of a path wins), all saved in one call. Web
    // links are skipped; a file whose bookmark cannot be made is logged and skipped.
    void captureFromPasteboard(const std::vector<Representation>& representations) const;
    // Keeps a bookmark of a file the program wrote itself; a failure is logged, nothing saved.
    void mint(const QUrl& fileURL) const;

    // Opens the paths.
    Handle begin(const std::vector<QString>& paths) const;

    // Opens the paths, runs the body with their accesses and ends the access afterwards, also when
    // the body throws. Returns the body's result.
    template <typename Body> decltype(auto) withAccess(const std::vector<QString>& paths, Body&& body) const
    {
        const Handle handle = begin(paths);
        struct StopOnExit {
            const Handle& handle;
            ~StopOnExit() { handle.stop(); }
        } stopOnExit{handle};
        return std::forward<Body>(body)(handle.accesses);
    }

    // The number of stored bookmarks; nothing without a store in use.
    std::optional<std::int64_t> storedCount() const;
    // Drops bookmarks no clip refers to any more.
    void pruneUnreferenced() const;
    // The paths, in input order and with repeats kept, that have no stored bookmark. Nothing on disk
    // is examined. Always empty when bookmarks are not needed.
    std::vector<QString> inaccessible(const std::vector<QString>& paths) const;

private:
    // The store, when bookmarks are needed and one has been handed over.
    std::shared_ptr<FileBookmarkStoring> activeStore() const;

    const bool m_needed;
    const std::shared_ptr<SecurityScopedBookmarkPlatform> m_platform;
    // Held only to read or replace the store, never while the store or the platform works.
    mutable std::mutex m_lock;
    std::shared_ptr<FileBookmarkStoring> m_store;
};

} // namespace tulvo
