#include "scrollcapture/ScrollCaptureController.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/MainQueue.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "platform/ScrollWheelTurnWatching.h"
#include "platform/SyntheticEvents.h"
#include "scrollcapture/ScrollAXProbe.h"
#include "scrollcapture/ScrollCaptureChromeShowing.h"
#include "scrollcapture/ScrollCaptureSettings.h"
#include "scrollcapture/ScrollFrameGrabber.h"
#include "settings/SettingsService.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace tulvo {

namespace {

namespace tuning = ScrollAutoTuning;

// The picture of a stitched piece for the preview, without a copy: valid while `image` lives.
QImage viewOf(const ScrollImageRef& image)
{
    return image ? scrollImageView(*image) : QImage();
}

// `picture` as the stream delivers frames (B, G, R, A, opaque); nothing unless it is `width` x
// `height` (a picture of another cut of the screen says nothing about the stream's frames).
ScrollImageRef streamedImageOf(const QImage& picture, int width, int height)
{
    if (picture.isNull() || picture.width() != width || picture.height() != height) return nullptr;
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    auto image = std::make_shared<ScrollImage>(ScrollImage::blank(width, height, ScrollPixelOrder::bgra));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        std::uint8_t* row = image->row(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = static_cast<std::uint8_t>(qBlue(line[x]));
            row[4 * x + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
            row[4 * x + 2] = static_cast<std::uint8_t>(qRed(line[x]));
            row[4 * x + 3] = 255;
        }
    }
    return image;
}

// Every pixel of row `y` is the row's first pixel.
bool plainRow(const ScrollImage& image, std::int64_t y)
{
    const std::uint8_t* row = image.row(y);
    for (std::int64_t x = 1; x < image.width; ++x)
        if (std::memcmp(row, row + 4 * x, 4) != 0) return false;
    return true;
}

} // namespace

bool ScrollCaptureController::stillPainting(const ScrollImage& frame, const ScrollImage& seen)
{
    if (frame.width != seen.width || frame.height != seen.height) return false;
    const std::int64_t band = std::max<std::int64_t>(kUnpaintedBandRows, frame.height / 8);
    std::int64_t run = 0;
    for (std::int64_t y = 0; y < frame.height; ++y) {
        const bool bare = plainRow(frame, y) && !plainRow(seen, y) &&
                          (run == 0 || std::memcmp(frame.row(y), frame.row(y - 1), 4) == 0);
        run = bare ? run + 1 : 0;
        if (run >= band) return true;
    }
    return false;
}

ScrollCaptureController::ScrollCaptureController(Deps deps)
    : m_deps(std::move(deps)), m_injector(m_deps.wheel), m_targets(m_deps.windows, m_deps.ownPID)
{
    m_deps.keys.setPressedHandler(m_lifetime.bind([this](std::uint32_t id) { keyPressed(id); }));
}

ScrollCaptureController::~ScrollCaptureController()
{
    m_lifetime.end();
    m_wheelWatch.reset();
    m_deps.keys.setPressedHandler({});
    if (!m_active) return;
    m_active = false;
    releaseKeys();
    m_deps.chrome.close();
    if (m_grabber) m_grabber->stop();
    if (std::shared_ptr<ScrollSessionRecorder> recorder = std::exchange(m_recorder, nullptr))
        m_deps.executor.post([recorder] { recorder->finish(); });
}

bool ScrollCaptureController::start(const QRectF& region, std::optional<std::uint32_t> windowID,
                                    const QImage& seen, ResultHandler onResult)
{
    if (m_active) return false;
    std::vector<CaptureScreen> screens = m_deps.displays.screens();
    std::unique_ptr<ScrollFrameGrabber> grabber =
        ScrollFrameGrabber::create(region, screens, m_deps.streaming, m_deps.clock);
    if (!grabber) {
        if (onResult) onResult({std::nullopt, kFallbackScale, false, std::nullopt});
        return true;
    }
    // Started before anything is shown: a stream that cannot start ends the session here, with
    // nothing left on the screen and no keys held.
    if (!grabber->prepare()) {
        if (onResult)
            onResult({std::nullopt, grabber->scale(), false, ScrollCaptureOutcome::Problem::streamFailed});
        return true;
    }

    m_active = true;
    ++m_sessionID;
    m_onResult = std::move(onResult);
    m_grabber = std::move(grabber);
    m_screens = std::move(screens);
    m_seen = streamedImageOf(seen, m_grabber->outputWidth(), m_grabber->outputHeight());

    m_tick = 0;
    m_cadence = ScrollCaptureCadence(ScrollCaptureCadence::startInterval);
    m_seenConversion = 0;
    m_appendedAny = false;
    m_previewDirty = false;
    m_idleTicks = 0;
    m_stillTicks = 0;
    m_wheelTurns = 0;
    m_turnsAtAppend = 0;
    m_wheelWatch.reset();
    if (m_deps.wheelTurns)
        m_wheelWatch =
            m_deps.wheelTurns->watchTurns(m_deps.mainQueue, m_lifetime.bind([this] { ++m_wheelTurns; }));
    m_tickChanges = 0;
    m_lostScore = 0;
    m_grabbing = false;
    m_preview.reset();
    m_recorder =
        ScrollSessionRecorder::ifEnabled(m_deps.executor, m_deps.recording, std::chrono::system_clock::now());

    m_regionCenter = region.center().toPoint();
    m_captureRect = region;
    m_pointerToRestore.reset();
    const ScrollCaptureSettings& settings = m_deps.settings.current<ScrollCaptureSettings>();
    m_forceWarp = settings.forcePointerWarp;
    m_targetPID = windowID ? m_targets.ownerPID(*windowID) : std::nullopt;
    if (!m_targetPID) m_targetPID = m_targets.ownerPIDAtPoint(m_regionCenter);
    m_pidDeaf = false;
    m_pidProven = false;
    m_pidSilentNudges = 0;

    const bool preference = settings.autoScroll;
    m_autoAvailable = m_deps.autoScrollOffered && m_injector.canPost();
    m_autoMode = preference && m_autoAvailable;
    // Only a session that starts by hand can discover a sideways scroll.
    m_router = m_deps.makeEngine(!m_autoMode);
    m_grabber->setConvertsOnDemand(m_autoMode);

    m_hudModel.resetForSession();
    m_hudModel.setAutoMode(m_autoMode);
    m_hudModel.setAutoAvailable(m_autoAvailable);
    m_hudModel.setRecordingFrames(m_recorder != nullptr);
    m_deps.chrome.show(region, m_hudModel,
                       {m_lifetime.bind([this] { finish(true); }), m_lifetime.bind([this] { finish(false); }),
                        m_lifetime.bind([this] { toggleMode(); })});
    // The stream reads the region all the time: a window that found no room beside it would be
    // stitched into the picture, so it stays hidden for the session (the keys still finish it).
    if (m_deps.chrome.overlapsRegion()) m_deps.chrome.setHiddenWhileGrabbing(true);
    grabKeys();

    const std::uint64_t preview = ++m_previewGeneration;
    sleep(kPreviewInterval, [this, preview] {
        if (preview == m_previewGeneration) previewTick();
    });
    const std::uint64_t session = m_sessionID;
    m_deps.mainQueue->async(m_lifetime, [this, session] {
        if (!m_active || m_sessionID != session) return;
        if (m_autoMode) {
            runAutoLoop();
        } else if (m_seen) {
            const std::uint64_t run = ++m_autoRun;
            ingestFrame(m_seen, {});
            awaitRepaint(
                m_deps.clock->uptime(), [this, run] { return !m_autoMode && run == m_autoRun; },
                [this](const ScrollImageRef& frame) {
                    if (frame) {
                        m_tickChanges = m_grabber->settleState().changeCount;
                        ingestFrame(frame, {});
                    }
                    startTimer();
                });
        } else {
            awaitFirstFrame(++m_autoRun, m_deps.clock->uptime());
        }
    });
    return true;
}

void ScrollCaptureController::awaitRepaint(double start, std::function<bool()> current,
                                           std::function<void(const ScrollImageRef& frame)> then)
{
    if (!m_active || !m_grabber || !current()) return;
    const ScrollImageRef frame = m_grabber->latestFrame();
    const bool timedOut = m_deps.clock->uptime() >= start + kFirstFrameWaitSeconds;
    if ((frame && !stillPainting(*frame, *m_seen)) || timedOut) {
        then(frame);
        return;
    }
    sleep(kRestPollSeconds, [this, start, current = std::move(current), then = std::move(then)]() mutable {
        awaitRepaint(start, std::move(current), std::move(then));
    });
}

void ScrollCaptureController::awaitFirstFrame(std::uint64_t run, double start)
{
    if (!m_active || m_autoMode || run != m_autoRun || !m_grabber) return;
    const ScrollFrameGrabber::SettleState settle = m_grabber->settleState();
    const bool still = settle.quietFrames >= kFirstFrameQuietFrames ||
                       settle.sinceLastFrame >= tuning::settleNoFrameInterval;
    const bool drawn = settle.frameCount > 0 && !settle.uniform;
    if ((drawn && still) || m_deps.clock->uptime() >= start + kFirstFrameWaitSeconds) {
        captureTick();
        startTimer();
        return;
    }
    sleep(kRestPollSeconds, [this, run, start] { awaitFirstFrame(run, start); });
}

void ScrollCaptureController::grabKeys()
{
    m_keysHeld = true;
    // A key another program holds stays theirs; the bar's buttons still finish and cancel.
    m_deps.keys.grab(kReturnGrab, KeyCodes::returnKey, 0);
    m_deps.keys.grab(kKeypadEnterGrab, KeyCodes::keypadEnter, 0);
    m_deps.keys.grab(kEscapeGrab, KeyCodes::escape, 0);
}

void ScrollCaptureController::releaseKeys()
{
    if (!m_keysHeld) return;
    m_keysHeld = false;
    for (const std::uint32_t id : {kReturnGrab, kKeypadEnterGrab, kEscapeGrab})
        m_deps.keys.release(id);
}

void ScrollCaptureController::keyPressed(std::uint32_t id)
{
    if (!m_active) return;
    if (id == kReturnGrab || id == kKeypadEnterGrab) finish(true);
    if (id == kEscapeGrab) finish(false);
}

void ScrollCaptureController::sleep(double seconds, std::function<void()> then)
{
    m_deps.mainQueue->after(seconds, m_lifetime, std::move(then));
}

void ScrollCaptureController::previewTick()
{
    if (!m_active) return;
    const std::uint64_t preview = m_previewGeneration;
    sleep(kPreviewInterval, [this, preview] {
        if (preview == m_previewGeneration) previewTick();
    });
    if (!m_previewDirty) return;
    if (std::optional<QImage> snapshot = m_preview.snapshot()) {
        m_previewDirty = false;
        m_hudModel.setPreview(std::move(snapshot));
    }
}

void ScrollCaptureController::startTimer()
{
    if (!m_active) return;
    const std::uint64_t generation = ++m_timerGeneration;
    m_timerInterval = m_cadence.interval;
    m_grabber->setConversionInterval(m_cadence.conversionInterval());
    sleep(m_timerInterval, [this, generation] { tickTimer(generation); });
}

void ScrollCaptureController::stopTimer()
{
    ++m_timerGeneration;
}

void ScrollCaptureController::tickTimer(std::uint64_t generation)
{
    if (generation != m_timerGeneration || !m_active) return;
    sleep(m_timerInterval, [this, generation] { tickTimer(generation); });
    captureTick();
}

void ScrollCaptureController::captureTick()
{
    if (!m_active || m_grabbing || !m_grabber) return;
    m_grabbing = true;
    const ScrollImageRef frame = m_grabber->grab();
    if (!frame) {
        m_grabbing = false;
        // Nothing new on the screen: nothing moved. Ingests still under way may have moved it.
        if (!m_ingesting && m_ingests.empty()) heldStill(false);
        return;
    }
    ++m_tick;
    const std::uint64_t changes = m_grabber->settleState().changeCount;
    const bool changed = changes != std::exchange(m_tickChanges, changes);
    const double started = m_deps.clock->uptime();
    const std::uint64_t session = m_sessionID;
    ingestFrame(
        frame,
        [this, started, session](std::optional<Result>) {
            if (!m_active || m_sessionID != session || m_autoMode) {
                m_grabbing = false;
                return;
            }
            // The time includes the wait for ingests queued earlier.
            m_cadence.recordStitch(m_deps.clock->uptime() - started);
            if (const auto sample = m_grabber->conversionSample(m_seenConversion)) {
                m_seenConversion = sample->counter;
                m_cadence.recordConversion(sample->seconds);
            }
            if (std::abs(m_cadence.interval - m_timerInterval) > kTimerSlack * m_timerInterval) startTimer();
            m_grabber->setConversionInterval(m_cadence.conversionInterval());
            m_grabbing = false;
        },
        changed);
}

void ScrollCaptureController::ingestFrame(const ScrollImageRef& frame, ResultCallback done, bool changed)
{
    m_ingests.push_back({frame, m_sessionID, std::move(done), changed});
    if (!m_ingesting) runNextIngest();
}

void ScrollCaptureController::afterQueuedIngests(std::function<void()> then)
{
    if (!m_ingesting && m_ingests.empty()) {
        then();
        return;
    }
    // A mark without a frame: reached once every ingest before it has ended.
    m_ingests.push_back({nullptr, 0, [then = std::move(then)](std::optional<Result>) { then(); }});
}

void ScrollCaptureController::runNextIngest()
{
    while (!m_ingests.empty()) {
        PendingIngest pending = std::move(m_ingests.front());
        m_ingests.pop_front();
        std::shared_ptr<ScrollCaptureEngine> copy;
        if (pending.frame && m_active && pending.session == m_sessionID && m_router) {
            if (m_autoMode) m_router->lockVertical();
            copy = m_router->clone();
        } else if (pending.frame && m_finishingSession == pending.session && m_finishingRouter) {
            copy = m_finishingRouter->clone();
        }
        if (!copy) {
            if (pending.done) pending.done(std::nullopt);
            continue;
        }
        m_ingesting = true;
        auto back = m_lifetime.bind(
            [this, pending](const std::shared_ptr<ScrollCaptureEngine>& updated, const Result& result) {
                ingested(pending, updated->clone(), result);
            });
        m_deps.executor.post([copy, frame = pending.frame, mainQueue = m_deps.mainQueue, back]() mutable {
            const Result result = copy->ingest(frame);
            mainQueue->async([back, copy, result]() mutable { back(copy, result); });
        });
        return;
    }
    m_ingesting = false;
}

void ScrollCaptureController::ingested(const PendingIngest& pending,
                                       std::unique_ptr<ScrollCaptureEngine> updated, Result result)
{
    std::optional<Result> given;
    if (m_active && pending.session == m_sessionID && m_router) {
        apply(std::move(updated), pending, result);
        given = result;
    } else if (m_finishingSession == pending.session && m_finishingRouter) {
        // Queued before a finish with delivery: it still reaches the final image.
        m_finishingRouter = std::move(updated);
    }
    m_ingesting = false;
    if (pending.done) pending.done(given);
    if (!m_ingesting) runNextIngest();
}

void ScrollCaptureController::apply(std::unique_ptr<ScrollCaptureEngine> updated,
                                    const PendingIngest& pending, const Result& result)
{
    const ScrollImageRef& frame = pending.frame;
    const ScrollAxis axisBefore = m_router->axis();
    m_router = std::move(updated);
    const ScrollCaptureEngine& stitcher = *m_router;
    const bool axisChanged = stitcher.axis() != axisBefore;
    const double scale = m_grabber ? m_grabber->scale() : kFallbackScale;
    m_hudModel.setCapturedPoints(static_cast<double>(stitcher.totalHeight()) / std::max(scale, 1.0));
    if (axisChanged) m_hudModel.setSidebarDetected(false);
    if (stitcher.sidebarDetected() && !m_hudModel.sidebarDetected()) {
        m_hudModel.setFixedBarIsToolbar(stitcher.axis() == ScrollAxis::horizontal);
        m_hudModel.setSidebarDetected(true);
    }
    if (m_recorder) {
        const bool added = result.kind == Result::Kind::appended || result.kind == Result::Kind::prepended;
        m_recorder->record(frame, std::string(ScrollSessionRecorder::kindName(result.kind)),
                           added ? result.rows : 0, result.totalHeight, scale);
    }
    if (axisChanged) {
        const ScrollImageRef whole = stitcher.composited(kRebuiltPreviewWidth, std::nullopt, false);
        m_preview.rebuild(static_cast<int>(stitcher.frameWidth()), true, viewOf(whole));
        m_previewDirty = true;
        m_autoAvailable = false;
        m_hudModel.setAutoAvailable(false);
        if (m_autoMode) switchToManual();
    }

    using Kind = Result::Kind;
    switch (result.kind) {
    case Kind::appended:
    case Kind::prepended:
        m_appendedAny = true;
        m_idleTicks = 0;
        m_stillTicks = 0;
        m_turnsAtAppend = m_wheelTurns;
        decayLost();
        if (m_hudModel.reachedBottom()) m_hudModel.setReachedBottom(false);
        if (axisChanged) break;
        if (result.kind == Kind::prepended) {
            if (const ScrollImageRef strip = stitcher.lastPrependedStrip()) {
                m_preview.insert(viewOf(strip), stitcher.prependInsertRow());
                m_previewDirty = true;
            }
        } else if (const ScrollImageRef strip = stitcher.lastAppendedStrip()) {
            m_preview.append(viewOf(strip));
            m_previewDirty = true;
        }
        break;
    case Kind::first:
        decayLost();
        m_preview.begin(static_cast<int>(stitcher.frameWidth()), stitcher.axis() == ScrollAxis::horizontal);
        if (const ScrollImageRef strip = stitcher.firstStrip()) {
            m_preview.append(viewOf(strip));
            m_previewDirty = true;
        }
        break;
    case Kind::noChange:
        decayLost();
        if (result.delta.value_or(0) == 0) heldStill(pending.changed);
        break;
    case Kind::lowConfidence:
        if (m_autoMode) break;
        m_lostScore = std::min(m_lostScore + 1, kLostMax);
        if (m_lostScore >= kLostShow && !m_hudModel.paused()) {
            m_hudModel.setPaused(true);
            m_deps.chrome.setPaused(true);
        }
        break;
    }
    if (m_hudModel.capturedPoints() > kMaxPoints) finish(true);
}

void ScrollCaptureController::heldStill(bool changedFrame)
{
    if (!m_active || !m_appendedAny || m_autoMode) return;
    ++m_stillTicks;
    const bool turned = m_wheelWatch ? m_wheelTurns != m_turnsAtAppend : changedFrame;
    if (turned) {
        if (++m_idleTicks >= kBottomIdleTicks && !m_hudModel.reachedBottom()) {
            m_hudModel.setReachedBottom(true);
            log(QStringLiteral("scroll capture: reached the end (%1 wheel turns moved nothing)")
                    .arg(m_wheelTurns - m_turnsAtAppend));
        }
    } else if (m_stillTicks == kBottomIdleTicks && m_wheelWatch) {
        log(QStringLiteral("scroll capture: held still for %1 ticks without wheel turns: a pause")
                .arg(kBottomIdleTicks));
    }
}

void ScrollCaptureController::log(const QString& line) const
{
    if (m_deps.log) m_deps.log(line);
}

void ScrollCaptureController::decayLost()
{
    m_lostScore = std::max(m_lostScore - 2, 0);
    if (m_lostScore == 0 && m_hudModel.paused()) {
        m_hudModel.setPaused(false);
        m_deps.chrome.setPaused(false);
    }
}

void ScrollCaptureController::toggleMode()
{
    if (!m_active || !m_autoAvailable) return;
    if (m_autoMode)
        switchToManual();
    else
        switchToAuto();
}

void ScrollCaptureController::switchToManual()
{
    if (!m_active || !m_autoMode) return;
    ++m_autoRun;
    m_auto.reset();
    m_autoMode = false;
    // The pointer stays where the user has it now.
    m_pointerToRestore.reset();
    m_hudModel.setAutoMode(false);
    m_grabber->setConvertsOnDemand(false);
    const std::uint64_t session = m_sessionID;
    m_deps.mainQueue->async(m_lifetime, [this, session] {
        if (!m_active || m_sessionID != session || m_autoMode) return;
        captureTick();
        startTimer();
    });
}

void ScrollCaptureController::switchToAuto()
{
    if (!m_active || !m_autoAvailable || m_autoMode) return;
    if (m_router->decidedAxis() == ScrollAxis::horizontal) return;
    stopTimer();
    m_autoMode = true;
    m_hudModel.setAutoMode(true);
    m_hudModel.setPaused(false);
    m_deps.chrome.setPaused(false);
    m_lostScore = 0;
    m_grabber->setConvertsOnDemand(true);
    runAutoLoop();
}

void ScrollCaptureController::finish(bool delivery)
{
    if (!m_active) return;
    m_active = false;
    m_wheelWatch.reset();
    if (const std::optional<QPoint> saved = std::exchange(m_pointerToRestore, std::nullopt)) {
        if (pointerInRegion()) m_injector.warpPointer(*saved);
    }
    releaseKeys();
    ++m_autoRun;
    m_auto.reset();
    stopTimer();
    ++m_previewGeneration;
    const double scale = m_grabber ? m_grabber->scale() : kFallbackScale;
    m_deps.chrome.close();
    if (const std::unique_ptr<ScrollFrameGrabber> grabber = std::move(m_grabber)) grabber->stop();
    // Its files are finished beside the main thread.
    if (std::shared_ptr<ScrollSessionRecorder> recorder = std::exchange(m_recorder, nullptr))
        m_deps.executor.post([recorder] { recorder->finish(); });
    m_axProbe.reset();
    ResultHandler onResult = std::move(m_onResult);
    m_onResult = nullptr;
    if (!delivery) {
        if (onResult) onResult({std::nullopt, scale, true, std::nullopt});
        return;
    }
    const std::uint64_t session = m_sessionID;
    if (m_ingesting || !m_ingests.empty()) {
        m_finishingSession = session;
        m_finishingRouter = m_router->clone();
    }
    std::shared_ptr<ScrollCaptureEngine> kept = m_router->clone();
    afterQueuedIngests([this, session, kept, scale, onResult = std::move(onResult)]() mutable {
        if (m_finishingSession == session && m_finishingRouter) {
            kept = std::shared_ptr<ScrollCaptureEngine>(std::move(m_finishingRouter));
            m_finishingSession.reset();
        }
        m_deps.executor.post([kept, scale, mainQueue = m_deps.mainQueue, onResult = std::move(onResult)] {
            std::optional<QByteArray> png = kept->encodePNG(kRowsPerBand);
            mainQueue->async([png = std::move(png), scale, onResult] {
                if (onResult) onResult({png, scale, false, std::nullopt});
            });
        });
    });
}

// --- Automatic scrolling ---

bool ScrollCaptureController::looping(std::uint64_t run) const
{
    return m_active && m_autoMode && run == m_autoRun;
}

std::optional<QPoint> ScrollCaptureController::pointer() const
{
    const std::optional<QPoint> device = m_deps.displays.pointerLocation();
    if (!device) return std::nullopt;
    for (const CaptureScreen& screen : m_screens) {
        if (!screen.pixelFrame.contains(*device)) continue;
        const double scale = screen.scale > 0 ? screen.scale : 1.0;
        const QPointF offset = QPointF(*device - screen.pixelFrame.topLeft()) / scale;
        return (QPointF(screen.frame.topLeft()) + offset).toPoint();
    }
    return device;
}

bool ScrollCaptureController::pointerInRegion() const
{
    const std::optional<QPoint> at = pointer();
    return at && m_captureRect.contains(QPointF(*at));
}

void ScrollCaptureController::readProgress(std::function<void(std::optional<double>)> then)
{
    if (!m_axProbe) {
        then(std::nullopt);
        return;
    }
    m_axProbe->value(m_lifetime, std::move(then));
}

void ScrollCaptureController::runAutoLoop()
{
    const std::uint64_t run = ++m_autoRun;
    m_auto.reset();
    if (!m_grabber) return;
    if (m_deps.scrollBars && !m_axProbe) {
        const std::uint64_t session = m_sessionID;
        ScrollAXProbe::find(m_regionCenter, m_targets, m_deps.elements, m_deps.scrollBars, m_deps.mainQueue,
                            m_lifetime, [this, session](std::unique_ptr<ScrollAXProbe> probe) {
                                if (!m_active || m_sessionID != session || !probe) return;
                                m_axProbe = std::move(probe);
                                readProgress([this, session](std::optional<double> progress) {
                                    if (m_active && m_sessionID == session && progress)
                                        m_hudModel.setProgress(progress);
                                });
                            });
    }
    const auto begin = [this, run](std::optional<Result>) {
        if (!looping(run)) return;
        m_auto = ScrollAutoScroll();
        autoStep(run);
    };
    if (m_seen && !m_appendedAny && m_router->frameHeight() <= 0) {
        // The first view is the one the user picked; the first scroll waits for the window to
        // have painted itself again (or for the longest wait), so that it scrolls what was seen.
        ingestFrame(m_seen, {});
        awaitRepaint(
            m_deps.clock->uptime(), [this, run] { return looping(run); },
            [this, run, begin](const ScrollImageRef& frame) {
                if (!frame) {
                    begin(std::nullopt);
                    return;
                }
                ingestFrame(frame, begin);
            });
        return;
    }
    waitSettled(run, kFirstSettleSeconds, [this, run, begin] { ingestLatest(run, begin); });
}

void ScrollCaptureController::autoStep(std::uint64_t run)
{
    if (!looping(run) || !m_auto) return;
    const std::int64_t viewport = m_router->frameHeight();
    // Nothing placed yet: the session stays automatic without scrolling until the user acts.
    if (viewport <= 0) return;
    const int lines = m_auto->stepLines(viewport);
    injectLines(run, lines, [this, run, lines, viewport](bool posted) {
        waitSettled(run, tuning::settleTimeout, [this, run, lines, viewport, posted] {
            ingestSettled(run, [this, run, lines, viewport, posted](std::optional<Result> result) {
                readProgress([this, run, lines, viewport, posted, result](std::optional<double> progress) {
                    if (!looping(run)) return;
                    judgeStep(run, lines, viewport, posted, result, progress);
                });
            });
        });
    });
}

void ScrollCaptureController::judgeStep(std::uint64_t run, int lines, std::int64_t viewport, bool posted,
                                        std::optional<Result> result, std::optional<double> progress)
{
    if (progress) m_hudModel.setProgress(progress);
    if (!result || !result->delta) {
        recoverOverlap(run, lines, [this, run](bool saved) {
            if (!looping(run)) return;
            if (m_auto->failed(saved) == ScrollAutoScroll::Next::switchToManual) {
                switchToManual();
                return;
            }
            autoStep(run);
        });
        return;
    }
    const std::int64_t delta = *result->delta;
    if (delta < ScrollAutoScroll::kMinMovement) {
        if (posted && !m_pidProven) {
            // Events sent to the process moved nothing: after too many, it counts as deaf and the
            // events go through the input stream with the pointer in the region.
            if (++m_pidSilentNudges >= tuning::maxUnresponsive) m_pidDeaf = true;
            autoStep(run);
            return;
        }
        switch (m_auto->stood(progress)) {
        case ScrollAutoScroll::Next::finishAtBottom:
            m_hudModel.setReachedBottom(true);
            finish(true);
            return;
        case ScrollAutoScroll::Next::switchToManual: switchToManual(); return;
        case ScrollAutoScroll::Next::step: break;
        }
        autoStep(run);
        return;
    }
    if (posted) m_pidProven = true;
    m_auto->moved(delta, lines, viewport);
    autoStep(run);
}

void ScrollCaptureController::injectLines(std::uint64_t run, int lines, std::function<void(bool posted)> then)
{
    injectRemaining(run, lines > 0 ? 1 : -1, std::abs(lines), true, std::move(then));
}

void ScrollCaptureController::injectRemaining(std::uint64_t run, int direction, int remaining, bool posted,
                                              std::function<void(bool posted)> then)
{
    if (!looping(run)) return;
    if (remaining < 1) {
        then(posted);
        return;
    }
    ScrollDelivery delivery = ScrollDelivery::hid();
    if (m_forceWarp) {
        if (!m_pointerToRestore) m_pointerToRestore = pointer();
        m_injector.warpPointer(m_regionCenter);
        posted = false;
    } else if (pointerInRegion()) {
        posted = false;
    } else if (!m_targetPID || m_pidDeaf) {
        awaitPointerInRegion(run,
                             [this, run, direction, remaining, posted, then = std::move(then)]() mutable {
                                 injectRemaining(run, direction, remaining, posted, std::move(then));
                             });
        return;
    } else {
        delivery = ScrollDelivery::process(*m_targetPID);
    }
    const int chunk = std::min(remaining, tuning::chunkLines);
    m_injector.postLines(direction * chunk, m_regionCenter, delivery);
    if (chunk >= remaining) {
        then(posted);
        return;
    }
    sleep(tuning::interChunkDelay,
          [this, run, direction, rest = remaining - chunk, posted, then = std::move(then)]() mutable {
              injectRemaining(run, direction, rest, posted, std::move(then));
          });
}

void ScrollCaptureController::awaitPointerInRegion(std::uint64_t run, std::function<void()> then)
{
    if (!looping(run) || pointerInRegion()) {
        m_hudModel.setAwaitingPointer(false);
        m_deps.chrome.setPaused(false);
        if (looping(run)) then();
        return;
    }
    m_hudModel.setAwaitingPointer(true);
    m_deps.chrome.setPaused(true);
    sleep(kPointerPollSeconds,
          [this, run, then = std::move(then)]() mutable { awaitPointerInRegion(run, std::move(then)); });
}

void ScrollCaptureController::waitSettled(std::uint64_t run, double timeout, std::function<void()> then)
{
    if (!m_grabber) {
        then();
        return;
    }
    const double start = m_deps.clock->uptime();
    waitForMotion(run, start, timeout, m_grabber->settleState().changeCount, std::move(then));
}

void ScrollCaptureController::waitForMotion(std::uint64_t run, double start, double timeout,
                                            std::uint64_t baseline, std::function<void()> then)
{
    if (!looping(run)) return;
    const double deadline = start + std::min(tuning::motionWait, timeout);
    if (m_deps.clock->uptime() < deadline && m_grabber->settleState().changeCount <= baseline) {
        sleep(kMotionPollSeconds, [this, run, start, timeout, baseline, then = std::move(then)]() mutable {
            waitForMotion(run, start, timeout, baseline, std::move(then));
        });
        return;
    }
    waitForRest(run, start, timeout, std::move(then));
}

void ScrollCaptureController::waitForRest(std::uint64_t run, double start, double timeout,
                                          std::function<void()> then)
{
    if (!looping(run)) return;
    if (m_deps.clock->uptime() >= start + timeout) {
        then();
        return;
    }
    const ScrollFrameGrabber::SettleState settle = m_grabber->settleState();
    if (settle.quietFrames >= tuning::settleQuietFrames || settle.frameCount == 0 ||
        settle.sinceLastFrame >= tuning::settleNoFrameInterval) {
        then();
        return;
    }
    sleep(kRestPollSeconds, [this, run, start, timeout, then = std::move(then)]() mutable {
        waitForRest(run, start, timeout, std::move(then));
    });
}

void ScrollCaptureController::ingestLatest(std::uint64_t run, std::function<void(std::optional<Result>)> then)
{
    if (!looping(run)) return;
    const ScrollImageRef frame = m_grabber ? m_grabber->latestFrame() : nullptr;
    if (!frame) {
        then(std::nullopt);
        return;
    }
    ingestFrame(frame, std::move(then));
}

void ScrollCaptureController::ingestSettled(std::uint64_t run,
                                            std::function<void(std::optional<Result>)> then)
{
    if (!m_grabber) {
        then(std::nullopt);
        return;
    }
    ingestAttempt(run, 1, std::nullopt, std::move(then));
}

void ScrollCaptureController::ingestAttempt(std::uint64_t run, int attempt, std::optional<Result> previous,
                                            std::function<void(std::optional<Result>)> then)
{
    if (!looping(run)) return;
    auto judged = [this, run, attempt, then = std::move(then)](std::optional<Result> result) mutable {
        if (!looping(run)) return;
        if (attempt < tuning::ingestRetries && (!result || !result->delta)) {
            waitSettled(run, kRetrySettleSeconds,
                        [this, run, attempt, result, then = std::move(then)]() mutable {
                            ingestAttempt(run, attempt + 1, result, std::move(then));
                        });
            return;
        }
        then(result);
    };
    const ScrollImageRef frame = m_grabber->latestFrame();
    if (!frame) {
        judged(previous);
        return;
    }
    ingestFrame(frame, std::move(judged));
}

void ScrollCaptureController::recoverOverlap(std::uint64_t run, int lastStepLines,
                                             std::function<void(bool saved)> then)
{
    if (!m_grabber) {
        then(false);
        return;
    }
    waitSettled(run, kRecoverySettleSeconds, [this, run, lastStepLines, then = std::move(then)]() mutable {
        ingestLatest(
            run, [this, run, lastStepLines, then = std::move(then)](std::optional<Result> result) mutable {
                if (!looping(run)) return;
                if (result && result->delta) {
                    then(true);
                    return;
                }
                scrollBack(run, ScrollAutoScroll::recoveryChunks(lastStepLines), 0, std::move(then));
            });
    });
}

void ScrollCaptureController::scrollBack(std::uint64_t run, std::vector<int> chunks, std::size_t next,
                                         std::function<void(bool saved)> then)
{
    if (!looping(run)) return;
    if (next >= chunks.size()) {
        then(false);
        return;
    }
    const int chunk = chunks[next];
    injectLines(
        run, -chunk, [this, run, chunks = std::move(chunks), next, then = std::move(then)](bool) mutable {
            waitSettled(run, kChunkSettleSeconds,
                        [this, run, chunks = std::move(chunks), next, then = std::move(then)]() mutable {
                            ingestLatest(run, [this, run, chunks = std::move(chunks), next,
                                               then = std::move(then)](std::optional<Result> result) mutable {
                                if (!looping(run)) return;
                                if (result && result->delta) {
                                    then(true);
                                    return;
                                }
                                scrollBack(run, std::move(chunks), next + 1, std::move(then));
                            });
                        });
        });
}

} // namespace tulvo
