#include "history/HistoryUpkeep.h"

#include "core/BackgroundExecutor.h"
#include "core/SerialQueue.h"
#include "storage/ClipStoreSQLite.h"
#include "system/SecurityScopedFileAccess.h"

namespace tulvo {

HistoryUpkeep::HistoryUpkeep(std::shared_ptr<ClipStoreSQLite> store,
                             std::shared_ptr<SecurityScopedFileAccess> fileAccess,
                             std::shared_ptr<BackgroundExecutor> executor, std::shared_ptr<const Clock> clock)
    : m_store(std::move(store)), m_fileAccess(std::move(fileAccess)), m_executor(std::move(executor)),
      m_clock(std::move(clock))
{
}

HistoryUpkeep::~HistoryUpkeep()
{
    m_orphanReclaim.cancel();
}

void HistoryUpkeep::prune(const RetentionPolicy& policy)
{
    if (m_lastPrunedPolicy == policy) return;
    m_lastPrunedPolicy = policy;
    if (!m_pruning) m_pruning = std::make_unique<SerialQueue>(*m_executor, "app.tulvo.prune");
    m_pruning->async([store = m_store, policy, fileAccess = m_fileAccess] {
        if (store) (void)store->pruneHistory(policy); // a failed prune is tried again at the next start
        fileAccess->pruneUnreferenced();
    });
}

void HistoryUpkeep::scheduleOrphanReclaim()
{
    // The waiting work does not keep the history (which keeps the clock that holds the work).
    std::weak_ptr<ClipStoreSQLite> history = m_store;
    if (history.expired()) return;
    m_orphanReclaim = m_clock->schedule(kOrphanReclaimDelaySeconds, [history, executor = m_executor] {
        executor->post([history] {
            if (const std::shared_ptr<ClipStoreSQLite> store = history.lock()) (void)store->reclaimOrphans();
        });
    });
}

} // namespace tulvo
