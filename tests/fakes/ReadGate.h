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
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }

    // Lets the held reads and every later one through.
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = false;
        }
        m_changed.notify_all();
    }

    // Waits until at least one read is held; false after `seconds` of real time.
    bool waitForHeldRead(double seconds = 20.0)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_held > 0; });
    }

    int heldReads() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

    // Called by a fake at the start of each read.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        if (!m_closed) return;
        ++m_held;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_closed; });
        --m_held;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_held = 0;
};

} // namespace tulvo
