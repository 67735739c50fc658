#pragma once

// An in-memory raw recording file: records what the writer hands it.

#include "audiorecording/AudioMovieFile.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::audiorecording_test {

struct FakeFileLog {
    struct Opened {
        QString path;
        AudioWriterQuality quality;
        int trackCount = 0;
    };
    std::vector<Opened> opened;
    std::optional<std::int64_t> sessionStart;
    std::vector<std::pair<int, std::int64_t>> appended; // track, pts
    bool refuseAppends = false;
    std::optional<RecordingError> failOpen;
    bool finished = false;
    bool cancelled = false;
    int alive = 0; // files not yet destroyed
};

class FakeAudioMovieFile final : public AudioMovieFile {
public:
    explicit FakeAudioMovieFile(FakeFileLog& log) : m_log(log) { ++m_log.alive; }
    ~FakeAudioMovieFile() override { --m_log.alive; }
    void startSession(std::int64_t pts) override { m_log.sessionStart = pts; }
    bool append(int track, const AudioSample& sample) override
    {
        if (m_log.refuseAppends) return false;
        m_log.appended.emplace_back(track, sample.ptsNanoseconds);
        return true;
    }
    std::expected<void, RecordingError> finish() override
    {
        m_log.finished = true;
        return {};
    }
    void cancel() override { m_log.cancelled = true; }

private:
    FakeFileLog& m_log;
};

inline AudioMovieFileOpener fakeOpener(FakeFileLog& log)
{
    return [&log](const QString& path, AudioWriterQuality quality,
                  int trackCount) -> std::expected<std::unique_ptr<AudioMovieFile>, RecordingError> {
        log.opened.push_back({path, quality, trackCount});
        if (log.failOpen) return std::unexpected(*log.failOpen);
        return std::make_unique<FakeAudioMovieFile>(log);
    };
}

// `frames` frames of a constant level in `channels` channels at `rate`.
inline AudioSample tone(std::int64_t pts, int frames, int rate = 48000, int channels = 1, float level = 0.5f)
{
    AudioSample sample;
    sample.samples.assign(std::size_t(frames) * std::size_t(channels), level);
    sample.channels = channels;
    sample.sampleRate = rate;
    sample.ptsNanoseconds = pts;
    return sample;
}

} // namespace tulvo::audiorecording_test
