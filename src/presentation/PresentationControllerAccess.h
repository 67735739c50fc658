#pragma once

// Presentation mode as other features reach it: a screen recording keeps a running presentation's
// drawing in its movie. Offered by the module that runs presentation mode.
//
// Main thread.

namespace tulvo {

class PresentationController;

class PresentationControllerAccess {
public:
    virtual ~PresentationControllerAccess() = default;
    // The mode while the module runs; null before it starts, after it stops and where the screen
    // cannot be captured.
    virtual PresentationController* presentationController() const = 0;
};

} // namespace tulvo
