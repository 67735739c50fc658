#include "audiorecording/RecordingFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {
RecordingError failure(const char* what)
{
    return RecordingError{RecordingError::Kind::writerFailed, QString::fromLatin1(what)};
}
} // namespace

std::expected<QString, RecordingError> privateFolder(const QString& base)
{
    if (base.isEmpty()) return std::unexpected(failure("No folder for temporary files"));
    QDir().mkpath(base);
    const QString folder = QDir(base).filePath(QStringLiteral("tulvo-recording"));
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(failure("The folder for temporary files could not be made"));
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
        return std::unexpected(failure("The folder for temporary files is not private"));
    return folder;
}

std::expected<QString, RecordingError> privateTemporaryFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QFile::decodeName(runtime)).isDir())
        return privateFolder(QFile::decodeName(runtime));
    return privateFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString uniqueFilePath(const QString& folder, const QString& extension)
{
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' +
                                 extension);
}

int createExclusively(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  0600);
}

std::expected<QString, RecordingError> publishWithoutReplacing(const QString& temporaryPath,
                                                               const QString& destination)
{
    const QFileInfo info(destination);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QByteArray source = QFile::encodeName(temporaryPath);
    for (int number = 1; number < 10000; ++number) {
        const QString candidate =
            number == 1 ? destination : QDir(folder).filePath(base + u' ' + QString::number(number) + suffix);
        const QByteArray target = QFile::encodeName(candidate);
        // Renaming without replacing fails when the name is taken, so nothing is ever replaced.
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) break;
        // A file system that cannot rename without replacing: take the name with an empty file of our
        // own first, then put the complete file in its place.
        const int placeholder =
            ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (placeholder < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        ::close(placeholder);
        if (::rename(source.constData(), target.constData()) == 0) return candidate;
        ::unlink(target.constData());
        break;
    }
    return std::unexpected(failure("The file could not be saved"));
}

} // namespace tulvo
