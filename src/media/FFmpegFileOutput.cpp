#include "media/FFmpegFileOutput.h"

#include <QFile>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::ffmpeg {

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
        return seekDescriptor(reader->fd, reader->position, offset, whence);
    }

    // Moves `position` as lseek would (AVSEEK_SIZE answers the size); the new position or an error.
    static std::int64_t seekDescriptor(int fd, std::int64_t& position, std::int64_t offset, int whence)
    {
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0) return AVERROR(EBADF);
        std::int64_t target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return status.st_size;
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = position + offset; break;
        case SEEK_END: target = status.st_size + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0) return AVERROR(EINVAL);
        position = target;
        return target;
    }
};

} // namespace

std::expected<std::unique_ptr<FileOutput>, FileOutput::CreateFailure>
FileOutput::create(const QString& path, const char* format, mode_t mode)
{
    silenceFFmpegOnce();
    // The muxer first, so that a format FFmpeg lacks leaves no file behind.
    AVFormatContext* made = nullptr;
    if (const int allocated = avformat_alloc_output_context2(&made, nullptr, format, nullptr);
        allocated < 0 || made == nullptr)
        return std::unexpected(CreateFailure{false, allocated < 0 ? allocated : AVERROR(ENOMEM)});
    OutputPtr muxer(made);

    const QByteArray encoded = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(CreateFailure{true, AVERROR(errno)});
    std::unique_ptr<FileOutput> output(new FileOutput(fd, path));
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    if (buffer)
        output->m_io.reset(
            avio_alloc_context(buffer, ioBufferSize, 1, output.get(), nullptr, writeBytes, seek));
    if (!output->m_io) {
        av_free(buffer);
        return std::unexpected(CreateFailure{false, AVERROR(ENOMEM)});
    }
    made->pb = output->m_io.get();
    made->flags |= AVFMT_FLAG_CUSTOM_IO;
    made->opaque = output.get();
    made->io_open = openNested;
    made->io_close2 = closeNested;
    av_freep(&made->url);
    made->url = av_strdup(output->m_url.constData());
    output->m_format = std::move(muxer);
    return output;
}

FileOutput::FileOutput(int fd, QString path)
    : m_fd(fd), m_path(std::move(path)), m_url("file:" + QFile::encodeName(m_path))
{
}

FileOutput::~FileOutput()
{
    discard();
}

std::optional<FileOutput::AacStream> FileOutput::addAacStream(int sampleRate, int channels, int bitrate)
{
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (aac == nullptr) return std::nullopt;
    AacStream made;
    made.codec.reset(avcodec_alloc_context3(aac));
    if (!made.codec) return std::nullopt;
    AVCodecContext* codec = made.codec.get();
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = sampleRate;
    codec->bit_rate = bitrate;
    codec->time_base = {1, sampleRate};
    av_channel_layout_default(&codec->ch_layout, channels);
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Opened before the stream is added, so that a refused encoder leaves the muxer as it was.
    if (avcodec_open2(codec, aac, nullptr) < 0) return std::nullopt;
    made.stream = avformat_new_stream(m_format.get(), nullptr);
    if (made.stream == nullptr) return std::nullopt;
    made.stream->time_base = codec->time_base;
    if (avcodec_parameters_from_context(made.stream->codecpar, codec) < 0) return std::nullopt;
    return made;
}

int FileOutput::writeHeader(AVDictionary** options)
{
    const int result = avformat_write_header(m_format.get(), options);
    if (result >= 0) m_headerWritten = true;
    return result < 0 ? result : 0;
}

int FileOutput::write(AVPacket* packet)
{
    const int result = av_interleaved_write_frame(m_format.get(), packet);
    return result < 0 ? result : 0;
}

int FileOutput::finish()
{
    if (m_done) return AVERROR(EINVAL);
    int result = m_headerWritten ? av_write_trailer(m_format.get()) : AVERROR(EINVAL);
    if (result >= 0) {
        avio_flush(m_io.get());
        if (m_io->error < 0) result = m_io->error;
    }
    if (result >= 0 && m_writeErrno != 0) result = AVERROR(m_writeErrno);
    if (result >= 0 && ::fsync(m_fd) != 0) result = AVERROR(errno);
    if (result < 0) {
        discard();
        return result;
    }
    keep();
    return 0;
}

void FileOutput::keep()
{
    close();
    m_done = true;
}

void FileOutput::discard()
{
    if (m_done) return;
    // Closed first so that nothing buffered lands after the removal.
    m_format.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    ::unlink(QFile::encodeName(m_path).constData());
    m_done = true;
}

void FileOutput::close()
{
    if (m_fd < 0) return;
    if (m_io) avio_flush(m_io.get());
    m_format.reset();
    ::close(m_fd);
    m_fd = -1;
}

QString FileOutput::lastError() const
{
    return m_writeErrno ? QString::fromLocal8Bit(std::strerror(m_writeErrno)) : QString();
}

int FileOutput::writeBytes(void* opaque, std::uint8_t* buffer, int size)
{
    auto* output = static_cast<FileOutput*>(opaque);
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

std::int64_t FileOutput::seek(void* opaque, std::int64_t offset, int whence)
{
    auto* output = static_cast<FileOutput*>(opaque);
    return NestedReader::seekDescriptor(output->m_fd, output->m_position, offset, whence);
}

int FileOutput::openNested(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                           AVDictionary**)
{
    auto* output = static_cast<FileOutput*>(format->opaque);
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

int FileOutput::closeNested(AVFormatContext*, AVIOContext* io)
{
    if (io == nullptr) return 0;
    delete static_cast<NestedReader*>(io->opaque);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return 0;
}

} // namespace tulvo::ffmpeg
