#include "media/SafeMediaInput.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>

#include <unistd.h>

namespace tulvo::media_detail {

namespace {

constexpr int ioBufferSize = 64 * 1024;

// Playlists, concat lists and references to other files are not followed: the demuxer reads this
// file alone. Demuxers open further files either through the context's io_open, refused here, or
// through a context of their own that inherits the protocol whitelist, which names no protocol that
// exists.
constexpr char noProtocol[] = "none";

int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

} // namespace

SafeMediaInput::SafeMediaInput(const RegularFile::Descriptor& file, const QString& path,
                               const SafeMediaLimits& limits)
    : m_limits(limits), m_fd(file.fd()), m_size(file.size())
{
    ffmpeg::silenceFFmpegOnce();
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    if (ioBuffer == nullptr) {
        return;
    }
    m_io.reset(avio_alloc_context(ioBuffer, ioBufferSize, 0, this, read, nullptr, seek));
    if (!m_io) {
        av_free(ioBuffer);
        return;
    }
    AVFormatContext* opening = avformat_alloc_context();
    if (opening == nullptr) {
        return;
    }
    opening->pb = m_io.get();
    opening->flags |= AVFMT_FLAG_CUSTOM_IO;
    opening->interrupt_callback = {interrupted, this};
    opening->io_open = refuseNestedOpen;
    AVDictionary* options = nullptr;
    // The file itself comes through `m_io`, which needs no protocol.
    av_dict_set(&options, "protocol_whitelist", noProtocol, 0);
    av_dict_set(&options, "probesize", limits.probeBytes, 0);
    av_dict_set(&options, "analyzeduration", limits.analyzeMicroseconds, 0);
    // The name only helps the demuxer guess the format from the extension; the bytes come from `m_io`.
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&opening, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input has freed the context.
        return;
    }
    ffmpeg::InputPtr format(opening);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return;
    }
    m_format = std::move(format);
}

int SafeMediaInput::read(void* opaque, uint8_t* buffer, int capacity)
{
    auto* input = static_cast<SafeMediaInput*>(opaque);
    if (input->stopped() || input->expired()) {
        return AVERROR_EXIT;
    }
    for (;;) {
        const ssize_t got = ::pread(input->m_fd, buffer, static_cast<size_t>(capacity), input->m_position);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return AVERROR(EIO);
        }
        if (got == 0) {
            return AVERROR_EOF;
        }
        input->m_position += got;
        return static_cast<int>(got);
    }
}

int64_t SafeMediaInput::seek(void* opaque, int64_t offset, int whence)
{
    auto* input = static_cast<SafeMediaInput*>(opaque);
    int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return input->m_size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = input->m_position + offset; break;
    case SEEK_END: target = input->m_size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    input->m_position = target;
    return target;
}

int SafeMediaInput::interrupted(void* opaque)
{
    const auto* input = static_cast<const SafeMediaInput*>(opaque);
    return input->stopped() || input->expired() ? 1 : 0;
}

} // namespace tulvo::media_detail
