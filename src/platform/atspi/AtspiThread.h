#pragma once

// The thread that talks to libatspi. The library keeps one connection and all of its state per
// process, is not safe to use from several threads, and attaches itself to GLib's default main
// context (the main thread's event loop here); so every AT-SPI call runs on this thread, with a main
// context of its own that the connection is moved to once it is made. The application makes one and
// hands it to everything that asks AT-SPI; it must outlive them and every element they handed out.
// Jobs run in posting order; destruction runs the jobs still queued, closes the connection and ends
// the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using GMainContext = struct _GMainContext;

namespace tulvo {

class AtspiThread {
public:
    AtspiThread();
    ~AtspiThread();
    AtspiThread(const AtspiThread&) = delete;
    AtspiThread& operator=(const AtspiThread&) = delete;

    void post(std::function<void()> job);

    // On the thread only: whether the accessibility bus is connected, connecting when it is not.
    bool connect();
    // On the thread only: how long one call to another application may take.
    void setTimeout(int milliseconds);

    // The AT-SPI thread the caller runs on; null on any other thread.
    static AtspiThread* current();

private:
    void run();

    GMainContext* m_context;
    // Where connections stand for a moment while they are moved back (moving to the context they
    // are said to be on already does nothing).
    GMainContext* m_spare;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    bool m_connected = false;
    std::thread m_thread;
};

} // namespace tulvo
