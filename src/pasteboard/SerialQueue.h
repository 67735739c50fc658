#pragma once

// A serial work queue on one thread of its own: work runs one item at a time, in the order it was
// posted. The thread carries the queue's label as its name (cut to the 15 characters Linux keeps),
// so it shows in debuggers and `top -H`.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tulvo {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    // Runs every item still queued (including items they post), then joins the thread. Must not be
    // called from the queue's own thread.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues the work and returns at once. An exception that leaves the work is logged and dropped;
    // the queue keeps running.
    void async(std::function<void()> work);

    // Runs the work on the queue after everything posted before it, and waits for it to finish. An
    // exception that leaves the work is rethrown here. Called from the queue's own thread (from
    // inside a work item) the work runs at once, inline, instead of waiting on itself.
    void sync(const std::function<void()>& work);

    // Whether the caller runs on this queue's thread.
    bool isCurrent() const;

    const std::string& label() const { return label_; }

private:
    void run();

    const std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> items_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tulvo
