#pragma once

// The grab of one display, started off the main thread the moment a region capture begins, so the
// screen is frozen as it was when the user asked. The session waits for it a short while, or takes
// the result later on the main thread when it lands. Once the grab has finished (well or not) the
// freeze stays done and its result never changes; any number of waits and handlers see it.

#include "platform/DisplayCapturing.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Lifetime;
class MainQueue;

// How long a region capture waits for its early freeze before it opens its overlays without it.
inline constexpr std::chrono::milliseconds kEarlyFreezeWait{80};

class EarlyDisplayFreeze {
public:
    using Result = std::optional<CapturedDisplay>;
    using Handler = std::function<void(const Result&)>;

    // Starts grabbing `screen` through `capturer` on `executor` and returns at once; the grab writes
    // its timing line through the capturer. Handlers run on `mainQueue`.
    static std::shared_ptr<EarlyDisplayFreeze> begin(std::shared_ptr<DisplayCapturing> capturer,
                                                     CaptureScreen screen, BackgroundExecutor& executor,
                                                     std::shared_ptr<MainQueue> mainQueue);

    EarlyDisplayFreeze(const EarlyDisplayFreeze&) = delete;
    EarlyDisplayFreeze& operator=(const EarlyDisplayFreeze&) = delete;

    // Blocks the calling thread until the grab has finished or `deadline` has passed. Nothing when the
    // deadline came first or the grab failed.
    Result wait(std::chrono::steady_clock::time_point deadline) const;

    // Calls `handler` with the grab's result on the main thread once the grab has finished, on a later
    // turn of the main queue when it already has; never once `owner` has ended. Returns at once.
    void onCompletion(const Lifetime& owner, Handler handler);

    bool isDone() const;

private:
    explicit EarlyDisplayFreeze(std::shared_ptr<MainQueue> mainQueue);
    void finish(Result result);

    std::shared_ptr<MainQueue> m_mainQueue;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_finished;
    bool m_done = false;
    Result m_captured;
    std::vector<Handler> m_waiting;
};

} // namespace tulvo
