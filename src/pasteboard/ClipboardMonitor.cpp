#include "pasteboard/ClipboardMonitor.h"

#include "pasteboard/CaptureLog.h"

#include "core/ThreadPoolExecutor.h"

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
        : m_clock(std::move(clock)), m_post(std::move(post))
    {
    }

    // Cancels the present series and starts one whose first firing is `interval` from now.
    void arm(double interval)
    {
        std::lock_guard lock(m_mutex);
        m_pending.cancel();
        ++m_generation;
        m_armed = true;
        scheduleLocked(m_generation, interval);
    }

    // Cancels the present series; nothing fires until the next arm().
    void disarm()
    {
        std::lock_guard lock(m_mutex);
        m_pending.cancel();
        m_pending = Cancellable();
        ++m_generation;
        m_armed = false;
    }

    // Whether a tick of that series may still run.
    bool isCurrent(std::uint64_t generation) const
    {
        std::lock_guard lock(m_mutex);
        return m_armed && generation == m_generation;
    }

private:
    void scheduleLocked(std::uint64_t generation, double interval)
    {
        m_pending = m_clock->schedule(interval, m_lifetime, [this, generation, interval] {
            std::lock_guard lock(m_mutex);
            if (!m_armed || m_generation != generation) return;
            m_post(generation);
            scheduleLocked(generation, interval);
        });
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<const Clock> m_clock;
    std::function<void(std::uint64_t)> m_post;
    std::uint64_t m_generation = 0;
    bool m_armed = false;
    Cancellable m_pending;
    Lifetime m_lifetime; // last: ends first
};

ClipboardMonitor::ClipboardMonitor(std::shared_ptr<PasteboardSource> source, PasteboardReader reader,
                                   std::shared_ptr<ClipStore> store, std::shared_ptr<const Clock> clock,
                                   CaptureConfig config, OwnPasteboardLedger& ownWrites,
                                   BackgroundExecutor& executor, std::shared_ptr<SerialQueue> queue,
                                   std::optional<int> seenChangeCount)
    : m_captureThread(queue ? nullptr : std::make_unique<ThreadPoolExecutor>(1, kQueueLabel)),
      m_queue(queue ? std::move(queue) : std::make_shared<SerialQueue>(*m_captureThread, kQueueLabel)),
      m_clipQueue(std::make_shared<SerialQueue>(executor, kClipQueueLabel)), m_source(std::move(source)),
      m_reader(std::move(reader)), m_store(std::move(store)), m_clock(std::move(clock)),
      m_ownWrites(ownWrites), m_config(std::move(config)),
      m_ingestQueue(std::make_unique<ClipIngestQueue>(m_store, m_clock, executor))
{
    m_lastChangeCount = seenChangeCount ? *seenChangeCount : m_source->changeCount();
    m_lastChangeAt = m_clock->uptime();
    m_currentInterval = m_config.activeInterval;
    m_currentLeewayMilliseconds = leewayMilliseconds(m_currentInterval);
    m_timer = std::make_unique<Timer>(m_clock, [this](std::uint64_t generation) {
        m_queue->async(m_lifetime, [this, generation] {
            if (m_timer->isCurrent(generation)) tick();
        });
    });
    m_changes = m_source->observeChanges([this] { wake(); });
    // A source that reports its changes is never polled.
    m_polls = !m_changes.isActive();
}

ClipboardMonitor::~ClipboardMonitor()
{
    // Once cancelled, the source calls wake() no more.
    m_changes.cancel();
    {
        // Once disarmed, the timer posts nothing more.
        std::lock_guard lock(m_mutex);
        stopTimerLocked();
    }
    // The looks already asked for run; ticks posted before the stop find their series stale. What
    // they read is finished on the clip queue.
    m_queue->sync([] {});
    m_clipQueue->sync([] {});
    m_lifetime.end();
    // Stores every clip already captured, in order.
    m_ingestQueue.reset();
}

void ClipboardMonitor::start()
{
    std::lock_guard lock(m_mutex);
    if (m_timerExists && !m_isSuspended) return;
    m_timerExists = true;
    scheduleTimerLocked();
    m_isSuspended = false;
    // Whatever changed before, while the program was starting or the monitor was stopped. The first
    // start also takes what the clipboard holds: a copy made before watching began is still there
    // and would otherwise never be recorded.
    if (!m_started) {
        m_started = true;
        m_takeCurrent = true;
    }
    queueLookLocked();
}

void ClipboardMonitor::pause()
{
    std::lock_guard lock(m_mutex);
    if (!m_timerExists || m_isSuspended) return;
    m_timer->disarm();
    m_isSuspended = true;
}

void ClipboardMonitor::resume()
{
    std::lock_guard lock(m_mutex);
    if (!m_timerExists || !m_isSuspended) return;
    scheduleTimerLocked();
    m_isSuspended = false;
    // Without a timer nothing else would notice what changed meanwhile.
    if (!m_polls) queueLookLocked();
}

void ClipboardMonitor::readRaw(std::function<void(RawPasteboard)> done)
{
    m_queue->async(m_lifetime, [this, done = std::move(done)] { done(m_source->read()); });
}

void ClipboardMonitor::pollNow()
{
    m_queue->async(m_lifetime, [this] { look(); });
}

void ClipboardMonitor::shutdown()
{
    std::lock_guard lock(m_mutex);
    stopTimerLocked();
}

void ClipboardMonitor::apply(const CaptureConfig& config)
{
    std::lock_guard lock(m_mutex);
    m_config = config;
}

double ClipboardMonitor::currentInterval() const
{
    std::lock_guard lock(m_mutex);
    return m_currentInterval;
}

std::int64_t ClipboardMonitor::currentLeewayMilliseconds() const
{
    std::lock_guard lock(m_mutex);
    return m_currentLeewayMilliseconds;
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
    m_queue->sync([] {});
    m_clipQueue->sync([] {});
    m_ingestQueue->waitUntilIdle();
}

void ClipboardMonitor::wake()
{
    std::lock_guard lock(m_mutex);
    if (!m_timerExists || m_isSuspended) return;
    queueLookLocked();
}

void ClipboardMonitor::queueLookLocked()
{
    if (m_wakeQueued) return;
    m_wakeQueued = true;
    m_queue->async(m_lifetime, [this] {
        {
            // From here on a further change queues another look, which looks after this one.
            std::lock_guard lock(m_mutex);
            m_wakeQueued = false;
            if (!m_timerExists || m_isSuspended) return;
        }
        tick();
    });
}

void ClipboardMonitor::tick()
{
    const bool changed = look();
    if (!m_polls) return;
    std::lock_guard lock(m_mutex);
    if (changed) {
        if (m_config.activeInterval != m_currentInterval) setIntervalLocked(m_config.activeInterval);
        return;
    }
    if (m_clock->uptime() - m_lastChangeAt < m_config.idleAfter) return;
    if (m_config.idleInterval != m_currentInterval) setIntervalLocked(m_config.idleInterval);
}

bool ClipboardMonitor::look()
{
    bool takeCurrent = false;
    {
        std::lock_guard lock(m_mutex);
        takeCurrent = std::exchange(m_takeCurrent, false);
    }
    const int changeCount = m_source->changeCount();
    const bool moved = changeCount != m_lastChangeCount;
    // Unmoved at the first start's look, the clipboard still holds what was copied before watching
    // began: it is read as the copy of the present count.
    if (!moved && !takeCurrent) return false;
    const int lastSeen = m_lastChangeCount;
    // From here on the changes are consumed, whatever the outcome.
    if (moved) {
        m_lastChangeCount = changeCount;
        m_lastChangeAt = m_clock->uptime();
    }

    // Every copy since the last look, in order, each with the content the source kept for it when
    // it arrived; the newest one, when none was kept, as the clipboard holds it now. An older copy
    // whose content was not kept has left the clipboard.
    for (int count = changeCount > lastSeen ? lastSeen + 1 : changeCount; count <= changeCount; ++count) {
        const std::optional<OwnPasteboardWrite> ownWrite = m_ownWrites.kind(count);
        if (ownWrite == OwnPasteboardWrite::transient || ownWrite == OwnPasteboardWrite::alreadyRecorded)
            continue;
        // The read may wait long for the clipboard's owner: no lock is held meanwhile.
        std::optional<ContentRead> content = m_source->readContent(count);
        if (!content) {
            if (count != changeCount) continue;
            content = m_source->readContent();
            // A later copy came while this one was read: what was read is that copy's, which the
            // next look takes with the content kept for it.
            const int readCount = content->raw.changeCount;
            if (readCount > count && m_source->readContent(readCount)) continue;
        }
        Read read;
        read.changeCount = count;
        read.content = std::move(*content);
        read.at = m_clock->now();
        read.derived = ownWrite == OwnPasteboardWrite::derived;
        read.foundAtStart = !moved;
        {
            std::lock_guard lock(m_mutex);
            read.config = m_config;
        }
        m_clipQueue->async(m_lifetime, [this, read = std::move(read)]() mutable { finish(std::move(read)); });
    }
    return moved;
}

void ClipboardMonitor::finish(Read read)
{
    RawPasteboard& snapshot = read.content.raw;
    if (read.content.attribute) read.content.attribute(snapshot);
    CaptureConfig& config = read.config;
    // New content of the program's own is recorded whatever application is in front, unless
    // capture is paused; only when the read belongs to the very write that was registered.
    if (read.derived && snapshot.changeCount == read.changeCount) {
        config.mode = CaptureConfig::Mode::blacklist;
        config.blacklist.clear();
        snapshot.frontmostBundleID.reset();
    }

    std::optional<CapturedClip> clip = m_reader.makeClip(snapshot, config, read.at);
    if (!clip) {
        // A read cut short because the next copy came is not a failure: that copy is read next.
        // Nor is an empty clipboard found when watching began: nobody copied anything.
        const bool empty = read.foundAtStart && snapshot.representations.empty();
        if (!PasteboardReader::hasContent(snapshot) && snapshot.changeCount == read.changeCount && !empty)
            CaptureLog::unreadable(snapshot);
        return;
    }
    ingest(std::move(*clip));
}

void ClipboardMonitor::setIntervalLocked(double interval)
{
    m_currentInterval = interval;
    m_currentLeewayMilliseconds = leewayMilliseconds(interval);
    if (m_timerExists && !m_isSuspended && m_polls) m_timer->arm(interval);
}

void ClipboardMonitor::scheduleTimerLocked()
{
    m_currentLeewayMilliseconds = leewayMilliseconds(m_currentInterval);
    if (m_polls) m_timer->arm(m_currentInterval);
}

void ClipboardMonitor::stopTimerLocked()
{
    if (!m_timerExists) return;
    m_timer->disarm();
    m_timerExists = false;
    m_isSuspended = true;
}

void ClipboardMonitor::ingest(CapturedClip clip)
{
    RetentionPolicy policy;
    std::function<void(const ClipItem&)> callback;
    {
        std::lock_guard lock(m_mutex);
        policy = m_config.retentionPolicy;
        callback = onCaptured;
    }
    // One queue stores them in capture order, so an older copy can never move a row's last use
    // back behind a newer one.
    m_ingestQueue->enqueue(std::move(clip), policy, std::move(callback));
}

} // namespace tulvo
