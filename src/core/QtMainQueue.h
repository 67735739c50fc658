#pragma once

// The main queue of a Qt application: work runs in the thread of the application object; delays
// are measured by the clock the queue is made with (the clock's thread waits, then hands the work
// to the event loop). The queue holds the clock; the clock's pending work never holds the queue.

#include "core/MainQueue.h"

#include <memory>

namespace tulvo {

class QtMainQueue final : public MainQueue {
public:
    explicit QtMainQueue(std::shared_ptr<const Clock> clock);

    using MainQueue::async;
    void async(std::function<void()> work) override;

protected:
    Cancellable scheduleOnMain(double seconds, std::function<void()> work) override;

private:
    std::shared_ptr<const Clock> m_clock;
};

} // namespace tulvo
