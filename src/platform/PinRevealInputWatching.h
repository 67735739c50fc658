#pragma once

// The input that finds a fully transparent pin again, whichever window has the keyboard or lies under
// the pointer: the Ctrl key (a transparent pin shows itself while Ctrl is down) and the pointer's
// movement (a transparent pin takes no clicks, so it never sees the pointer itself). Observing
// only: keys and clicks still reach whoever they are for.

#include "core/Subscription.h"

#include <functional>
#include <optional>

namespace tulvo {

class PinRevealInputWatching {
public:
    virtual ~PinRevealInputWatching() = default;

    // Calls `onChange` on the main thread with true when a Ctrl key goes down and false when it comes
    // up, until the subscription ends (nothing is called after that). None when the desktop cannot
    // report keys typed into other programs' windows.
    virtual std::optional<Subscription> watchControlKey(std::function<void(bool held)> onChange) = 0;
    // Calls `onMoved` on the main thread whenever the pointer moves, until the subscription ends;
    // the position is read from the cursor then. None as above.
    virtual std::optional<Subscription> watchPointerMotion(std::function<void()> onMoved) = 0;

protected:
    PinRevealInputWatching() = default;
    PinRevealInputWatching(const PinRevealInputWatching&) = default;
    PinRevealInputWatching& operator=(const PinRevealInputWatching&) = default;
};

} // namespace tulvo
