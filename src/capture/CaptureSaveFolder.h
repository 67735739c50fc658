#pragma once

// The folder that saved screenshots and finished recordings go into. The user may choose one; the
// choice is kept in the settings as bookmark data (CaptureFileSettings::saveFolderBookmark, so a folder that
// is moved or replaced is noticed), and a plain path stored by older versions
// (CaptureFileSettings::saveFolderLegacyPath) is turned into a bookmark the first time the setting is read.
// With nothing chosen, or when the chosen folder cannot be used, captures go to the default folder: the
// product's folder inside the user's Pictures folder.
//
// Problems with the chosen folder go to the system log as single "[Tulvo] " lines (TulvoLog).
//
// A plain value; every operation is synchronous. What reads or writes the settings runs on the main
// thread; opening a folder from given bookmark data (beginAccess with data) runs on any thread, and
// hands a renewed bookmark back for the main thread to keep (keepRenewed). Nothing is locked here:
// two openings at the same time each start and end their own access.

#include "storage/FileBookmarkStore.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tulvo {

class SettingsService;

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

    // An opened folder: its URL, the action that ends the access started for it (empty when none
    // was started), and the renewed bookmark data when the chosen folder's had gone stale.
    struct Access {
        QUrl url;
        std::function<void()> stop;
        std::optional<QByteArray> renewedBookmark;
    };

    // Bookmark data is made and resolved by `bookmarks` (the program's own format when null).
    explicit CaptureSaveFolder(DefaultFolder defaultFolder,
                               std::shared_ptr<const FileBookmarkPlatform> bookmarks = {});

    // The one in use: the running product's folder inside the Pictures folder by default.
    static CaptureSaveFolder captures(std::shared_ptr<const FileBookmarkPlatform> bookmarks = {});

    // The user's Pictures folder: the desktop's (xdg-user-dirs), else "Pictures" in the home folder.
    static QString picturesLocation();

    // The default folder, not created.
    QUrl defaultURL() const;
    // The default folder after creating it with its missing parents.
    std::expected<QUrl, CaptureFolderError> createdDefaultURL() const;
    // Whether a folder is chosen (after migrating a legacy path).
    bool hasCustomFolder(SettingsService& settings) const;
    // The folder to show to the user: the chosen one when its bookmark resolves, else the default.
    // Starts no access, creates nothing, ignores staleness.
    QUrl configuredURL(SettingsService& settings) const;
    // Chooses the folder. False (and a log line) when no bookmark can be made of it; the previous
    // choice then stays. The folder is neither tested nor created here.
    bool setFolder(const QUrl& folder, SettingsService& settings) const;
    // Forgets the choice: the default folder applies again.
    void reset(SettingsService& settings) const;

    // Opens the folder of `bookmark` (created when missing; stale data is renewed into the
    // Access), else, when there is none, it no longer resolves, or the folder cannot be created
    // (logged), the default folder, created. The error when even the default folder cannot be
    // created. Any thread.
    std::expected<Access, CaptureFolderError> beginAccess(const std::optional<QByteArray>& bookmark) const;
    // The same for the folder the settings name (after migrating a legacy path), keeping a renewed
    // bookmark at once. Without settings only the default folder is considered. Main thread.
    std::expected<Access, CaptureFolderError> beginAccess(SettingsService* settings) const;
    // Keeps `renewed` as the chosen folder's bookmark, unless the choice changed since `opened` was
    // read. Main thread.
    static void keepRenewed(const QByteArray& opened, const QByteArray& renewed, SettingsService& settings);

    // Opens the folder, runs `body` with its URL and ends the access afterwards, also when the body
    // throws. The body's result, or the error of opening the folder (the body then does not run).
    template <typename Body>
    auto withFolder(SettingsService& settings, Body&& body) const
        -> std::expected<std::invoke_result_t<Body&, const QUrl&>, CaptureFolderError>
    {
        auto access = beginAccess(&settings);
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
    void migrateLegacyPathIfNeeded(SettingsService& settings) const;

private:
    DefaultFolder m_defaultFolder;
    std::shared_ptr<const FileBookmarkPlatform> m_bookmarks;
};

} // namespace tulvo
