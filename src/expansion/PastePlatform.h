#pragma once

// What pasting and text expansion open from the desktop: the poster of key events into the application
// in front, the running applications and the watcher of typed keys. The desktop's services bundle
// implements it; what it opens may rely on the bundle, so whoever keeps an opened service keeps the
// bundle too.
//
// Main thread.

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class ApplicationControl;
class Clock;
class EventPosting;
class KeyEventMonitoring;
class MainQueue;

class PastePlatform {
public:
    virtual ~PastePlatform() = default;

    // Posting keys into the application in front; delays run on `clock` and `mainQueue`.
    virtual std::expected<std::unique_ptr<EventPosting>, QString>
    openEventPoster(std::shared_ptr<const Clock> clock, std::shared_ptr<MainQueue> mainQueue) = 0;
    // The running applications: which is in front, activating one.
    virtual std::expected<std::unique_ptr<ApplicationControl>, QString> openApplicationControl() = 0;
    // The watcher of typed keys; it recognises the keys this bundle's poster posts.
    virtual std::unique_ptr<KeyEventMonitoring> makeKeyMonitor(std::shared_ptr<MainQueue> mainQueue,
                                                               std::shared_ptr<const Clock> clock) = 0;
};

} // namespace tulvo
