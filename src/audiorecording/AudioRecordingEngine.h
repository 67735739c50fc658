#pragma once

// What the audio-only recording controller drives a recording through. One engine per recording:
// start, pause and resume any number of times, and end with stop() (keep the file) or cancel()
// (delete it).

#include "audiorecording/AudioRecordingQuality.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace tulvo {

class AudioRecordingEngine {
public:
    virtual ~AudioRecordingEngine() = default;

    // Peak levels 0...1, at most 20 a second, called on the engine's sample queue; the observer hops
    // to the GUI thread itself. Set it before start().
    std::function<void(float)> onAudioLevel;

    // Seconds of sound written so far; 0 before start and after stop or cancel. Not to be read from
    // onAudioLevel.
    virtual double capturedDuration() = 0;
    // Blocking: sets up the file and the sources; on failure nothing is left running and no file is
    // left behind.
    virtual std::expected<void, RecordingError> start(const QString& path, AudioWriterQuality quality,
                                                      bool microphone, bool systemAudio,
                                                      const std::optional<QString>& inputDeviceID) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Blocking: ends the recording and answers the written file's path.
    virtual std::expected<QString, RecordingError> stop() = 0;
    // Blocking: ends the recording and deletes its file.
    virtual void cancel() = 0;
};

} // namespace tulvo
