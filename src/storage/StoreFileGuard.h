#pragma once

// Keeps the orphan reclaim away from files whose rows are not committed yet.
//
// An operation that stores a clip writes its attachment files before its write transaction and its
// thumbnail inside it; until the transaction commits, no row refers to those files, and a reclaim
// that read the references meanwhile would delete them. Such an operation holds a shared guard
// from before its first file write until after its commit (or rollback); the reclaim holds the
// exclusive guard while it reads the references and sweeps. Holders of the shared guard never
// wait for the reclaim while holding it, and the reclaim never enters a write transaction, so the
// two cannot deadlock.
//
// Never take the shared guard twice on one thread, and never run the reclaim while holding it.

#include <mutex>
#include <shared_mutex>

namespace tulvo::storefiles {

inline std::shared_mutex& guardMutex()
{
    static std::shared_mutex mutex;
    return mutex;
}

// Held while files written for uncommitted rows are in flight; many holders at once.
[[nodiscard]] inline std::shared_lock<std::shared_mutex> holdUncommittedFiles()
{
    return std::shared_lock<std::shared_mutex>(guardMutex());
}

// Held by the reclaim for its read of the references and its sweeps.
[[nodiscard]] inline std::unique_lock<std::shared_mutex> lockForReclaim()
{
    return std::unique_lock<std::shared_mutex>(guardMutex());
}

} // namespace tulvo::storefiles
