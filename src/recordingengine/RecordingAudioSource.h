#pragma once

// A sound a screen recording takes besides the picture: the system's sound or the microphone. The
// audio engine implements it over the sound server; tests feed buffers by hand.

#include "recordingtypes/MediaSamples.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

// A running capture. Destroying it stops it: when the destructor returns no handler runs any more.
class RecordingAudioStream {
public:
    virtual ~RecordingAudioStream() = default;

protected:
    RecordingAudioStream() = default;
    RecordingAudioStream(const RecordingAudioStream&) = default;
    RecordingAudioStream& operator=(const RecordingAudioStream&) = default;
};

class RecordingAudioSource {
public:
    // Receives each buffer on the capture's own thread, one at a time, stamped on the recording's
    // monotonic clock.
    using BufferHandler = std::function<void(AudioSample sample)>;
    // Called once on the capture's own thread when the capture ends by itself (the sound server went
    // away), with the reason; no buffer follows.
    using LossHandler = std::function<void(const QString& reason)>;

    virtual ~RecordingAudioSource() = default;

    // Whether there is a device to record from now (there is no permission to ask for).
    virtual bool isAvailable() = 0;
    // Starts capturing; the reason when it cannot, and then no handler is ever called.
    virtual std::expected<std::unique_ptr<RecordingAudioStream>, RecordingError>
    start(BufferHandler onBuffer, LossHandler onLost) = 0;

protected:
    RecordingAudioSource() = default;
    RecordingAudioSource(const RecordingAudioSource&) = default;
    RecordingAudioSource& operator=(const RecordingAudioSource&) = default;
};

} // namespace tulvo
