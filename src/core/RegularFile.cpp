#include "core/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tulvo::RegularFile {

namespace {

// The kernel's own interfaces show up as regular files (/proc/self/environ, /proc/self/mem, files
// under /sys and the debug, tracing and security file systems mounted below it). Reading them hands
// over this process's memory and secrets or kernel state, and some reads wait forever
// (tracing/trace_pipe): they are never the contents of a file someone meant to share.
bool onKernelInterface(const struct statfs& fileSystem)
{
    switch (fileSystem.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC: return true;
    default: return false;
    }
}

// Whether the open `fd` lives on a file system whose files may be read as ordinary contents. A
// descriptor whose file system cannot be told is refused.
bool onOrdinaryFileSystem(int fd)
{
    struct statfs fileSystem {};
    int result = -1;
    do {
        result = ::fstatfs(fd, &fileSystem);
    } while (result != 0 && errno == EINTR);
    return result == 0 && !onKernelInterface(fileSystem);
}

} // namespace

bool isRegular(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    struct statfs fileSystem {};
    return ::statfs(encoded.constData(), &fileSystem) == 0 && !onKernelInterface(fileSystem);
}

Descriptor::Descriptor(Descriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(std::exchange(other.m_size, 0))
{
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<Descriptor> open(const QString& path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray encoded = QFile::encodeName(path);
    int fd = -1;
    do {
        // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; it changes nothing for a
        // regular file.
        fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::nullopt;
    }
    // Judge what was opened, not what the path named a moment earlier.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 || !onOrdinaryFileSystem(fd)) {
        ::close(fd);
        return std::nullopt;
    }
    return Descriptor(fd, static_cast<qint64>(info.st_size));
}

std::optional<QByteArray> read(const QString& path, qint64 maxBytes)
{
    if (maxBytes < 0) {
        return std::nullopt;
    }
    std::optional<Descriptor> file = open(path);
    if (!file || file->size() > maxBytes) {
        return std::nullopt;
    }
    // The file may grow or shrink after fstat: read until the end, but never more than maxBytes.
    QByteArray contents;
    contents.resize(file->size());
    qint64 filled = 0;
    for (;;) {
        if (filled == contents.size()) {
            if (contents.size() > maxBytes) {
                return std::nullopt;
            }
            // Room for one more chunk (and one byte past the cap, to notice a file that grew).
            contents.resize(std::min<qint64>(maxBytes + 1, contents.size() + 64 * 1024));
        }
        const ssize_t got =
            ::read(file->fd(), contents.data() + filled, static_cast<size_t>(contents.size() - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    if (filled > maxBytes) {
        return std::nullopt;
    }
    contents.truncate(filled);
    return contents;
}

} // namespace tulvo::RegularFile
