#pragma once

// What presentation mode opens from the desktop when it starts: a stream of a display's frames, which
// the magnifier's lens reads. The desktop's services bundle implements it.
//
// Main thread.

#include <memory>

namespace tulvo {

class ScreenFrameSource;

class PresentationFramesPlatform {
public:
    virtual ~PresentationFramesPlatform() = default;
    // None where the desktop's frames cannot be streamed: the lens stays empty.
    virtual std::shared_ptr<ScreenFrameSource> makeScreenFrameSource() = 0;

protected:
    PresentationFramesPlatform() = default;
    PresentationFramesPlatform(const PresentationFramesPlatform&) = default;
    PresentationFramesPlatform& operator=(const PresentationFramesPlatform&) = default;
};

} // namespace tulvo
