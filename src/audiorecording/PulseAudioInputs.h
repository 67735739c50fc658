#pragma once

// The desktop's sound sources through the PulseAudio client library (PipeWire's Pulse server serves
// it too). Each capture has a connection and a thread of its own and delivers 48 kHz 32-bit float in
// the source's channel count (at most two), in buffers of about 20 ms.

#include "audiorecording/AudioInputs.h"

#include <QByteArray>

#include <optional>

namespace tulvo {

class PulseAudioInputs final : public AudioInputs {
public:
    // `server`: the sound server to use, as PULSE_SERVER would name it; none for the user's default.
    explicit PulseAudioInputs(std::optional<QByteArray> server = std::nullopt);

    std::vector<AudioInputDevice> microphones() override;
    std::unique_ptr<AudioCapture> captureMicrophone(const std::optional<QString>& deviceID,
                                                    SampleHandler handler, LossHandler onLost) override;
    std::expected<std::unique_ptr<AudioCapture>, RecordingError>
    captureSystemAudio(SampleHandler handler, LossHandler onLost) override;

private:
    std::optional<QByteArray> m_server;
};

} // namespace tulvo
