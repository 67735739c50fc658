// The export over FFmpeg: the movie's packets give the frame times, a decoder gives the frames, and
// either our GIF writer or FFmpeg's APNG encoder and muxer write the file.

#include "gifexport/GIFColorQuantizer.h"
#include "gifexport/GIFExporter.h"
#include "gifexport/GIFWriter.h"
#include "gifexport/MedianCut.h"
#include "gifexport/TemporaryDestination.h"

#include "media/FFmpegHandles.h"

#include <QFile>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <unistd.h>
#include <variant>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace tulvo::GIFExporter {

namespace {

// Broken frames in a row the decoder may pass over before the movie counts as unreadable.
constexpr int maxUndecodableFrames = 8;
// A decoded frame is frame p when it lies this close to the wanted time, or later.
constexpr double matchToleranceSeconds = 0.0005;
// Pixels sampled from each palette frame, and frames' own palettes.
constexpr int paletteSampleBudget = 12000;
// One index of the 256 stays free: a frame leaves what did not change transparent with it.
constexpr int paletteColors = 255;
// A pixel whose source colour moved no more than this in any channel from what is shown stays as
// shown: a decoder's noise over a still picture neither redraws nor re-dithers it.
constexpr int stillTolerance = 3;
// Milliseconds: the APNG stream's time base.
constexpr AVRational apngTimeBase{1, 1000};
// Bytes of the buffer FFmpeg writes the APNG through.
constexpr int apngIOBufferSize = 64 * 1024;

std::unexpected<Failure> failed(ExportError error)
{
    return std::unexpected(Failure{error, {}});
}

// A frame as 4 bytes per pixel, blue, green, red, alpha, rows packed.
struct ScaledFrame {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// One opened movie and the decoder of its first video stream.
class MovieInput {
public:
    static std::expected<std::unique_ptr<MovieInput>, Failure> open(const QString& path)
    {
        auto input = std::unique_ptr<MovieInput>(new MovieInput);
        AVFormatContext* format = nullptr;
        const QByteArray encoded = QFile::encodeName(path);
        if (const int status = avformat_open_input(&format, encoded.constData(), nullptr, nullptr);
            status < 0)
            return std::unexpected(Failure{std::nullopt, ffmpeg::errorText(status)});
        input->m_format.reset(format);
        if (const int status = avformat_find_stream_info(format, nullptr); status < 0)
            return std::unexpected(Failure{std::nullopt, ffmpeg::errorText(status)});
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                input->m_stream = stream;
                break;
            }
        }
        if (!input->m_stream) return failed(ExportError::unreadableMovie);
        return input;
    }

    // Presentation times of the stream's packets as stored (nothing decoded), ascending.
    std::expected<std::vector<double>, Failure> packetTimes()
    {
        ffmpeg::PacketPtr packet(av_packet_alloc());
        if (!packet) return failed(ExportError::unreadableMovie);
        std::vector<double> times;
        for (;;) {
            const int status = av_read_frame(m_format.get(), packet.get());
            if (status == AVERROR_EOF) break;
            if (status < 0) return failed(ExportError::unreadableMovie);
            // A packet the demuxer marks for discarding (outside the movie's edit list) never
            // becomes a frame, so it has no time here either.
            if (packet->stream_index == m_stream->index && packet->pts != AV_NOPTS_VALUE &&
                !(packet->flags & AV_PKT_FLAG_DISCARD))
                times.push_back(static_cast<double>(packet->pts) * av_q2d(m_stream->time_base));
            av_packet_unref(packet.get());
        }
        std::sort(times.begin(), times.end());
        return times;
    }

    bool openDecoder()
    {
        const AVCodec* codec = avcodec_find_decoder(m_stream->codecpar->codec_id);
        if (!codec) return false;
        m_codec.reset(avcodec_alloc_context3(codec));
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        if (!m_codec || !m_packet || !m_frame) return false;
        if (avcodec_parameters_to_context(m_codec.get(), m_stream->codecpar) < 0) return false;
        m_codec->thread_count = 0;
        m_codec->pkt_timebase = m_stream->time_base;
        return avcodec_open2(m_codec.get(), codec, nullptr) >= 0;
    }

    // The next decoded frame in presentation order, or null at the end of the stream or on a read
    // or decoding error (`failed()` tells which).
    const AVFrame* nextFrame()
    {
        for (;;) {
            av_frame_unref(m_frame.get());
            const int received = avcodec_receive_frame(m_codec.get(), m_frame.get());
            if (received == 0) {
                m_undecodable = 0;
                return m_frame.get();
            }
            if (received == AVERROR_EOF) return nullptr;
            // A frame whose data is broken (the last one of a movie cut off mid-write) is passed
            // over; a decoder that gives nothing else fails the read.
            if (received == AVERROR_INVALIDDATA && ++m_undecodable <= maxUndecodableFrames) continue;
            if (received != AVERROR(EAGAIN)) {
                m_failed = true;
                return nullptr;
            }
            if (m_drained) return nullptr;
            const int status = av_read_frame(m_format.get(), m_packet.get());
            if (status == AVERROR_EOF) {
                avcodec_send_packet(m_codec.get(), nullptr);
                m_drained = true;
                continue;
            }
            if (status < 0) {
                m_failed = true;
                return nullptr;
            }
            if (m_packet->stream_index == m_stream->index) {
                const int sent = avcodec_send_packet(m_codec.get(), m_packet.get());
                if (sent < 0 && sent != AVERROR_INVALIDDATA) m_failed = true;
            }
            av_packet_unref(m_packet.get());
            if (m_failed) return nullptr;
        }
    }

    // Positions the decoder before `seconds`: the frames after it start at the key frame before.
    bool seekBefore(double seconds)
    {
        const auto timestamp = static_cast<int64_t>(std::floor(seconds / av_q2d(m_stream->time_base)));
        if (av_seek_frame(m_format.get(), m_stream->index, timestamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(m_codec.get());
        m_drained = false;
        return true;
    }

    double seconds(const AVFrame* frame) const
    {
        const int64_t pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) return std::nan("");
        return static_cast<double>(pts) * av_q2d(m_stream->time_base);
    }

    // `frame` as packed BGRA scaled to fit `maxWidth` wide (and, when given, `maxHeight` high), with
    // the scaler's `algorithm` (SWS_POINT: each pixel one of the frame's own, no blend of them).
    std::optional<ScaledFrame> scaled(const AVFrame* frame, double maxWidth,
                                      std::optional<double> maxHeight = {}, int algorithm = SWS_BICUBIC)
    {
        if (frame->width <= 0 || frame->height <= 0 || !frame->data[0]) return std::nullopt;
        Size size = scaledSize(frame->width, frame->height, maxWidth);
        if (maxHeight && size.height > *maxHeight) {
            const Size turned = scaledSize(frame->height, frame->width, *maxHeight);
            size = {turned.height, turned.width};
        }
        m_scale.reset(sws_getCachedContext(m_scale.release(), frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format), size.width, size.height,
                                           AV_PIX_FMT_BGRA, algorithm, nullptr, nullptr, nullptr));
        if (!m_scale) return std::nullopt;
        // The colours as the movie's tags say (a recording is BT.709); an untagged movie reads as
        // BT.601 with the video range, as players read it. Pictures in RGB have nothing to convert.
        const bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
        sws_setColorspaceDetails(m_scale.get(), sws_getCoefficients(frame->colorspace), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        ScaledFrame result;
        result.width = size.width;
        result.height = size.height;
        result.pixels.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4,
                             0);
        uint8_t* planes[4] = {result.pixels.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {size.width * 4, 0, 0, 0};
        if (sws_scale(m_scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) !=
            size.height)
            return std::nullopt;
        return result;
    }

    bool failedReading() const { return m_failed; }

private:
    MovieInput() = default;

    ffmpeg::InputPtr m_format;
    const AVStream* m_stream = nullptr;
    ffmpeg::CodecPtr m_codec;
    ffmpeg::PacketPtr m_packet;
    ffmpeg::FramePtr m_frame;
    ffmpeg::ScalerPtr m_scale;
    bool m_drained = false;
    bool m_failed = false;
    // Broken frames passed over since the last good one.
    int m_undecodable = 0;
};

// The colours of the kept frames between the palette frames, each point-sampled into a thumbnail this
// many pixels wide and high: enough to catch what fills a frame, cheap to make.
constexpr double changeThumbnailSide = 32;
// A thumbnail's pixel this close (each channel) to the same pixel of the frame before shows nothing new.
constexpr int changeTolerance = 8;
// Samples taken from the changed pixels of the thumbnails; beyond twice as many, every other one is let go
// and later frames are sampled half as densely, so a long recording keeps a bounded number.
constexpr std::size_t changedSampleBudget = 60000;

// The pixels of `frame` (taken every `stride`-th of them) that differ from the same pixel of
// `previous` by more than changeTolerance in a channel, packed 0x00RRGGBB: what the frame shows that
// the one before did not. Every pixel without a previous thumbnail of the same size.
void appendChangedSamples(const ScaledFrame& frame, const std::optional<ScaledFrame>& previous,
                          std::size_t stride, std::vector<uint32_t>& samples)
{
    const bool comparable = previous && previous->width == frame.width && previous->height == frame.height;
    for (std::size_t i = 0; i + 3 < frame.pixels.size(); i += 4 * stride) {
        if (comparable) {
            bool changed = false;
            for (std::size_t c = 0; c < 3; ++c)
                changed = changed ||
                          std::abs(int(frame.pixels[i + c]) - int(previous->pixels[i + c])) > changeTolerance;
            if (!changed) continue;
        }
        samples.push_back(uint32_t(frame.pixels[i + 2]) << 16 | uint32_t(frame.pixels[i + 1]) << 8 |
                          frame.pixels[i]);
    }
}

// One global palette: the pixels of up to five of the kept frames, each fitted into maxWidth ×
// maxWidth, and what changed in a thumbnail of every other kept frame since the frame before, so that a
// colour that fills the picture for a moment between those five is in it too (the median cut splits the
// widest box first: a few samples of a colour give it its entry). None when no frame could be had.
std::shared_ptr<const GIFColorQuantizer> buildQuantizer(const QString& movie,
                                                        const std::vector<double>& keptTimes, double maxWidth)
{
    auto input = MovieInput::open(movie);
    if (!input || !(*input)->openDecoder()) return nullptr;
    const std::vector<std::size_t> paletteFrames = paletteSamplePositions(keptTimes.size());
    std::vector<uint32_t> samples;
    std::vector<uint32_t> changed;
    std::size_t stride = 1;
    std::optional<ScaledFrame> lastThumbnail;
    std::size_t nextPaletteFrame = 0;
    std::size_t position = 0;
    while (position < keptTimes.size()) {
        const AVFrame* frame = (*input)->nextFrame();
        if (!frame) break;
        const double t = (*input)->seconds(frame);
        const double wanted = keptTimes[position];
        if (!(std::abs(t - wanted) < matchToleranceSeconds || t > wanted)) continue;
        // A frame later than several kept times stands for each of them.
        while (position < keptTimes.size() &&
               (std::abs(t - keptTimes[position]) < matchToleranceSeconds || t > keptTimes[position]))
            ++position;
        bool sampledWhole = false;
        while (nextPaletteFrame < paletteFrames.size() && paletteFrames[nextPaletteFrame] < position) {
            ++nextPaletteFrame;
            sampledWhole = true;
        }
        if (sampledWhole) {
            const auto chosen = (*input)->scaled(frame, maxWidth, maxWidth);
            if (!chosen) continue;
            const auto image = GIFColorQuantizer::image(chosen->pixels, chosen->width, chosen->height);
            if (!image) continue;
            const auto frameSamples = GIFColorQuantizer::samplePixels(*image, paletteSampleBudget);
            samples.insert(samples.end(), frameSamples.begin(), frameSamples.end());
        }
        // Point-sampled: the thumbnail's colours are the frame's own, never blends of its edges that
        // would take palette entries from the colours shown.
        auto thumbnail = (*input)->scaled(frame, changeThumbnailSide, changeThumbnailSide, SWS_POINT);
        if (!thumbnail) continue;
        if (!sampledWhole) appendChangedSamples(*thumbnail, lastThumbnail, stride, changed);
        lastThumbnail = std::move(thumbnail);
        if (changed.size() > 2 * changedSampleBudget) {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < changed.size(); i += 2)
                changed[kept++] = changed[i];
            changed.resize(kept);
            stride *= 2;
        }
    }
    samples.insert(samples.end(), changed.begin(), changed.end());
    if (samples.empty()) return nullptr;
    auto quantizer = std::make_shared<const GIFColorQuantizer>(MedianCut::palette(samples, paletteColors));
    if (quantizer->palette().empty()) return nullptr;
    return quantizer;
}

// A converted frame, ready to be written.
struct ConvertedFrame {
    int width = 0;
    int height = 0;
    // GIF: palette indices, and the frame's own palette when there is no global one; the pixels
    // before dithering, which tell what changed since the frame before.
    std::vector<uint8_t> indices;
    std::vector<uint32_t> localPalette;
    std::vector<uint8_t> source;
    // APNG: red, green, blue, alpha bytes.
    std::vector<uint8_t> rgba;
};

std::optional<ConvertedFrame> convert(ScaledFrame frame, Container container,
                                      const std::shared_ptr<const GIFColorQuantizer>& quantizer)
{
    ConvertedFrame converted;
    converted.width = frame.width;
    converted.height = frame.height;
    if (container == Container::apng) {
        converted.rgba = std::move(frame.pixels);
        for (std::size_t i = 0; i + 3 < converted.rgba.size(); i += 4)
            std::swap(converted.rgba[i], converted.rgba[i + 2]);
        return converted;
    }
    converted.source = frame.pixels;
    if (quantizer) {
        if (!quantizer->ditherInPlace(frame.pixels, frame.width, frame.height, converted.indices))
            return std::nullopt;
        return converted;
    }
    // No global palette: this frame's own.
    const auto image = GIFColorQuantizer::image(frame.pixels, frame.width, frame.height);
    if (!image) return std::nullopt;
    const GIFColorQuantizer own(GIFColorQuantizer::samplePixels(*image, paletteSampleBudget), paletteColors);
    if (!own.ditherInPlace(frame.pixels, frame.width, frame.height, converted.indices)) return std::nullopt;
    converted.localPalette = own.palette();
    return converted;
}

// Where converted frames go, in order.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual bool add(const ConvertedFrame& frame, double delaySeconds) = 0;
    virtual bool finish() = 0;
};

class GIFSink final : public FrameSink {
public:
    GIFSink(int fd, std::shared_ptr<const GIFColorQuantizer> quantizer)
        : m_quantizer(std::move(quantizer)), m_writer(m_file)
    {
        m_opened = m_file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    }

    bool add(const ConvertedFrame& frame, double delaySeconds) override
    {
        if (!m_opened) return false;
        const auto pixels = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
        if (frame.indices.size() != pixels || frame.source.size() != pixels * 4) return false;
        if (!m_begun) {
            // The global table with one more entry, the transparent one.
            std::vector<uint32_t> global = m_quantizer ? m_quantizer->palette() : std::vector<uint32_t>{};
            if (!global.empty()) global.push_back(0);
            if (!m_writer.begin(frame.width, frame.height, global)) return false;
            m_begun = true;
            m_width = frame.width;
            m_height = frame.height;
            m_shown = frame.source;
            return m_writer.addFrame(frame.indices, frame.width, frame.height, delaySeconds,
                                     frame.localPalette);
        }
        if (frame.width != m_width || frame.height != m_height) return false;
        if (frame.localPalette.empty() && !m_quantizer) return false;
        return addChanges(frame, delaySeconds);
    }

    bool finish() override { return m_opened && m_begun && m_writer.finish() && m_file.flush(); }

private:
    bool still(const uint8_t* source, const uint8_t* shown) const
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int{source[c]} - int{shown[c]}) > stillTolerance) return false;
        return true;
    }

    // Writes the rectangle around the pixels that changed since what is shown, the others in it
    // transparent; a frame where nothing changed is one transparent pixel that only keeps its time.
    bool addChanges(const ConvertedFrame& frame, double delaySeconds)
    {
        const auto w = static_cast<std::size_t>(m_width);
        int left = m_width, right = -1, top = m_height, bottom = -1;
        m_changed.assign(w * static_cast<std::size_t>(m_height), 0);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const std::size_t p = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
                if (still(&frame.source[p * 4], &m_shown[p * 4])) continue;
                m_changed[p] = 1;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        const std::size_t tableSize =
            frame.localPalette.empty() ? m_quantizer->palette().size() + 1 : frame.localPalette.size() + 1;
        const auto transparent = static_cast<uint8_t>(tableSize - 1);
        std::vector<uint32_t> local = frame.localPalette;
        if (!local.empty()) local.push_back(0);
        if (right < 0) {
            const uint8_t none[1] = {transparent};
            return m_writer.addFrame(none, 1, 1, delaySeconds, local, {0, 0, transparent});
        }
        const int width = right - left + 1;
        const int height = bottom - top + 1;
        std::vector<uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t p =
                    static_cast<std::size_t>(top + y) * w + static_cast<std::size_t>(left + x);
                uint8_t& index = indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(x)];
                if (!m_changed[p]) {
                    index = transparent;
                    continue;
                }
                index = frame.indices[p];
                std::memcpy(&m_shown[p * 4], &frame.source[p * 4], 4);
            }
        return m_writer.addFrame(indices, width, height, delaySeconds, local, {left, top, transparent});
    }

    std::shared_ptr<const GIFColorQuantizer> m_quantizer;
    QFile m_file;
    GIFWriter m_writer;
    bool m_opened = false;
    bool m_begun = false;
    int m_width = 0;
    int m_height = 0;
    // The source colour of what each pixel shows now, and the pixels the frame at hand changes.
    std::vector<uint8_t> m_shown;
    std::vector<uint8_t> m_changed;
};

// FFmpeg's APNG encoder and muxer writing through our own descriptor; plays forever.
class APNGSink final : public FrameSink {
public:
    APNGSink(int fd, double lastDelaySeconds) : m_fd(fd), m_lastDelaySeconds(lastDelaySeconds) {}

    ~APNGSink() override
    {
        // Without a written trailer the muxer's private state is freed with the context.
        if (m_format) m_format->pb = nullptr;
    }

    bool add(const ConvertedFrame& frame, double delaySeconds) override
    {
        if (!m_begun) {
            if (!begin(frame.width, frame.height)) return false;
            m_begun = true;
        }
        if (frame.width != m_codec->width || frame.height != m_codec->height) return false;
        if (av_frame_make_writable(m_frame.get()) < 0) return false;
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(m_frame->data[0] + static_cast<std::ptrdiff_t>(y) * m_frame->linesize[0],
                        frame.rgba.data() +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) * 4,
                        static_cast<std::size_t>(frame.width) * 4);
        m_frame->pts = m_nextPts;
        m_elapsedSeconds += delaySeconds;
        m_nextPts = std::llround(m_elapsedSeconds * 1000.0);
        return encode(m_frame.get());
    }

    bool finish() override
    {
        if (!m_begun || !encode(nullptr)) return false;
        if (av_write_trailer(m_format.get()) < 0) return false;
        avio_flush(m_io.get());
        return m_io->error == 0;
    }

private:
    bool begin(int width, int height)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_APNG);
        const AVOutputFormat* muxer = av_guess_format("apng", nullptr, nullptr);
        if (!codec || !muxer) return false;

        auto* buffer = static_cast<unsigned char*>(av_malloc(apngIOBufferSize));
        if (!buffer) return false;
        m_io.reset(avio_alloc_context(buffer, apngIOBufferSize, 1, this, nullptr, &APNGSink::write,
                                      &APNGSink::seek));
        if (!m_io) {
            av_free(buffer);
            return false;
        }
        AVFormatContext* format = nullptr;
        if (avformat_alloc_output_context2(&format, muxer, nullptr, nullptr) < 0 || !format) return false;
        m_format.reset(format);
        m_format->pb = m_io.get();
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;

        m_codec.reset(avcodec_alloc_context3(codec));
        if (!m_codec) return false;
        m_codec->width = width;
        m_codec->height = height;
        m_codec->pix_fmt = AV_PIX_FMT_RGBA;
        m_codec->time_base = apngTimeBase;
        if (avcodec_open2(m_codec.get(), codec, nullptr) < 0) return false;

        m_stream = avformat_new_stream(m_format.get(), nullptr);
        if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_codec.get()) < 0) return false;
        m_stream->time_base = apngTimeBase;

        AVDictionary* options = nullptr;
        av_dict_set(&options, "plays", "0", 0);
        const QByteArray finalDelay = QByteArray::number(std::llround(m_lastDelaySeconds * 1000.0)) + "/1000";
        av_dict_set(&options, "final_delay", finalDelay.constData(), 0);
        const int written = avformat_write_header(m_format.get(), &options);
        av_dict_free(&options);
        if (written < 0) return false;

        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_frame || !m_packet) return false;
        m_frame->format = AV_PIX_FMT_RGBA;
        m_frame->width = width;
        m_frame->height = height;
        return av_frame_get_buffer(m_frame.get(), 0) >= 0;
    }

    bool encode(const AVFrame* frame)
    {
        if (avcodec_send_frame(m_codec.get(), frame) < 0) return false;
        for (;;) {
            const int status = avcodec_receive_packet(m_codec.get(), m_packet.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
            if (status < 0) return false;
            av_packet_rescale_ts(m_packet.get(), m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            if (av_interleaved_write_frame(m_format.get(), m_packet.get()) < 0) return false;
        }
    }

    static int write(void* opaque, uint8_t* data, int size)
    {
        auto* sink = static_cast<APNGSink*>(opaque);
        int done = 0;
        while (done < size) {
            const ssize_t written = ::write(sink->m_fd, data + done, static_cast<std::size_t>(size - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return AVERROR(EIO);
            done += static_cast<int>(written);
        }
        return size;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* sink = static_cast<APNGSink*>(opaque);
        if (whence == AVSEEK_SIZE) {
            const off_t here = ::lseek(sink->m_fd, 0, SEEK_CUR);
            const off_t end = ::lseek(sink->m_fd, 0, SEEK_END);
            ::lseek(sink->m_fd, here, SEEK_SET);
            return end;
        }
        const off_t position = ::lseek(sink->m_fd, offset, whence & ~AVSEEK_FORCE);
        return position < 0 ? AVERROR(errno) : position;
    }

    int m_fd;
    double m_lastDelaySeconds;
    bool m_begun = false;
    double m_elapsedSeconds = 0;
    int64_t m_nextPts = 0;
    ffmpeg::IOContextPtr m_io;
    ffmpeg::OutputPtr m_format;
    ffmpeg::CodecPtr m_codec;
    AVStream* m_stream = nullptr;
    ffmpeg::FramePtr m_frame;
    ffmpeg::PacketPtr m_packet;
};

std::expected<void, Failure> encode(const QString& movie, const std::vector<double>& keptTimes,
                                    const std::vector<double>& delays, const QString& destination,
                                    const Settings& settings,
                                    const std::shared_ptr<const GIFColorQuantizer>& quantizer,
                                    const Progress& progress)
{
    auto opened = MovieInput::open(movie);
    if (!opened) return std::unexpected(opened.error());
    MovieInput& input = **opened;
    if (!input.openDecoder()) return failed(ExportError::unreadableMovie);

    auto file = TemporaryDestination::create(destination);
    if (!file) return failed(ExportError::encodeFailed);
    std::unique_ptr<FrameSink> sink;
    if (settings.container == Container::gif)
        sink = std::make_unique<GIFSink>(file->descriptor(), quantizer);
    else
        sink = std::make_unique<APNGSink>(file->descriptor(), delays.back());

    const std::size_t limit = static_cast<std::size_t>(inFlightLimit());
    // This export's own threads: an export waits for nothing that other work of the program queued.
    QThreadPool pool;
    pool.setMaxThreadCount(inFlightLimit());
    const std::size_t count = keptTimes.size();
    // Conversions in selection order; the oldest is written first, so at most `limit` frames are in
    // memory besides the one being read.
    std::deque<QFuture<std::optional<ConvertedFrame>>> inFlight;
    std::size_t written = 0;
    const auto writeOldest = [&]() -> bool {
        const auto converted = inFlight.front().takeResult();
        inFlight.pop_front();
        if (!converted || !sink->add(*converted, delays[written])) return false;
        ++written;
        if (progress) progress(static_cast<double>(written) / static_cast<double>(count));
        return true;
    };
    // Whatever ends the export, the conversions still running are awaited before the sink goes.
    const auto drain = [&] {
        for (auto& pending : inFlight)
            pending.waitForFinished();
        inFlight.clear();
    };

    std::size_t position = 0;
    while (position < count) {
        const AVFrame* frame = input.nextFrame();
        if (!frame) break;
        const double t = input.seconds(frame);
        const double wanted = keptTimes[position];
        if (!(std::abs(t - wanted) < matchToleranceSeconds || t > wanted)) continue;
        auto scaled = input.scaled(frame, settings.maxWidthPixels);
        if (!scaled) {
            drain();
            return failed(ExportError::encodeFailed);
        }
        if (inFlight.size() >= limit && !writeOldest()) {
            drain();
            return failed(ExportError::encodeFailed);
        }
        inFlight.push_back(
            QtConcurrent::run(&pool, convert, std::move(*scaled), settings.container, quantizer));
        ++position;
    }
    while (!inFlight.empty()) {
        if (!writeOldest()) {
            drain();
            return failed(ExportError::encodeFailed);
        }
    }
    // A stream that ends before the frames its packets promised (the last packet of a movie cut off
    // mid-write does not decode) ends the image there; a read error or a stream of no frame fails it.
    const bool endedEarly = written < count;
    if (written == 0 || (endedEarly && input.failedReading()) || !sink->finish())
        return failed(ExportError::encodeFailed);
    sink.reset();
    if (!file->commit()) return failed(ExportError::encodeFailed);
    return {};
}

} // namespace

std::expected<void, Failure> exportMovie(const QString& movie, const QString& destination,
                                         const Settings& settings, const Progress& progress)
{
    auto input = MovieInput::open(movie);
    if (!input) return std::unexpected(input.error());
    const auto times = (*input)->packetTimes();
    if (!times) return std::unexpected(times.error());
    input->reset();

    const auto kept = keptIndices(*times, settings.fps);
    if (kept.empty()) return failed(ExportError::unreadableMovie);
    std::vector<double> keptTimes;
    keptTimes.reserve(kept.size());
    for (const std::size_t index : kept)
        keptTimes.push_back((*times)[index]);
    const auto delays = frameDelays(keptTimes, 1.0 / static_cast<double>(settings.fps));

    std::shared_ptr<const GIFColorQuantizer> quantizer;
    if (settings.highQualityPalette && settings.container == Container::gif)
        quantizer = buildQuantizer(movie, keptTimes, settings.maxWidthPixels);

    return encode(movie, keptTimes, delays, destination, settings, quantizer, progress);
}

} // namespace tulvo::GIFExporter
