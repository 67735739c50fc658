#include "Clock.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tulvo {

Cancellable::Cancellable(std::function<void()> action)
    : m_action(action ? std::make_shared<const std::function<void()>>(std::move(action)) : nullptr)
{
}

void Cancellable::cancel() const
{
    if (m_action) (*m_action)();
}

namespace clock_detail {

using Steady = std::chrono::steady_clock;

// Far beyond any delay the program asks for; keeps deadline arithmetic inside the clock's range.
constexpr double kMaxDelaySeconds = 100.0 * 365.0 * 86400.0;

Steady::time_point deadlineAfter(double seconds)
{
    // NaN and negative delays mean "now".
    const double clamped = seconds > 0 ? std::min(seconds, kMaxDelaySeconds) : 0.0;
    return Steady::now() +
           std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(clamped));
}

// Shared between a scheduled item and its Cancellable; lives as long as either holds it.
struct CancelState {
    std::mutex mutex;
    bool cancelled = false;
};

} // namespace clock_detail

// A clock's queue of delayed work: one background thread, started on first use, that runs due
// items in deadline order (submission order among equal deadlines). The thread holds the queue,
// so a queue whose clock goes from inside one of its items lives until that item returns.
class SystemClock::TimerQueue : public std::enable_shared_from_this<TimerQueue> {
    using Steady = clock_detail::Steady;
    using CancelState = clock_detail::CancelState;

public:
    TimerQueue() = default;
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    void submit(Steady::time_point due, std::shared_ptr<CancelState> state, std::function<void()> work)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) return;
            m_items.push_back(Item{due, m_nextSeq++, std::move(state), std::move(work)});
            std::push_heap(m_items.begin(), m_items.end(), Later{});
            if (!m_thread.joinable()) m_thread = std::thread([self = shared_from_this()] { self->run(); });
        }
        m_wake.notify_one();
    }

    // Drops the pending items and ends the thread once the item under way (if any) returns.
    void stop()
    {
        std::vector<Item> dropped;
        std::thread thread;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            dropped.swap(m_items);
            thread.swap(m_thread);
        }
        // Released outside the lock: what the work captured may schedule more work as it goes.
        dropped.clear();
        m_wake.notify_all();
        if (!thread.joinable()) return;
        if (thread.get_id() == std::this_thread::get_id()) {
            // The clock goes from inside one of its items; the thread cannot join itself.
            thread.detach();
        } else {
            thread.join();
        }
    }

private:
    struct Item {
        Steady::time_point due;
        std::uint64_t seq = 0;
        std::shared_ptr<CancelState> state;
        std::function<void()> work;
    };

    // Heap order: the earliest deadline (then the earliest submission) on top.
    struct Later {
        bool operator()(const Item& a, const Item& b) const
        {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (m_items.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const Steady::time_point due = m_items.front().due;
            if (Steady::now() < due) {
                m_wake.wait_until(lock, due);
                continue;
            }
            std::pop_heap(m_items.begin(), m_items.end(), Later{});
            Item item = std::move(m_items.back());
            m_items.pop_back();
            lock.unlock();
            runItem(item);
            item = Item{}; // release what the work captured before waiting again
            lock.lock();
        }
    }

    static void runItem(const Item& item)
    {
        bool cancelled = false;
        {
            std::lock_guard stateLock(item.state->mutex);
            cancelled = item.state->cancelled;
        }
        if (cancelled || !item.work) return;
        try {
            item.work();
        } catch (...) {
            // One failing item must not take the clock's thread (and the process) down.
            qWarning("scheduled work ended with an exception");
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Item> m_items;
    std::uint64_t m_nextSeq = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

SystemClock::SystemClock() : m_timers(std::make_shared<TimerQueue>()) {}

SystemClock::~SystemClock()
{
    m_timers->stop();
}

TimePoint SystemClock::now() const
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

double SystemClock::uptime() const
{
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) {
        if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::expected<void, Cancelled> SystemClock::sleep(double seconds, std::stop_token stop) const
{
    if (stop.stop_requested()) return std::unexpected(Cancelled{});
    const auto deadline = clock_detail::deadlineAfter(seconds);
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing else signals this condition: it ends on the deadline or on a stop request.
    wake.wait_until(lock, stop, deadline, [] { return false; });
    if (stop.stop_requested()) return std::unexpected(Cancelled{});
    return {};
}

Cancellable SystemClock::schedule(double after, std::function<void()> work) const
{
    auto state = std::make_shared<clock_detail::CancelState>();
    m_timers->submit(clock_detail::deadlineAfter(after), state, std::move(work));
    return Cancellable([state] {
        std::lock_guard lock(state->mutex);
        state->cancelled = true;
    });
}

} // namespace tulvo
