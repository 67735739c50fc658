#pragma once

// The movie a screen recording writes into, as the engine drives it: it takes the samples (see
// MovieSampleSink.h), then either finishes the movie or throws it away. The movie writer
// (moviewriter/MovieWriter.h) implements it; the engine makes one per recording through a factory, so
// tests pass a fake.

#include "recordingtypes/MovieSampleSink.h"
#include "recordingtypes/RecordingError.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

class MovieWriting : public MovieSampleSink {
public:
    // Completes the movie. `noFramesCaptured` (and no file left) when no frame was appended; the
    // writer's failure otherwise.
    virtual std::expected<void, RecordingError> finish() = 0;
    // Stops writing and deletes the file.
    virtual void cancel() = 0;

    // The frames written into the movie and those dropped; after finish() the movie's, while
    // writing (from the sample thread) the counts so far.
    virtual std::int64_t appendedFrames() const = 0;
    virtual std::int64_t droppedFrames() const = 0;
    // Last appended frame's time minus the first's on the movie's timeline, in seconds; 0 without
    // both.
    virtual double capturedDuration() const = 0;

    // Whether the writer has stopped writing for a failure of its encoder, its muxer or the disk
    // (the samples after it are dropped). Any thread.
    virtual bool hasFailed() const { return false; }

protected:
    MovieWriting() = default;
    MovieWriting(const MovieWriting&) = default;
    MovieWriting& operator=(const MovieWriting&) = default;
};

// What a writer is made with.
struct MovieWriterSetup {
    // A file the engine has just created, empty, for this writer alone.
    QString path;
    QSize pixels;
    int framesPerSecond = 30;
    bool hasSystemAudio = false;
    bool hasMicrophone = false;

    bool operator==(const MovieWriterSetup&) const = default;
};

using MovieWriterFactory = std::function<std::expected<std::unique_ptr<MovieWriting>, RecordingError>(
    const MovieWriterSetup& setup)>;

} // namespace tulvo
