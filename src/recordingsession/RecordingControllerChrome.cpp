// The recording's chrome: the border, the heads-up display and its model, the camera bubble, the
// effects overlay and live drawing. The overlays the movie shows go up before the engine starts, the
// rest when it runs; all of it comes down at the stop or a failed start.
//
// What the movie shows of the program: X11's frames are a grab of the root window, so every window
// on the screen over the recorded area is in them. The drawing overlay, the effects overlay, the
// camera bubble and presentation mode's surfaces are therefore recorded without being named to the
// engine; the border, the heads-up display and the drawing toolbar stay out by sitting outside the
// recorded area.

#include "recordingsession/RecordingController.h"

#include "hotkeys/HotkeyBinding.h"
#include "localization/Localizer.h"
#include "platform/DisplayCapturing.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationControllerAccess.h"
#include "recordingsession/RecordingAnnotationController.h"
#include "recordingsession/RecordingCameraController.h"
#include "recordingsession/RecordingCameraOptions.h"
#include "recordingsession/RecordingCameraPreferences.h"
#include "recordingsession/RecordingChromeRules.h"
#include "recordingsession/RecordingEffectsController.h"
#include "recordingsession/RecordingHUDModel.h"
#include "recordingsession/RecordingWindows.h"
#include "settings/SettingsService.h"

#include <utility>
#include <vector>

namespace tulvo {

namespace {

QRect integral(const QRectF& rect)
{
    return rect.toAlignedRect();
}

} // namespace

void RecordingController::presentRecordingUI(const QRectF& rect)
{
    if (!m_chromeWindow) m_chromeWindow = m_deps.windows.makeBorderWindow(rect);
    setUpCameraBubble(rect);

    RecordingHUDModel::Session session;
    session.format = m_format;
    if (m_sessionStopShortcut) session.stopShortcutHint = hotkey_binding::displayName(*m_sessionStopShortcut);
    session.showsAudioMeter = m_format == RecordingFormat::mp4 &&
                              (m_sessionSettings.capturesSystemAudio || m_sessionSettings.capturesMic);
    session.annotateHoldSymbol =
        RecordingChromeRules::holdToDrawName(m_sessionSettings.drawModifier, m_deps.target);
    session.cameraAvailable = m_cameraController && m_cameraController->isAvailable();
    session.cameraOn = m_cameraController && m_cameraController->isShowing();
    session.reducedPixels = m_reducedPixels;
    session.reducedFrameRate = m_reducedFrameRate;
    m_hudModel = std::make_shared<RecordingHUDModel>(m_deps.texts, session);

    RecordingHUDActions actions;
    actions.onStop = m_lifetime.bind([this] { stopAndDeliver(); });
    actions.onCancel = m_lifetime.bind([this] { cancelRecording(); });
    actions.onTogglePause = m_lifetime.bind([this] { togglePause(); });
    if (m_sessionTarget && m_sessionTarget->isMovableRegion()) {
        actions.onMoveBegan = m_lifetime.bind(
            [this] { m_dragStartRect = m_sessionTarget ? m_sessionTarget->screenRect() : QRectF(); });
        actions.onMove = m_lifetime.bind([this](QSizeF offset) { moveRegion(offset); });
    }
    actions.onToggleAnnotate = m_lifetime.bind([this] {
        if (m_annotationController) m_annotationController->toggleLocked();
    });
    actions.onToggleEffects = m_lifetime.bind([this](std::optional<QRectF> button) {
        if (!m_effectsController) return;
        m_effectsController->presentMenu(button ? std::optional<QRect>(integral(*button)) : std::nullopt);
    });
    actions.onToggleCamera = m_lifetime.bind([this] {
        if (m_cameraController) m_cameraController->setEnabled(!m_cameraController->isShowing());
    });
    actions.onCameraMenu = m_lifetime.bind([this](std::optional<QRectF> chevron) {
        if (!m_cameraController) return;
        if (!chevron) {
            m_cameraController->presentMenu();
            return;
        }
        m_cameraController->presentMenu(
            RecordingChromeRules::yUp(*chevron, RecordingChromeRules::primaryBottom(m_deps.displays)));
    });
    m_hudPanel = m_deps.windows.makeHUDPanel();
    m_hudPanel->show(rect, m_hudModel, std::move(actions));

    // The captured overlays went up before the engine started; the bar takes their state.
    showDrawingOnBar();
    if (m_effectsController) m_hudModel->setEffectsOn(m_effectsController->options().any());
    startFollowingCapturedWindow();
    scheduleTick();
}

void RecordingController::setUpCameraBubble(const QRectF& rect)
{
    if (m_cameraController || !m_deps.camera) return;
    RecordingCameraController& camera = *m_deps.camera;
    // The bubble the armed bar showed goes on without closing the camera; later ends of the armed
    // preview leave it alone.
    camera.takeArmedPreview();
    camera.onEnabledChange = m_lifetime.bind([this] {
        if (m_hudModel) m_hudModel->setCameraOn(m_cameraController && m_cameraController->isShowing());
    });
    const RecordingCameraOptions options =
        RecordingCameraOptions::from(m_sessionSettings, RecordingCameraPreferences(m_deps.settings));
    // The one controller may still be in the arming stage from an earlier preview: name the stage
    // whether or not its bubble shows.
    camera.reconfigure(RecordingChromeRules::yUp(rect, RecordingChromeRules::primaryBottom(m_deps.displays)),
                       options, RecordingCameraStage::recording);
    m_cameraController = &camera;
}

void RecordingController::setUpCapturedOverlays(const QRectF& rect)
{
    if (m_deps.makeAnnotationController) setUpLiveDrawing(rect);
    if (m_deps.makeEffectsController) setUpEffects(rect);

    // The bubble above the overlays just made.
    setUpCameraBubble(rect);
    if (m_cameraController && m_cameraController->isShowing()) m_cameraController->bringToFront();
}

void RecordingController::setUpLiveDrawing(const QRectF& rect)
{
    std::unique_ptr<RecordingAnnotationController> drawing = m_deps.makeAnnotationController();
    // None where the keyboard cannot be watched: the session records without drawing.
    if (!drawing) return;
    drawing->drawModifier = RecordingChromeRules::drawModifier(m_sessionSettings.drawModifier, m_deps.target);
    drawing->prepare(integral(rect));
    // The bound wrapper returns nothing; the provider must answer even once the session is gone.
    drawing->hudFrameProvider = [provider = m_lifetime.bind([this](std::optional<QRect>& out) {
        if (!m_hudPanel) return;
        if (const std::optional<QRectF> frame = m_hudPanel->frame()) out = integral(*frame);
    })]() mutable {
        std::optional<QRect> frame;
        provider(frame);
        return frame;
    };
    drawing->onModeChange = m_lifetime.bind([this] { showDrawingOnBar(); });
    m_annotationController = std::move(drawing);
    const PresentationControllerAccess* access = m_deps.presentation.get();
    PresentationController* presentation = access ? access->presentationController() : nullptr;
    m_annotationController->setSuspended(presentation && presentation->isActive());
    observePresentationMode();

    // The drawing's context menu and toolbar drive the effects' backdrop and switches, when there are
    // effects.
    m_annotationController->onCycleBackdrop = m_lifetime.bind([this] {
        if (!m_effectsController) return;
        m_effectsController->cycleBackdrop();
        if (m_annotationController) m_annotationController->showBackdrop(m_effectsController->backdrop());
    });
    m_annotationController->onSetBackdrop = m_lifetime.bind([this](LiveAnnotationBackdrop backdrop) {
        if (!m_effectsController) return;
        m_effectsController->setBackdrop(backdrop);
        if (m_annotationController) m_annotationController->showBackdrop(backdrop);
    });
    m_annotationController->effectRowsProvider =
        [rows = m_lifetime.bind([this](std::vector<LiveContextMenuEffectRow>& out) {
            if (!m_effectsController) return;
            out = RecordingChromeRules::effectRows(m_effectsController->options(),
                                                   RecordingEffectsController::offered(m_deps.target),
                                                   m_deps.texts);
        })]() mutable {
            std::vector<LiveContextMenuEffectRow> out;
            rows(out);
            return out;
        };
    m_annotationController->onToggleEffect = m_lifetime.bind([this](int id) {
        if (!m_effectsController) return;
        if (const auto effect = RecordingEffectsController::offeredEffect(id, m_deps.target))
            m_effectsController->toggle(*effect);
    });
}

void RecordingController::showDrawingOnBar()
{
    if (!m_annotationController || !m_hudModel) return;
    m_hudModel->setAnnotating(m_annotationController->mode() != RecordingAnnotationController::Mode::off);
    m_hudModel->setAnnotateAvailable(!m_annotationController->isSuspended());
}

void RecordingController::setUpEffects(const QRectF& rect)
{
    std::unique_ptr<RecordingEffectsController> effects = m_deps.makeEffectsController();
    effects->onOptionsChange = m_lifetime.bind([this] {
        if (m_hudModel) m_hudModel->setEffectsOn(m_effectsController && m_effectsController->options().any());
    });
    m_effectsController = std::move(effects);
    m_effectsController->prepare(integral(rect), RecordingCameraStage::recording);
}

void RecordingController::observePresentationMode()
{
    const PresentationControllerAccess* access = m_deps.presentation.get();
    PresentationController* presentation = access ? access->presentationController() : nullptr;
    if (m_presentationObserver || !presentation) return;
    m_presentationObserver = presentation->didChange.subscribe(m_lifetime.bind([this, presentation] {
        if (!m_annotationController) return;
        const bool presenting = presentation->isActive();
        m_annotationController->setSuspended(presenting);
        if (m_hudModel) m_hudModel->setAnnotateAvailable(!presenting);
    }));
}

void RecordingController::stopObservingPresentationMode()
{
    m_presentationObserver.reset();
}

void RecordingController::teardownRecordingUI()
{
    m_ticking = false;
    m_tickTimer.cancel();
    m_windowFollowTimer.cancel();
    m_followedWindowStart.reset();

    if (m_hudPanel) {
        m_hudPanel->close();
        m_hudPanel.reset();
    }
    m_hudModel.reset();

    stopObservingPresentationMode();

    if (m_annotationController) {
        m_annotationController->close();
        m_annotationController.reset();
    }
    if (m_effectsController) {
        m_effectsController->close();
        m_effectsController.reset();
    }
    if (m_cameraController) {
        m_cameraController->hideBubble();
        m_cameraController->onEnabledChange = nullptr;
        m_cameraController = nullptr;
    }
    if (m_chromeWindow) {
        m_chromeWindow->close();
        m_chromeWindow.reset();
    }

    m_recordingStartedAt.reset();
    m_pausedAccumulated = 0;
    m_pauseBegan.reset();
    m_sessionTarget.reset();
    m_sessionPinGIF = false;
}

} // namespace tulvo
