// The audio track finalizer and the recording audio mixer over FFmpeg: copy tracks packet by packet,
// or decode several audio tracks, sum them at 48 kHz in stereo and encode the sum as one AAC track.

#include "audiorecording/AudioMedia.h"
#include "audiorecording/FFmpegOutput.h"
#include "recordingtypes/RecordingFiles.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tulvo {

using namespace audiomedia_detail;

namespace {

constexpr int kMixChannels = 2;
constexpr int kFinalizerBitrate = 192000;
constexpr int kMixerBitrate = 128000;
// How far the tracks already started may run ahead of one that has not started yet before the
// latter counts as silent: more than the interleaving of any movie our writers make.
constexpr int kMaxStartLagFrames = 10 * kRate;

RecordingError setupFailed()
{
    return RecordingError{RecordingError::Kind::writerSetupFailed, {}};
}

std::expected<InputPtr, RecordingError> openInput(const QString& path)
{
    AVFormatContext* raw = nullptr;
    if (const int result = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
        result < 0)
        return std::unexpected(writerFailed("The recording could not be opened", result));
    InputPtr input(raw);
    if (const int result = avformat_find_stream_info(input.get(), nullptr); result < 0)
        return std::unexpected(writerFailed("The recording could not be read", result));
    return input;
}

std::vector<int> streamsOfType(const AVFormatContext* input, AVMediaType type)
{
    std::vector<int> streams;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == type) streams.push_back(int(i));
    return streams;
}

double startSeconds(const AVStream* stream)
{
    return stream->start_time == AV_NOPTS_VALUE ? 0.0
                                                : double(stream->start_time) * av_q2d(stream->time_base);
}

// A stream copied packet by packet, shifted so that `originSeconds` becomes time zero.
struct CopiedStream {
    int input = -1;
    AVStream* output = nullptr;
};

std::expected<CopiedStream, RecordingError> addCopiedStream(AVFormatContext* input, int index,
                                                            FileOutput& output)
{
    AVStream* stream = avformat_new_stream(output.context(), nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, input->streams[index]->codecpar) < 0)
        return std::unexpected(setupFailed());
    stream->codecpar->codec_tag = 0;
    stream->time_base = input->streams[index]->time_base;
    return CopiedStream{index, stream};
}

// One decoded audio track on its way into the sum.
struct MixedTrack {
    int input = -1;
    CodecPtr decoder;
    ResamplerPtr resampler;
    FifoPtr fifo;
    bool started = false;
};

class Mixer {
public:
    Mixer(AVFormatContext* input, double originSeconds, AacTrack& encoder)
        : m_input(input), m_origin(originSeconds), m_encoder(encoder)
    {
    }

    std::expected<void, RecordingError> add(int index)
    {
        const AVStream* stream = m_input->streams[index];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        MixedTrack track;
        track.input = index;
        track.decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        track.fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, kMixChannels, 4096));
        if (!track.decoder || !track.fifo ||
            avcodec_parameters_to_context(track.decoder.get(), stream->codecpar) < 0 ||
            avcodec_open2(track.decoder.get(), codec, nullptr) < 0)
            return std::unexpected(setupFailed());
        track.decoder->pkt_timebase = stream->time_base;
        m_tracks.push_back(std::move(track));
        return {};
    }

    bool takes(int streamIndex) const { return find(streamIndex) != nullptr; }

    std::expected<void, RecordingError> decode(int streamIndex, const AVPacket* packet)
    {
        MixedTrack* track = find(streamIndex);
        if (const int result = avcodec_send_packet(track->decoder.get(), packet);
            result < 0 && result != AVERROR_EOF)
            return std::unexpected(writerFailed("The recording could not be decoded", result));
        FramePtr frame(av_frame_alloc());
        if (!frame) return std::unexpected(writerFailed("Decoding failed"));
        for (;;) {
            const int result = avcodec_receive_frame(track->decoder.get(), frame.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
            if (result < 0)
                return std::unexpected(writerFailed("The recording could not be decoded", result));
            if (auto taken = take(*track, frame.get()); !taken) return taken;
            av_frame_unref(frame.get());
        }
        return mix(false);
    }

    // Flushes every decoder and mixes what is left.
    std::expected<void, RecordingError> finish()
    {
        for (MixedTrack& track : m_tracks)
            if (auto flushed = decode(track.input, nullptr); !flushed) return flushed;
        for (MixedTrack& track : m_tracks)
            if (track.resampler && !convertInto(track.resampler.get(), track.fifo.get(), nullptr, 0))
                return std::unexpected(writerFailed("Decoding failed"));
        if (auto mixed = mix(true); !mixed) return mixed;
        return m_encoder.drain(true);
    }

private:
    MixedTrack* find(int streamIndex)
    {
        for (MixedTrack& track : m_tracks)
            if (track.input == streamIndex) return &track;
        return nullptr;
    }
    const MixedTrack* find(int streamIndex) const { return const_cast<Mixer*>(this)->find(streamIndex); }

    std::expected<void, RecordingError> take(MixedTrack& track, AVFrame* frame)
    {
        if (!track.resampler) {
            track.resampler = makeResampler(frame->ch_layout, AVSampleFormat(frame->format),
                                            frame->sample_rate, kMixChannels);
            if (!track.resampler) return std::unexpected(writerFailed("Resampling failed"));
        }
        if (!track.started) {
            track.started = true;
            // Place the track's first sound at its time on the output's timeline.
            const std::int64_t pts = frame->best_effort_timestamp;
            const double seconds = pts == AV_NOPTS_VALUE
                                       ? m_origin
                                       : double(pts) * av_q2d(m_input->streams[track.input]->time_base);
            const std::int64_t offset = std::llround((seconds - m_origin) * kRate) - m_mixedFrames;
            if (offset > 0) {
                std::vector<float> zeros(std::size_t(offset), 0.0f);
                void* planes[kMixChannels] = {zeros.data(), zeros.data()};
                if (av_audio_fifo_write(track.fifo.get(), planes, int(offset)) != int(offset))
                    return std::unexpected(writerFailed("Mixing failed"));
            }
            m_pendingDrop[track.input] = offset < 0 ? -offset : 0;
        }
        if (!convertInto(track.resampler.get(), track.fifo.get(), frame->extended_data, frame->nb_samples))
            return std::unexpected(writerFailed("Resampling failed"));
        if (auto& drop = m_pendingDrop[track.input]; drop > 0) {
            const int dropped = int(std::min<std::int64_t>(drop, av_audio_fifo_size(track.fifo.get())));
            av_audio_fifo_drain(track.fifo.get(), dropped);
            drop -= dropped;
        }
        return {};
    }

    // Sums as many frames as every track has ready (at the end: all there are) into the encoder.
    std::expected<void, RecordingError> mix(bool atEnd)
    {
        for (;;) {
            int ready = 0;
            int mostBuffered = 0;
            bool anyStarted = false;
            for (const MixedTrack& track : m_tracks) {
                mostBuffered = std::max(mostBuffered, av_audio_fifo_size(track.fifo.get()));
                anyStarted = anyStarted || track.started;
            }
            if (atEnd) {
                ready = mostBuffered;
            } else if (anyStarted) {
                ready = std::numeric_limits<int>::max();
                for (const MixedTrack& track : m_tracks) {
                    if (track.started)
                        ready = std::min(ready, av_audio_fifo_size(track.fifo.get()));
                    else if (mostBuffered <= kMaxStartLagFrames)
                        ready = 0;
                }
            }
            ready = std::min(ready, 4096);
            if (ready <= 0) return {};
            std::vector<float> left(std::size_t(ready), 0.0f), right(std::size_t(ready), 0.0f);
            std::vector<float> scratchLeft(static_cast<std::size_t>(ready)),
                scratchRight(static_cast<std::size_t>(ready));
            for (MixedTrack& track : m_tracks) {
                void* planes[kMixChannels] = {scratchLeft.data(), scratchRight.data()};
                const int read = av_audio_fifo_read(track.fifo.get(), planes, ready);
                for (int i = 0; i < read; ++i) {
                    left[std::size_t(i)] += scratchLeft[std::size_t(i)];
                    right[std::size_t(i)] += scratchRight[std::size_t(i)];
                }
            }
            // A track not started while the others ran on starts after what has been mixed.
            m_mixedFrames += ready;
            void* sum[kMixChannels] = {left.data(), right.data()};
            if (av_audio_fifo_write(m_encoder.fifo(), sum, ready) != ready)
                return std::unexpected(writerFailed("Mixing failed"));
            if (auto drained = m_encoder.drain(false); !drained) return drained;
        }
    }

    AVFormatContext* m_input;
    double m_origin;
    AacTrack& m_encoder;
    std::vector<MixedTrack> m_tracks;
    std::map<int, std::int64_t> m_pendingDrop;
    std::int64_t m_mixedFrames = 0;
};

// Writes `copied` streams unchanged and, when `mixed` is not empty, their sum as one AAC track, all
// shifted so that `originSeconds` is time zero; then closes the output.
std::expected<void, RecordingError> transcode(AVFormatContext* input, const std::vector<int>& copied,
                                              const std::vector<int>& mixed, int bitrate,
                                              double originSeconds, FileOutput& output)
{
    std::vector<CopiedStream> copies;
    for (const int index : copied) {
        auto stream = addCopiedStream(input, index, output);
        if (!stream) return std::unexpected(stream.error());
        copies.push_back(*stream);
    }
    std::unique_ptr<AacTrack> encoder;
    std::optional<Mixer> mixer;
    if (!mixed.empty()) {
        auto track = AacTrack::create(output, kMixChannels, bitrate);
        if (!track) return std::unexpected(track.error());
        encoder = std::move(*track);
        mixer.emplace(input, originSeconds, *encoder);
        for (const int index : mixed)
            if (auto added = mixer->add(index); !added) return added;
    }
    if (auto header = writeHeader(output); !header) return header;

    PacketPtr packet(av_packet_alloc());
    if (!packet) return std::unexpected(writerFailed("Reading failed"));
    for (;;) {
        const int result = av_read_frame(input, packet.get());
        if (result == AVERROR_EOF) break;
        if (result < 0) return std::unexpected(writerFailed("The recording could not be read", result));
        const int index = packet->stream_index;
        if (mixer && mixer->takes(index)) {
            auto decoded = mixer->decode(index, packet.get());
            av_packet_unref(packet.get());
            if (!decoded) return decoded;
            continue;
        }
        const auto copy = std::find_if(copies.begin(), copies.end(),
                                       [&](const CopiedStream& c) { return c.input == index; });
        if (copy == copies.end()) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVRational timeBase = input->streams[index]->time_base;
        const std::int64_t shift = std::llround(originSeconds / av_q2d(timeBase));
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
        av_packet_rescale_ts(packet.get(), timeBase, copy->output->time_base);
        packet->stream_index = copy->output->index;
        packet->pos = -1;
        if (auto written = writePacket(output, packet.get()); !written) return written;
    }
    if (mixer)
        if (auto finished = mixer->finish(); !finished) return finished;
    return finishOutput(output);
}

} // namespace

std::expected<QString, RecordingError> AudioTrackFinalizer::finalize(const QString& source,
                                                                     const QString& destination)
{
    auto input = openInput(source);
    if (!input) return std::unexpected(input.error());
    const std::vector<int> audio = streamsOfType(input->get(), AVMEDIA_TYPE_AUDIO);
    if (audio.empty()) return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, {}});

    const QString temporary = temporarySiblingPath(destination);
    auto output = createOutput(temporary, "ipod");
    if (!output) return std::unexpected(output.error());
    double origin = std::numeric_limits<double>::max();
    for (const int index : audio)
        origin = std::min(origin, startSeconds((*input)->streams[index]));
    const auto written = audio.size() == 1
                             ? transcode(input->get(), audio, {}, 0, 0.0, **output)
                             : transcode(input->get(), {}, audio, kFinalizerBitrate, origin, **output);
    if (!written) return std::unexpected(written.error());
    auto published = publishWithoutReplacing(temporary, destination);
    if (!published) {
        QFile::remove(temporary);
        return published;
    }
    input->reset();
    QFile::remove(source);
    return published;
}

std::expected<QString, RecordingError> RecordingAudioMixer::mixIfNeeded(const QString& movie,
                                                                        const QString& temporaryFolder)
{
    auto input = openInput(movie);
    if (!input) return std::unexpected(input.error());
    const std::vector<int> audio = streamsOfType(input->get(), AVMEDIA_TYPE_AUDIO);
    if (audio.size() < 2) return movie;
    const std::vector<int> video = streamsOfType(input->get(), AVMEDIA_TYPE_VIDEO);
    if (video.empty()) return movie;

    const QString path = uniqueFilePath(temporaryFolder, QStringLiteral("mov"));
    auto output = createOutput(path, "mov");
    if (!output) return std::unexpected(output.error());
    const double origin = startSeconds((*input)->streams[video.front()]);
    if (auto written = transcode(input->get(), {video.front()}, audio, kMixerBitrate, origin, **output);
        !written)
        return std::unexpected(written.error());
    return path;
}

} // namespace tulvo
