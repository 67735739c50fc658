// The raw recording's file over FFmpeg: a QuickTime movie with one AAC track per source, written in
// fragments of 2 seconds so that a recording cut short by a crash is still readable.

#include "audiorecording/AudioMedia.h"
#include "audiorecording/FFmpegOutput.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tulvo {

using namespace audiomedia_detail;

namespace {

constexpr int kSilenceChunk = 4800;

class FFmpegAudioMovieFile final : public AudioMovieFile {
public:
    struct Track {
        std::unique_ptr<AacTrack> aac;
        ResamplerPtr resampler;
        int inputRate = 0;
        int inputChannels = 0;
        bool started = false;
    };

    FFmpegAudioMovieFile(std::unique_ptr<FileOutput> output, std::vector<Track> tracks)
        : m_output(std::move(output)), m_tracks(std::move(tracks))
    {
    }

    void startSession(std::int64_t ptsNanoseconds) override { m_sessionStart = ptsNanoseconds; }

    bool append(int index, const AudioSample& sample) override
    {
        if (!m_output || index < 0 || index >= int(m_tracks.size()) || sample.channels <= 0 ||
            sample.sampleRate <= 0 || sample.frameCount() == 0)
            return false;
        Track& track = m_tracks[std::size_t(index)];
        if (!track.resampler || track.inputRate != sample.sampleRate ||
            track.inputChannels != sample.channels) {
            if (track.resampler && !flushResampler(track)) return false;
            AVChannelLayout layout{};
            av_channel_layout_default(&layout, sample.channels);
            track.resampler =
                makeResampler(layout, AV_SAMPLE_FMT_FLT, sample.sampleRate, track.aac->channels());
            av_channel_layout_uninit(&layout);
            if (!track.resampler) return false;
            track.inputRate = sample.sampleRate;
            track.inputChannels = sample.channels;
        }
        if (!track.started) {
            // The track's first buffer goes where it falls on the session's timeline.
            const std::int64_t offset = (sample.ptsNanoseconds - m_sessionStart) * kRate / 1'000'000'000;
            if (offset > 0 && !writeSilence(track, offset)) return false;
            track.started = true;
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(sample.samples.data());
        if (!convertInto(track.resampler.get(), track.aac->fifo(), &data, int(sample.frameCount())))
            return false;
        return bool(track.aac->drain(false));
    }

    std::expected<void, RecordingError> finish() override
    {
        if (!m_output) return std::unexpected(writerFailed("The file is closed"));
        auto output = std::move(m_output);
        for (Track& track : m_tracks) {
            if (track.resampler && !flushResampler(track))
                return std::unexpected(writerFailed("Encoding failed"));
            if (auto drained = track.aac->drain(true); !drained) return drained;
        }
        return finishOutput(*output);
    }

    void cancel() override
    {
        if (auto output = std::move(m_output)) output->discard();
    }

private:
    static bool flushResampler(Track& track)
    {
        return convertInto(track.resampler.get(), track.aac->fifo(), nullptr, 0);
    }

    static bool writeSilence(Track& track, std::int64_t frames)
    {
        const int channels = track.aac->channels();
        std::vector<float> zeros(kSilenceChunk, 0.0f);
        std::vector<void*> planes(std::size_t(channels), zeros.data());
        while (frames > 0) {
            const int count = int(std::min<std::int64_t>(frames, kSilenceChunk));
            if (av_audio_fifo_write(track.aac->fifo(), planes.data(), count) != count) return false;
            if (!track.aac->drain(false)) return false;
            frames -= count;
        }
        return true;
    }

    std::unique_ptr<FileOutput> m_output; // null once finished or cancelled
    std::vector<Track> m_tracks;
    std::int64_t m_sessionStart = 0;
};

} // namespace

std::expected<std::unique_ptr<AudioMovieFile>, RecordingError>
openAudioMovieFile(const QString& path, AudioWriterQuality quality, int trackCount)
{
    if (trackCount <= 0 || quality.channels <= 0 || quality.bitrate <= 0)
        return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, {}});
    auto output = createOutput(path, "mov");
    if (!output) return std::unexpected(output.error());
    std::vector<FFmpegAudioMovieFile::Track> tracks;
    for (int i = 0; i < trackCount; ++i) {
        auto aac = AacTrack::create(**output, quality.channels, quality.bitrate);
        if (!aac) return std::unexpected(aac.error());
        tracks.push_back({std::move(*aac), nullptr, 0, 0, false});
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "frag_duration", "2000000", 0);
    auto header = writeHeader(**output, &options);
    av_dict_free(&options);
    if (!header) return std::unexpected(header.error());
    return std::make_unique<FFmpegAudioMovieFile>(std::move(*output), std::move(tracks));
}

} // namespace tulvo
