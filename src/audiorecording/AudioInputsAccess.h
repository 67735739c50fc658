#pragma once

// The desktop's sound sources as other features reach them: a screen recording records the system
// audio and the microphone through the same sources as audio-only recording. Offered by the module
// that records sound alone.
//
// Main thread.

#include <memory>

namespace tulvo {

class AudioInputs;

class AudioInputsAccess {
public:
    virtual ~AudioInputsAccess() = default;
    // Shared: a recording's sources keep them while its engine ends on its own queue.
    virtual std::shared_ptr<AudioInputs> audioInputs() const = 0;

protected:
    AudioInputsAccess() = default;
    AudioInputsAccess(const AudioInputsAccess&) = default;
    AudioInputsAccess& operator=(const AudioInputsAccess&) = default;
};

} // namespace tulvo
