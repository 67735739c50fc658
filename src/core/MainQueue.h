#pragma once

// Work that must run on the application's main thread, at once or after a delay. Everything that
// waits on the main thread schedules a block here instead of sleeping; tests drive it by hand.
//
// Work that touches its owner goes through the overloads that take the owner's Lifetime, so it
// never runs once the owner is gone. The plain form is for work that holds everything it uses.

#include "core/Clock.h"
#include "core/Lifetime.h"

#include <functional>
#include <memory>

namespace tulvo {

class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Runs `work` on the main thread after the current event has been handled.
    virtual void async(std::function<void()> work) = 0;

    // As above, unless `owner` has ended by then.
    void async(const Lifetime& owner, std::function<void()> work) { async(owner.bind(std::move(work))); }

    // The one way to wait: runs `work` on the main thread once the queue's clock (the injected one,
    // so tests move time by hand) has moved `seconds` on; zero, negative or NaN means "as soon as
    // possible", never inside this call.
    //  - Thread: callable from any thread; the work always runs on the main thread.
    //  - Cancellation: after cancel() on the returned handle returns, the work never starts (it may
    //    already be under way when cancel() comes from another thread). Dropping the handle cancels
    //    nothing.
    //  - Lifetime: the work never starts once `owner` has ended, so a raw `this` inside it is safe.
    Cancellable after(double seconds, const Lifetime& owner, std::function<void()> work)
    {
        return scheduleOnMain(seconds, owner.bind(std::move(work)));
    }

protected:
    MainQueue() = default;
    MainQueue(const MainQueue&) = default;
    MainQueue& operator=(const MainQueue&) = default;

    // Waits on the queue's clock, then runs `work` on the main thread unless the handle was
    // cancelled by then (checked on the main thread, right before the work).
    virtual Cancellable scheduleOnMain(double seconds, std::function<void()> work) = 0;
};

// A callback for any thread that hands its argument to `work` on the main thread, unless `owner` has
// ended by then. The callback holds the queue and the bound work, never the owner itself.
template <typename Argument, typename Work>
std::function<void(Argument)> onMainThread(std::shared_ptr<MainQueue> mainQueue, const Lifetime& owner,
                                           Work work)
{
    return [mainQueue = std::move(mainQueue), bound = owner.bind(std::move(work))](Argument value) {
        mainQueue->async([bound, value]() mutable { bound(value); });
    };
}

} // namespace tulvo
