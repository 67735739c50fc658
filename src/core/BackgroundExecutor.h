#pragma once

// Where work that must stay off the main thread runs: store calls, clipboard reads, recognition,
// database re-reads. The application makes one executor and hands it to everything that needs it;
// where order matters, a SerialQueue on top of it runs its items one at a time in posting order.
// Tests use a manual executor whose work runs when the test says so.

#include "core/Lifetime.h"

#include <functional>

namespace tulvo {

class BackgroundExecutor {
public:
    virtual ~BackgroundExecutor() = default;

    // Runs `work` once on a background thread, soon. Items may run concurrently and in any order.
    // An exception that leaves the work is logged and dropped. Callable from any thread.
    virtual void post(std::function<void()> work) = 0;

    // As above, unless `owner` has ended before the work starts.
    void post(const Lifetime& owner, std::function<void()> work) { post(owner.bind(std::move(work))); }

protected:
    BackgroundExecutor() = default;
    BackgroundExecutor(const BackgroundExecutor&) = default;
    BackgroundExecutor& operator=(const BackgroundExecutor&) = default;
};

} // namespace tulvo
