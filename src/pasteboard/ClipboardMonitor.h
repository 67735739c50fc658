#pragma once

// Turns every change of the general clipboard into a clip in the history.
//
// The monitor polls the clipboard's change count on a repeating timer of its serial queue
// ("app.tulvo.capture"), skips the program's own writes by the own-write ledger, reads a changed
// clipboard through the PasteboardSource, lets the PasteboardReader build the clip (which applies
// the capture settings and the sensitive filter) and hands it to the ClipStore. Polling adapts:
// the active interval while copies keep coming, the idle interval after a quiet spell.
//
// Every field of the monitor lives on its queue; the public operations run synchronously there
// (the caller waits) and must not be called from the queue itself.
//
// Captured clips are stored by one ingest worker of the monitor, strictly in capture order (store,
// prune to the retention policy, then onCaptured), off the monitor's queue, so onCaptured arrives
// on that worker's thread. Store failures drop the clip silently. Destroying the monitor stops the
// timer and lets every clip already handed to the worker be stored.

#include "core/CaptureConfig.h"
#include "core/ClipCapturing.h"
#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pasteboard/PasteboardReader.h"
#include "pasteboard/PasteboardSource.h"
#include "pasteboard/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class ClipboardMonitor final : public ClipCapturing {
public:
    static constexpr const char* kQueueLabel = "app.tulvo.capture";
    static constexpr const char* kIngestQueueLabel = "app.tulvo.ingest";

    // A null queue makes the monitor create its own "app.tulvo.capture" queue. Whatever is on the
    // clipboard now is never captured; only later changes are. The intervals of `config` must be
    // finite and positive.
    ClipboardMonitor(std::shared_ptr<PasteboardSource> source, PasteboardReader reader,
                     std::shared_ptr<ClipStore> store, std::shared_ptr<const Clock> clock,
                     CaptureConfig config, OwnPasteboardLedger& ownWrites,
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
    // Looks at the clipboard at once, with or without a running timer; never changes the period.
    void pollNow() override;
    // Running/Paused -> Shut down: the timer is gone. A later start() makes a fresh one.
    void shutdown() override;
    // Replaces the settings; the period and the last seen change count stay.
    void apply(const CaptureConfig& config) override;

    // The timer's present period in seconds, and the leeway that goes with it:
    // max(10, floor(interval * 1000 * 0.25)) milliseconds.
    double currentInterval() const;
    std::int64_t currentLeewayMilliseconds() const;
    static std::int64_t leewayMilliseconds(double interval);

    // Blocks until every clip handed to the ingest worker so far has been stored (or dropped) and
    // its callback has run. Called at exit so that no copy is lost.
    void waitForPendingIngests();

    // Called with the stored item after each successful capture, on the ingest worker's thread.
    // Set by the owner before start(); the value present at a capture is the one called for it.
    std::function<void(const ClipItem&)> onCaptured;

private:
    enum class Outcome { captured, unchanged, filtered };
    struct Look {
        Outcome outcome = Outcome::unchanged;
        std::optional<CapturedClip> clip; // with `captured`
    };
    class Timer;

    // These run on the queue.
    void tickLocked();
    Look captureIfChangedLocked();
    void setIntervalLocked(double interval);
    void scheduleTimerLocked();
    void stopTimerLocked();
    void ingestLocked(CapturedClip clip);

    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<PasteboardSource> source_;
    PasteboardReader reader_;
    std::shared_ptr<ClipStore> store_;
    std::shared_ptr<const Clock> clock_;
    OwnPasteboardLedger& ownWrites_;
    CaptureConfig config_;
    std::shared_ptr<Timer> timer_;
    bool timerExists_ = false;
    bool isSuspended_ = true;
    int lastChangeCount_ = 0;
    double lastChangeAt_ = 0;
    double currentInterval_ = 0;
    std::int64_t currentLeewayMilliseconds_ = 0;
    std::unique_ptr<SerialQueue> ingestQueue_;
};

} // namespace tulvo
