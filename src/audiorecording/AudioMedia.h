#pragma once

// The recording pipeline's sound: the raw recording's file (AudioMovieFile), the audio track
// finalizer, the recording audio mixer (FFmpeg) and the desktop's sound sources (PulseAudio). It is a
// module of its own (core/ModuleLoader.h), mapped with FFmpeg and the sound server's client library
// the first time a recording needs it; the application links the loading side (LoadedAudioMedia.cpp),
// the tests the libraries themselves.
//
// The module's one entry point, `tulvo_audiomedia_functions`, gives the table below.

#include "audiorecording/AudioInputs.h"
#include "audiorecording/AudioMovieFile.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>

namespace tulvo {

// Opens the raw recording's file (an AudioMovieFileOpener).
std::expected<std::unique_ptr<AudioMovieFile>, RecordingError>
openAudioMovieFile(const QString& path, AudioWriterQuality quality, int trackCount);

class AudioTrackFinalizer {
public:
    // Turns the raw recording `source` into an MPEG-4 audio file named `destination`: one audio track
    // is copied unchanged; two or more are summed into one stereo 48 kHz AAC track at 192000 bit/s.
    // The file is written under a temporary name beside the destination and takes the destination's
    // name (or "name 2.m4a", ... when that is taken) only when complete; answers the name given. On
    // success the source is deleted; on failure it stays and nothing is left at the destination.
    static std::expected<QString, RecordingError> finalize(const QString& source, const QString& destination);
};

class RecordingAudioMixer {
public:
    // A movie with a video track and two or more audio tracks becomes a new QuickTime movie in
    // `temporaryFolder` (a fresh UUID name) with the video copied unchanged and one stereo 48 kHz AAC
    // track at 128000 bit/s, the sum of all audio tracks; any other movie answers `movie` itself. The
    // movie passed in is never changed; a failed mix leaves no file behind.
    static std::expected<QString, RecordingError> mixIfNeeded(const QString& movie,
                                                              const QString& temporaryFolder);
};

// The desktop's sound sources (PulseAudioInputs). The application's are the module's, mapped by
// their first call; without the module there is no microphone and every capture fails.
std::unique_ptr<AudioInputs> makeDesktopAudioInputs();

namespace audiomedia_module {

inline constexpr char name[] = "tulvo-audiomedia";
inline constexpr char entry[] = "tulvo_audiomedia_functions";

struct Functions {
    std::expected<std::unique_ptr<AudioMovieFile>, RecordingError> (*openAudioMovieFile)(
        const QString& path, AudioWriterQuality quality, int trackCount);
    std::expected<QString, RecordingError> (*finalize)(const QString& source, const QString& destination);
    std::expected<QString, RecordingError> (*mixIfNeeded)(const QString& movie,
                                                          const QString& temporaryFolder);
    std::unique_ptr<AudioInputs> (*makeDesktopAudioInputs)();
};

using Entry = const Functions* (*)();

} // namespace audiomedia_module

} // namespace tulvo
