#pragma once

// Records sound without picture: the microphone and, when asked, the system audio, each buffer
// written by an AudioWriter and measured by the level meter. Every buffer, pause, resume, duration
// read and the final drain run on the one serial queue "app.tulvo.audio.samples".

#include "audiorecording/AudioInputs.h"
#include "audiorecording/AudioMovieFile.h"
#include "audiorecording/AudioRecordingEngine.h"
#include "audiorecording/AudioWriter.h"
#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class AudioCaptureEngine final : public AudioRecordingEngine {
public:
    struct Deps {
        BackgroundExecutor& executor; // runs the sample queue
        // Shared: an engine the recorder lets go of on its own queue still closes its captures then.
        std::shared_ptr<AudioInputs> inputs;
        AudioMovieFileOpener openFile;
        // The monotonic clock of level reports, in nanoseconds.
        std::function<std::int64_t()> now;
    };

    explicit AudioCaptureEngine(Deps deps);
    // Ends a recording still running as cancel() does.
    ~AudioCaptureEngine() override;

    // Whether a microphone can be used now: there is no permission to ask for here, so it is whether
    // the sound server lists one.
    static bool prepareMicrophone(AudioInputs& inputs);
    static std::vector<AudioInputDevice> availableMicrophones(AudioInputs& inputs);

    double capturedDuration() override;
    std::expected<void, RecordingError> start(const QString& path, AudioWriterQuality quality,
                                              bool microphone, bool systemAudio,
                                              const std::optional<QString>& inputDeviceID) override;
    void pause() override;
    void resume() override;
    std::expected<QString, RecordingError> stop() override;
    void cancel() override;

    bool capturesSystemAudio() const { return m_capturesSystemAudio; }

private:
    enum class Source { microphone, systemAudio };

    AudioInputs::SampleHandler handlerFor(Source source);
    void didOutput(Source source, const AudioSample& sample);
    void reportLevel(const AudioSample& sample);
    void teardown();

    Deps m_deps;
    SerialQueue m_sampleQueue;
    // Owned by the sample queue while recording; set before any source starts.
    std::unique_ptr<AudioWriter> m_writer;
    std::unique_ptr<AudioCapture> m_micCapture;
    std::unique_ptr<AudioCapture> m_systemAudioCapture;
    bool m_isPaused = false;
    float m_pendingPeak = 0;
    std::optional<std::int64_t> m_lastLevelReport;
    bool m_capturesSystemAudio = false;
    // Last: ends first, so that no sample, pause or resume still queued runs once the engine is gone.
    Lifetime m_lifetime;
};

} // namespace tulvo
