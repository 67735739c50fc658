#include "capture/CaptureSaveFolder.h"

#include "capture/CaptureFileSettings.h"

#include "diagnostics/TulvoLog.h"
#include "product/BuildTarget.h"
#include "settings/SettingsService.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace tulvo {

namespace capture_save_folder_detail {

// Creates the folder with its missing parents; an existing folder is fine. Ordinary user folders:
// the user browses and shares what is saved in them, so the usual permissions apply.
std::expected<void, CaptureFolderError> makeFolder(const QString& path)
{
    if (path.isEmpty()) return std::unexpected(CaptureFolderError{path, QStringLiteral("no folder named")});
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    std::error_code error;
    std::filesystem::create_directories(native, error);
    if (!error && !std::filesystem::is_directory(native, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) return std::unexpected(CaptureFolderError{path, QString::fromLocal8Bit(error.message())});
    return {};
}

// The setting's name in the log lines.
constexpr auto kSettingName = "capture.saveFolderBookmark";

// "~" and "~/..." stand for the home folder; other paths are taken as they are.
QString expandedHome(const QString& path)
{
    if (path == u"~") return QDir::homePath();
    if (path.startsWith(u"~/")) return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace capture_save_folder_detail

QString CaptureFolderError::description() const
{
    return path + QStringLiteral(": ") + reason;
}

CaptureSaveFolder::CaptureSaveFolder(DefaultFolder defaultFolder,
                                     std::shared_ptr<const FileBookmarkPlatform> bookmarks)
    : m_defaultFolder(std::move(defaultFolder)),
      m_bookmarks(bookmarks ? std::move(bookmarks) : std::make_shared<LinuxFileBookmarks>())
{
}

CaptureSaveFolder CaptureSaveFolder::captures(std::shared_ptr<const FileBookmarkPlatform> bookmarks)
{
    return CaptureSaveFolder(
        [] { return QDir(picturesLocation()).filePath(BuildTarget::current().captureFolderName()); },
        std::move(bookmarks));
}

QString CaptureSaveFolder::picturesLocation()
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    return pictures;
}

QUrl CaptureSaveFolder::defaultURL() const
{
    return QUrl::fromLocalFile(m_defaultFolder());
}

std::expected<QUrl, CaptureFolderError> CaptureSaveFolder::createdDefaultURL() const
{
    const QString folder = m_defaultFolder();
    if (auto made = capture_save_folder_detail::makeFolder(folder); !made)
        return std::unexpected(made.error());
    return QUrl::fromLocalFile(folder);
}

void CaptureSaveFolder::migrateLegacyPathIfNeeded(SettingsService& settings) const
{
    const CaptureFileSettings& current = settings.current<CaptureFileSettings>();
    const std::optional<QString>& legacy = current.saveFolderLegacyPath;
    // An empty path is left as it is: it names nothing to migrate.
    if (!legacy || legacy->isEmpty()) return;
    std::optional<QByteArray> bookmark = current.saveFolderBookmark;
    const QUrl folder = QUrl::fromLocalFile(capture_save_folder_detail::expandedHome(*legacy));
    if (!bookmark) {
        bookmark = m_bookmarks->makeBookmark(folder);
        if (!bookmark)
            TulvoLog::plain(QStringLiteral("[Tulvo] could not migrate ") +
                            QLatin1String(capture_save_folder_detail::kSettingName) +
                            QStringLiteral(" folder ") + folder.toLocalFile() +
                            QStringLiteral(" to a bookmark"));
    }
    settings.update<CaptureFileSettings>([&bookmark](CaptureFileSettings& changed) {
        changed.saveFolderBookmark = bookmark;
        changed.saveFolderLegacyPath.reset();
    });
}

bool CaptureSaveFolder::hasCustomFolder(SettingsService& settings) const
{
    migrateLegacyPathIfNeeded(settings);
    return settings.current<CaptureFileSettings>().saveFolderBookmark.has_value();
}

QUrl CaptureSaveFolder::configuredURL(SettingsService& settings) const
{
    migrateLegacyPathIfNeeded(settings);
    if (const std::optional<QByteArray>& data = settings.current<CaptureFileSettings>().saveFolderBookmark) {
        if (const auto resolved = m_bookmarks->resolve(*data)) return resolved->url;
    }
    return defaultURL();
}

bool CaptureSaveFolder::setFolder(const QUrl& folder, SettingsService& settings) const
{
    const std::optional<QByteArray> data = m_bookmarks->makeBookmark(folder);
    if (!data) {
        TulvoLog::plain(QStringLiteral("[Tulvo] could not bookmark ") +
                        QLatin1String(capture_save_folder_detail::kSettingName) + QStringLiteral(" folder ") +
                        folder.toLocalFile() + QStringLiteral("; keeping previous choice"));
        return false;
    }
    settings.update<CaptureFileSettings>([&data](CaptureFileSettings& changed) {
        changed.saveFolderBookmark = data;
        changed.saveFolderLegacyPath.reset();
    });
    return true;
}

void CaptureSaveFolder::reset(SettingsService& settings) const
{
    settings.update<CaptureFileSettings>([](CaptureFileSettings& changed) {
        changed.saveFolderBookmark.reset();
        changed.saveFolderLegacyPath.reset();
    });
}

std::expected<CaptureSaveFolder::Access, CaptureFolderError>
CaptureSaveFolder::beginAccess(const std::optional<QByteArray>& bookmark) const
{
    // Data that no longer resolves (the folder is gone) quietly gives way to the default; the
    // stored choice stays, in case the folder comes back.
    const auto resolved = bookmark ? m_bookmarks->resolve(*bookmark) : std::nullopt;
    if (resolved) {
        const QUrl url = resolved->url;
        std::function<void()> stop;
        if (m_bookmarks->startAccess(url))
            stop = [bookmarks = m_bookmarks, url] { bookmarks->stopAccess(url); };
        const auto made = capture_save_folder_detail::makeFolder(url.toLocalFile());
        if (made) {
            std::optional<QByteArray> renewed;
            if (resolved->isStale) renewed = m_bookmarks->makeBookmark(url);
            return Access{url, std::move(stop), std::move(renewed)};
        }
        if (stop) stop();
        TulvoLog::plain(QStringLiteral("[Tulvo] configured folder unusable (") + url.toLocalFile() +
                        QStringLiteral("): ") + made.error().reason +
                        QStringLiteral("; falling back to the default"));
    }
    auto folder = createdDefaultURL();
    if (!folder) return std::unexpected(folder.error());
    return Access{*folder, {}, std::nullopt};
}

std::expected<CaptureSaveFolder::Access, CaptureFolderError>
CaptureSaveFolder::beginAccess(SettingsService* settings) const
{
    if (!settings) return beginAccess(std::optional<QByteArray>());
    migrateLegacyPathIfNeeded(*settings);
    const std::optional<QByteArray> opened = settings->current<CaptureFileSettings>().saveFolderBookmark;
    auto access = beginAccess(opened);
    if (access && access->renewedBookmark) keepRenewed(*opened, *access->renewedBookmark, *settings);
    return access;
}

void CaptureSaveFolder::keepRenewed(const QByteArray& opened, const QByteArray& renewed,
                                    SettingsService& settings)
{
    settings.update<CaptureFileSettings>([&](CaptureFileSettings& changed) {
        if (changed.saveFolderBookmark == opened) changed.saveFolderBookmark = renewed;
    });
}

} // namespace tulvo
