#include "sync/SyncScheduler.h"

#include "core/SerialQueue.h"

#include <algorithm>
#include <utility>

namespace tulvo {

SyncScheduler::SyncScheduler(const Clock& clock, SerialQueue& queue, Actions actions)
    : m_clock(clock), m_queue(queue), m_actions(std::move(actions))
{
}

SyncScheduler::~SyncScheduler()
{
    stop();
    std::lock_guard lock(m_mutex);
    m_retry.cancel();
}

void SyncScheduler::post(std::function<void()> work)
{
    m_queue.async(m_lifetime, std::move(work));
}

void SyncScheduler::start()
{
    std::lock_guard lock(m_mutex);
    if (m_started) return;
    m_started = true;
    ++m_generation;
    m_pollTicks = 0;
    schedulePoll();
}

void SyncScheduler::stop()
{
    std::lock_guard lock(m_mutex);
    m_started = false;
    ++m_generation;
    m_debounce.cancel();
    m_poll.cancel();
    m_retry.cancel();
    m_retryPending = false;
}

bool SyncScheduler::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

void SyncScheduler::localMutation()
{
    std::lock_guard lock(m_mutex);
    if (!m_started) return;
    scheduleDebounce();
}

void SyncScheduler::scheduleDebounce()
{
    m_debounce.cancel();
    const std::uint64_t serial = ++m_debounceSerial;
    const std::uint64_t generation = m_generation;
    m_debounce = m_clock.schedule(kSendDebounceSeconds, m_lifetime, [this, serial, generation] {
        post([this, serial, generation] {
            {
                std::lock_guard lock(m_mutex);
                // A later change moved the debounce on, or a stop came in between.
                if (serial != m_debounceSerial || generation != m_generation || !m_started) return;
            }
            if (m_actions.queuePendingChanges) m_actions.queuePendingChanges();
        });
    });
}

void SyncScheduler::schedulePoll()
{
    const std::uint64_t generation = m_generation;
    m_poll = m_clock.schedule(kFallbackPollSeconds, m_lifetime, [this, generation] {
        post([this, generation] {
            std::int64_t tick = 0;
            {
                std::lock_guard lock(m_mutex);
                if (generation != m_generation || !m_started) return;
                tick = ++m_pollTicks;
            }
            if (m_actions.poll) m_actions.poll(tick);
            // The next interval starts once this poll is done, as a sleeping loop would.
            std::lock_guard lock(m_mutex);
            if (generation == m_generation && m_started) schedulePoll();
        });
    });
}

void SyncScheduler::networkChanged(bool usable)
{
    post([this, usable] {
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            wake = usable && !m_networkWasUsable;
            m_networkWasUsable = usable;
        }
        if (wake && m_actions.wake) m_actions.wake();
    });
}

bool SyncScheduler::networkWasUsable() const
{
    std::lock_guard lock(m_mutex);
    return m_networkWasUsable;
}

void SyncScheduler::serverUnreachable()
{
    std::lock_guard lock(m_mutex);
    if (m_retryPending) return;
    m_retryPending = true;
    const double delay = m_retryDelay;
    m_retryDelay = std::min(m_retryDelay * 2, kFallbackPollSeconds);
    const std::uint64_t serial = ++m_retrySerial;
    m_retry = m_clock.schedule(delay, m_lifetime, [this, serial] {
        post([this, serial] {
            {
                std::lock_guard lock(m_mutex);
                if (serial != m_retrySerial || !m_retryPending) return;
                m_retryPending = false;
            }
            if (m_actions.wake) m_actions.wake();
        });
    });
}

bool SyncScheduler::serverReached()
{
    std::lock_guard lock(m_mutex);
    m_retryDelay = kFirstRetrySeconds;
    m_retry.cancel();
    ++m_retrySerial;
    return std::exchange(m_retryPending, false);
}

bool SyncScheduler::isRetryPending() const
{
    std::lock_guard lock(m_mutex);
    return m_retryPending;
}

double SyncScheduler::nextRetryDelay() const
{
    std::lock_guard lock(m_mutex);
    return m_retryDelay;
}

} // namespace tulvo
