#include "moviewriter/ExclusiveOutput.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::moviewriter_detail {

namespace {

constexpr int ioBufferSize = 256 * 1024;

// A reader over the output's descriptor for a muxer's second pass.
struct NestedReader {
    int fd = -1;
    std::int64_t position = 0;

    static int read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* reader = static_cast<NestedReader*>(opaque);
        for (;;) {
            const ssize_t got = ::pread(reader->fd, buffer, static_cast<size_t>(size), reader->position);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return AVERROR(errno);
            if (got == 0) return AVERROR_EOF;
            reader->position += got;
            return static_cast<int>(got);
        }
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* reader = static_cast<NestedReader*>(opaque);
        struct stat status {};
        if (::fstat(reader->fd, &status) != 0) return AVERROR(errno);
        std::int64_t target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return status.st_size;
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = reader->position + offset; break;
        case SEEK_END: target = status.st_size + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0) return AVERROR(EINVAL);
        reader->position = target;
        return target;
    }
};

} // namespace

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void silenceFFmpegOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

void ExclusiveOutput::IOFree::operator()(AVIOContext* io) const
{
    av_freep(&io->buffer);
    avio_context_free(&io);
}

std::expected<std::unique_ptr<ExclusiveOutput>, QString> ExclusiveOutput::create(const QString& path,
                                                                                 mode_t mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    std::unique_ptr<ExclusiveOutput> output(new ExclusiveOutput(fd, path));
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    if (buffer)
        output->m_io.reset(avio_alloc_context(buffer, ioBufferSize, 1, output.get(), nullptr, write, seek));
    if (!output->m_io) {
        if (buffer) av_free(buffer);
        output->remove();
        return std::unexpected(QStringLiteral("Out of memory"));
    }
    return output;
}

ExclusiveOutput::ExclusiveOutput(int fd, QString path)
    : m_fd(fd), m_path(std::move(path)), m_url("file:" + QFile::encodeName(m_path))
{
}

ExclusiveOutput::~ExclusiveOutput()
{
    close();
}

void ExclusiveOutput::attach(AVFormatContext* format)
{
    format->pb = m_io.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->opaque = this;
    format->io_open = openNested;
    format->io_close2 = closeNested;
    av_freep(&format->url);
    format->url = av_strdup(m_url.constData());
}

bool ExclusiveOutput::sync()
{
    if (m_fd < 0) return false;
    avio_flush(m_io.get());
    return m_writeErrno == 0 && m_io->error == 0 && ::fsync(m_fd) == 0;
}

void ExclusiveOutput::close()
{
    if (m_fd < 0) return;
    if (m_io) avio_flush(m_io.get());
    ::close(m_fd);
    m_fd = -1;
}

void ExclusiveOutput::remove()
{
    // Closed first so that nothing buffered lands after the removal.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    ::unlink(QFile::encodeName(m_path).constData());
}

QString ExclusiveOutput::lastError() const
{
    return m_writeErrno ? QString::fromLocal8Bit(std::strerror(m_writeErrno)) : QString();
}

int ExclusiveOutput::write(void* opaque, std::uint8_t* buffer, int size)
{
    auto* output = static_cast<ExclusiveOutput*>(opaque);
    if (output->m_fd < 0) return AVERROR(EBADF);
    int written = 0;
    while (written < size) {
        const ssize_t put =
            ::pwrite(output->m_fd, buffer + written, static_cast<size_t>(size - written), output->m_position);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            output->m_writeErrno = put < 0 ? errno : ENOSPC;
            return AVERROR(output->m_writeErrno);
        }
        written += static_cast<int>(put);
        output->m_position += put;
    }
    return written;
}

std::int64_t ExclusiveOutput::seek(void* opaque, std::int64_t offset, int whence)
{
    auto* output = static_cast<ExclusiveOutput*>(opaque);
    struct stat status {};
    if (output->m_fd < 0 || ::fstat(output->m_fd, &status) != 0) return AVERROR(EBADF);
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return status.st_size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = output->m_position + offset; break;
    case SEEK_END: target = status.st_size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0) return AVERROR(EINVAL);
    output->m_position = target;
    return target;
}

int ExclusiveOutput::openNested(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                                AVDictionary**)
{
    auto* output = static_cast<ExclusiveOutput*>(format->opaque);
    // Only the output itself, and only for reading it back.
    if (output == nullptr || output->m_fd < 0 || url == nullptr || output->m_url != url ||
        (flags & AVIO_FLAG_WRITE))
        return AVERROR(EPERM);
    auto reader = std::make_unique<NestedReader>();
    reader->fd = output->m_fd;
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    if (!buffer) return AVERROR(ENOMEM);
    *io = avio_alloc_context(buffer, ioBufferSize, 0, reader.get(), NestedReader::read, nullptr,
                             NestedReader::seek);
    if (*io == nullptr) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    reader.release();
    return 0;
}

int ExclusiveOutput::closeNested(AVFormatContext*, AVIOContext* io)
{
    if (io == nullptr) return 0;
    delete static_cast<NestedReader*>(io->opaque);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return 0;
}

} // namespace tulvo::moviewriter_detail
