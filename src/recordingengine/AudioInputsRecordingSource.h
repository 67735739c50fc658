#pragma once

// A screen recording's sound from the desktop's sound sources (audiorecording/AudioInputs.h): the
// system audio is what the default output plays (its monitor), the microphone the chosen input or
// the default one. The sources stamp their buffers on their own monotonic clock; the recording may
// read another (a test's), so each buffer is moved onto the recording's clock by the difference of
// the two, measured when the capture starts. Both are CLOCK_MONOTONIC unless told otherwise.

#include "recordingengine/RecordingAudioSource.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class AudioInputs;

class AudioInputsRecordingSource final : public RecordingAudioSource {
public:
    enum class Input { systemAudio, microphone };

    struct Deps {
        std::shared_ptr<AudioInputs> inputs;
        // The recording's clock, nanoseconds (CaptureEngine::Deps::monotonicNanoseconds).
        std::function<std::int64_t()> recordingClock;
        // The clock the inputs stamp their buffers with, nanoseconds.
        std::function<std::int64_t()> inputsClock;
    };

    // `microphoneID`: the microphone to record; none (or one no longer there) takes the default.
    AudioInputsRecordingSource(Deps deps, Input input, std::optional<QString> microphoneID = std::nullopt);

    // A microphone needs one listed; the system audio's monitor is only known to open at start.
    bool isAvailable() override;
    // `noAudioCaptured` with the reason when the input cannot be opened.
    std::expected<std::unique_ptr<RecordingAudioStream>, RecordingError>
    start(BufferHandler onBuffer, LossHandler onLost) override;

private:
    // The recording clock's reading minus the inputs', now.
    std::int64_t clockOffset() const;

    Deps m_deps;
    Input m_input;
    std::optional<QString> m_microphoneID;
};

} // namespace tulvo
