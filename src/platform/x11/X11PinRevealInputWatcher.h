#pragma once

// The Ctrl keys and the pointer's motion as the one input watcher of the display sees them, whoever
// has the focus. Only observes; nothing is grabbed.

#include "platform/PinRevealInputWatching.h"

#include <memory>

namespace tulvo {

class MainQueue;
class X11InputWatcher;

class X11PinRevealInputWatcher final : public PinRevealInputWatching {
public:
    // `watcher` must outlive this object and every subscription made through it.
    X11PinRevealInputWatcher(X11InputWatcher& watcher, std::shared_ptr<MainQueue> mainQueue);

    std::optional<Subscription> watchControlKey(std::function<void(bool held)> onChange) override;
    std::optional<Subscription> watchPointerMotion(std::function<void()> onMoved) override;

private:
    X11InputWatcher& m_watcher;
    std::shared_ptr<MainQueue> m_mainQueue;
};

} // namespace tulvo
