#pragma once

// The folder that saved screenshots and finished recordings go into. The user may choose one; the
// choice is kept in the user defaults as bookmark data (so a folder that is moved or replaced is
// noticed), and a plain path stored by older versions under the legacy key is turned into a bookmark
// the first time the setting is read. With nothing chosen, or when the chosen folder cannot be used,
// captures go to the default folder: the product's folder inside the user's Pictures folder.
//
// Problems with the chosen folder go to the system log as single "[Tulvo] " lines (TulvoLog).
//
// A plain value; every operation is synchronous and may be called from any thread (the user
// defaults lock themselves). Nothing is locked here: two openings at the same time each start and
// end their own access. Long work with the folder belongs on the background executor, where
// withFolder() runs as it is.

#include "storage/FileBookmarkStore.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <utility>

namespace tulvo {

class UserDefaults;

// Why a folder could not be used: the folder and the file system's reason.
struct CaptureFolderError {
    QString path;
    QString reason;

    bool operator==(const CaptureFolderError&) const = default;
    // "<path>: <reason>"
    QString description() const;
};

class CaptureSaveFolder {
public:
    // The folder used when nothing usable is chosen, as a path. Safe to call from any thread.
    using DefaultFolder = std::function<QString()>;

    // An opened folder: its URL, and the action that ends the access started for it (empty when
    // none was started).
    struct Access {
        QUrl url;
        std::function<void()> stop;
    };

    // Bookmark data is made and resolved by `bookmarks` (the program's own format when null).
    CaptureSaveFolder(QString bookmarkKey, QString legacyPathKey, DefaultFolder defaultFolder,
                      std::shared_ptr<const FileBookmarkPlatform> bookmarks = {});

    // The one in use: "capture.saveFolderBookmark", the legacy "capture.saveFolder", and the
    // running product's folder inside the Pictures folder.
    static CaptureSaveFolder captures(std::shared_ptr<const FileBookmarkPlatform> bookmarks = {});

    // The user's Pictures folder: the desktop's (xdg-user-dirs), else "Pictures" in the home folder.
    static QString picturesLocation();

    const QString& bookmarkKey() const { return m_bookmarkKey; }
    const QString& legacyPathKey() const { return m_legacyPathKey; }

    // The default folder, not created.
    QUrl defaultURL() const;
    // The default folder after creating it with its missing parents.
    std::expected<QUrl, CaptureFolderError> createdDefaultURL() const;
    // Whether a folder is chosen (after migrating a legacy path).
    bool hasCustomFolder(UserDefaults& defaults) const;
    // The folder to show to the user: the chosen one when its bookmark resolves, else the default.
    // Starts no access, creates nothing, ignores staleness.
    QUrl configuredURL(UserDefaults& defaults) const;
    // Chooses the folder. False (and a log line) when no bookmark can be made of it; the previous
    // choice then stays. The folder is neither tested nor created here.
    bool setFolder(const QUrl& folder, UserDefaults& defaults) const;
    // Forgets the choice: the default folder applies again.
    void reset(UserDefaults& defaults) const;

    // Opens the folder: the chosen one (created when missing; a stale bookmark is renewed), else,
    // when none is chosen, its bookmark no longer resolves, or it cannot be created (logged), the
    // default folder, created. The error when even the default folder cannot be created. Without
    // user defaults only the default folder is considered.
    std::expected<Access, CaptureFolderError> beginAccess(UserDefaults* defaults) const;

    // Opens the folder, runs `body` with its URL and ends the access afterwards, also when the body
    // throws. The body's result, or the error of opening the folder (the body then does not run).
    template <typename Body>
    auto withFolder(UserDefaults& defaults, Body&& body) const
        -> std::expected<std::invoke_result_t<Body&, const QUrl&>, CaptureFolderError>
    {
        auto access = beginAccess(&defaults);
        if (!access) return std::unexpected(access.error());
        struct StopOnExit {
            const std::function<void()>& stop;
            ~StopOnExit()
            {
                if (stop) stop();
            }
        } stopOnExit{access->stop};
        if constexpr (std::is_void_v<std::invoke_result_t<Body&, const QUrl&>>) {
            body(std::as_const(access->url));
            return {};
        } else {
            return body(std::as_const(access->url));
        }
    }

    // Turns a legacy path into a bookmark, once; run first by every read of the setting.
    void migrateLegacyPathIfNeeded(UserDefaults& defaults) const;

private:
    QString m_bookmarkKey;
    QString m_legacyPathKey;
    DefaultFolder m_defaultFolder;
    std::shared_ptr<const FileBookmarkPlatform> m_bookmarks;
};

} // namespace tulvo
