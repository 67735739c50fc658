#include "media/AudioWaveform.h"
#include "media/FFmpegHandles.h"
#include "media/SafeMediaInput.h"

#include "core/RegularFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace tulvo {

namespace waveform_detail {

constexpr char probeBytes[] = "5000000";
constexpr char analyzeMicroseconds[] = "5000000";

using media_detail::SafeMediaInput;

// Sample `index` of `channel` as a value in -1...1 (planar or interleaved); 0 for a format that is
// not read.
double sampleAt(const AVFrame& frame, AVSampleFormat format, int channels, int channel, int index)
{
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int bytes = av_get_bytes_per_sample(format);
    const uint8_t* plane = planar ? frame.extended_data[channel] : frame.extended_data[0];
    const std::size_t offset = static_cast<std::size_t>(planar ? index : index * channels + channel) *
                               static_cast<std::size_t>(bytes);
    const uint8_t* at = plane + offset;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return (static_cast<int>(*at) - 128) / 128.0;
    case AV_SAMPLE_FMT_S16: {
        int16_t value;
        std::memcpy(&value, at, sizeof value);
        return value / 32768.0;
    }
    case AV_SAMPLE_FMT_S32: {
        int32_t value;
        std::memcpy(&value, at, sizeof value);
        return value / 2147483648.0;
    }
    case AV_SAMPLE_FMT_S64: {
        int64_t value;
        std::memcpy(&value, at, sizeof value);
        return static_cast<double>(value) / 9223372036854775808.0;
    }
    case AV_SAMPLE_FMT_FLT: {
        float value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    case AV_SAMPLE_FMT_DBL: {
        double value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    default: return 0;
    }
}

// Cuts the mixed-down samples into buffers and hands each buffer's peak to the accumulator.
class BufferPeaks {
public:
    BufferPeaks(int sampleRate, WaveformAccumulator& peaks)
        : m_bufferSamples(std::max<int64_t>(
              1, std::llround(static_cast<double>(sampleRate) * AudioWaveformLoader::analysisBufferSamples /
                              AudioWaveformLoader::analysisSampleRate))),
          m_limit(static_cast<int64_t>(std::llround(sampleRate * AudioWaveformLoader::maximumDuration))),
          m_peaks(peaks)
    {
    }

    bool full() const { return m_read >= m_limit; }

    // Takes the frame's samples up to the limit; false when the load was cancelled after a buffer.
    bool take(const AVFrame& frame, const SafeMediaInput& input)
    {
        const auto format = static_cast<AVSampleFormat>(frame.format);
        const int channels = frame.ch_layout.nb_channels;
        if (channels <= 0 || frame.nb_samples <= 0 || av_get_bytes_per_sample(format) <= 0) return true;
        for (int index = 0; index < frame.nb_samples && !full(); ++index) {
            double mixed = 0;
            for (int channel = 0; channel < channels; ++channel)
                mixed += sampleAt(frame, format, channels, channel, index);
            const double level = std::abs(mixed / channels);
            if (std::isfinite(level)) m_peak = std::max(m_peak, level);
            ++m_read;
            if (++m_inBuffer == m_bufferSamples) {
                m_peaks.add(static_cast<float>(std::min(m_peak, 1.0)));
                m_peak = 0;
                m_inBuffer = 0;
                if (input.stopped()) return false;
            }
        }
        return true;
    }

    // The last, partly filled buffer.
    void flush()
    {
        if (m_inBuffer == 0) return;
        m_peaks.add(static_cast<float>(std::min(m_peak, 1.0)));
        m_inBuffer = 0;
        m_peak = 0;
    }

private:
    const int64_t m_bufferSamples;
    const int64_t m_limit;
    WaveformAccumulator& m_peaks;
    int64_t m_read = 0;
    int64_t m_inBuffer = 0;
    double m_peak = 0;
};

} // namespace waveform_detail

std::expected<std::optional<std::vector<float>>, WaveformError>
AudioWaveformLoader::waveform(const QString& path, const CancellationCheck& isCancelled)
{
    using namespace waveform_detail;
    const auto stopped = [&isCancelled] { return isCancelled && isCancelled(); };
    const auto failed = [&stopped](WaveformError otherwise) {
        return std::unexpected(stopped() ? WaveformError::cancelled : otherwise);
    };
    if (stopped()) return std::unexpected(WaveformError::cancelled);
    // Opened once, by us, and checked on the open descriptor: a FIFO cannot block the read.
    std::optional<RegularFile::Descriptor> file = RegularFile::open(path);
    if (!file) return std::unexpected(WaveformError::unreadable);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(deadlineSeconds));
    const SafeMediaInput input(*file, path, {deadline, probeBytes, analyzeMicroseconds, &isCancelled});
    AVFormatContext* format = input.format();
    if (format == nullptr) return failed(WaveformError::unreadable);

    // The first audio track.
    int streamIndex = -1;
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        if (format->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            streamIndex = static_cast<int>(index);
            break;
        }
    }
    if (streamIndex < 0) return std::optional<std::vector<float>>();
    for (unsigned index = 0; index < format->nb_streams; ++index)
        format->streams[index]->discard =
            static_cast<int>(index) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return std::optional<std::vector<float>>();
    ffmpeg::CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return std::optional<std::vector<float>>();
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0 || decoder->sample_rate <= 0)
        return std::optional<std::vector<float>>();

    ffmpeg::PacketPtr packet(av_packet_alloc());
    ffmpeg::FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return std::unexpected(WaveformError::unreadable);

    WaveformAccumulator peaks(barCount);
    BufferPeaks buffers(decoder->sample_rate, peaks);
    bool draining = false;
    bool finished = false;
    while (!finished) {
        if (input.stopped()) return std::unexpected(WaveformError::cancelled);
        if (input.expired()) return std::unexpected(WaveformError::unreadable);
        if (!draining) {
            const int read = av_read_frame(format, packet.get());
            if (read == AVERROR_EXIT) return failed(WaveformError::unreadable);
            if (read < 0) {
                // The end of the file (or a read error): what the decoder holds still counts.
                avcodec_send_packet(decoder.get(), nullptr);
                draining = true;
            } else {
                const bool ours = packet->stream_index == streamIndex;
                const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
                av_packet_unref(packet.get());
                // A damaged packet is skipped; later ones may still decode.
                if (!ours || (sent < 0 && sent != AVERROR(EAGAIN))) continue;
            }
        }
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN)) break;
            if (received < 0) {
                // The end of the drained stream, or a decoder that gave up.
                finished = true;
                break;
            }
            const bool going = buffers.take(*frame, input);
            av_frame_unref(frame.get());
            if (!going) return std::unexpected(WaveformError::cancelled);
            if (buffers.full()) {
                finished = true;
                break;
            }
        }
    }
    if (input.stopped()) return std::unexpected(WaveformError::cancelled);
    buffers.flush();
    return std::optional<std::vector<float>>(peaks.samples());
}

} // namespace tulvo
