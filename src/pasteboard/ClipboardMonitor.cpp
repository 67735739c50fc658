#include "pasteboard/ClipboardMonitor.h"

#include "pasteboard/CaptureLog.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulvo {

// The repeating timer, made of one-shot firings of the clock. Each firing posts a tick to the
// monitor's queue and schedules the next firing one interval later. Every arm() starts a new
// series with a new generation and cancels the pending firing of the old one; a firing or a posted
// tick of an older series does nothing. Firings are bound to the timer's lifetime, and posting
// happens under the timer's lock, so once disarm() has returned nothing is posted any more.
class ClipboardMonitor::Timer {
public:
    Timer(std::shared_ptr<const Clock> clock, std::function<void(std::uint64_t generation)> post)
        : clock_(std::move(clock)), post_(std::move(post))
    {
    }

    // Cancels the present series and starts one whose first firing is `interval` from now.
    void arm(double interval)
    {
        std::lock_guard lock(mutex_);
        pending_.cancel();
        ++generation_;
        armed_ = true;
        scheduleLocked(generation_, interval);
    }

    // Cancels the present series; nothing fires until the next arm().
    void disarm()
    {
        std::lock_guard lock(mutex_);
        pending_.cancel();
        pending_ = Cancellable();
        ++generation_;
        armed_ = false;
    }

    // Whether a tick of that series may still run.
    bool isCurrent(std::uint64_t generation) const
    {
        std::lock_guard lock(mutex_);
        return armed_ && generation == generation_;
    }

private:
    void scheduleLocked(std::uint64_t generation, double interval)
    {
        pending_ = clock_->schedule(interval, lifetime_, [this, generation, interval] {
            std::lock_guard lock(mutex_);
            if (!armed_ || generation_ != generation) return;
            post_(generation);
            scheduleLocked(generation, interval);
        });
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const Clock> clock_;
    std::function<void(std::uint64_t)> post_;
    std::uint64_t generation_ = 0;
    bool armed_ = false;
    Cancellable pending_;
    Lifetime lifetime_; // last: ends first
};

ClipboardMonitor::ClipboardMonitor(std::shared_ptr<PasteboardSource> source, PasteboardReader reader,
                                   std::shared_ptr<ClipStore> store, std::shared_ptr<const Clock> clock,
                                   CaptureConfig config, OwnPasteboardLedger& ownWrites,
                                   BackgroundExecutor& executor, std::shared_ptr<SerialQueue> queue)
    : queue_(queue ? std::move(queue) : std::make_shared<SerialQueue>(executor, kQueueLabel)),
      source_(std::move(source)), reader_(std::move(reader)), store_(std::move(store)),
      clock_(std::move(clock)), ownWrites_(ownWrites), config_(std::move(config)),
      ingestQueue_(std::make_unique<ClipIngestQueue>(store_, clock_, executor))
{
    lastChangeCount_ = source_->changeCount();
    lastChangeAt_ = clock_->uptime();
    currentInterval_ = config_.activeInterval;
    currentLeewayMilliseconds_ = leewayMilliseconds(currentInterval_);
    timer_ = std::make_unique<Timer>(clock_, [this](std::uint64_t generation) {
        queue_->async(lifetime_, [this, generation] {
            if (timer_->isCurrent(generation)) tick();
        });
    });
    changes_ = source_->observeChanges([this] { wake(); });
}

ClipboardMonitor::~ClipboardMonitor()
{
    // Once cancelled, the source calls wake() no more.
    changes_.cancel();
    {
        // Once disarmed, the timer posts nothing more.
        std::lock_guard lock(mutex_);
        stopTimerLocked();
    }
    // The looks already asked for run; ticks posted before the stop find their series stale.
    queue_->sync([] {});
    lifetime_.end();
    // Stores every clip already captured, in order.
    ingestQueue_.reset();
}

void ClipboardMonitor::start()
{
    std::lock_guard lock(mutex_);
    if (timerExists_ && !isSuspended_) return;
    timerExists_ = true;
    scheduleTimerLocked();
    isSuspended_ = false;
}

void ClipboardMonitor::pause()
{
    std::lock_guard lock(mutex_);
    if (!timerExists_ || isSuspended_) return;
    timer_->disarm();
    isSuspended_ = true;
}

void ClipboardMonitor::resume()
{
    std::lock_guard lock(mutex_);
    if (!timerExists_ || !isSuspended_) return;
    scheduleTimerLocked();
    isSuspended_ = false;
}

void ClipboardMonitor::readRaw(std::function<void(RawPasteboard)> done)
{
    queue_->async(lifetime_, [this, done = std::move(done)] { done(source_->read()); });
}

void ClipboardMonitor::pollNow()
{
    queue_->async(lifetime_, [this] { look(); });
}

void ClipboardMonitor::shutdown()
{
    std::lock_guard lock(mutex_);
    stopTimerLocked();
}

void ClipboardMonitor::apply(const CaptureConfig& config)
{
    std::lock_guard lock(mutex_);
    config_ = config;
}

double ClipboardMonitor::currentInterval() const
{
    std::lock_guard lock(mutex_);
    return currentInterval_;
}

std::int64_t ClipboardMonitor::currentLeewayMilliseconds() const
{
    std::lock_guard lock(mutex_);
    return currentLeewayMilliseconds_;
}

std::int64_t ClipboardMonitor::leewayMilliseconds(double interval)
{
    constexpr std::int64_t kMinimumLeeway = 10;
    // Intervals are finite and positive; anything else gets the minimum rather than an undefined cast.
    if (!std::isfinite(interval) || interval <= 0) return kMinimumLeeway;
    return std::max(kMinimumLeeway, static_cast<std::int64_t>(std::floor(interval * 1000 * 0.25)));
}

void ClipboardMonitor::waitForPendingIngests()
{
    queue_->sync([] {});
    ingestQueue_->waitUntilIdle();
}

void ClipboardMonitor::wake()
{
    {
        std::lock_guard lock(mutex_);
        if (!timerExists_ || isSuspended_ || wakeQueued_) return;
        wakeQueued_ = true;
    }
    queue_->async(lifetime_, [this] {
        {
            // From here on a further change queues another wake, which looks after this one.
            std::lock_guard lock(mutex_);
            wakeQueued_ = false;
            if (!timerExists_ || isSuspended_) return;
        }
        tick();
    });
}

void ClipboardMonitor::look()
{
    Look look = captureIfChanged();
    if (look.outcome == Outcome::captured) ingest(std::move(*look.clip));
}

void ClipboardMonitor::tick()
{
    Look look = captureIfChanged();
    std::unique_lock lock(mutex_);
    switch (look.outcome) {
    case Outcome::unchanged:
        if (clock_->uptime() - lastChangeAt_ < config_.idleAfter) return;
        if (config_.idleInterval != currentInterval_) setIntervalLocked(config_.idleInterval);
        return;
    case Outcome::filtered:
        if (config_.activeInterval != currentInterval_) setIntervalLocked(config_.activeInterval);
        return;
    case Outcome::captured:
        if (config_.activeInterval != currentInterval_) setIntervalLocked(config_.activeInterval);
        lock.unlock();
        ingest(std::move(*look.clip));
        return;
    }
}

ClipboardMonitor::Look ClipboardMonitor::captureIfChanged()
{
    const int changeCount = source_->changeCount();
    if (changeCount == lastChangeCount_) return {Outcome::unchanged, std::nullopt};
    // From here on the change is consumed, whatever the outcome.
    lastChangeCount_ = changeCount;
    lastChangeAt_ = clock_->uptime();

    const std::optional<OwnPasteboardWrite> ownWrite = ownWrites_.kind(changeCount);
    if (ownWrite == OwnPasteboardWrite::transient || ownWrite == OwnPasteboardWrite::alreadyRecorded)
        return {Outcome::filtered, std::nullopt};

    // The read may wait long for the clipboard's owner: no lock is held meanwhile.
    RawPasteboard snapshot = source_->read();
    CaptureConfig config;
    {
        std::lock_guard lock(mutex_);
        config = config_;
    }
    // New content of the program's own is recorded whatever application is in front, unless
    // capture is paused; only when the read belongs to the very write that was registered.
    if (ownWrite == OwnPasteboardWrite::derived && snapshot.changeCount == changeCount) {
        config.mode = CaptureConfig::Mode::blacklist;
        config.blacklist.clear();
        snapshot.frontmostBundleID.reset();
    }

    std::optional<CapturedClip> clip = reader_.makeClip(snapshot, config, clock_->now());
    if (!clip) {
        // A read cut short because the next copy came is not a failure: that copy is read next.
        if (!PasteboardReader::hasContent(snapshot) && snapshot.changeCount == changeCount)
            CaptureLog::unreadable(snapshot);
        return {Outcome::filtered, std::nullopt};
    }
    return {Outcome::captured, std::move(clip)};
}

void ClipboardMonitor::setIntervalLocked(double interval)
{
    currentInterval_ = interval;
    currentLeewayMilliseconds_ = leewayMilliseconds(interval);
    if (timerExists_ && !isSuspended_) timer_->arm(interval);
}

void ClipboardMonitor::scheduleTimerLocked()
{
    currentLeewayMilliseconds_ = leewayMilliseconds(currentInterval_);
    timer_->arm(currentInterval_);
}

void ClipboardMonitor::stopTimerLocked()
{
    if (!timerExists_) return;
    timer_->disarm();
    timerExists_ = false;
    isSuspended_ = true;
}

void ClipboardMonitor::ingest(CapturedClip clip)
{
    RetentionPolicy policy;
    std::function<void(const ClipItem&)> callback;
    {
        std::lock_guard lock(mutex_);
        policy = config_.retentionPolicy;
        callback = onCaptured;
    }
    // One queue stores them in capture order, so an older copy can never move a row's last use
    // back behind a newer one.
    ingestQueue_->enqueue(std::move(clip), policy, std::move(callback));
}

} // namespace tulvo
