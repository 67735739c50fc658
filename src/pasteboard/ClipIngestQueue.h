#pragma once

// Stores captured clips in the history, strictly in capture order: for each clip the store takes
// it, the history is pruned to the clip's retention policy, then the clip's callback runs. All of
// it happens on one serial queue ("app.tulvo.ingest") on the background executor, so callbacks
// arrive on a background thread.
//
// When the store refuses a clip, nothing is lost silently. The refusal is logged once per clip, with
// that clip's own error (kind, size and error, never content; CaptureLog), and what happens next
// depends on its cause (core/StoreFailureCause.h):
//   - a full disk, a damaged database or a history that cannot be written may heal while the
//     program runs: the clip stays pending in memory. Every clip is tried on its own, so a refused
//     clip never holds up the clips captured after it: each pass (with each new capture and every
//     kRetryInterval seconds) tries every pending clip, oldest first. Once the history takes a clip
//     while it still refuses an older one, the older one is given up with a line of its own: it is
//     the clip, not the history, that cannot be stored (one too large for the space left), and
//     storing it later would break the capture order. At most kMaximumPendingClips clips and
//     kMaximumPendingBytes bytes wait (the newest clip is always kept); beyond that the oldest is
//     dropped, with a line of its own.
//   - a history of a newer version never takes a clip: the clip is not kept.
//   - any other error belongs to that one clip as far as anyone can tell: the clip is not kept,
//     so it cannot hold up the clips after it.
// So the clips that are stored are stored strictly in capture order.
// Whether the history takes clips, and why not, is reported through onStateChanged whenever that
// changes.
//
// Destroying the queue stores every clip already given to it and tries each pending clip once
// more (as far as the store takes them); the clips still refused after that are dropped, each with
// its line, and the retry timer is gone.

#include "core/BackgroundExecutor.h"
#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/RetentionPolicy.h"
#include "core/SerialQueue.h"
#include "core/StoreFailureCause.h"
#include "pasteboard/IngestState.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace tulvo {

class ClipIngestQueue {
public:
    static constexpr const char* kQueueLabel = "app.tulvo.ingest";
    // A full disk is freed or a mode changed back by hand: a few seconds is soon enough to notice,
    // and seldom enough that a store that keeps refusing costs nothing.
    static constexpr double kRetryInterval = 5.0;
    // What may wait in memory while the history refuses: a working day of ordinary copies, and no
    // more memory than a handful of large images. One copy alone is bounded by the reader.
    static constexpr std::size_t kMaximumPendingClips = 200;
    static constexpr std::int64_t kMaximumPendingBytes = std::int64_t{128} * 1024 * 1024;

    using Callback = std::function<void(const ClipItem&)>;

    // The queue runs on `executor`, which must outlive it; retries are timed by `clock`.
    ClipIngestQueue(std::shared_ptr<ClipStore> store, std::shared_ptr<const Clock> clock,
                    BackgroundExecutor& executor);
    ~ClipIngestQueue();

    ClipIngestQueue(const ClipIngestQueue&) = delete;
    ClipIngestQueue& operator=(const ClipIngestQueue&) = delete;

    // Queues the clip after every clip given before it, and returns at once. Once stored, the
    // history is pruned to `policy` and `onStored` runs with the clip as stored. Any thread.
    void enqueue(CapturedClip clip, RetentionPolicy policy, Callback onStored = {});

    // Blocks until every clip given so far has been stored, kept pending or dropped, and the
    // callbacks of the stored ones have run. Not from the queue itself.
    void waitUntilIdle();

    // Called on the ingest queue each time the state changes; it starts writable. Set by the owner
    // before the first clip.
    std::function<void(const IngestState&)> onStateChanged;

private:
    struct Entry {
        CapturedClip clip;
        RetentionPolicy policy;
        Callback onStored;
        bool refused = false; // its refusal has been logged
    };

    // These run on the queue.
    // One pass over the pending clips, as described above. A store that throws loses that one clip
    // (with its line); the others stay pending and the exception leaves.
    void storePending();
    // Gives up every pending clip older than the one at `index`, which the history has just taken.
    void dropOlderThan(std::size_t index);
    Entry takeAt(std::size_t index);
    void keepWithinBound();
    void setState(const IngestState& state);
    void scheduleRetry();

    std::shared_ptr<ClipStore> m_store;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<SerialQueue> m_queue;

    // Touched on the queue only.
    std::deque<Entry> m_pending;
    std::int64_t m_pendingBytes = 0;
    IngestState m_state;
    Cancellable m_retry;
    bool m_retryScheduled = false;

    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
