#include "media/VideoThumbnailMaker.h"
#include "media/ThumbnailEncoding.h"

#include "core/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace tulvo::thumbnail_detail {

// A slow or crafted file must not hold up the thumbnails queued behind it, nor the exit, which waits
// for a grab under way: the whole grab, probing included, gives up after this long.
constexpr auto videoDeadline = std::chrono::seconds(5);
// How much of the file, and how much of its timeline, the demuxer may look at to learn its streams.
constexpr char videoProbeBytes[] = "5000000";
constexpr char videoAnalyzeMicroseconds[] = "5000000";
// Frames larger than this (in pixels, about 256 MB as RGBA) are not decoded.
constexpr int64_t maxVideoFramePixels = 64 * 1024 * 1024;
constexpr int videoIOBufferSize = 64 * 1024;

// The file the demuxer reads, through our own descriptor: the demuxer never opens anything by name.
struct VideoInput {
    int fd = -1;
    int64_t size = 0;
    int64_t position = 0;
    std::chrono::steady_clock::time_point deadline;

    bool expired() const { return std::chrono::steady_clock::now() >= deadline; }
};

int readVideoInput(void* opaque, uint8_t* buffer, int capacity)
{
    auto* input = static_cast<VideoInput*>(opaque);
    if (input->expired()) {
        return AVERROR_EXIT;
    }
    for (;;) {
        const ssize_t got = ::pread(input->fd, buffer, static_cast<size_t>(capacity), input->position);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return AVERROR(EIO);
        }
        if (got == 0) {
            return AVERROR_EOF;
        }
        input->position += got;
        return static_cast<int>(got);
    }
}

int64_t seekVideoInput(void* opaque, int64_t offset, int whence)
{
    auto* input = static_cast<VideoInput*>(opaque);
    int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return input->size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = input->position + offset; break;
    case SEEK_END: target = input->size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    input->position = target;
    return target;
}

int videoInterrupted(void* opaque)
{
    return static_cast<const VideoInput*>(opaque)->expired() ? 1 : 0;
}

// Playlists, concat lists and references to other files are not followed: a copied file yields a
// thumbnail of itself or nothing. Demuxers open further files either through the context's io_open,
// refused here, or through a context of their own that inherits the protocol whitelist, which names
// no protocol that exists.
constexpr char noProtocol[] = "none";

int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

void silenceFFmpegOnce()
{
    // FFmpeg's messages may name the file; nothing of a clip goes to the logs.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct IOContextFree {
    void operator()(AVIOContext* io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatContextClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// The stream to take the frame from: a video stream that is not just cover art, with a decoder and
// a size; the default one when several qualify.
int chooseVideoStream(const AVFormatContext* format)
{
    int chosen = -1;
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        const AVStream* stream = format->streams[index];
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 || parameters->width <= 0 ||
            parameters->height <= 0 || avcodec_find_decoder(parameters->codec_id) == nullptr) {
            continue;
        }
        const bool isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
        if (chosen < 0 ||
            (isDefault && (format->streams[chosen]->disposition & AV_DISPOSITION_DEFAULT) == 0)) {
            chosen = static_cast<int>(index);
        }
    }
    return chosen;
}

// The clockwise turn (0, 90, 180 or 270 degrees) that shows the stream's frames upright, from the
// stream's display matrix.
int uprightTurn(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < 9 * sizeof(int32_t)) {
        return 0;
    }
    // The matrix's rotation is counter-clockwise.
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(counterClockwise)) {
        return 0;
    }
    double clockwise = std::fmod(-counterClockwise, 360.0);
    if (clockwise < 0) {
        clockwise += 360.0;
    }
    const long quarter = std::lround(clockwise / 90.0);
    if (std::abs(clockwise - quarter * 90.0) >= 1.0) {
        return 0;
    }
    return static_cast<int>((quarter % 4) * 90);
}

std::unique_ptr<AVFrame, FrameFree> decodeFirstFrame(AVFormatContext* format, int streamIndex,
                                                     AVCodecContext* decoder, const VideoInput& input)
{
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame) {
        return nullptr;
    }
    bool draining = false;
    while (!input.expired()) {
        if (!draining) {
            const int read = av_read_frame(format, packet.get());
            if (read < 0) {
                // End of file (or a read error): let the decoder give out what it holds.
                avcodec_send_packet(decoder, nullptr);
                draining = true;
            } else {
                const bool ours = packet->stream_index == streamIndex;
                const int sent = ours ? avcodec_send_packet(decoder, packet.get()) : 0;
                av_packet_unref(packet.get());
                // A damaged packet is skipped; a later one may still decode.
                if (!ours || (sent < 0 && sent != AVERROR(EAGAIN))) {
                    continue;
                }
            }
        }
        const int received = avcodec_receive_frame(decoder, frame.get());
        if (received == 0) {
            return frame;
        }
        if (received != AVERROR(EAGAIN) || draining) {
            return nullptr;
        }
    }
    return nullptr;
}

int swsColorspace(AVColorSpace colorspace)
{
    switch (colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_DEFAULT;
    }
}

// The frame scaled to `size` (in the frame's own orientation) as a QImage.
QImage convertFrame(const AVFrame* frame, QSize size)
{
    const auto source = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source);
    if (descriptor == nullptr || sws_isSupportedInput(source) == 0) {
        return {};
    }
    const bool alpha = (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    const AVPixelFormat target = alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    std::unique_ptr<SwsContext, ScalerFree> scaler(sws_getContext(frame->width, frame->height, source,
                                                                  size.width(), size.height(), target,
                                                                  SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) {
        return {};
    }
    // Without this, high-definition video would be converted with standard-definition colours. The
    // call fails harmlessly for sources that are RGB already.
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(swsColorspace(frame->colorspace)),
                             frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    QImage image(size, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull()) {
        return {};
    }
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) {
        return {};
    }
    return image;
}

} // namespace tulvo::thumbnail_detail

namespace tulvo {

std::optional<QByteArray> VideoThumbnailMaker::firstFramePNG(const QString& path, int maxPixel)
{
    using namespace thumbnail_detail;
    if (maxPixel <= 0 || !RegularFile::isRegular(path)) {
        return std::nullopt;
    }
    // Opened once, by us, and checked again on the open descriptor: a file swapped for a FIFO after
    // the check above cannot block.
    std::optional<RegularFile::Descriptor> file = RegularFile::open(path);
    if (!file) {
        return std::nullopt;
    }
    silenceFFmpegOnce();

    VideoInput input{file->fd(), file->size(), 0, std::chrono::steady_clock::now() + videoDeadline};
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(videoIOBufferSize));
    if (ioBuffer == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<AVIOContext, IOContextFree> io(
        avio_alloc_context(ioBuffer, videoIOBufferSize, 0, &input, readVideoInput, nullptr, seekVideoInput));
    if (!io) {
        av_free(ioBuffer);
        return std::nullopt;
    }

    AVFormatContext* opening = avformat_alloc_context();
    if (opening == nullptr) {
        return std::nullopt;
    }
    opening->pb = io.get();
    opening->flags |= AVFMT_FLAG_CUSTOM_IO;
    opening->interrupt_callback = {videoInterrupted, &input};
    opening->io_open = refuseNestedOpen;
    AVDictionary* options = nullptr;
    // The file itself comes through `io`, which needs no protocol.
    av_dict_set(&options, "protocol_whitelist", noProtocol, 0);
    av_dict_set(&options, "probesize", videoProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", videoAnalyzeMicroseconds, 0);
    // The name only helps the demuxer guess the format from the extension; the bytes come from `io`.
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&opening, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input has freed the context.
        return std::nullopt;
    }
    std::unique_ptr<AVFormatContext, FormatContextClose> format(opening);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return std::nullopt;
    }
    const int streamIndex = chooseVideoStream(format.get());
    if (streamIndex < 0) {
        return std::nullopt;
    }
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        format->streams[index]->discard =
            static_cast<int>(index) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, CodecContextFree> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        return std::nullopt;
    }
    decoder->thread_count = 1;
    decoder->max_pixels = maxVideoFramePixels;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return std::nullopt;
    }
    const std::unique_ptr<AVFrame, FrameFree> frame =
        decodeFirstFrame(format.get(), streamIndex, decoder.get(), input);
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        return std::nullopt;
    }

    // Non-square pixels are shown stretched across; the picture is then fitted into the square.
    const AVRational pixelAspect = frame->sample_aspect_ratio;
    const double shownWidth = pixelAspect.num > 0 && pixelAspect.den > 0 ? frame->width * av_q2d(pixelAspect)
                                                                         : static_cast<double>(frame->width);
    const double longer = std::max(shownWidth, static_cast<double>(frame->height));
    const double scale = std::min(1.0, maxPixel / longer);
    const QSize size(std::clamp(static_cast<int>(std::lround(shownWidth * scale)), 1, maxPixel),
                     std::clamp(static_cast<int>(std::lround(frame->height * scale)), 1, maxPixel));
    QImage image = convertFrame(frame.get(), size);
    if (image.isNull()) {
        return std::nullopt;
    }
    if (const int turn = uprightTurn(stream); turn != 0) {
        image = image.transformed(QTransform().rotate(turn));
    }
    return encodePNG(image);
}

std::optional<double> VideoThumbnailMaker::durationSeconds(const QString& path)
{
    using namespace thumbnail_detail;
    if (!RegularFile::isRegular(path)) {
        return std::nullopt;
    }
    std::optional<RegularFile::Descriptor> file = RegularFile::open(path);
    if (!file) {
        return std::nullopt;
    }
    silenceFFmpegOnce();

    VideoInput input{file->fd(), file->size(), 0, std::chrono::steady_clock::now() + videoDeadline};
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(videoIOBufferSize));
    if (ioBuffer == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<AVIOContext, IOContextFree> io(
        avio_alloc_context(ioBuffer, videoIOBufferSize, 0, &input, readVideoInput, nullptr, seekVideoInput));
    if (!io) {
        av_free(ioBuffer);
        return std::nullopt;
    }
    AVFormatContext* opening = avformat_alloc_context();
    if (opening == nullptr) {
        return std::nullopt;
    }
    opening->pb = io.get();
    opening->flags |= AVFMT_FLAG_CUSTOM_IO;
    opening->interrupt_callback = {videoInterrupted, &input};
    opening->io_open = refuseNestedOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", noProtocol, 0);
    av_dict_set(&options, "probesize", videoProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", videoAnalyzeMicroseconds, 0);
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&opening, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return std::nullopt;
    }
    std::unique_ptr<AVFormatContext, FormatContextClose> format(opening);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return std::nullopt;
    }
    if (format->duration == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return static_cast<double>(format->duration) / AV_TIME_BASE;
}

} // namespace tulvo
