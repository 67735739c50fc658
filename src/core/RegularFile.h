#pragma once

// Careful reads of files named by other applications. A path that came from outside may name a FIFO,
// a device or a directory: opening a FIFO for reading would block until a writer comes, and reading a
// device may never end. These helpers open without blocking, look at what was actually opened and
// refuse anything but a regular file. Files of the kernel's own interfaces (procfs, sysfs, debugfs,
// tracefs, securityfs) look like regular files but are refused too: /proc/self/environ or
// /proc/self/mem behind a link named like a video must not be read.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tulvo::RegularFile {

// Whether `path` names a regular file (symbolic links followed) outside the kernel's interfaces.
// Never blocks.
bool isRegular(const QString& path);

// The whole contents of the regular file at `path`, or nothing when it is not a regular file, cannot
// be opened or read, lies on a kernel interface file system, or holds more than `maxBytes` bytes.
std::optional<QByteArray> read(const QString& path, qint64 maxBytes);

// A read-only descriptor of an opened regular file; closes it when destroyed. Move-only.
class Descriptor {
public:
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int fd() const { return m_fd; }
    // The file's size when it was opened.
    qint64 size() const { return m_size; }

private:
    friend std::optional<Descriptor> open(const QString& path);
    Descriptor(int fd, qint64 size) : m_fd(fd), m_size(size) {}

    int m_fd = -1;
    qint64 m_size = 0;
};

// Opens the regular file at `path` for reading (close-on-exec), or nothing when it is not a regular
// file, lies on a kernel interface file system or cannot be opened. The checks are made on the
// opened descriptor. Never blocks on a FIFO.
std::optional<Descriptor> open(const QString& path);

} // namespace tulvo::RegularFile
