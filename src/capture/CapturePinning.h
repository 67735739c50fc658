#pragma once

// Opening a pin of a capture: the card's pin and the selection overlay's pin end here. The
// application's pins answer it; a build without pins gives none, and nothing offers a pin then.
//
// Main thread.

namespace tulvo {

struct CaptureCardPin;

class CapturePinning {
public:
    virtual ~CapturePinning() = default;
    virtual void pinCapture(const CaptureCardPin& pin) = 0;

protected:
    CapturePinning() = default;
    CapturePinning(const CapturePinning&) = default;
    CapturePinning& operator=(const CapturePinning&) = default;
};

} // namespace tulvo
