#pragma once

// When the sync engine wakes up on its own: a while after the last local change (so a burst of edits
// is queued once), every half hour as a fallback poll, when the network comes back after it was
// gone, and some time after the server could not be reached (sooner at first, then less often).
//
// Every action runs as an item of the sync queue; the scheduler itself holds no lock while it runs
// one. Calls may come from any thread. After stop() no action runs that was not already running,
// until the next start.

#include "core/Clock.h"
#include "core/Lifetime.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace tulvo {

class SerialQueue;

class SyncScheduler {
public:
    // Local changes are queued this long after the last one.
    static constexpr double kSendDebounceSeconds = 2.0;
    // Sync runs at least this often while started, whatever else wakes it.
    static constexpr double kFallbackPollSeconds = 1800.0;
    // After a failure to reach the server, it is tried again after this long, then twice as long each
    // time, up to the poll interval.
    static constexpr double kFirstRetrySeconds = 30.0;

    struct Actions {
        // The debounce after local changes ran out.
        std::function<void()> queuePendingChanges;
        // A poll; `tick` counts the polls of this start from 1.
        std::function<void(std::int64_t tick)> poll;
        // The network is usable again after it was not, or the server is to be tried again.
        std::function<void()> wake;
    };

    // The clock and queue must outlive the scheduler.
    SyncScheduler(const Clock& clock, SerialQueue& queue, Actions actions);
    ~SyncScheduler();

    SyncScheduler(const SyncScheduler&) = delete;
    SyncScheduler& operator=(const SyncScheduler&) = delete;

    // Starts the poll (its first tick one interval from now) and lets local changes count.
    void start();
    // Cancels the debounce, the poll and a pending retry.
    void stop();
    bool isStarted() const;

    // A local change: the debounce starts again. Ignored while stopped.
    void localMutation();

    // The network's state. Only a change from unusable to usable wakes; the first report after a
    // start does not, as the network was taken to be there. (A report repeats the state when
    // monitoring starts again, so a repeated "usable" must not wake: a start that cannot reach the
    // server would go round for ever.)
    void networkChanged(bool usable);
    bool networkWasUsable() const;

    // A fetch or send ended because the server could not be reached: a retry is scheduled unless one
    // waits. Works while stopped too (a start that could not reach the server retries this way).
    void serverUnreachable();
    // The server answered: retries end and their delay starts over. True when a retry was waiting,
    // that is, when the server had not been reached until now.
    bool serverReached();
    bool isRetryPending() const;
    // The delay of the next retry.
    double nextRetryDelay() const;

private:
    void scheduleDebounce();
    void schedulePoll();
    void post(std::function<void()> work);

    const Clock& m_clock;
    SerialQueue& m_queue;
    Actions m_actions;

    mutable std::mutex m_mutex;
    bool m_started = false;
    // Every start and stop moves it on: a timer of an earlier start finds it changed and does nothing.
    std::uint64_t m_generation = 0;
    std::uint64_t m_debounceSerial = 0;
    Cancellable m_debounce;
    Cancellable m_poll;
    std::int64_t m_pollTicks = 0;
    bool m_networkWasUsable = true;
    bool m_retryPending = false;
    std::uint64_t m_retrySerial = 0;
    Cancellable m_retry;
    double m_retryDelay = kFirstRetrySeconds;

    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
