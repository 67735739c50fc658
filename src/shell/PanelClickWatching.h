#pragma once

// What the panel's window opens from the desktop: a watcher of clicks anywhere, of its own, whose
// mouse-down events close the panel when they land outside it. The desktop's services bundle
// implements it.
//
// Main thread.

#include <memory>

namespace tulvo {

class Clock;
class KeyEventMonitoring;
class MainQueue;

class PanelClickWatching {
public:
    virtual ~PanelClickWatching() = default;
    virtual std::unique_ptr<KeyEventMonitoring> makeClickWatcher(std::shared_ptr<MainQueue> mainQueue,
                                                                 std::shared_ptr<const Clock> clock) = 0;

protected:
    PanelClickWatching() = default;
    PanelClickWatching(const PanelClickWatching&) = default;
    PanelClickWatching& operator=(const PanelClickWatching&) = default;
};

} // namespace tulvo
