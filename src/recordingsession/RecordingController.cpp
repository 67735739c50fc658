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
    // A recording still under way is thrown away with its engine, on the engine's queue.
    if (m_engine) {
        m_control.async([engine = std::exchange(m_engine, nullptr)] { engine->cancel(); });
    }
}

void RecordingController::setState(State state)
{
    m_state = state;
    if (onStateChange) onStateChange();
}

double RecordingController::now() const
{
    return m_deps.clock->now();
}

void RecordingController::toggle()
{
    switch (m_state) {
    case State::idle: beginInteractive(); return;
    case State::countingDown: abortCountdown(); return;
    case State::starting: return;
    case State::recording:
    case State::paused: stopAndDeliver(); return;
    case State::stopping: return;
    }
}

void RecordingController::beginInteractive()
{
    // An X11 desktop asks no permission to read the screen: the overlay opens at once.
    m_deps.picker.pickRecordingTarget(m_lifetime.bind([this](const Pick& pick) { startFromPicker(pick); }));
}

void RecordingController::startFromPicker(const Pick& pick)
{
    if (m_state != State::idle) {
        if (m_deps.camera) m_deps.camera->endArmedPreview(true);
        return;
    }
    const std::optional<RecordingTarget> target =
        pick.windowID ? RecordingTarget::window(*pick.windowID, pick.screenRect, m_deps.displays)
                      : RecordingTarget::region(pick.screenRect, m_deps.displays);
    if (!target) {
        if (m_deps.camera) m_deps.camera->endArmedPreview(true);
        m_deps.feedback.beep();
        return;
    }
    arm(*target, pick.gif ? RecordingFormat::gif : RecordingFormat::mp4, pick.pinAfterGIF);
}

void RecordingController::beginFullScreen()
{
    if (m_state != State::idle) return;
    const std::optional<RecordingTarget> target = RecordingTarget::displayUnderCursor(m_deps.displays);
    if (!target) {
        m_deps.feedback.beep();
        return;
    }
    const RecordingSettings& settings = m_deps.settings.current<RecordingSettings>();
    arm(*target, RecordingFormats::loadPreferred(settings), settings.pinAfterGIF);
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

    setUpCameraBubble(target.screenRect());

    if (m_sessionSettings.countdown <= 0) {
        startEngine(target);
        return;
    }
    setState(State::countingDown);
    m_chromeWindow = m_deps.windows.makeBorderWindow(target.screenRect());
    m_countdown = m_deps.windows.makeCountdown();
    const int seconds = int(std::max<std::int64_t>(1, m_sessionSettings.countdown));
    m_countdown->run(seconds, target.screenRect(), m_lifetime.bind([this, target] {
        if (m_state != State::countingDown) return;
        m_countdown.reset();
        startEngine(target);
    }));
}

void RecordingController::startEngine(const RecordingTarget& target)
{
    setState(State::starting);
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
    engine->onAudioLevel = onMainThread<float>(m_deps.mainQueue, m_lifetime, [this, session](float level) {
        if (session == m_session && m_hudModel) m_hudModel->reportAudioLevel(level);
    });
    m_engine = engine;

    auto started =
        m_lifetime.bind([this, session, target](const std::expected<void, RecordingError>& result) {
            didStartEngine(session, target, result);
        });
    m_control.async([engine, target, started, mainQueue = m_deps.mainQueue] {
        auto result = engine->start(target);
        mainQueue->async([started, result]() mutable { started(result); });
    });
}

void RecordingController::didStartEngine(std::uint64_t session, const RecordingTarget& target,
                                         const std::expected<void, RecordingError>& started)
{
    // Only the answer for the session still starting counts: a session stopped meanwhile is already
    // on its way to delivery (its stop runs after this start on the engine's queue), and its chrome
    // must not come back.
    const bool current = session == m_session && m_state == State::starting;
    if (!started) {
        TulvoLog::plain(QStringLiteral("[Tulvo] recording start failed: ") + started.error().description());
        if (!current) return;
        m_engine.reset();
        setState(State::idle);
        if (m_cameraController) {
            m_cameraController->hideBubble();
            m_cameraController = nullptr;
        }
        if (m_chromeWindow) {
            m_chromeWindow->close();
            m_chromeWindow.reset();
        }
        m_deps.feedback.beep();
        m_deps.feedback.showToast(m_deps.texts.string(QStringLiteral("record.toast.startFailed")),
                                  kToastSeconds);
        return;
    }
    if (!current) return;
    m_recordingStartedAt = now();
    setState(State::recording);
    presentRecordingUI(target.screenRect());
}

void RecordingController::togglePause()
{
    if (m_state == State::recording) {
        postToEngine([](ScreenRecordingEngine& engine) { engine.pause(); });
        m_pauseBegan = now();
        setState(State::paused);
    } else if (m_state == State::paused) {
        postToEngine([](ScreenRecordingEngine& engine) { engine.resume(); });
        if (m_pauseBegan) {
            m_pausedAccumulated += now() - *m_pauseBegan;
            m_pauseBegan.reset();
        }
        setState(State::recording);
    } else {
        return;
    }
    const bool paused = m_state == State::paused;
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
    if (onTick) onTick(elapsed);
}

void RecordingController::abortCountdown()
{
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
    setState(State::idle);
}

void RecordingController::cancelRecording()
{
    if (!m_engine || (m_state != State::recording && m_state != State::paused)) return;
    setState(State::stopping);
    std::shared_ptr<ScreenRecordingEngine> engine = std::exchange(m_engine, nullptr);
    teardownRecordingUI();
    auto cancelled = m_lifetime.bind([this] {
        if (m_state == State::stopping) setState(State::idle);
    });
    m_control.async([engine, cancelled, mainQueue = m_deps.mainQueue] {
        engine->cancel();
        mainQueue->async(cancelled);
    });
}

void RecordingController::stopAndDeliver()
{
    if (!m_engine || (m_state != State::starting && m_state != State::recording && m_state != State::paused))
        return;
    setState(State::stopping);
    std::shared_ptr<ScreenRecordingEngine> engine = std::exchange(m_engine, nullptr);
    DeliveryRequest request = deliveryRequest();
    m_deps.diagnostics.write(QStringLiteral("gifPin stop: sessionPinGIF=") +
                             TulvoLog::boolText(m_sessionPinGIF) + QStringLiteral(" target=") +
                             TulvoLog::boolText(m_sessionTarget.has_value()) +
                             QStringLiteral(" onPinCapture=") + TulvoLog::boolText(bool(onPinCapture)));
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
