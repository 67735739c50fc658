#include "storage/PrivateFiles.h"

#include <QFile>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace private_files_impl {

// Opens what stands at `path` without following a final symbolic link, without blocking on a
// FIFO and without becoming its controlling terminal.
std::expected<PrivateFiles::Outcome, int> narrowPrivately(const QByteArray& path, int extraFlags, mode_t mode,
                                                          bool wantFolder)
{
    const int fd = ::open(path.constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags, mode);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT) return PrivateFiles::Outcome::absent;
        struct stat link {};
        if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return PrivateFiles::Outcome::symbolicLink;
        if (code == ENOTDIR || code == EISDIR) return PrivateFiles::Outcome::notOurs;
        return std::unexpected(code);
    }
    struct stat status {};
    auto outcome = [&]() -> std::expected<PrivateFiles::Outcome, int> {
        if (::fstat(fd, &status) != 0) return std::unexpected(errno);
        const bool rightKind = wantFolder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
        if (!rightKind || status.st_uid != ::geteuid()) return PrivateFiles::Outcome::notOurs;
        // Only ever takes permissions away: a folder or file the user made read-only stays so.
        const mode_t narrowed = status.st_mode & mode;
        if ((status.st_mode & 07777) != narrowed && ::fchmod(fd, narrowed) != 0)
            return std::unexpected(errno);
        return PrivateFiles::Outcome::privateNow;
    }();
    ::close(fd);
    return outcome;
}

} // namespace private_files_impl

std::expected<PrivateFiles::Outcome, int> PrivateFiles::folder(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The umask can only take bits away; the mode is set exactly below either way.
    if (::mkdir(encoded.constData(), kFolderMode) != 0 && errno != EEXIST) return std::unexpected(errno);
    return private_files_impl::narrowPrivately(encoded, O_DIRECTORY, kFolderMode, true);
}

std::expected<PrivateFiles::Outcome, int> PrivateFiles::file(const QString& path, bool create)
{
    return private_files_impl::narrowPrivately(QFile::encodeName(path), create ? O_CREAT : 0, kFileMode,
                                               false);
}

std::expected<void, int> PrivateFiles::databaseFiles(const QString& databasePath)
{
    auto database = file(databasePath, true);
    if (!database) return std::unexpected(database.error());
    for (const char* suffix : std::array{"-wal", "-shm", "-journal"}) {
        auto journal = file(databasePath + QLatin1String(suffix), false);
        if (!journal) return std::unexpected(journal.error());
    }
    return {};
}

} // namespace tulvo
