#include "pasteboard/ClipIngestQueue.h"

#include "pasteboard/CaptureLog.h"

#include <utility>

namespace tulvo {

namespace {

// A cause that describes the history rather than the clip, and may go away: worth keeping the
// clip for.
bool keepsTheClip(StoreFailureCause cause)
{
    return mayHeal(cause) && cause != StoreFailureCause::other;
}

} // namespace

ClipIngestQueue::ClipIngestQueue(std::shared_ptr<ClipStore> store, std::shared_ptr<const Clock> clock,
                                 BackgroundExecutor& executor)
    : store_(std::move(store)), clock_(std::move(clock)),
      queue_(std::make_unique<SerialQueue>(executor, kQueueLabel))
{
}

ClipIngestQueue::~ClipIngestQueue()
{
    // Every clip already given is tried; what the history still refuses after that is lost, and
    // the log says which.
    queue_->sync([this] {
        retry_.cancel();
        for (const Entry& entry : pending_)
            CaptureLog::dropped(entry.clip, QStringLiteral("the program ended before the history took it"));
        pending_.clear();
        pendingBytes_ = 0;
    });
    // A retry firing now finds the lifetime over.
    lifetime_.end();
    queue_.reset();
}

void ClipIngestQueue::enqueue(CapturedClip clip, RetentionPolicy policy, Callback onStored)
{
    // The entry holds the clip, the policy and the callback of this moment.
    queue_->async(lifetime_, [this, entry = Entry{std::move(clip), std::move(policy), std::move(onStored)}] {
        pendingBytes_ += entry.clip.totalBytes;
        pending_.push_back(entry);
        storePending();
        keepWithinBound();
    });
}

void ClipIngestQueue::waitUntilIdle()
{
    queue_->sync([] {});
}

void ClipIngestQueue::storePending()
{
    while (!pending_.empty()) {
        // Taken off first: a store that throws loses this clip only (the queue logs the exception),
        // as it would have without the others waiting.
        Entry entry = std::move(pending_.front());
        pending_.pop_front();
        pendingBytes_ -= entry.clip.totalBytes;

        StoreResult<ClipItem> item = std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        try {
            item = store_->ingest(entry.clip);
        } catch (...) {
            if (!pending_.empty()) scheduleRetry();
            throw;
        }

        if (item) {
            if (entry.refused) CaptureLog::storedAfterRetry(entry.clip);
            setState(IngestState::writable());
            (void)store_->pruneHistory(entry.policy);
            if (entry.onStored) entry.onStored(*item);
            continue;
        }

        const StoreFailureCause cause = causeOf(item.error());
        setState(IngestState::refusing(cause));
        if (!entry.refused) CaptureLog::refused(entry.clip, item.error());
        if (!keepsTheClip(cause)) continue;

        entry.refused = true;
        pendingBytes_ += entry.clip.totalBytes;
        pending_.push_front(std::move(entry));
        // The clips behind it are not stored either, for the same reason.
        for (Entry& waiting : pending_) {
            if (waiting.refused) continue;
            CaptureLog::refused(waiting.clip, item.error());
            waiting.refused = true;
        }
        scheduleRetry();
        return;
    }
    // Nothing waits: no retry is needed.
    retry_.cancel();
    retryScheduled_ = false;
}

void ClipIngestQueue::keepWithinBound()
{
    // The newest clip stays whatever its size.
    while (pending_.size() > kMaximumPendingClips ||
           (pendingBytes_ > kMaximumPendingBytes && pending_.size() > 1)) {
        const Entry oldest = std::move(pending_.front());
        pending_.pop_front();
        pendingBytes_ -= oldest.clip.totalBytes;
        CaptureLog::dropped(oldest.clip,
                            QStringLiteral("more than %1 captures or %2 bytes wait for the history")
                                .arg(kMaximumPendingClips)
                                .arg(kMaximumPendingBytes));
    }
}

void ClipIngestQueue::setState(const IngestState& state)
{
    if (state == state_) return;
    state_ = state;
    if (onStateChanged) onStateChanged(state_);
}

void ClipIngestQueue::scheduleRetry()
{
    if (retryScheduled_) return;
    retryScheduled_ = true;
    retry_ = clock_->schedule(kRetryInterval, lifetime_, [this] {
        queue_->async(lifetime_, [this] {
            retryScheduled_ = false;
            storePending();
        });
    });
}

} // namespace tulvo
