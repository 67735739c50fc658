#include "pasteboard/ClipIngestQueue.h"

#include "pasteboard/CaptureLog.h"

#include <cstddef>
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
    // Every clip already given is tried, and each refused one gets a last try; what the history
    // still refuses after that is lost, and the log says which.
    m_queue->sync([this] {
        while (!m_pending.empty()) {
            try {
                storePending();
                break;
            } catch (...) {
                // That clip is gone with its line; the others still get their try.
            }
        }
        m_retry.cancel();
        m_retryScheduled = false;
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
    m_queue->async(m_lifetime,
                   [this, entry = Entry{std::move(clip), std::move(policy), std::move(onStored)}] {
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
    std::size_t index = 0;
    while (index < m_pending.size()) {
        StoreResult<ClipItem> item = std::unexpected(StoreFailure::of(ClipStoreError::notFound));
        try {
            item = m_store->ingest(m_pending[index].clip);
        } catch (...) {
            // A store that throws loses this clip only, as it would have without the others waiting.
            const Entry lost = takeAt(index);
            CaptureLog::dropped(lost.clip, QStringLiteral("the history failed while storing it"));
            if (!m_pending.empty()) scheduleRetry();
            throw;
        }

        if (item) {
            dropOlderThan(index);
            const Entry entry = takeAt(0);
            if (entry.refused) CaptureLog::storedAfterRetry(entry.clip);
            setState(IngestState::writable());
            (void)m_store->pruneHistory(entry.policy);
            if (entry.onStored) entry.onStored(*item);
            index = 0; // nothing older is left
            continue;
        }

        const StoreFailureCause cause = causeOf(item.error());
        setState(IngestState::refusing(cause));
        Entry& entry = m_pending[index];
        // Its own error: the clips around it may have failed for other reasons, or not at all.
        if (!entry.refused) CaptureLog::refused(entry.clip, item.error());
        if (!keepsTheClip(cause)) {
            (void)takeAt(index);
            continue;
        }
        entry.refused = true;
        ++index;
    }
    if (!m_pending.empty()) {
        scheduleRetry();
        return;
    }
    // Nothing waits: no retry is needed.
    m_retry.cancel();
    m_retryScheduled = false;
}

void ClipIngestQueue::dropOlderThan(std::size_t index)
{
    // Each of them was refused in this very pass, just before the history took a later clip.
    for (std::size_t i = 0; i < index; ++i) {
        const Entry older = takeAt(0);
        CaptureLog::dropped(older.clip, QStringLiteral("the history took later captures but not this one"));
    }
}

ClipIngestQueue::Entry ClipIngestQueue::takeAt(std::size_t index)
{
    const auto position = m_pending.begin() + static_cast<std::ptrdiff_t>(index);
    Entry entry = std::move(*position);
    m_pending.erase(position);
    m_pendingBytes -= entry.clip.totalBytes;
    return entry;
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
