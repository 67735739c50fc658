#include "recordingengine/AudioInputsRecordingSource.h"

#include "audiorecording/AudioInputs.h"

#include <chrono>

namespace tulvo {

namespace audio_inputs_source_detail {

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Stream final : public RecordingAudioStream {
public:
    explicit Stream(std::unique_ptr<AudioCapture> capture) : m_capture(std::move(capture)) {}

private:
    std::unique_ptr<AudioCapture> m_capture;
};

} // namespace audio_inputs_source_detail

using namespace audio_inputs_source_detail;

AudioInputsRecordingSource::AudioInputsRecordingSource(Deps deps, Input input,
                                                       std::optional<QString> microphoneID)
    : m_deps(std::move(deps)), m_input(input), m_microphoneID(std::move(microphoneID))
{
    if (!m_deps.recordingClock) m_deps.recordingClock = steadyNanoseconds;
    if (!m_deps.inputsClock) m_deps.inputsClock = steadyNanoseconds;
}

bool AudioInputsRecordingSource::isAvailable()
{
    if (m_input == Input::systemAudio) return true;
    return !m_deps.inputs->microphones().empty();
}

std::int64_t AudioInputsRecordingSource::clockOffset() const
{
    // Read between two readings of the inputs' clock, so the offset is off by half the span at most.
    const std::int64_t before = m_deps.inputsClock();
    const std::int64_t recording = m_deps.recordingClock();
    const std::int64_t after = m_deps.inputsClock();
    return recording - (before + (after - before) / 2);
}

std::expected<std::unique_ptr<RecordingAudioStream>, RecordingError>
AudioInputsRecordingSource::start(BufferHandler onBuffer, LossHandler onLost)
{
    const std::int64_t offset = clockOffset();
    AudioInputs::SampleHandler handler = [offset, onBuffer = std::move(onBuffer)](AudioSample sample) {
        if (sample.frameCount() == 0) return;
        sample.ptsNanoseconds += offset;
        onBuffer(std::move(sample));
    };
    if (m_input == Input::systemAudio) {
        auto capture = m_deps.inputs->captureSystemAudio(std::move(handler), std::move(onLost));
        if (!capture) return std::unexpected(capture.error());
        return std::make_unique<Stream>(std::move(*capture));
    }
    auto capture = m_deps.inputs->captureMicrophone(m_microphoneID, std::move(handler), std::move(onLost));
    if (!capture)
        return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured,
                                              QStringLiteral("no microphone could be opened")});
    return std::make_unique<Stream>(std::move(capture));
}

} // namespace tulvo
