#include "gifexport/TemporaryDestination.h"

#include "recordingtypes/RecordingFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tulvo {

namespace {

// Fresh names that still collide (nearly impossible with UUIDs) are tried again this many times.
constexpr int creationAttempts = 4;
// Exported images get the usual permissions of the owner's new files.
constexpr mode_t exportedFileMode = 0666;

} // namespace

std::optional<TemporaryDestination> TemporaryDestination::create(const QString& destination)
{
    const QFileInfo info(destination);
    if (info.fileName().isEmpty()) return std::nullopt;
    for (int attempt = 0; attempt < creationAttempts; ++attempt) {
        const QString path = temporarySiblingPath(info.absoluteFilePath());
        const int fd = createExclusively(path, exportedFileMode);
        if (fd >= 0) return TemporaryDestination(info.absoluteFilePath(), path, fd);
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

TemporaryDestination::TemporaryDestination(QString destination, QString temporaryPath, int fd)
    : m_destination(std::move(destination)), m_temporaryPath(std::move(temporaryPath)), m_fd(fd)
{
}

TemporaryDestination::TemporaryDestination(TemporaryDestination&& other) noexcept
    : m_destination(std::move(other.m_destination)), m_temporaryPath(std::move(other.m_temporaryPath)),
      m_fd(other.m_fd), m_done(other.m_done)
{
    other.m_fd = -1;
    other.m_done = true;
}

TemporaryDestination::~TemporaryDestination()
{
    if (!m_done) discard();
}

void TemporaryDestination::discard()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_temporaryPath).constData());
    m_done = true;
}

bool TemporaryDestination::commit()
{
    if (m_done) return false;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed ||
        ::rename(QFile::encodeName(m_temporaryPath).constData(),
                 QFile::encodeName(m_destination).constData()) != 0) {
        discard();
        return false;
    }
    m_done = true;
    return true;
}

} // namespace tulvo
