#pragma once

// The injected source of time: wall-clock time, time since boot, waiting and delayed work.
// Everything that reads "now" or waits takes a Clock so tests can drive time by hand.

#include "core/ClipItem.h"
#include "core/Lifetime.h"

#include <expected>
#include <functional>
#include <memory>
#include <stop_token>

namespace tulvo {

// The error of a wait that was cut short by its stop token.
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};

// Handle on one piece of scheduled work. Copies share the same cancel action; dropping a handle
// without calling cancel() cancels nothing. A default-made handle cancels nothing.
class Cancellable {
public:
    Cancellable() = default;
    explicit Cancellable(std::function<void()> action);

    // Callable from any thread, any number of times.
    void cancel() const;

private:
    std::shared_ptr<const std::function<void()>> m_action;
};

// Durations are seconds as doubles; zero or negative means "as soon as possible".
class Clock {
public:
    virtual ~Clock() = default;

    // Current wall-clock time, seconds since 1970-01-01 UTC.
    virtual TimePoint now() const = 0;
    // Seconds since the machine started.
    virtual double uptime() const = 0;
    // Blocks for the duration; returns Cancelled at once when the stop token is (or becomes) triggered.
    virtual std::expected<void, Cancelled> sleep(double seconds, std::stop_token stop) const = 0;
    // Runs the work once after the duration, on some other thread, unless cancelled first.
    virtual Cancellable schedule(double after, std::function<void()> work) const = 0;
    // As above, unless `owner` has ended before the work starts.
    Cancellable schedule(double after, const Lifetime& owner, std::function<void()> work) const
    {
        return schedule(after, owner.bind(std::move(work)));
    }

protected:
    Clock() = default;
    Clock(const Clock&) = default;
    Clock& operator=(const Clock&) = default;
};

// The real clock. Delays run on the monotonic clock; scheduled work runs on a background thread of
// this clock's own (started by the first schedule), one item at a time in deadline order, so work
// items should be short. Destroying the clock drops the work still pending and waits for the item
// under way, unless it is destroyed from inside that item.
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    TimePoint now() const override;
    double uptime() const override;
    std::expected<void, Cancelled> sleep(double seconds, std::stop_token stop) const override;
    using Clock::schedule;
    Cancellable schedule(double after, std::function<void()> work) const override;

private:
    class TimerQueue;
    std::shared_ptr<TimerQueue> m_timers;
};

} // namespace tulvo
