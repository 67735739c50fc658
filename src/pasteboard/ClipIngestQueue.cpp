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
    : m_store(std::move(store)), m_clock(std::move(clock)),
      m_queue(std::make_unique<SerialQueue>(executor, kQueueLabel))
{
}

ClipIngestQueue::~ClipIngestQueue()
{
    // Every clip already given is tried; what the history still refuses after that is lost, and
    // the log says which.
    m_queue->sync([this] {
        m_retry.cancel();
        for (const Entry& entry : m_pending)
            CaptureLog::dropped(entry.clip, QStringLiteral("the program ended before the history took it"));
        m_pending.clear();
        m_pendingBytes = 0;
    });
    // A retry firing now finds the lifetime over.
    m_lifetime.end();
    m_queue.reset();
}

void ClipIngestQueue::enqueue(CapturedClip clip, RetentionPolicy policy, Callback onStored)
{
    // The entry holds the clip, the policy and the callback of this moment.
    m_queue->async(m_lifetime, [this, entry = Entry{std::move(clip), std::move(policy), std::move(onStored)}] {
        m_pendingBytes += entry.clip.totalBytes;
        m_pending.push_back(entry);
        storePending();
        keepWithinBound();
    });
}

void ClipIngestQueue::waitUntilIdle()
{
    m_queue->sync([] {});
}

void ClipIngestQueue::storePending()
{
    while (!m_pending.empty()) {
        // Taken off first: a store that throws loses this clip only (the queue logs the exception),
        // as it would have without the others waiting.
        Entry entry = std::move(m_pending.front());
        m_pending.pop_front();
        m_pendingBytes -= entry.clip.totalBytes;

        StoreResult<ClipItem> item = std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        try {
            item = m_store->ingest(entry.clip);
        } catch (...) {
            if (!m_pending.empty()) scheduleRetry();
            throw;
        }

        if (item) {
            if (entry.refused) CaptureLog::storedAfterRetry(entry.clip);
            setState(IngestState::writable());
            (void)m_store->pruneHistory(entry.policy);
            if (entry.onStored) entry.onStored(*item);
            continue;
        }

        const StoreFailureCause cause = causeOf(item.error());
        setState(IngestState::refusing(cause));
        if (!entry.refused) CaptureLog::refused(entry.clip, item.error());
        if (!keepsTheClip(cause)) continue;

        entry.refused = true;
        m_pendingBytes += entry.clip.totalBytes;
        m_pending.push_front(std::move(entry));
        // The clips behind it are not stored either, for the same reason.
        for (Entry& waiting : m_pending) {
            if (waiting.refused) continue;
            CaptureLog::refused(waiting.clip, item.error());
            waiting.refused = true;
        }
        scheduleRetry();
        return;
    }
    // Nothing waits: no retry is needed.
    m_retry.cancel();
    m_retryScheduled = false;
}

void ClipIngestQueue::keepWithinBound()
{
    // The newest clip stays whatever its size.
    while (m_pending.size() > kMaximumPendingClips ||
           (m_pendingBytes > kMaximumPendingBytes && m_pending.size() > 1)) {
        const Entry oldest = std::move(m_pending.front());
        m_pending.pop_front();
        m_pendingBytes -= oldest.clip.totalBytes;
        CaptureLog::dropped(oldest.clip,
                            QStringLiteral("more than %1 captures or %2 bytes wait for the history")
                                .arg(kMaximumPendingClips)
                                .arg(kMaximumPendingBytes));
    }
}

void ClipIngestQueue::setState(const IngestState& state)
{
    if (state == m_state) return;
    m_state = state;
    if (onStateChanged) onStateChanged(m_state);
}

void ClipIngestQueue::scheduleRetry()
{
    if (m_retryScheduled) return;
    m_retryScheduled = true;
    m_retry = m_clock->schedule(kRetryInterval, m_lifetime, [this] {
        m_queue->async(m_lifetime, [this] {
            m_retryScheduled = false;
            storePending();
        });
    });
}

} // namespace tulvo
