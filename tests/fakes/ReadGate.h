#pragma once

// Holds the reads of a fake clipboard until the test opens the gate, as a clipboard owner that is
// slow to answer does, and lets the test wait until a read is being held. Any thread.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tulvo {

class ReadGate {
public:
    // Reads that start from now on wait.
    void close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }

    // Lets the held reads and every later one through.
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = false;
        }
        changed_.notify_all();
    }

    // Waits until at least one read is held; false after `seconds` of real time.
    bool waitForHeldRead(double seconds = 20.0)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return held_ > 0; });
    }

    int heldReads() const
    {
        std::lock_guard lock(mutex_);
        return held_;
    }

    // Called by a fake at the start of each read.
    void pass()
    {
        std::unique_lock lock(mutex_);
        if (!closed_) return;
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !closed_; });
        --held_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    int held_ = 0;
};

} // namespace tulvo
