#include "panel/DragTempFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {

constexpr auto kFolderName = "tulvo-drag";
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

QString DragTempFiles::defaultRoot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) return runtime;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

DragTempFiles::DragTempFiles(QString root) : m_folder(QDir(root).filePath(QLatin1String(kFolderName))) {}

std::expected<void, DragFileError> DragTempFiles::ensureFolder() const
{
    const QByteArray path = QFile::encodeName(m_folder);
    const QByteArray parent = QFile::encodeName(QFileInfo(m_folder).absolutePath());
    if (!QDir().mkpath(QString::fromLocal8Bit(parent)))
        return std::unexpected(DragFileError::folderUnavailable);
    if (::mkdir(path.constData(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return std::unexpected(DragFileError::folderUnavailable);
    // An existing entry must be our own real folder; it is then made private whatever it was.
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) return std::unexpected(DragFileError::folderUnavailable);
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return std::unexpected(DragFileError::foreignFolder);
    if ((status.st_mode & 07777) != kPrivateFolderMode && ::chmod(path.constData(), kPrivateFolderMode) != 0)
        return std::unexpected(DragFileError::folderUnavailable);
    return {};
}

std::expected<QString, DragFileError> DragTempFiles::write(const QString& name, const QByteArray& data) const
{
    if (!isPlainFileName(name)) return std::unexpected(DragFileError::invalidName);
    if (auto ready = ensureFolder(); !ready) return std::unexpected(ready.error());
    QByteArray folderTemplate = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("XXXXXX")));
    // mkdtemp makes the folder 0700.
    if (!::mkdtemp(folderTemplate.data())) return std::unexpected(DragFileError::fileNotWritten);
    const QString folder = QFile::decodeName(folderTemplate);
    const QString path = QDir(folder).filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) {
        remove(folder);
        return std::unexpected(DragFileError::fileNotWritten);
    }
    const char* bytes = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ::close(fd);
            remove(folder);
            return std::unexpected(DragFileError::fileNotWritten);
        }
        bytes += written;
        left -= written;
    }
    if (::close(fd) != 0) {
        remove(folder);
        return std::unexpected(DragFileError::fileNotWritten);
    }
    return path;
}

void DragTempFiles::remove(const QString& dragFolder) const
{
    // Only a direct sub-folder of the drag folder, named by mkdtemp, and never through a link.
    const QFileInfo info(dragFolder);
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(m_folder)) return;
    const QString name = info.fileName();
    if (!isPlainFileName(name) || info.isSymLink() || !info.isDir()) return;
    QDir(dragFolder).removeRecursively();
}

void DragTempFiles::removeAll() const
{
    const QFileInfo info(m_folder);
    if (info.isSymLink() || !info.isDir()) return;
    const QDir folder(m_folder);
    for (const QString& entry :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder.filePath(entry);
        const QFileInfo child(path);
        if (child.isDir() && !child.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

} // namespace tulvo
