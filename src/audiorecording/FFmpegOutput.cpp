#include "audiorecording/FFmpegOutput.h"

#include <cerrno>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace tulvo::audiomedia_detail {

RecordingError writerFailed(const char* what, int code)
{
    QString cause = QString::fromLatin1(what);
    if (code < 0) cause += QStringLiteral(": ") + ffmpeg::errorText(code);
    return RecordingError{RecordingError::Kind::writerFailed, cause};
}

std::expected<std::unique_ptr<FileOutput>, RecordingError> createOutput(const QString& path,
                                                                        const char* format)
{
    auto output = FileOutput::create(path, format, 0600);
    if (output) return std::move(*output);
    if (!output.error().fileRefused)
        return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, {}});
    return std::unexpected(writerFailed(output.error().code == AVERROR(EEXIST)
                                            ? "The file already exists"
                                            : "The file could not be created"));
}

std::expected<void, RecordingError> writeHeader(FileOutput& output, AVDictionary** options)
{
    if (const int result = output.writeHeader(options); result < 0)
        return std::unexpected(writerFailed("Writing could not start", result));
    return {};
}

std::expected<void, RecordingError> writePacket(FileOutput& output, AVPacket* packet)
{
    if (const int result = output.write(packet); result < 0)
        return std::unexpected(writerFailed("Writing failed", result));
    return {};
}

std::expected<void, RecordingError> finishOutput(FileOutput& output)
{
    if (const int result = output.finish(); result < 0)
        return std::unexpected(writerFailed("Writing could not finish", result));
    return {};
}

std::expected<std::unique_ptr<AacTrack>, RecordingError> AacTrack::create(FileOutput& output, int channels,
                                                                          int bitrate)
{
    std::unique_ptr<AacTrack> track(new AacTrack);
    track->m_output = &output;
    auto aac = output.addAacStream(kRate, channels, bitrate);
    track->m_packet.reset(av_packet_alloc());
    if (!aac || !track->m_packet)
        return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, {}});
    track->m_codec = std::move(aac->codec);
    track->m_stream = aac->stream;
    AVCodecContext* codec = track->m_codec.get();
    track->m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, codec->frame_size * 4));
    if (!track->m_fifo) return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, {}});
    return track;
}

std::expected<void, RecordingError> AacTrack::send(AVFrame* frame)
{
    if (const int result = avcodec_send_frame(m_codec.get(), frame); result < 0)
        return std::unexpected(writerFailed("Encoding failed", result));
    for (;;) {
        const int result = avcodec_receive_packet(m_codec.get(), m_packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return {};
        if (result < 0) return std::unexpected(writerFailed("Encoding failed", result));
        av_packet_rescale_ts(m_packet.get(), m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        if (auto written = writePacket(*m_output, m_packet.get()); !written) return written;
    }
}

std::expected<void, RecordingError> AacTrack::drain(bool flush)
{
    const int frameSize = m_codec->frame_size;
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize || (flush && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        FramePtr frame(av_frame_alloc());
        if (!frame) return std::unexpected(writerFailed("Encoding failed"));
        frame->nb_samples = count;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = kRate;
        av_channel_layout_copy(&frame->ch_layout, &m_codec->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0 ||
            av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), count) != count)
            return std::unexpected(writerFailed("Encoding failed"));
        frame->pts = m_nextPts;
        m_nextPts += count;
        if (auto sent = send(frame.get()); !sent) return sent;
    }
    if (flush) return send(nullptr);
    return {};
}

ResamplerPtr makeResampler(const AVChannelLayout& fromLayout, AVSampleFormat fromFormat, int fromRate,
                           int channels)
{
    AVChannelLayout toLayout{};
    av_channel_layout_default(&toLayout, channels);
    AVChannelLayout inLayout{};
    if (av_channel_layout_copy(&inLayout, &fromLayout) < 0) return nullptr;
    SwrContext* resampler = nullptr;
    const int result = swr_alloc_set_opts2(&resampler, &toLayout, AV_SAMPLE_FMT_FLTP, kRate, &inLayout,
                                           fromFormat, fromRate, 0, nullptr);
    av_channel_layout_uninit(&toLayout);
    av_channel_layout_uninit(&inLayout);
    if (result < 0 || !resampler) return nullptr;
    // A mono source sounds at its own level in each channel of a stereo target.
    if (fromLayout.nb_channels == 1 && channels == 2) {
        const double duplicate[2] = {1.0, 1.0};
        if (swr_set_matrix(resampler, duplicate, 1) < 0) {
            swr_free(&resampler);
            return nullptr;
        }
    }
    if (swr_init(resampler) < 0) {
        swr_free(&resampler);
        return nullptr;
    }
    return ResamplerPtr(resampler);
}

bool convertInto(SwrContext* resampler, AVAudioFifo* fifo, const std::uint8_t* const* input, int count)
{
    const int capacity = swr_get_out_samples(resampler, count);
    if (capacity < 0) return false;
    if (capacity == 0) return true;
    FramePtr scratch(av_frame_alloc());
    if (!scratch) return false;
    scratch->nb_samples = capacity;
    scratch->format = AV_SAMPLE_FMT_FLTP;
    scratch->sample_rate = kRate;
    AVChannelLayout layout{};
    if (av_opt_get_chlayout(resampler, "out_chlayout", 0, &layout) < 0) return false;
    scratch->ch_layout = layout;
    if (av_frame_get_buffer(scratch.get(), 0) < 0) return false;
    const int converted =
        swr_convert(resampler, scratch->data, capacity, const_cast<const std::uint8_t**>(input), count);
    if (converted < 0) return false;
    return converted == 0 ||
           av_audio_fifo_write(fifo, reinterpret_cast<void**>(scratch->data), converted) == converted;
}

} // namespace tulvo::audiomedia_detail
