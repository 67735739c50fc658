#include "capture/CaptureSaveFolder.h"

#include "diagnostics/TulvoLog.h"
#include "product/BuildTarget.h"
#include "settings/CaptureFileKeys.h"
#include "settings/UserDefaults.h"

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

CaptureSaveFolder::CaptureSaveFolder(QString bookmarkKey, QString legacyPathKey, DefaultFolder defaultFolder,
                                     std::shared_ptr<const FileBookmarkPlatform> bookmarks)
    : m_bookmarkKey(std::move(bookmarkKey)), m_legacyPathKey(std::move(legacyPathKey)),
      m_defaultFolder(std::move(defaultFolder)),
      m_bookmarks(bookmarks ? std::move(bookmarks) : std::make_shared<LinuxFileBookmarks>())
{
}

CaptureSaveFolder CaptureSaveFolder::captures(std::shared_ptr<const FileBookmarkPlatform> bookmarks)
{
    return CaptureSaveFolder(
        QString::fromLatin1(CaptureFileKeys::kSaveFolderBookmark),
        QString::fromLatin1(CaptureFileKeys::kSaveFolderLegacyPath),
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

void CaptureSaveFolder::migrateLegacyPathIfNeeded(UserDefaults& defaults) const
{
    const std::optional<QString> legacy = defaults.stringForKey(m_legacyPathKey);
    // An empty path is left as it is: it names nothing to migrate.
    if (!legacy || legacy->isEmpty()) return;
    if (defaults.dataForKey(m_bookmarkKey)) {
        defaults.removeObject(m_legacyPathKey);
        return;
    }
    const QUrl folder = QUrl::fromLocalFile(capture_save_folder_detail::expandedHome(*legacy));
    if (const std::optional<QByteArray> data = m_bookmarks->makeBookmark(folder)) {
        const UserDefaults::Batch batch(defaults);
        defaults.setData(m_bookmarkKey, *data);
        defaults.removeObject(m_legacyPathKey);
        return;
    }
    TulvoLog::plain(QStringLiteral("[Tulvo] could not migrate ") + m_bookmarkKey +
                    QStringLiteral(" folder ") + folder.toLocalFile() + QStringLiteral(" to a bookmark"));
    defaults.removeObject(m_legacyPathKey);
}

bool CaptureSaveFolder::hasCustomFolder(UserDefaults& defaults) const
{
    migrateLegacyPathIfNeeded(defaults);
    return defaults.dataForKey(m_bookmarkKey).has_value();
}

QUrl CaptureSaveFolder::configuredURL(UserDefaults& defaults) const
{
    migrateLegacyPathIfNeeded(defaults);
    if (const std::optional<QByteArray> data = defaults.dataForKey(m_bookmarkKey)) {
        if (const auto resolved = m_bookmarks->resolve(*data)) return resolved->url;
    }
    return defaultURL();
}

bool CaptureSaveFolder::setFolder(const QUrl& folder, UserDefaults& defaults) const
{
    const std::optional<QByteArray> data = m_bookmarks->makeBookmark(folder);
    if (!data) {
        TulvoLog::plain(QStringLiteral("[Tulvo] could not bookmark ") + m_bookmarkKey +
                        QStringLiteral(" folder ") + folder.toLocalFile() +
                        QStringLiteral("; keeping previous choice"));
        return false;
    }
    const UserDefaults::Batch batch(defaults);
    defaults.setData(m_bookmarkKey, *data);
    defaults.removeObject(m_legacyPathKey);
    return true;
}

void CaptureSaveFolder::reset(UserDefaults& defaults) const
{
    const UserDefaults::Batch batch(defaults);
    defaults.removeObject(m_bookmarkKey);
    defaults.removeObject(m_legacyPathKey);
}

std::expected<CaptureSaveFolder::Access, CaptureFolderError>
CaptureSaveFolder::beginAccess(UserDefaults* defaults) const
{
    if (defaults) {
        migrateLegacyPathIfNeeded(*defaults);
        const std::optional<QByteArray> data = defaults->dataForKey(m_bookmarkKey);
        // Data that no longer resolves (the folder is gone) quietly gives way to the default; the
        // stored choice stays, in case the folder comes back.
        const auto resolved = data ? m_bookmarks->resolve(*data) : std::nullopt;
        if (resolved) {
            const QUrl url = resolved->url;
            std::function<void()> stop;
            if (m_bookmarks->startAccess(url))
                stop = [bookmarks = m_bookmarks, url] { bookmarks->stopAccess(url); };
            const auto made = capture_save_folder_detail::makeFolder(url.toLocalFile());
            if (made) {
                if (resolved->isStale) {
                    if (const auto renewed = m_bookmarks->makeBookmark(url))
                        defaults->setData(m_bookmarkKey, *renewed);
                }
                return Access{url, std::move(stop)};
            }
            if (stop) stop();
            TulvoLog::plain(QStringLiteral("[Tulvo] configured folder unusable (") + url.toLocalFile() +
                            QStringLiteral("): ") + made.error().reason +
                            QStringLiteral("; falling back to the default"));
        }
    }
    auto folder = createdDefaultURL();
    if (!folder) return std::unexpected(folder.error());
    return Access{*folder, {}};
}

} // namespace tulvo
