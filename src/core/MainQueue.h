#pragma once

// Work that must run on the application's main thread, at once or after a delay. Everything that
// waits on the main thread schedules a block here instead of sleeping; tests drive it by hand.

#include <functional>

namespace tulvo {

class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Runs `work` on the main thread after the current event has been handled.
    virtual void async(std::function<void()> work) = 0;
    // Runs `work` on the main thread `seconds` from now (zero or less: as async).
    virtual void asyncAfter(double seconds, std::function<void()> work) = 0;

protected:
    MainQueue() = default;
    MainQueue(const MainQueue&) = default;
    MainQueue& operator=(const MainQueue&) = default;
};

} // namespace tulvo
