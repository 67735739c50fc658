#pragma once

// Turns every change of the general clipboard into a clip in the history.
//
// A source that reports its changes wakes the monitor for each one, and nothing else runs while the
// clipboard is quiet: no timer at all. Only a source without change events is polled, on a repeating
// timer whose period adapts: the active interval while copies keep coming, the idle interval after
// a quiet spell.
//
// Each look runs on the monitor's capture queue ("app.tulvo.capture", a thread of its own unless
// a queue is handed in), skips the program's own writes by the own-write ledger and reads the
// content of a changed clipboard through the PasteboardSource, and nothing more: the clipboard's
// owner can be replaced by the next copy at any moment, and its content is gone then. A look takes
// every copy made since the last one, in order, each with the content the source kept for it when
// it arrived; only the newest copy, when nothing was kept for it, is read as the clipboard holds
// it now. Everything
// that can wait for the owner to be done (attributing the copy to an application, the
// PasteboardReader building the clip with the capture settings of the read and the sensitive
// filter, storing it) follows in order on a second queue ("app.tulvo.capture.clip"), so the next
// copy's read never waits for it.
//
// A change event wakes a running monitor at once: it queues one look (a tick, for the polling
// interval). Wakes coalesce: while one is queued and has not begun, further events queue nothing; an
// event that arrives while a look runs queues one more, so the last change is always looked at. A
// paused or shut-down monitor ignores change events; starting it, and resuming it when nothing
// polls, queues one look, which takes what changed meanwhile. The look of the first start takes
// what the clipboard holds then even when its count has not moved: a copy made before watching
// began is recorded once (the newest copy's own count when copies came since, so a change event for
// it adds nothing), unless it is a write of the program's own or the clipboard is empty.
//
// The public operations return at once from any thread: the settings, the timer's state and its
// period live under a lock of their own that a look holds only between reads, so pausing, resuming
// or applying settings never waits for a slow clipboard owner. A look already reading when the
// monitor is paused finishes and stores what it read. pollNow() queues a look on the capture queue.
// Only destruction and waitForPendingIngests() wait for the queues.
//
// Captured clips are stored by the monitor's ClipIngestQueue, strictly in capture order (store,
// prune to the retention policy, then onCaptured), off the capture queue, so onCaptured arrives on
// a background thread. A clip the store refuses is logged (kind, size, error) and, while the
// history may become writable again, kept and retried (see ClipIngestQueue).
// Destroying the monitor stops the timer, finishes the looks already asked for and lets every clip
// already captured be stored.

#include "core/BackgroundExecutor.h"
#include "core/CaptureConfig.h"
#include "core/ClipCapturing.h"
#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "core/Subscription.h"
#include "pasteboard/ClipIngestQueue.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pasteboard/PasteboardReader.h"
#include "pasteboard/PasteboardSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tulvo {

class ClipboardMonitor final : public ClipCapturing {
public:
    static constexpr const char* kQueueLabel = "app.tulvo.capture";
    static constexpr const char* kClipQueueLabel = "app.tulvo.capture.clip";
    static constexpr const char* kIngestQueueLabel = ClipIngestQueue::kQueueLabel;

    // The clip and ingest queues run on `executor`, which must outlive the monitor; a null `queue`
    // makes the monitor create its own "app.tulvo.capture" queue on a thread of its own. Changes
    // after `seenChangeCount` (by default the source's count now) are captured, the first of them
    // at start(), which also takes what the clipboard holds when nothing changed since. The
    // intervals of `config` must be finite and positive.
    ClipboardMonitor(std::shared_ptr<PasteboardSource> source, PasteboardReader reader,
                     std::shared_ptr<ClipStore> store, std::shared_ptr<const Clock> clock,
                     CaptureConfig config, OwnPasteboardLedger& ownWrites, BackgroundExecutor& executor,
                     std::shared_ptr<SerialQueue> queue = nullptr,
                     std::optional<int> seenChangeCount = std::nullopt);
    ~ClipboardMonitor() override;

    ClipboardMonitor(const ClipboardMonitor&) = delete;
    ClipboardMonitor& operator=(const ClipboardMonitor&) = delete;

    // Built/Paused/Shut down -> Running, and one look at once; the first start's look also takes
    // the clipboard's present content. When polling, the next tick comes one interval from now.
    void start() override;
    // Running -> Paused; the timer stops firing. Otherwise nothing.
    void pause() override;
    // Paused -> Running: the next tick one interval from now when polling, else one look at once.
    // Otherwise nothing.
    void resume() override;
    // Queues a look at the clipboard at once, with or without a running timer; never changes the
    // period.
    void pollNow() override;
    // Running/Paused -> Shut down: the timer is gone. A later start() makes a fresh one.
    void shutdown() override;
    // Replaces the settings; the period and the last seen change count stay.
    void apply(const CaptureConfig& config) override;

    // Reads the clipboard whole on the monitor's queue, between its own looks, and hands what it
    // found to `done` there; nothing is captured or stored.
    void readRaw(std::function<void(RawPasteboard)> done);

    // Whether the monitor polls: the source reports no changes.
    bool polls() const { return m_polls; }

    // The timer's present period in seconds, and the leeway that goes with it:
    // max(10, floor(interval * 1000 * 0.25)) milliseconds.
    double currentInterval() const;
    std::int64_t currentLeewayMilliseconds() const;
    static std::int64_t leewayMilliseconds(double interval);

    // Blocks until every look asked for so far (pollNow, ticks already queued) has run and every
    // clip captured by then has been stored (or kept pending, or dropped) and its callback has run.
    // Called at exit so that no copy is lost.
    void waitForPendingIngests();

    // Where captured clips are stored; its state tells whether the history takes them.
    ClipIngestQueue& ingestQueue() const { return *m_ingestQueue; }

    // Called with the stored item after each successful capture, on the ingest queue.
    // Set by the owner before start(); the value present at a capture is the one called for it.
    std::function<void(const ClipItem&)> onCaptured;

private:
    // What one look read, for the clip queue to finish.
    struct Read {
        int changeCount = 0;
        ContentRead content;
        CaptureConfig config;
        bool derived = false;      // the program's own new content
        bool foundAtStart = false; // what the clipboard held when watching began, unchanged since
        TimePoint at;
    };
    class Timer;

    // Called by the source on its own thread for each change; returns at once.
    void wake();

    // These run on the capture queue, without the lock. A look tells whether the count had moved.
    void tick();
    bool look();
    void queueLookLocked();

    // On the clip queue.
    void finish(Read read);
    void ingest(CapturedClip clip);

    // These run with `m_mutex` held.
    void setIntervalLocked(double interval);
    void scheduleTimerLocked();
    void stopTimerLocked();

    // The thread of the capture queue, when the monitor made the queue.
    std::unique_ptr<BackgroundExecutor> m_captureThread;
    std::shared_ptr<SerialQueue> m_queue;
    std::shared_ptr<SerialQueue> m_clipQueue;
    std::shared_ptr<PasteboardSource> m_source;
    PasteboardReader m_reader;
    std::shared_ptr<ClipStore> m_store;
    std::shared_ptr<const Clock> m_clock;
    OwnPasteboardLedger& m_ownWrites;

    // The settings and the timer's state; never held across a clipboard read.
    mutable std::mutex m_mutex;
    CaptureConfig m_config;
    bool m_timerExists = false;
    bool m_isSuspended = true;
    bool m_wakeQueued = false;  // a wake is on the queue and has not begun
    bool m_started = false;     // start() was called once
    bool m_takeCurrent = false; // the next look takes what the clipboard holds, moved or not
    double m_currentInterval = 0;
    std::int64_t m_currentLeewayMilliseconds = 0;
    std::unique_ptr<Timer> m_timer;

    // Touched on the capture queue only.
    int m_lastChangeCount = 0;
    double m_lastChangeAt = 0;

    std::unique_ptr<ClipIngestQueue> m_ingestQueue;
    Subscription m_changes; // the source's change events; ended first on destruction
    bool m_polls = true;    // set once, when the source answered the subscription
    Lifetime m_lifetime;    // last: ends first
};

} // namespace tulvo
