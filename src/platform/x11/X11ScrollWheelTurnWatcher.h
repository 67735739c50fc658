#pragma once

// Wheel turns from the display's one input watcher: XInput 2 raw presses of buttons 4 to 7, which
// come whoever has the focus or holds the pointer grab. Keeps the watcher alive while it lives.

#include "platform/ScrollWheelTurnWatching.h"

#include <memory>

namespace tulvo {

class X11InputWatcher;

class X11ScrollWheelTurnWatcher final : public ScrollWheelTurnWatching {
public:
    explicit X11ScrollWheelTurnWatcher(std::shared_ptr<X11InputWatcher> watcher);

    std::optional<Subscription> watchTurns(std::shared_ptr<MainQueue> mainQueue,
                                           std::function<void()> onTurn) override;

    // Whether raw button `button` is a notch of a scroll wheel.
    static bool isWheelButton(std::uint32_t button) { return button >= 4 && button <= 7; }

private:
    std::shared_ptr<X11InputWatcher> m_watcher;
};

} // namespace tulvo
