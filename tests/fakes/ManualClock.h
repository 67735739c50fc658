#pragma once

// A clock that only moves when a test moves it.
//
// Time has two faces, as on a real machine: the wall clock (`now()`, which `setNow` may jump) and a
// monotonic timeline that only `advance` moves. Scheduled work and sleeps are measured on the
// monotonic timeline, so `setNow` never fires anything.
//
// `advance` runs the work that falls due on the calling thread, in deadline order (scheduling order
// among equal deadlines), moving `now()` and `uptime()` to each item's deadline before running it;
// work scheduled by running work runs in the same call when it falls due within the advanced span.
//
// `sleep` really blocks: it returns once `advance` has moved time to or past its deadline (or at once
// for a zero or negative duration, or Cancelled when its stop token fires). A sleeping test therefore
// needs a second thread; `waitForSleepers` lets the test wait until that thread is asleep before it
// advances time.

#include "core/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tulvo {

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint now = 1'700'000'000.0, double uptime = 1000.0);

    TimePoint now() const override;
    double uptime() const override;
    std::expected<void, Cancelled> sleep(double seconds, std::stop_token stop) const override;
    using Clock::schedule;
    Cancellable schedule(double after, std::function<void()> work) const override;

    // Moves time forward (a negative amount counts as zero) and runs what fell due.
    void advance(double seconds);
    // Jumps the wall clock only; pending work and sleepers are not affected.
    void setNow(TimePoint now);
    // Drops every pending item unrun, and from then on drops what is scheduled. Work often holds what
    // holds this clock, so a test that ends with work still pending (a periodic timer, or a result a
    // background thread posts late) lets go of it here.
    void close();

    // Scheduled items that have neither run nor been cancelled.
    int pendingWorkCount() const;
    // Threads currently blocked in sleep().
    int sleeperCount() const;
    // Blocks until at least `count` threads are in sleep(); false after `timeoutSeconds` of real time.
    bool waitForSleepers(int count, double timeoutSeconds = 10.0) const;

private:
    struct Item {
        double due = 0; // on the monotonic timeline
        std::uint64_t seq = 0;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::function<void()> work;
    };

    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_changed;
    TimePoint m_wallAtStart;
    double m_uptimeAtStart;
    double m_elapsed = 0; // monotonic time advanced so far
    mutable std::vector<Item> m_items;
    mutable std::uint64_t m_nextSeq = 0;
    mutable int m_sleepers = 0;
    bool m_closed = false;
};

} // namespace tulvo
