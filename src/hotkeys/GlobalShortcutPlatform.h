#pragma once

// What the global shortcuts open from the desktop: the grabs of the shortcut keys and a key watcher of
// their own for the modifier double-taps. The desktop's services bundle implements it.
//
// Main thread.

#include "platform/GlobalHotKeyGrabbing.h"

#include <memory>

namespace tulvo {

class Clock;
class KeyEventMonitoring;
class MainQueue;

class GlobalShortcutPlatform : public virtual HotKeyGrabbingMaking {
public:
    virtual ~GlobalShortcutPlatform() = default;

    // A watcher of its own for the modifier double-taps: it also reports each change of the held
    // modifiers.
    virtual std::unique_ptr<KeyEventMonitoring> makeModifierMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                                    std::shared_ptr<const Clock> clock) = 0;
};

} // namespace tulvo
