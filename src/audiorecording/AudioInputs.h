#pragma once

// The sound sources of the desktop: the microphones (capture devices that are not the monitor of an
// output) and the system audio (the monitor of the default output). The Linux implementation is
// PulseAudioInputs; tests use an in-memory double.

#include "recordingtypes/MediaSamples.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

struct AudioInputDevice {
    QString id;
    QString name;

    bool operator==(const AudioInputDevice&) const = default;
};

// A running capture. Destroying it stops it: once the destructor returns the handler is not called
// again.
class AudioCapture {
public:
    virtual ~AudioCapture() = default;
};

class AudioInputs {
public:
    // Called on the capture's own thread with each buffer, stamped on the monotonic clock with when
    // its first frame was captured (heard, for an output's monitor) by the sound server's own timing
    // of the stream, not by when it arrived: consecutive buffers join without a gap unless sound was
    // lost between them.
    using SampleHandler = std::function<void(AudioSample)>;
    // Called once on the capture's own thread when a running capture ends by itself (the sound server
    // went away or ended the stream), with the reason for the log; no buffer comes after it.
    using LossHandler = std::function<void(const QString& reason)>;

    virtual ~AudioInputs() = default;

    // The microphones, in the order the sound server lists them.
    virtual std::vector<AudioInputDevice> microphones() = 0;
    // Captures the microphone `deviceID`, or the default input when none is given or no device has that
    // id; null when no microphone can be opened.
    virtual std::unique_ptr<AudioCapture> captureMicrophone(const std::optional<QString>& deviceID,
                                                            SampleHandler handler, LossHandler onLost) = 0;
    // Captures what the default output plays.
    virtual std::expected<std::unique_ptr<AudioCapture>, RecordingError>
    captureSystemAudio(SampleHandler handler, LossHandler onLost) = 0;
};

} // namespace tulvo
