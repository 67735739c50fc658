#pragma once

// The history's upkeep beside the main thread: pruning it to the retention in force, and a while
// after launching reclaiming the files no clip refers to any more. Pruning a long history takes a
// while: it runs on a queue of its own, which going away waits for. A retention the history has
// already been pruned to in this process is not pruned again; a failed prune is tried again at the
// next start. What reclaiming finds is not launching's business, nor is an error.
//
// Main thread.

#include "core/Clock.h"
#include "core/RetentionPolicy.h"

#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class ClipStoreSQLite;
class SecurityScopedFileAccess;
class SerialQueue;

class HistoryUpkeep {
public:
    // The history's unreferenced files are reclaimed this long after launching.
    static constexpr double kOrphanReclaimDelaySeconds = 3.0;

    // Over `store` (none: only the file bookmarks no clip names are pruned).
    HistoryUpkeep(std::shared_ptr<ClipStoreSQLite> store,
                  std::shared_ptr<SecurityScopedFileAccess> fileAccess,
                  std::shared_ptr<BackgroundExecutor> executor, std::shared_ptr<const Clock> clock);
    // Waits for the pruning under way; a reclaim that has not started does not.
    ~HistoryUpkeep();

    HistoryUpkeep(const HistoryUpkeep&) = delete;
    HistoryUpkeep& operator=(const HistoryUpkeep&) = delete;

    void prune(const RetentionPolicy& policy);
    // Reclaims the unreferenced files kOrphanReclaimDelaySeconds from now, beside the main thread.
    void scheduleOrphanReclaim();

private:
    const std::shared_ptr<ClipStoreSQLite> m_store;
    const std::shared_ptr<SecurityScopedFileAccess> m_fileAccess;
    const std::shared_ptr<BackgroundExecutor> m_executor;
    const std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<SerialQueue> m_pruning;
    std::optional<RetentionPolicy> m_lastPrunedPolicy;
    Cancellable m_orphanReclaim;
};

} // namespace tulvo
