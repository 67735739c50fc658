#pragma once

// One timer of the live canvas: work run on the main queue after an interval, once or again and again
// until invalidated. Every tick is bound to the owner's Lifetime, so a timer that falls due after its
// owner is gone does nothing; invalidate() stops it at once (also from inside its own tick). Time is
// the main queue's injected clock, so tests move it by hand. Main thread only.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <functional>
#include <memory>

namespace tulvo {

class LiveCanvasTimer {
public:
    // Starts a timer: `tick` runs every `interval` seconds when `repeats`, else once.
    static LiveCanvasTimer start(const std::shared_ptr<MainQueue>& queue, const Lifetime& owner,
                                 double interval, bool repeats, std::function<void()> tick);

    LiveCanvasTimer() = default;

    // No further tick runs. Idempotent.
    void invalidate();
    // Started and neither invalidated nor (a one-shot) fired.
    bool isValid() const;

private:
    struct State;
    explicit LiveCanvasTimer(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    static void schedule(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};

} // namespace tulvo
