#pragma once

// Opening a pin of a capture: the card's pin and the selection overlay's pin end here. The pins
// answer it; a build without pins gives none, and nothing offers a pin then. Capture's own dialogs
// put every pin beneath them while they ask, so no pin covers them. The pin a card asks for is
// capture's own description of it (capture/CaptureCardItems.h), which the pins read.
//
// Main thread.

#include "core/Subscription.h"

namespace tulvo {

struct CaptureCardPin;

class CapturePinning {
public:
    virtual ~CapturePinning() = default;
    virtual void pinCapture(const CaptureCardPin& pin) = 0;
    // Every pin goes beneath ordinary windows until the subscription ends; holds may overlap. It may
    // end after the pins are gone.
    [[nodiscard]] virtual Subscription lowerPinsBeneathDialog() = 0;

protected:
    CapturePinning() = default;
    CapturePinning(const CapturePinning&) = default;
    CapturePinning& operator=(const CapturePinning&) = default;
};

} // namespace tulvo
