#include "platform/atspi/AtspiThread.h"

// GLib's headers use names Qt defines as keywords.
#pragma push_macro("signals")
#pragma push_macro("slots")
#undef signals
#undef slots
#include <atspi/atspi.h>
#pragma pop_macro("slots")
#pragma pop_macro("signals")

namespace tulvo {

namespace {
thread_local AtspiThread* currentThread = nullptr;
} // namespace

AtspiThread::AtspiThread()
    : m_context(g_main_context_new()), m_spare(g_main_context_new()), m_thread([this] { run(); })
{
}

AtspiThread::~AtspiThread()
{
    {
        std::scoped_lock lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    g_main_context_unref(m_spare);
    g_main_context_unref(m_context);
}

void AtspiThread::post(std::function<void()> job)
{
    {
        std::scoped_lock lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool AtspiThread::connect()
{
    if (m_connected) return true;
    // A failed start leaves the library marked as started without a connection, and any later call
    // would end the process: start over from scratch.
    if (atspi_is_initialized()) atspi_exit();
    const int result = atspi_init();
    if (result != 0 && result != 1) {
        atspi_exit();
        return false;
    }
    atspi_set_main_context(m_context);
    m_connected = true;
    return true;
}

void AtspiThread::setTimeout(int milliseconds)
{
    atspi_set_timeout(milliseconds, -1);
}

AtspiThread* AtspiThread::current()
{
    return currentThread;
}

void AtspiThread::run()
{
    currentThread = this;
    g_main_context_push_thread_default(m_context);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            if (m_jobs.empty()) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // What the bus told meanwhile (applications that came or went) first.
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        job();
        // The library attaches the direct connections it opens to some applications (those that
        // offer one) to GLib's default context, the main thread's: bring them back here.
        if (m_connected) {
            atspi_set_main_context(m_spare);
            atspi_set_main_context(m_context);
        }
    }
    if (m_connected) atspi_exit();
    g_main_context_pop_thread_default(m_context);
    currentThread = nullptr;
}

} // namespace tulvo
