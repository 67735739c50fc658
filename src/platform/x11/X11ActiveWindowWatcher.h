#pragma once

// The active window on X11: property notices of the root window's _NET_ACTIVE_WINDOW, which the
// window manager sets whenever the active window changes, as the shared connection's event thread
// routes them. Each change reaches the callback on the main thread through the main queue; none
// arrives after stop().

#include "platform/ActiveWindowWatching.h"

#include <memory>

namespace tulvo {

class MainQueue;
class X11Connection;

class X11ActiveWindowWatcher final : public ActiveWindowWatching {
public:
    // Watches the display of `connection` once started; without a connection (or with a broken one)
    // it cannot start.
    X11ActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<X11Connection> connection);
    ~X11ActiveWindowWatcher() override;

    X11ActiveWindowWatcher(const X11ActiveWindowWatcher&) = delete;
    X11ActiveWindowWatcher& operator=(const X11ActiveWindowWatcher&) = delete;

    bool start(std::function<void()> onChange) override;
    void stop() override;

    struct Session;

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<X11Connection> m_connection;
    std::unique_ptr<Session> m_session;
};

} // namespace tulvo
