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
    : action_(action ? std::make_shared<const std::function<void()>>(std::move(action)) : nullptr)
{
}

void Cancellable::cancel() const
{
    if (action_) (*action_)();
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
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            items_.push_back(Item{due, nextSeq_++, std::move(state), std::move(work)});
            std::push_heap(items_.begin(), items_.end(), Later{});
            if (!thread_.joinable()) thread_ = std::thread([self = shared_from_this()] { self->run(); });
        }
        wake_.notify_one();
    }

    // Drops the pending items and ends the thread once the item under way (if any) returns.
    void stop()
    {
        std::vector<Item> dropped;
        std::thread thread;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            dropped.swap(items_);
            thread.swap(thread_);
        }
        // Released outside the lock: what the work captured may schedule more work as it goes.
        dropped.clear();
        wake_.notify_all();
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
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (items_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const Steady::time_point due = items_.front().due;
            if (Steady::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            std::pop_heap(items_.begin(), items_.end(), Later{});
            Item item = std::move(items_.back());
            items_.pop_back();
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

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Item> items_;
    std::uint64_t nextSeq_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

SystemClock::SystemClock() : timers_(std::make_shared<TimerQueue>()) {}

SystemClock::~SystemClock()
{
    timers_->stop();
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
    timers_->submit(clock_detail::deadlineAfter(after), state, std::move(work));
    return Cancellable([state] {
        std::lock_guard lock(state->mutex);
        state->cancelled = true;
    });
}

} // namespace tulvo
