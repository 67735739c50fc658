#pragma once

// The movie writer over FFmpeg (MovieWriter.h): a fragmented QuickTime movie (a fragment at each key
// frame, every two seconds) whose picture libx264 encodes (High profile, no reordered frames) from
// frames converted to 4:2:0 by libswscale, and whose sound track the AAC encoder writes at 48 kHz in
// stereo, 128 kbit/s, from buffers that libswresample brings to that format (two sources summed).
//
// The sample thread only retimes samples and queues them; one encoder thread of the writer's own
// converts, encodes and writes them, in the order they came. The queue holds a few frames: a frame
// that finds it full is dropped and counted, so the capture never waits for the encoder. Sound
// buffers are small and go to the same queue (a longer one), so the tracks are written in order.

#include "moviewriter/MovieWriter.h"

#include <functional>
#include <memory>

namespace tulvo {

class FFmpegMovieWriter final : public MovieWriter {
public:
    struct Options {
        // Frames that may wait for the encoder, and the bytes they may hold together (two frames may
        // always wait, whatever their size).
        int frameQueueCapacity = 6;
        long long frameQueueBytes = 256LL * 1024 * 1024;
        // Run on the encoder thread before each queued sample is handled (tests hold the encoder
        // with it).
        std::function<void()> beforeEachSample;
    };

    static std::expected<std::unique_ptr<FFmpegMovieWriter>, RecordingError>
    create(const QString& path, int width, int height, int fps, bool hasSystemAudio, bool hasMicrophone,
           Options options);
    ~FFmpegMovieWriter() override;

    void appendVideo(VideoSample sample) override;
    void appendSystemAudio(AudioSample sample) override;
    void appendMicrophone(AudioSample sample) override;
    void markPause(std::int64_t atNanoseconds) override;
    void markResume(std::int64_t atNanoseconds) override;

    std::expected<void, RecordingError> finish() override;
    void cancel() override;

    std::int64_t appendedFrames() const override;
    std::int64_t droppedFrames() const override;
    QString outputPath() const override;
    double capturedDuration() const override;
    bool hasFailed() const override;

    // The most frames that waited for the encoder at once.
    int peakQueueDepth() const;

    struct State;

private:
    explicit FFmpegMovieWriter(std::unique_ptr<State> state);
    // A sound buffer of the track input `kind` (the system's sound or the microphone).
    void appendSound(int kind, AudioSample sample);

    std::unique_ptr<State> m_state;
};

} // namespace tulvo
