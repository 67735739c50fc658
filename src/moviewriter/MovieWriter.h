#pragma once

// Writes a screen recording's samples into a QuickTime movie: one H.264 picture track and, with any
// sound source asked for, one AAC track: that source's sound, or the sum of the system's sound and
// the microphone, mixed as they are recorded. The movie's timeline starts at the first frame
// written; sound before it is left out. Each buffer lies on the track at its time, and the track
// lasts as long as the picture: a source that stops early (or brings nothing) is silence from there. Paused
// stretches are taken out of every track (PauseTimeline). The capture never waits for the encoder: a frame
// that finds the encoder's queue full is dropped and counted.
//
// Threads: the MovieSampleSink calls come from the recording's one sample thread, in order;
// finish() and cancel() come after the sources have stopped and that thread has drained. The counts
// are read after finish(). A writer is used for one movie.

#include "recordingtypes/MovieWriting.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

namespace tulvo {

class MovieWriter : public MovieWriting {
public:
    // Creates the movie file at `path`, which must not exist yet (it is created exclusively, readable
    // by its owner only), with a `width` × `height` picture (even, in pixels) at `fps` frames per
    // second, and sound tracks as asked. A file that cannot be created, or a writer that cannot be
    // set up or started, is an error and leaves no file.
    static std::expected<std::unique_ptr<MovieWriter>, RecordingError>
    create(const QString& path, int width, int height, int fps, bool hasSystemAudio, bool hasMicrophone);

    // The picture's average bit rate: 0.2 bit per pixel per frame, at least 3,000,000 and at most
    // 60,000,000 bits per second.
    static std::int64_t bitrate(int width, int height, int fps);

    // finish(): a failure of the encoder, the muxer or the disk is `writerFailed`, and a file that holds
    // frames then stays, cut to its last whole fragment so that it ends on a whole frame, for the
    // caller to keep or remove (one without a whole fragment goes).

    virtual QString outputPath() const = 0;
};

} // namespace tulvo
