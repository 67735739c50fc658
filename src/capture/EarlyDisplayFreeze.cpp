#include "capture/EarlyDisplayFreeze.h"

#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"

namespace tulvo {

EarlyDisplayFreeze::EarlyDisplayFreeze(std::shared_ptr<DisplayCapturing> capturer, CaptureScreen screen,
                                       BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue)
    : m_capturer(std::move(capturer)), m_screen(std::move(screen)), m_executor(executor),
      m_mainQueue(std::move(mainQueue))
{
}

std::shared_ptr<EarlyDisplayFreeze> EarlyDisplayFreeze::begin(std::shared_ptr<DisplayCapturing> capturer,
                                                              CaptureScreen screen,
                                                              BackgroundExecutor& executor,
                                                              std::shared_ptr<MainQueue> mainQueue)
{
    std::shared_ptr<EarlyDisplayFreeze> freeze(
        new EarlyDisplayFreeze(std::move(capturer), std::move(screen), executor, std::move(mainQueue)));
    // The work holds the freeze (and with it the capturer): a session that gives up waiting may drop
    // it while the grab still runs.
    executor.post([freeze] {
        Result result;
        // A capturer that fails before it could grab still ends the freeze.
        struct Finish {
            EarlyDisplayFreeze& freeze;
            Result& result;
            ~Finish() { freeze.finish(std::move(result)); }
        } finish{*freeze, result};
        auto grabs = freeze->m_capturer->grab({freeze->m_screen});
        if (!grabs.empty()) result = std::move(grabs.front().capture);
    });
    return freeze;
}

void EarlyDisplayFreeze::finish(Result result)
{
    std::vector<Continuation> continuations;
    Result captured;
    {
        std::lock_guard lock(m_mutex);
        m_captured = std::move(result);
        m_done = true;
        continuations.swap(m_continuations);
        captured = m_captured;
    }
    m_finished.notify_all();
    for (auto& continuation : continuations)
        continuation(captured);
}

void EarlyDisplayFreeze::whenDone(Continuation continuation)
{
    Result captured;
    {
        std::lock_guard lock(m_mutex);
        if (!m_done) {
            m_continuations.push_back(std::move(continuation));
            return;
        }
        captured = m_captured;
    }
    continuation(captured);
}

EarlyDisplayFreeze::Result EarlyDisplayFreeze::wait(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    if (!m_finished.wait_until(lock, deadline, [this] { return m_done; })) return std::nullopt;
    return m_captured;
}

void EarlyDisplayFreeze::onCompletion(const Lifetime& owner, Handler handler)
{
    whenDone([mainQueue = m_mainQueue, bound = Handler(owner.bind(std::move(handler)))](
                 const Result& captured) { mainQueue->async([bound, captured] { bound(captured); }); });
}

void EarlyDisplayFreeze::grabSession(const Lifetime& owner, SessionHandler done)
{
    // Bound here, on the main thread; the grabs hold the freeze, never the owner.
    SessionHandler bound = owner.bind(std::move(done));
    m_executor.post([self = shared_from_this(), bound = std::move(bound)] {
        const std::vector<CaptureScreen> targets = self->m_capturer->screens();
        std::vector<CaptureScreen> others;
        for (const CaptureScreen& target : targets)
            if (target != self->m_screen) others.push_back(target);
        auto grabbed = std::make_shared<std::vector<DisplayGrab>>();
        if (!others.empty()) *grabbed = self->m_capturer->grab(others);
        // The freeze's display is taken from it once it lands, on whichever thread that is.
        self->whenDone([self, targets, grabbed, bound](const Result& frozen) {
            SessionPictures pictures;
            pictures.screenCount = targets.size();
            std::size_t next = 0;
            for (const CaptureScreen& target : targets) {
                if (target != self->m_screen) {
                    if (next < grabbed->size() && (*grabbed)[next].capture)
                        pictures.displays.push_back(std::move(*(*grabbed)[next].capture));
                    ++next;
                    continue;
                }
                if (frozen) {
                    pictures.displays.push_back(*frozen);
                    continue;
                }
                // The freeze failed: this display has no picture yet, so it is grabbed now.
                if (auto retried = self->m_capturer->capture(target))
                    pictures.displays.push_back(std::move(*retried));
            }
            self->m_mainQueue->async([bound, pictures = std::move(pictures)] { bound(pictures); });
        });
    });
}

bool EarlyDisplayFreeze::isDone() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

} // namespace tulvo
