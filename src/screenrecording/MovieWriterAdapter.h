#pragma once

// The movie writer (moviewriter/MovieWriter.h) as the engine drives it: MovieWriting over
// MovieWriter, and the factory the engine makes one per recording with. The application links the
// writer's loaded-module form, the tests the FFmpeg library itself; this code is the same for both.

#include "screenrecording/MovieWriting.h"

#include <memory>

namespace tulvo {

class MovieWriter;

class MovieWriterAdapter final : public MovieWriting {
public:
    explicit MovieWriterAdapter(std::unique_ptr<MovieWriter> writer);
    ~MovieWriterAdapter() override;
    MovieWriterAdapter(const MovieWriterAdapter&) = delete;
    MovieWriterAdapter& operator=(const MovieWriterAdapter&) = delete;

    // Makes a MovieWriter at the setup's path. The engine hands over a file it has just reserved,
    // empty, in its private folder, while the writer creates its file exclusively: the reservation
    // is given up first (only when it is still an empty regular file of this user's; anything else
    // at the path is an error and stays untouched).
    static MovieWriterFactory factory();

    void appendVideo(VideoSample sample) override;
    void appendSystemAudio(AudioSample sample) override;
    void appendMicrophone(AudioSample sample) override;
    void markPause(std::int64_t atNanoseconds) override;
    void markResume(std::int64_t atNanoseconds) override;
    std::expected<void, RecordingError> finish() override;
    void cancel() override;
    std::int64_t appendedFrames() const override;
    std::int64_t droppedFrames() const override;
    double capturedDuration() const override;

private:
    std::unique_ptr<MovieWriter> m_writer;
};

} // namespace tulvo
