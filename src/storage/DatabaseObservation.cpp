#include "storage/DatabasePool.h"

#include <optional>
#include <system_error>

namespace tulvo::db {

DatabaseObserver::DatabaseObserver(std::function<Result<void>(Connection&)> fetch,
                                   std::function<void()> deliver, std::function<void(const Error&)> onError)
    : m_fetch(std::move(fetch)), m_deliver(std::move(deliver)), m_onError(std::move(onError))
{
}

DatabaseObserver::~DatabaseObserver()
{
    // Only reachable when the thread has been joined or detached, or never ran; be safe anyway.
    if (m_thread.joinable()) m_thread.detach();
}

bool DatabaseObserver::start(std::shared_ptr<SQLitePool> pool)
{
    // Held while the thread is created: the thread's first step waits for it, so m_thread is set
    // before anything the thread calls can reach stop().
    std::lock_guard lock(m_mutex);
    try {
        m_thread = std::thread([self = shared_from_this(), pool = std::move(pool)] { self->runLoop(pool); });
    } catch (const std::system_error&) {
        m_stopped = true;
        return false;
    }
    return true;
}

void DatabaseObserver::stop()
{
    std::thread finishing;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_wake.notify_all();
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id()) {
                // Stopped from its own delivery: the loop ends when the delivery returns.
                m_thread.detach();
            } else {
                finishing = std::move(m_thread);
            }
        }
    }
    if (finishing.joinable()) finishing.join();
}

void DatabaseObserver::databaseDidCommit(const Region& changes)
{
    std::lock_guard lock(m_mutex);
    if (m_stopped) return;
    if (m_fetching) {
        // The running fetch may have read before this commit; decide once its region is known.
        m_changedDuringFetch.formUnion(changes);
        return;
    }
    if (m_dirty) return;
    if (!m_hasRegion || m_region.intersects(changes)) {
        m_dirty = true;
        m_wake.notify_one();
    }
}

void DatabaseObserver::runLoop(const std::shared_ptr<SQLitePool>& pool)
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopped || m_dirty; });
            if (m_stopped) return;
            m_dirty = false;
            m_fetching = true;
            m_changedDuringFetch.clear();
        }

        Region region;
        auto result = pool->readRecording(m_fetch, &region);

        std::optional<Error> failure;
        {
            std::lock_guard lock(m_mutex);
            m_fetching = false;
            if (m_stopped) return;
            if (!result) {
                m_stopped = true;
                failure = result.error();
            } else {
                if (m_changedDuringFetch.intersects(region)) m_dirty = true;
                m_changedDuringFetch.clear();
                m_region = std::move(region);
                m_hasRegion = true;
            }
        }
        if (failure) {
            pool->removeObserver(this);
            if (m_onError) m_onError(*failure);
            return;
        }
        m_deliver();
    }
}

} // namespace tulvo::db
