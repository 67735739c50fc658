#include "PrivateTempDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr char kCacheSubfolder[] = "Tulvo";
constexpr char kMkdtempSuffix[] = "XXXXXX";

// The runtime folder is only used when it is what it promises to be: ours and closed to others.
bool isPrivateFolderOfOurs(const QByteArray& path)
{
    if (path.isEmpty() || !path.startsWith('/')) return false;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

std::expected<QString, int> PrivateTempDir::baseDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (isPrivateFolderOfOurs(runtime)) return QDir::cleanPath(QString::fromLocal8Bit(runtime));

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return std::unexpected(ENOENT);
    errno = 0;
    if (!QDir().mkpath(cache)) return std::unexpected(errno != 0 ? errno : EACCES);
    const QString base = QDir::cleanPath(cache + QLatin1Char('/') + QLatin1String(kCacheSubfolder));
    const QByteArray encoded = QFile::encodeName(base);
    if (::mkdir(encoded.constData(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return std::unexpected(errno);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0) return std::unexpected(errno);
    if (!S_ISDIR(info.st_mode)) return std::unexpected(ENOTDIR);
    return base;
}

std::expected<PrivateTempDir, int> PrivateTempDir::create(QStringView prefix)
{
    // A prefix is a name, never a path: it must not lead the folder somewhere else.
    if (prefix.contains(QLatin1Char('/')) || prefix == u"." || prefix == u"..")
        return std::unexpected(EINVAL);
    auto base = baseDirectory();
    if (!base) return std::unexpected(base.error());

    QByteArray pattern = QFile::encodeName(*base + QLatin1Char('/') + prefix.toString()) + kMkdtempSuffix;
    // mkdtemp makes the folder 0700 and fails rather than reuse an existing name.
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(errno);
    return PrivateTempDir(QFile::decodeName(pattern));
}

PrivateTempDir::PrivateTempDir(QString path) : m_path(std::move(path)) {}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept : m_path(std::exchange(other.m_path, QString()))
{
}

PrivateTempDir& PrivateTempDir::operator=(PrivateTempDir&& other) noexcept
{
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, QString());
    }
    return *this;
}

PrivateTempDir::~PrivateTempDir()
{
    remove();
}

QString PrivateTempDir::release()
{
    return std::exchange(m_path, QString());
}

void PrivateTempDir::remove()
{
    if (m_path.isEmpty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_path).toStdString()), ignored);
    m_path.clear();
}

} // namespace tulvo
