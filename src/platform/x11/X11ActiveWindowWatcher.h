#pragma once

// The active window on X11: property notices of the root window's _NET_ACTIVE_WINDOW, which the
// window manager sets whenever the active window changes, read on a connection and thread of their
// own (the events of the shared connection are not this watcher's to read). Each change reaches the
// callback on the main thread through the main queue.

#include "platform/ActiveWindowWatching.h"

#include <QString>

#include <memory>

namespace tulvo {

class MainQueue;

class X11ActiveWindowWatcher final : public ActiveWindowWatching {
public:
    // Watches `display` ($DISPLAY when empty) once started.
    X11ActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue, QString display);
    ~X11ActiveWindowWatcher() override;

    X11ActiveWindowWatcher(const X11ActiveWindowWatcher&) = delete;
    X11ActiveWindowWatcher& operator=(const X11ActiveWindowWatcher&) = delete;

    bool start(std::function<void()> onChange) override;
    void stop() override;

    struct Session;

private:
    std::shared_ptr<MainQueue> mainQueue_;
    QString display_;
    std::unique_ptr<Session> session_;
};

} // namespace tulvo
