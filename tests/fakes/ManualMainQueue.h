#pragma once

// A main queue that runs its work on the test's thread when the test says so: delayed work (after())
// when the manual clock is advanced past its deadline, immediate work at the next advance (of any amount,
// zero included) or at runPending().

#include "core/MainQueue.h"
#include "fakes/ManualClock.h"

#include <functional>
#include <memory>

namespace tulvo {

class ManualMainQueue final : public MainQueue {
public:
    explicit ManualMainQueue(std::shared_ptr<ManualClock> clock) : m_clock(std::move(clock)) {}

    using MainQueue::async;
    void async(std::function<void()> work) override { m_clock->schedule(0, std::move(work)); }

    // Runs the work that is due now.
    void runPending() { m_clock->advance(0); }

    ManualClock& clock() { return *m_clock; }

protected:
    // The clock runs its work on the advancing (test) thread and checks cancellation right before.
    Cancellable scheduleOnMain(double seconds, std::function<void()> work) override
    {
        return m_clock->schedule(seconds, std::move(work));
    }

private:
    std::shared_ptr<ManualClock> m_clock;
};

} // namespace tulvo
