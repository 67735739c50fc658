#pragma once

// The user's own turns of a scroll wheel, wherever the pointer is and whoever holds a grab: a
// scrolling capture by hand tells the end of a document (turns that move nothing) from a pause (no
// turns). Observing only: the turns still reach whoever they are for.

#include "core/Subscription.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class MainQueue;

class ScrollWheelTurnWatching {
public:
    virtual ~ScrollWheelTurnWatching() = default;

    // Calls `onTurn` through `mainQueue` for every notch turned (up, down or sideways) until the
    // subscription ends (nothing is called after that). None when the desktop cannot report them.
    virtual std::optional<Subscription> watchTurns(std::shared_ptr<MainQueue> mainQueue,
                                                   std::function<void()> onTurn) = 0;

protected:
    ScrollWheelTurnWatching() = default;
    ScrollWheelTurnWatching(const ScrollWheelTurnWatching&) = default;
    ScrollWheelTurnWatching& operator=(const ScrollWheelTurnWatching&) = default;
};

} // namespace tulvo
