#pragma once

// A serial work queue on the application's background executor: work runs one item at a time, in
// the order it was posted, on the executor's threads. While it runs an item the thread carries the
// queue's label as its name (cut to the 15 characters Linux keeps), so it shows in debuggers and
// `top -H`.

#include "core/BackgroundExecutor.h"

#include <functional>
#include <memory>
#include <string>

namespace tulvo {

class SerialQueue {
public:
    // `executor` must outlive the queue.
    SerialQueue(BackgroundExecutor& executor, std::string label);
    // Runs every item still queued (including items they post), then returns: items the executor
    // has not started yet run on the destroying thread. Must not be called from the queue itself.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues the work and returns at once. An exception that leaves the work is logged and dropped;
    // the queue keeps running.
    void async(std::function<void()> work);
    // As above, unless `owner` has ended before the work starts.
    void async(const Lifetime& owner, std::function<void()> work) { async(owner.bind(std::move(work))); }

    // Runs the work on the queue after everything posted before it, and waits for it to finish. An
    // exception that leaves the work is rethrown here. Called from the queue itself (from inside a
    // work item) the work runs at once, inline, instead of waiting on itself.
    void sync(const std::function<void()>& work);

    // Whether the caller runs inside one of this queue's items.
    bool isCurrent() const;

    const std::string& label() const;

private:
    struct State;

    BackgroundExecutor& m_executor;
    std::shared_ptr<State> m_state;
};

} // namespace tulvo
