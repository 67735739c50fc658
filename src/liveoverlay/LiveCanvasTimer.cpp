#include "liveoverlay/LiveCanvasTimer.h"

namespace tulvo {

struct LiveCanvasTimer::State {
    std::shared_ptr<MainQueue> queue;
    const Lifetime* owner = nullptr;
    double interval = 0;
    bool repeats = false;
    bool valid = true;
    Cancellable pending;
    std::function<void()> tick;
};

LiveCanvasTimer LiveCanvasTimer::start(const std::shared_ptr<MainQueue>& queue, const Lifetime& owner,
                                       double interval, bool repeats, std::function<void()> tick)
{
    auto state = std::make_shared<State>();
    state->queue = queue;
    state->owner = &owner;
    state->interval = interval;
    state->repeats = repeats;
    state->tick = std::move(tick);
    schedule(state);
    return LiveCanvasTimer(std::move(state));
}

void LiveCanvasTimer::schedule(const std::shared_ptr<State>& state)
{
    // The work holds the state weakly: once every handle has let go, nothing is left to run. The
    // owner's lifetime guards the owner itself (and the reference to it).
    std::weak_ptr<State> weak = state;
    state->pending = state->queue->after(state->interval, *state->owner, [weak] {
        const std::shared_ptr<State> held = weak.lock();
        if (!held || !held->valid) return;
        if (!held->repeats) held->valid = false;
        // Copied: the tick may replace the timer that runs it.
        const std::function<void()> tick = held->tick;
        tick();
        if (held->valid && held->repeats) schedule(held);
    });
}

void LiveCanvasTimer::invalidate()
{
    if (!m_state) return;
    m_state->valid = false;
    m_state->pending.cancel();
}

bool LiveCanvasTimer::isValid() const
{
    return m_state && m_state->valid;
}

} // namespace tulvo
