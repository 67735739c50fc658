#include "fakes/ManualClock.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tulvo {

ManualClock::ManualClock(TimePoint now, double uptime) : m_wallAtStart(now), m_uptimeAtStart(uptime) {}

TimePoint ManualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_wallAtStart + m_elapsed;
}

double ManualClock::uptime() const
{
    std::lock_guard lock(m_mutex);
    return m_uptimeAtStart + m_elapsed;
}

std::expected<void, Cancelled> ManualClock::sleep(double seconds, std::stop_token stop) const
{
    if (stop.stop_requested()) return std::unexpected(Cancelled{});
    if (!(seconds > 0)) return {};
    std::unique_lock lock(m_mutex);
    const double deadline = m_elapsed + seconds;
    ++m_sleepers;
    m_changed.notify_all();
    const bool reached = m_changed.wait(lock, stop, [&] { return m_elapsed >= deadline; });
    --m_sleepers;
    if (!reached) return std::unexpected(Cancelled{});
    return {};
}

Cancellable ManualClock::schedule(double after, std::function<void()> work) const
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(m_mutex);
        // A closed clock drops the work after the lock is released (when `work` ends).
        if (m_closed) return Cancellable([cancelled] { cancelled->store(true); });
        m_items.push_back(Item{m_elapsed + std::max(after, 0.0), m_nextSeq++, cancelled, std::move(work)});
    }
    return Cancellable([cancelled] { cancelled->store(true); });
}

void ManualClock::advance(double seconds)
{
    std::unique_lock lock(m_mutex);
    const double target = m_elapsed + std::max(seconds, 0.0);
    for (;;) {
        // Work is released outside the lock, cancelled or done: what it owns may schedule, cancel, or
        // wait for a thread that schedules (an executor's last owner joins its workers).
        std::vector<Item> released;
        // (Erasing moves the later items down over emptied places only: no work is dropped here.)
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (!it->cancelled->load()) {
                ++it;
                continue;
            }
            released.push_back(std::move(*it));
            it = m_items.erase(it);
        }
        auto next = std::min_element(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (next == m_items.end() || next->due > target) {
            lock.unlock();
            released.clear();
            lock.lock();
            break;
        }
        released.push_back(std::move(*next));
        m_items.erase(next);
        m_elapsed = std::max(m_elapsed, released.back().due);
        m_changed.notify_all();
        lock.unlock();
        // Another thread may cancel the item after it left the queue.
        Item& item = released.back();
        if (!item.cancelled->load() && item.work) item.work();
        released.clear();
        lock.lock();
    }
    // Another thread may have advanced further while the work ran unlocked; time never goes back.
    m_elapsed = std::max(m_elapsed, target);
    m_changed.notify_all();
}

void ManualClock::setNow(TimePoint now)
{
    std::lock_guard lock(m_mutex);
    m_wallAtStart = now - m_elapsed;
}

void ManualClock::close()
{
    std::vector<Item> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_items);
    }
    // `dropped` ends here, outside the lock: the work it releases may schedule or cancel.
}

int ManualClock::pendingWorkCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::ranges::count_if(m_items, [](const Item& item) { return !item.cancelled->load(); }));
}

int ManualClock::sleeperCount() const
{
    std::lock_guard lock(m_mutex);
    return m_sleepers;
}

bool ManualClock::waitForSleepers(int count, double timeoutSeconds) const
{
    std::unique_lock lock(m_mutex);
    const auto timeout = std::chrono::duration<double>(std::max(timeoutSeconds, 0.0));
    return m_changed.wait_for(lock, timeout, [&] { return m_sleepers >= count; });
}

} // namespace tulvo
