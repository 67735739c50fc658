#include "recordingtypes/RecordingFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {

// Numbered names tried by publishWithoutReplacing before it gives up.
constexpr int publishedNameLimit = 9999;

RecordingError failure(const char* what)
{
    return RecordingError{RecordingError::Kind::writerFailed, QString::fromLatin1(what)};
}

QString systemError(const char* what, int error)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// A name that stays inside the folder it is joined to.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// Tries `take` on `destination`, then on "name 2.ext", "name 3.ext", ... beside it up to `lastNumber`
// while it fails with EEXIST; `take` answers 0 or an errno value. The path taken, or the last errno.
template <typename Take>
std::expected<QString, int> takeFirstFreeName(const QString& destination, int lastNumber, Take&& take)
{
    const QFileInfo info(destination);
    for (int number = 1; number <= lastNumber; ++number) {
        const QString candidate =
            number == 1 ? destination : info.dir().filePath(numberedFileName(info.fileName(), number));
        const int error = take(candidate);
        if (error == 0) return candidate;
        if (error != EEXIST) return std::unexpected(error);
    }
    return std::unexpected(EEXIST);
}

// Renames `from` to `to` unless `to` exists; 0 or an errno value.
int renameWithoutReplacing(const QByteArray& from, const QString& to)
{
    const QByteArray target = QFile::encodeName(to);
    // Renaming without replacing fails when the name is taken, so nothing is ever replaced.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // A file system that cannot rename without replacing: take the name with an empty file of our
    // own first, then put the complete file in its place.
    const int placeholder = createExclusively(to);
    if (placeholder < 0) return errno;
    ::close(placeholder);
    if (::rename(from.constData(), target.constData()) == 0) return 0;
    const int error = errno;
    ::unlink(target.constData());
    // Not EEXIST: the name was ours, and the next one would fail alike.
    return error == EEXIST ? EIO : error;
}

} // namespace

std::expected<QString, RecordingError> privateFolder(const QString& base)
{
    return privateFolder(base, QStringLiteral("tulvo-recording"), LooseFolder::refuse);
}

std::expected<QString, RecordingError> privateFolder(const QString& base, const QString& name,
                                                     LooseFolder loose)
{
    if (base.isEmpty()) return std::unexpected(failure("No folder for temporary files"));
    QDir().mkpath(base);
    const QString folder = QDir(base).filePath(name);
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(
            RecordingError{RecordingError::Kind::writerFailed,
                           systemError("The folder for temporary files could not be made", errno)});
    // An existing folder is used only when it is a real folder of ours that nobody else can enter.
    // It is opened without following a link, so that what is checked and tightened is the folder itself.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(failure("The folder for temporary files is not private"));
    struct stat status {};
    const bool ours = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid();
    const bool privateNow =
        ours && ((status.st_mode & 077) == 0 || (loose == LooseFolder::tighten && ::fchmod(fd, 0700) == 0));
    ::close(fd);
    if (!privateNow) return std::unexpected(failure("The folder for temporary files is not private"));
    return folder;
}

std::expected<void, RecordingError> checkPrivateFolder(const QString& folder)
{
    // Opened without following a link, so that what is checked is the folder itself.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed,
                                              systemError("The folder is a link or no folder", errno)});
    struct stat status {};
    const bool ours = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid();
    const bool closed = ours && (status.st_mode & 077) == 0;
    ::close(fd);
    if (!ours) return std::unexpected(failure("The folder is not this user's"));
    if (!closed) return std::unexpected(failure("Others can enter the folder"));
    return {};
}

QString temporaryBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QFile::decodeName(runtime)).isDir())
        return QFile::decodeName(runtime);
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString workingMovieBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

std::expected<QString, RecordingError> privateTemporaryFolder()
{
    return privateFolder(temporaryBase());
}

QString uniqueFilePath(const QString& folder, const QString& extension)
{
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' +
                                 extension);
}

QString temporarySiblingPath(const QString& destination)
{
    return QFileInfo(destination)
        .dir()
        .filePath(u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part"));
}

int createExclusively(const QString& path, mode_t mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QString numberedFileName(const QString& fileName, int number)
{
    if (number <= 1) return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? fileName.first(dot) : fileName;
    const QString extension = hasExtension ? fileName.sliced(dot) : QString();
    return stem + u' ' + QString::number(number) + extension;
}

std::expected<QString, RecordingError> createFreeFile(const QString& folder, const QString& fileName,
                                                      int lastNumber, mode_t mode)
{
    if (!isPlainFileName(fileName))
        return std::unexpected(
            RecordingError{RecordingError::Kind::writerFailed, QStringLiteral("Not a plain file name")});
    // Exclusive creation: a name that is taken in any way (even by a dangling link) fails here
    // instead of being opened, so nothing that stands there is touched.
    const auto made =
        takeFirstFreeName(QDir(folder).filePath(fileName), lastNumber, [mode](const QString& path) {
            const int fd = createExclusively(path, mode);
            if (fd < 0) return errno;
            ::close(fd);
            return 0;
        });
    if (made) return *made;
    const QString reason = made.error() == EEXIST ? QStringLiteral("Every numbered file name is taken")
                                                  : QString::fromLocal8Bit(std::strerror(made.error()));
    return std::unexpected(RecordingError{RecordingError::Kind::writerFailed, reason});
}

std::expected<QString, RecordingError> publishWithoutReplacing(const QString& temporaryPath,
                                                               const QString& destination)
{
    const QByteArray source = QFile::encodeName(temporaryPath);
    const auto published =
        takeFirstFreeName(destination, publishedNameLimit, [&source](const QString& candidate) {
            return renameWithoutReplacing(source, candidate);
        });
    if (published) return *published;
    return std::unexpected(failure("The file could not be saved"));
}

} // namespace tulvo
