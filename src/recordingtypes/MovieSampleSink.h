#pragma once

// Where a screen recording's samples go: the movie writer takes the frames of the picture and the
// buffers of the system's sound and of the microphone, all stamped on one monotonic clock, and the
// moments the recording was paused and resumed on that clock, so that a pause leaves no gap in any
// of its tracks. Called from the recording's one sample thread, in the order things happened.

#include "recordingtypes/MediaSamples.h"

#include <cstdint>

namespace tulvo {

class MovieSampleSink {
public:
    virtual ~MovieSampleSink() = default;

    virtual void appendVideo(VideoSample sample) = 0;
    virtual void appendSystemAudio(AudioSample sample) = 0;
    virtual void appendMicrophone(AudioSample sample) = 0;
    // The recording stopped taking samples at `atNanoseconds` and took them again at the second
    // call's time.
    virtual void markPause(std::int64_t atNanoseconds) = 0;
    virtual void markResume(std::int64_t atNanoseconds) = 0;
};

} // namespace tulvo
