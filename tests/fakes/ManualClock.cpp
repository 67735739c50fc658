#include "fakes/ManualClock.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tulvo {

ManualClock::ManualClock(TimePoint now, double uptime) : wallAtStart_(now), uptimeAtStart_(uptime) {}

TimePoint ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return wallAtStart_ + elapsed_;
}

double ManualClock::uptime() const
{
    std::lock_guard lock(mutex_);
    return uptimeAtStart_ + elapsed_;
}

std::expected<void, Cancelled> ManualClock::sleep(double seconds, std::stop_token stop) const
{
    if (stop.stop_requested()) return std::unexpected(Cancelled{});
    if (!(seconds > 0)) return {};
    std::unique_lock lock(mutex_);
    const double deadline = elapsed_ + seconds;
    ++sleepers_;
    changed_.notify_all();
    const bool reached = changed_.wait(lock, stop, [&] { return elapsed_ >= deadline; });
    --sleepers_;
    if (!reached) return std::unexpected(Cancelled{});
    return {};
}

Cancellable ManualClock::schedule(double after, std::function<void()> work) const
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        items_.push_back(Item{elapsed_ + std::max(after, 0.0), nextSeq_++, cancelled, std::move(work)});
    }
    return Cancellable([cancelled] { cancelled->store(true); });
}

void ManualClock::advance(double seconds)
{
    std::unique_lock lock(mutex_);
    const double target = elapsed_ + std::max(seconds, 0.0);
    for (;;) {
        std::erase_if(items_, [](const Item& item) { return item.cancelled->load(); });
        auto next = std::min_element(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (next == items_.end() || next->due > target) break;
        Item item = std::move(*next);
        items_.erase(next);
        elapsed_ = std::max(elapsed_, item.due);
        changed_.notify_all();
        lock.unlock();
        // Another thread may cancel the item after it left the queue.
        if (!item.cancelled->load() && item.work) item.work();
        lock.lock();
    }
    // Another thread may have advanced further while the work ran unlocked; time never goes back.
    elapsed_ = std::max(elapsed_, target);
    changed_.notify_all();
}

void ManualClock::setNow(TimePoint now)
{
    std::lock_guard lock(mutex_);
    wallAtStart_ = now - elapsed_;
}

int ManualClock::pendingWorkCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::ranges::count_if(items_, [](const Item& item) { return !item.cancelled->load(); }));
}

int ManualClock::sleeperCount() const
{
    std::lock_guard lock(mutex_);
    return sleepers_;
}

bool ManualClock::waitForSleepers(int count, double timeoutSeconds) const
{
    std::unique_lock lock(mutex_);
    const auto timeout = std::chrono::duration<double>(std::max(timeoutSeconds, 0.0));
    return changed_.wait_for(lock, timeout, [&] { return sleepers_ >= count; });
}

} // namespace tulvo
