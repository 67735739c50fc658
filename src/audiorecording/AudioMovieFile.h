#pragma once

// The file an audio-only recording is written to: a QuickTime movie with one AAC track per source,
// encoded at 48 kHz. The FFmpeg implementation is in the audio media module (AudioMedia.h).

#include "audiorecording/AudioRecordingQuality.h"
#include "recordingtypes/MediaSamples.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

class AudioMovieFile {
public:
    virtual ~AudioMovieFile() = default;

    // The file's timeline starts at this time of the monotonic clock; called once, before any append.
    virtual void startSession(std::int64_t ptsNanoseconds) = 0;
    // Encodes the buffer into track `track` (in the order of the tracks asked for). A track's first
    // buffer is placed at its time on the session's timeline, later ones follow it without gaps.
    // False when the buffer could not be taken.
    virtual bool append(int track, const AudioSample& sample) = 0;
    // Writes what is still buffered and closes the file.
    virtual std::expected<void, RecordingError> finish() = 0;
    // Abandons the file and deletes it.
    virtual void cancel() = 0;
};

// Creates the file at `path` (never replacing one that exists) with `trackCount` tracks.
using AudioMovieFileOpener = std::function<std::expected<std::unique_ptr<AudioMovieFile>, RecordingError>(
    const QString& path, AudioWriterQuality quality, int trackCount)>;

} // namespace tulvo
