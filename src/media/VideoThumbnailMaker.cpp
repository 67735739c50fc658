#include "media/VideoThumbnailMaker.h"
#include "media/FFmpegHandles.h"
#include "media/SafeMediaInput.h"
#include "media/ThumbnailEncoding.h"

#include "core/RegularFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace tulvo::thumbnail_detail {

using media_detail::SafeMediaInput;

// A slow or crafted file must not hold up the thumbnails queued behind it, nor the exit, which waits
// for a grab under way: the whole grab, probing included, gives up after this long.
constexpr auto videoDeadline = std::chrono::seconds(5);
// How much of the file, and how much of its timeline, the demuxer may look at to learn its streams.
constexpr char videoProbeBytes[] = "5000000";
constexpr char videoAnalyzeMicroseconds[] = "5000000";
// Frames larger than this (in pixels, about 256 MB as RGBA) are not decoded.
constexpr int64_t maxVideoFramePixels = 64 * 1024 * 1024;

media_detail::SafeMediaLimits videoLimits()
{
    return {std::chrono::steady_clock::now() + videoDeadline, videoProbeBytes, videoAnalyzeMicroseconds,
            nullptr};
}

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

ffmpeg::FramePtr decodeFirstFrame(AVFormatContext* format, int streamIndex, AVCodecContext* decoder,
                                  const SafeMediaInput& input)
{
    ffmpeg::PacketPtr packet(av_packet_alloc());
    ffmpeg::FramePtr frame(av_frame_alloc());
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
    ffmpeg::ScalerPtr scaler(sws_getContext(frame->width, frame->height, source, size.width(), size.height(),
                                            target, SWS_BICUBIC, nullptr, nullptr, nullptr));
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

std::optional<QImage> VideoThumbnailMaker::firstFrame(const QString& path, int maxPixel)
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
    const SafeMediaInput input(*file, path, videoLimits());
    AVFormatContext* format = input.format();
    if (format == nullptr) {
        return std::nullopt;
    }
    const int streamIndex = chooseVideoStream(format);
    if (streamIndex < 0) {
        return std::nullopt;
    }
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        format->streams[index]->discard =
            static_cast<int>(index) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    ffmpeg::CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        return std::nullopt;
    }
    decoder->thread_count = 1;
    decoder->max_pixels = maxVideoFramePixels;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return std::nullopt;
    }
    const ffmpeg::FramePtr frame = decodeFirstFrame(format, streamIndex, decoder.get(), input);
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
    return image;
}

std::optional<QByteArray> VideoThumbnailMaker::firstFramePNG(const QString& path, int maxPixel)
{
    std::optional<QImage> image = firstFrame(path, maxPixel);
    if (!image) {
        return std::nullopt;
    }
    return thumbnail_detail::encodePNG(*image);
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
    const SafeMediaInput input(*file, path, videoLimits());
    const AVFormatContext* format = input.format();
    if (format == nullptr) {
        return std::nullopt;
    }
    if (format->duration == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return static_cast<double>(format->duration) / AV_TIME_BASE;
}

} // namespace tulvo
