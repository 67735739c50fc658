#pragma once

// What screen recording asks of the desktop: a stream of the displays' frames, which the recording
// engine reads, and the multimedia module the camera bubble's cameras come from. The desktop's
// services bundle implements it.
//
// Main thread.

#include <memory>

namespace tulvo {

class LoadedMultimedia;
class ScreenFrameSource;

class ScreenRecordingDesktop {
public:
    virtual ~ScreenRecordingDesktop() = default;

    // A stream of a display's frames; none: the desktop's frames cannot be streamed here.
    virtual std::shared_ptr<ScreenFrameSource> makeScreenFrameSource() = 0;
    // The cameras (and players), loaded on first use; none: not in this build (no camera opens).
    virtual std::shared_ptr<LoadedMultimedia> multimedia() = 0;

protected:
    ScreenRecordingDesktop() = default;
    ScreenRecordingDesktop(const ScreenRecordingDesktop&) = default;
    ScreenRecordingDesktop& operator=(const ScreenRecordingDesktop&) = default;
};

} // namespace tulvo
