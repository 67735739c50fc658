#pragma once

// How the application controls the clipboard monitor. Nothing here fails.

#include "core/CaptureConfig.h"

namespace tulvo {

class ClipCapturing {
public:
    virtual ~ClipCapturing() = default;

    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Looks at the clipboard at once.
    virtual void pollNow() = 0;
    virtual void shutdown() = 0;
    // New capture settings.
    virtual void apply(const CaptureConfig& config) = 0;

protected:
    ClipCapturing() = default;
    ClipCapturing(const ClipCapturing&) = default;
    ClipCapturing& operator=(const ClipCapturing&) = default;
};

} // namespace tulvo
