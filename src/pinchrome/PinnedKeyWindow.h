#pragma once

// A pin's own window as the chrome sees it. A pin shown without taking the keyboard refuses to take
// it passively (its key-focus gate) until the user clicks it; whatever the user presses on the chrome
// (a button, the drag strip, a card pin) lifts that refusal before asking for the keyboard. The pin
// window implements this. Main thread.

#include "pin/PinnedContentKeyRouting.h"

namespace tulvo {

class PinnedKeyWindow {
public:
    virtual ~PinnedKeyWindow() = default;
    virtual PinnedContentKeyFocusGate& keyFocusGate() = 0;

protected:
    PinnedKeyWindow() = default;
    PinnedKeyWindow(const PinnedKeyWindow&) = default;
    PinnedKeyWindow& operator=(const PinnedKeyWindow&) = default;
};

} // namespace tulvo
