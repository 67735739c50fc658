#pragma once

// What the pointer and keystroke effects open from the desktop: a watcher of clicks anywhere, a
// listen-only watcher of keys and modifiers, and the probe that tells whether a password may be typed
// now. Each is opened when an effect starts watching and let go when it stops. The desktop's services
// bundle implements it.
//
// Main thread.

#include <memory>

namespace tulvo {

class Clock;
class KeyEventMonitoring;
class MainQueue;
class PasswordEntryProbing;

class PointerEffectsPlatform {
public:
    virtual ~PointerEffectsPlatform() = default;

    // Reports the presses of the pointer's buttons, whoever has the focus; none where the desktop
    // cannot tell them.
    virtual std::unique_ptr<KeyEventMonitoring> makeClickWatcher(std::shared_ptr<MainQueue> mainQueue,
                                                                 std::shared_ptr<const Clock> clock) = 0;
    // Reports key presses and each change of the held modifiers; none where the keyboard cannot be
    // watched.
    virtual std::unique_ptr<KeyEventMonitoring> makeModifierMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                                    std::shared_ptr<const Clock> clock) = 0;
    // Whether a password may be typed now (another program holds the keyboard, or the focused field is
    // one); none: it cannot be told, and nothing typed is shown anywhere. The X11 probe keeps a
    // connection of its own for as long as it lives.
    virtual std::shared_ptr<PasswordEntryProbing> makePasswordEntryProbe() = 0;

protected:
    PointerEffectsPlatform() = default;
    PointerEffectsPlatform(const PointerEffectsPlatform&) = default;
    PointerEffectsPlatform& operator=(const PointerEffectsPlatform&) = default;
};

} // namespace tulvo
