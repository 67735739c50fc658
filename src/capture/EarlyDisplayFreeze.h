#pragma once

// The grab of one display, started off the main thread the moment a region capture begins, so the
// screen is frozen as it was when the user asked. The session waits for it a short while, or takes
// the result later on the main thread when it lands. Once the grab has finished (well or not) the
// freeze stays done and its result never changes; any number of waits and handlers see it.
//
// Its picture is the session's picture of that display: grabSession() hands the session every
// display grabbed once, taking this one from the freeze instead of grabbing it a second time.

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

class EarlyDisplayFreeze : public std::enable_shared_from_this<EarlyDisplayFreeze> {
public:
    using Result = std::optional<CapturedDisplay>;
    using Handler = std::function<void(const Result&)>;

    // The pictures of one session: the displays that could be grabbed, in the desktop's order, and
    // how many displays there were.
    struct SessionPictures {
        std::vector<CapturedDisplay> displays;
        std::size_t screenCount = 0;
    };
    using SessionHandler = std::function<void(const SessionPictures&)>;

    // Starts grabbing `screen` through `capturer` on `executor` and returns at once; the grab writes
    // its timing line through the capturer. Handlers run on `mainQueue`. `executor` must outlive
    // the freeze's work.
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

    // Reads the displays again and grabs each of them once, off the main thread: the other displays
    // together, this freeze's display not at all (its picture is the freeze's, waited for without
    // blocking a thread) unless the freeze failed or the display moved since. `done` gets the
    // session's pictures on the main thread; never once `owner` has ended. Returns at once.
    void grabSession(const Lifetime& owner, SessionHandler done);

    bool isDone() const;

private:
    using Continuation = std::function<void(const Result&)>;

    EarlyDisplayFreeze(std::shared_ptr<DisplayCapturing> capturer, CaptureScreen screen,
                       BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue);
    void finish(Result result);
    // Runs `continuation` with the result on the thread that finishes the grab, or at once on this
    // thread when it has finished already.
    void whenDone(Continuation continuation);

    std::shared_ptr<DisplayCapturing> m_capturer;
    const CaptureScreen m_screen;
    BackgroundExecutor& m_executor;
    std::shared_ptr<MainQueue> m_mainQueue;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_finished;
    bool m_done = false;
    Result m_captured;
    std::vector<Continuation> m_continuations;
};

} // namespace tulvo
