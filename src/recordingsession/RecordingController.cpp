#include "recordingsession/RecordingController.h"

#include "capture/CaptureCountdown.h"
#include "capture/CaptureFeedback.h"
#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "diagnostics/TulvoLog.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localizer.h"
#include "recordingsession/RecordingAnnotationController.h"
#include "recordingsession/RecordingCameraController.h"
#include "recordingsession/RecordingEffectsController.h"
#include "recordingsession/RecordingHUDModel.h"
#include "recordingsession/RecordingWindows.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <utility>

namespace tulvo {

namespace {

QString formatCaseName(RecordingFormat format)
{
    return RecordingFormats::fileExtension(format);
}

} // namespace

RecordingController::RecordingController(Deps deps)
    : m_deps(std::move(deps)), m_control(m_deps.executor, "app.tulvo.recording.control")
{
}

RecordingController::~RecordingController()
{
    m_lifetime.end();
    m_tickTimer.cancel();
    m_windowFollowTimer.cancel();
    if (m_countdown) m_countdown->cancel();
    // The engine's queue runs what is left on it before it goes, the recording's delivery included.
    finishBeforeQuitting();
}

double RecordingController::now() const
{
    return m_deps.clock->now();
}

CaptureSession::State RecordingController::state() const
{
    return m_capture ? m_capture->recordingState() : CaptureSession::State::idle;
}

bool RecordingController::take(Session& session, const std::optional<RecordingTarget>& target)
{
    if (m_capture || !target) {
        if (m_deps.camera) m_deps.camera->endArmedPreview(true);
        if (!m_capture) m_deps.feedback.beep();
        session.cancel();
        return false;
    }
    m_capture = &session;
    return true;
}

void RecordingController::arm(Session& session, const Pick& pick)
{
    const std::optional<RecordingTarget> target =
        pick.windowID ? RecordingTarget::window(*pick.windowID, pick.screenRect, m_deps.displays)
                      : RecordingTarget::region(pick.screenRect, m_deps.displays);
    if (!take(session, target)) return;
    arm(*target, pick.gif ? RecordingFormat::gif : RecordingFormat::mp4, pick.pinAfterGIF);
}

void RecordingController::armFullScreen(Session& session)
{
    const std::optional<RecordingTarget> target = RecordingTarget::displayUnderCursor(m_deps.displays);
    if (!take(session, target)) return;
    const RecordingSettings& settings = m_deps.settings.current<RecordingSettings>();
    arm(*target, RecordingFormats::loadPreferred(settings), settings.pinAfterGIF);
}

void RecordingController::release(Session& session)
{
    if (m_capture != &session) return;
    m_capture = nullptr;
    if (m_countdown) {
        m_countdown->cancel();
        m_countdown.reset();
    }
    // The program is ending: a recording under way is kept, its engine stopped before the chrome it
    // records goes.
    finishBeforeQuitting();
    teardownRecordingUI();
}

void RecordingController::endSession(bool delivered)
{
    Session* session = std::exchange(m_capture, nullptr);
    if (!session) return;
    if (delivered)
        session->complete();
    else
        session->cancel();
}

void RecordingController::arm(RecordingTarget target, RecordingFormat format, bool pinAfterGIF)
{
    m_deps.diagnostics.write(QStringLiteral("gifPin arm: format=") + formatCaseName(format) +
                             QStringLiteral(" pin=") + TulvoLog::boolText(pinAfterGIF));
    m_format = format;
    m_sessionPinGIF = pinAfterGIF;
    m_sessionSettings = m_deps.settings.current<RecordingSettings>();
    if (m_sessionSettings.scale == 1) target = target.overridingScale(1.0);
    m_sessionStopShortcut = m_deps.settings.current<HotkeySettings>().recording;

    const bool counting = m_sessionSettings.countdown > 0;
    if (!(counting ? m_capture->countDown() : m_capture->launch())) {
        if (m_deps.camera) m_deps.camera->endArmedPreview(true);
        m_capture = nullptr;
        return;
    }
    setUpCameraBubble(target.screenRect());

    if (!counting) {
        startEngine(target);
        return;
    }
    m_chromeWindow = m_deps.windows.makeBorderWindow(target.screenRect());
    m_countdown = m_deps.windows.makeCountdown();
    const int seconds = int(std::max<std::int64_t>(1, m_sessionSettings.countdown));
    m_countdown->run(seconds, target.screenRect(), m_lifetime.bind([this, target] {
        if (state() != CaptureSession::State::countingDown) return;
        m_countdown.reset();
        if (m_capture->launch()) startEngine(target);
    }));
}

void RecordingController::startEngine(const RecordingTarget& target)
{
    m_sessionTarget = target;

    CaptureEngine::Settings settings;
    settings.fps = int(m_sessionSettings.fps);
    settings.showsCursor = m_sessionSettings.showsCursor;
    settings.capturesSystemAudio = m_sessionSettings.capturesSystemAudio;
    settings.capturesMic = m_sessionSettings.capturesMic;
    std::shared_ptr<ScreenRecordingEngine> engine = m_deps.makeEngine(settings);
    const std::uint64_t session = ++m_session;

    engine->onRuntimeError = m_lifetime.bind([this, session](const QString& reason) {
        TulvoLog::plain(QStringLiteral("[Tulvo] recording stream died: ") + reason);
        // A late report of an earlier session's engine leaves the current session alone.
        if (session == m_session) stopAndDeliver();
    });
    engine->onSoundLost = m_lifetime.bind([this, session](bool microphone, const QString& reason) {
        TulvoLog::plain(
            QStringLiteral("[Tulvo] recording lost its sound (%1): %2")
                .arg(microphone ? QStringLiteral("microphone") : QStringLiteral("system audio"), reason));
        if (session == m_session && m_hudModel) m_hudModel->setSoundLost();
    });
    engine->onFrameRateChanged =
        m_lifetime.bind([this, session, setting = settings.fps](int framesPerSecond) {
            if (session != m_session) return;
            m_reducedFrameRate = framesPerSecond < setting ? std::optional(framesPerSecond) : std::nullopt;
            if (m_hudModel) m_hudModel->setReducedFrameRate(m_reducedFrameRate);
        });
    engine->onAudioLevel = onMainThread<float>(m_deps.mainQueue, m_lifetime, [this, session](float level) {
        if (session == m_session && m_hudModel) m_hudModel->reportAudioLevel(level);
    });
    m_engine = engine;

    // The full-area overlays are made and shown before the engine reads its first frame: making them
    // keeps the main thread and the display server busy for a moment that would otherwise fall into
    // the movie. Every end of the start takes them down again.
    setUpCapturedOverlays(target.screenRect());

    auto started = m_lifetime.bind([this, session, target](const std::expected<void, RecordingError>& result,
                                                           const std::optional<QSize>& reduced,
                                                           std::optional<int> reducedFrameRate) {
        m_reducedPixels = reduced;
        m_reducedFrameRate = reducedFrameRate;
        didStartEngine(session, target, result);
    });
    // What the recording is to become goes beside its movie, for a start after a crash to deliver it so.
    const RecordingDeliveryNote note{m_format, deliveryRequest().gifSettings};
    m_control.async([engine, target, started, note, mainQueue = m_deps.mainQueue] {
        auto result = engine->start(target);
        if (result && !engine->moviePath().isEmpty() &&
            !RecordingDelivery::writeDeliveryNote(engine->moviePath(), note))
            TulvoLog::plain(QStringLiteral("[Tulvo] recording delivery note not written beside ") +
                            engine->moviePath());
        const std::optional<QSize> reduced = result ? engine->reducedPixels() : std::nullopt;
        const std::optional<int> reducedFrameRate = result ? engine->reducedFrameRate() : std::nullopt;
        mainQueue->async([started, result, reduced, reducedFrameRate]() mutable {
            started(result, reduced, reducedFrameRate);
        });
    });
}

void RecordingController::didStartEngine(std::uint64_t session, const RecordingTarget& target,
                                         const std::expected<void, RecordingError>& started)
{
    // Only the answer for the session still starting counts: a session stopped meanwhile is already
    // on its way to delivery (its stop runs after this start on the engine's queue), and its chrome
    // must not come back.
    const bool current = session == m_session && state() == CaptureSession::State::starting;
    if (!started) {
        TulvoLog::plain(QStringLiteral("[Tulvo] recording start failed: ") + started.error().description());
        if (!current) return;
        m_engine.reset();
        endSession(false);
        teardownRecordingUI();
        m_deps.feedback.beep();
        const bool noSpace = started.error().kind == RecordingError::Kind::diskFull;
        m_deps.feedback.showToast(m_deps.texts.string(noSpace ? QStringLiteral("record.toast.startNoSpace")
                                                              : QStringLiteral("record.toast.startFailed")),
                                  kToastSeconds);
        return;
    }
    if (!current) return;
    m_recordingStartedAt = now();
    m_capture->record();
    presentRecordingUI(target.screenRect());
}

void RecordingController::togglePause()
{
    const CaptureSession::State current = state();
    if (current == CaptureSession::State::capturing && m_capture->pause()) {
        postToEngine([](ScreenRecordingEngine& engine) { engine.pause(); });
        m_pauseBegan = now();
    } else if (current == CaptureSession::State::paused && m_capture->resume()) {
        postToEngine([](ScreenRecordingEngine& engine) { engine.resume(); });
        if (m_pauseBegan) {
            m_pausedAccumulated += now() - *m_pauseBegan;
            m_pauseBegan.reset();
        }
    } else {
        return;
    }
    const bool paused = state() == CaptureSession::State::paused;
    if (m_hudModel) m_hudModel->setPaused(paused);
    if (m_chromeWindow) m_chromeWindow->setPaused(paused);
    if (m_effectsController) m_effectsController->setPaused(paused);
    if (m_cameraController) m_cameraController->setPaused(paused);
}

double RecordingController::currentElapsed() const
{
    if (!m_recordingStartedAt) return 0;
    const double at = now();
    double elapsed = at - *m_recordingStartedAt - m_pausedAccumulated;
    if (m_pauseBegan) elapsed -= at - *m_pauseBegan;
    return std::max(0.0, elapsed);
}

void RecordingController::scheduleTick()
{
    m_ticking = true;
    m_tickTimer = m_deps.mainQueue->after(kTickInterval, m_lifetime, [this] { tick(); });
}

void RecordingController::tick()
{
    if (!m_ticking) return;
    scheduleTick();
    const double elapsed = currentElapsed();
    if (m_hudModel) m_hudModel->setElapsed(elapsed);
    if (m_capture) m_capture->ticked(elapsed);
}

void RecordingController::abortCountdown()
{
    if (state() != CaptureSession::State::countingDown) return;
    if (m_countdown) {
        m_countdown->cancel();
        m_countdown.reset();
    }
    if (m_chromeWindow) {
        m_chromeWindow->close();
        m_chromeWindow.reset();
    }
    if (m_cameraController) {
        m_cameraController->hideBubble();
        m_cameraController = nullptr;
    }
    endSession(false);
}

void RecordingController::cancelRecording()
{
    const CaptureSession::State current = state();
    if (!m_engine ||
        (current != CaptureSession::State::capturing && current != CaptureSession::State::paused))
        return;
    if (!m_capture->stop()) return;
    std::shared_ptr<ScreenRecordingEngine> engine = std::exchange(m_engine, nullptr);
    teardownRecordingUI();
    auto cancelled = m_lifetime.bind([this] {
        if (state() == CaptureSession::State::finishing) endSession(false);
    });
    m_control.async([engine, cancelled, mainQueue = m_deps.mainQueue] {
        engine->cancel();
        mainQueue->async(cancelled);
    });
}

void RecordingController::stopAndDeliver()
{
    const CaptureSession::State current = state();
    if (!m_engine ||
        (current != CaptureSession::State::starting && current != CaptureSession::State::capturing &&
         current != CaptureSession::State::paused))
        return;
    if (!m_capture->stop()) return;
    std::shared_ptr<ScreenRecordingEngine> engine = std::exchange(m_engine, nullptr);
    DeliveryRequest request = deliveryRequest();
    m_deps.diagnostics.write(QStringLiteral("gifPin stop: sessionPinGIF=") +
                             TulvoLog::boolText(m_sessionPinGIF) + QStringLiteral(" target=") +
                             TulvoLog::boolText(m_sessionTarget.has_value()) +
                             QStringLiteral(" onPinCapture=") + TulvoLog::boolText(m_capture != nullptr));
    teardownRecordingUI();
    deliver(std::move(engine), std::move(request));
}

void RecordingController::postToEngine(std::function<void(ScreenRecordingEngine& engine)> work)
{
    if (!m_engine) return;
    m_control.async([engine = m_engine, work = std::move(work)] { work(*engine); });
}

void RecordingController::updateEngineSourceRect(const QRectF& sourceRect)
{
    postToEngine([sourceRect](ScreenRecordingEngine& engine) { engine.updateSourceRect(sourceRect); });
}

} // namespace tulvo
