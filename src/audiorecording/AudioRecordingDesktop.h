#pragma once

// What audio-only recording asks of the desktop: its sound sources, and the writing of the raw
// recording's file and of the finished audio file (AudioMedia.h), which the program may load on
// first use. The desktop's services bundle implements it.
//
// Main thread.

#include "audiorecording/AudioMovieFile.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

class AudioInputs;

// What a desktop that records sound opens for it. Opens no device: a recording opens its own.
struct AudioRecordingPlatform {
    std::shared_ptr<AudioInputs> inputs;
    AudioMovieFileOpener openFile;
    std::function<std::expected<QString, RecordingError>(const QString& source, const QString& destination)>
        finalize;
};

class AudioRecordingDesktop {
public:
    virtual ~AudioRecordingDesktop() = default;

    // Audio-only recording, or why it is not offered, in words for people.
    virtual std::expected<AudioRecordingPlatform, QString> openAudioRecording() = 0;

protected:
    AudioRecordingDesktop() = default;
    AudioRecordingDesktop(const AudioRecordingDesktop&) = default;
    AudioRecordingDesktop& operator=(const AudioRecordingDesktop&) = default;
};

} // namespace tulvo
