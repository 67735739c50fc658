#include "storage/DatabasePool.h"

#include "core/BackgroundExecutor.h"

#include <optional>

namespace tulvo::db {

DatabaseObserver::DatabaseObserver(std::function<Result<void>(Connection&)> fetch,
                                   std::function<void()> deliver, std::function<void(const Error&)> onError,
                                   AfterFailedRead afterFailure)
    : m_fetch(std::move(fetch)), m_deliver(std::move(deliver)), m_onError(std::move(onError)),
      m_afterFailure(afterFailure)
{
}

void DatabaseObserver::start(std::shared_ptr<SQLitePool> pool, std::shared_ptr<BackgroundExecutor> executor)
{
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        m_pool = std::move(pool);
        m_executor = std::move(executor);
        post = claimReadLocked();
    }
    if (post) postRead();
}

void DatabaseObserver::stop()
{
    std::shared_ptr<SQLitePool> pool;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        pool = std::move(m_pool);
    }
    // Waits for a read or delivery under way on another thread; a read not yet started never starts.
    m_lifetime.end();
}

void DatabaseObserver::databaseDidCommit(const Region& changes)
{
    bool post = false;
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
            post = claimReadLocked();
        }
    }
    if (post) postRead();
}

bool DatabaseObserver::claimReadLocked()
{
    // A read under way goes round again while the observation is dirty.
    if (m_posted || m_stopped || !m_executor) return false;
    m_posted = true;
    return true;
}

void DatabaseObserver::postRead()
{
    // Posted outside the lock: an executor may run the read at once.
    m_executor->post(m_lifetime, [self = shared_from_this()] { self->readWhileDirty(); });
}

void DatabaseObserver::readWhileDirty()
{
    for (;;) {
        std::shared_ptr<SQLitePool> pool;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped || !m_dirty) {
                m_posted = false;
                return;
            }
            m_dirty = false;
            m_fetching = true;
            m_changedDuringFetch.clear();
            pool = m_pool;
        }

        Region region;
        auto result = pool->readRecording(m_fetch, &region);

        std::optional<Error> failure;
        bool ended = false;
        {
            std::lock_guard lock(m_mutex);
            m_fetching = false;
            if (m_stopped) {
                m_posted = false;
                return;
            }
            if (!result && m_afterFailure == AfterFailedRead::end) {
                m_stopped = true;
                m_posted = false;
                m_pool.reset();
                failure = result.error();
                ended = true;
            } else if (!result) {
                // What the failed read covered is unknown, so any commit reads again; one that came
                // while it ran reads at once. Never more than one read per commit: a read that keeps
                // failing does not spin.
                failure = result.error();
                m_hasRegion = false;
                m_region.clear();
                if (!m_changedDuringFetch.isEmpty()) m_dirty = true;
                m_changedDuringFetch.clear();
            } else {
                if (m_changedDuringFetch.intersects(region)) m_dirty = true;
                m_changedDuringFetch.clear();
                m_region = std::move(region);
                m_hasRegion = true;
            }
        }
        if (ended) {
            pool->removeObserver(this);
            if (m_onError) m_onError(*failure);
            return;
        }
        if (failure) {
            if (m_onError) m_onError(*failure);
            continue;
        }
        m_deliver();
    }
}

} // namespace tulvo::db
