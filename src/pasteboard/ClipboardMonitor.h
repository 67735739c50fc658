#pragma once

// Turns every change of the general clipboard into a clip in the history.
//
// The monitor looks at the clipboard's change count whenever the source reports a change, and on a
// repeating timer that catches whatever the change events miss. Each look runs on its serial queue
// ("app.tulvo.capture"), skips the program's own writes by the own-write ledger, reads a changed
// clipboard through the PasteboardSource, lets the PasteboardReader build the clip (which applies
// the capture settings and the sensitive filter) and hands it to the ClipStore. Polling adapts: the
// active interval while copies keep coming, the idle interval after a quiet spell.
//
// A change event wakes a running monitor at once: it queues one look, which counts as a tick for
// the interval. Wakes coalesce: while one is queued and has not begun, further events queue
// nothing; an event that arrives while a look runs queues one more, so the last change is always
// looked at. A paused or shut-down monitor ignores change events.
//
// The public operations return at once from any thread: the settings, the timer's state and its
// period live under a lock of their own that a tick holds only between reads, so pausing, resuming
// or applying settings never waits for a slow clipboard owner. A tick already reading when the
// monitor is paused finishes and stores what it read. pollNow() queues a look on the capture queue.
// Only destruction and waitForPendingIngests() wait for the queue.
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
    static constexpr const char* kIngestQueueLabel = ClipIngestQueue::kQueueLabel;

    // The capture and ingest queues run on `executor`, which must outlive the monitor; a null
    // `queue` makes the monitor create its own "app.tulvo.capture" queue. Whatever is on the
    // clipboard now is never captured; only later changes are. The intervals of `config` must be
    // finite and positive.
    ClipboardMonitor(std::shared_ptr<PasteboardSource> source, PasteboardReader reader,
                     std::shared_ptr<ClipStore> store, std::shared_ptr<const Clock> clock,
                     CaptureConfig config, OwnPasteboardLedger& ownWrites, BackgroundExecutor& executor,
                     std::shared_ptr<SerialQueue> queue = nullptr);
    ~ClipboardMonitor() override;

    ClipboardMonitor(const ClipboardMonitor&) = delete;
    ClipboardMonitor& operator=(const ClipboardMonitor&) = delete;

    // Built/Paused/Shut down -> Running. From Paused the next tick comes one interval from now.
    void start() override;
    // Running -> Paused; the timer stops firing. Otherwise nothing.
    void pause() override;
    // Paused -> Running, the next tick one interval from now. Otherwise nothing.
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
    enum class Outcome { captured, unchanged, filtered };
    struct Look {
        Outcome outcome = Outcome::unchanged;
        std::optional<CapturedClip> clip; // with `captured`
    };
    class Timer;

    // Called by the source on its own thread for each change; returns at once.
    void wake();

    // These run on the capture queue, without the lock.
    void tick();
    void look();
    Look captureIfChanged();
    void ingest(CapturedClip clip);

    // These run with `m_mutex` held.
    void setIntervalLocked(double interval);
    void scheduleTimerLocked();
    void stopTimerLocked();

    std::shared_ptr<SerialQueue> m_queue;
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
    bool m_wakeQueued = false; // a wake is on the queue and has not begun
    double m_currentInterval = 0;
    std::int64_t m_currentLeewayMilliseconds = 0;
    std::unique_ptr<Timer> m_timer;

    // Touched on the capture queue only.
    int m_lastChangeCount = 0;
    double m_lastChangeAt = 0;

    std::unique_ptr<ClipIngestQueue> m_ingestQueue;
    Subscription m_changes; // the source's change events; ended first on destruction
    Lifetime m_lifetime;    // last: ends first
};

} // namespace tulvo
