#include "capture/EarlyDisplayFreeze.h"

#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"

namespace tulvo {

EarlyDisplayFreeze::EarlyDisplayFreeze(std::shared_ptr<MainQueue> mainQueue)
    : m_mainQueue(std::move(mainQueue))
{
}

std::shared_ptr<EarlyDisplayFreeze> EarlyDisplayFreeze::begin(std::shared_ptr<DisplayCapturing> capturer,
                                                              CaptureScreen screen,
                                                              BackgroundExecutor& executor,
                                                              std::shared_ptr<MainQueue> mainQueue)
{
    std::shared_ptr<EarlyDisplayFreeze> freeze(new EarlyDisplayFreeze(std::move(mainQueue)));
    // The work holds the freeze and the capturer itself: a session that gives up waiting may drop
    // both while the grab still runs.
    executor.post([freeze, capturer = std::move(capturer), screen = std::move(screen)] {
        Result result;
        // A capturer that fails before it could grab still ends the freeze.
        struct Finish {
            EarlyDisplayFreeze& freeze;
            Result& result;
            ~Finish() { freeze.finish(std::move(result)); }
        } finish{*freeze, result};
        auto grabs = capturer->grab({screen});
        if (!grabs.empty()) result = std::move(grabs.front().capture);
    });
    return freeze;
}

void EarlyDisplayFreeze::finish(Result result)
{
    std::vector<Handler> waiting;
    Result captured;
    {
        std::lock_guard lock(m_mutex);
        m_captured = std::move(result);
        m_done = true;
        waiting.swap(m_waiting);
        captured = m_captured;
    }
    m_finished.notify_all();
    for (auto& handler : waiting)
        m_mainQueue->async([handler = std::move(handler), captured] { handler(captured); });
}

EarlyDisplayFreeze::Result EarlyDisplayFreeze::wait(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    if (!m_finished.wait_until(lock, deadline, [this] { return m_done; })) return std::nullopt;
    return m_captured;
}

void EarlyDisplayFreeze::onCompletion(const Lifetime& owner, Handler handler)
{
    Handler bound = owner.bind(std::move(handler));
    Result captured;
    {
        std::lock_guard lock(m_mutex);
        if (!m_done) {
            m_waiting.push_back(std::move(bound));
            return;
        }
        captured = m_captured;
    }
    m_mainQueue->async([bound = std::move(bound), captured] { bound(captured); });
}

bool EarlyDisplayFreeze::isDone() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

} // namespace tulvo
