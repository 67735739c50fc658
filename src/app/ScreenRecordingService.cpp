#include "app/ScreenRecordingService.h"

#include "app/PlatformServices.h"
#include "presentationview/PointerEffectsDesktop.h"
#include "capture/SharedScreenCapture.h"
#include "captureview/ToastCaptureFeedback.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationEditorServices.h"
#include "editorview/AnnotationTooltip.h"
#include "editorview/ToolbarContext.h"
#include "multimedia/LoadedMultimedia.h"
#include "recording/RecordingFiles.h"
#include "screenrecorder/RecordingAnnotationController.h"
#include "screenrecorder/RecordingCameraController.h"
#include "screenrecorder/RecordingCameraRenderer.h"
#include "screenrecorder/RecordingEffectsController.h"
#include "screenrecorder/RecordingMedia.h"
#include "screenrecorderview/QtRecordingAnnotationWindows.h"
#include "screenrecorderview/QtRecordingArming.h"
#include "screenrecorderview/QtRecordingCameraDesktop.h"
#include "screenrecorderview/QtRecordingWindowFactory.h"
#include "screenrecorderview/RecordingEffectsOverlayWindow.h"
#include "screenrecording/AudioInputsRecordingSource.h"
#include "screenrecording/MovieWriterFactory.h"
#include "settings/CaptureProcessVisibility.h"
#include "settings/SettingsService.h"
#include "ui/PanelTheme.h"

namespace tulvo {

std::expected<std::unique_ptr<ScreenRecordingService>, QString> ScreenRecordingService::open(Deps deps)
{
    std::shared_ptr<ScreenFrameSource> frames = deps.platform->makeScreenFrameSource();
    if (!frames) return std::unexpected(QStringLiteral("the desktop's frames cannot be streamed"));
    return std::unique_ptr<ScreenRecordingService>(
        new ScreenRecordingService(std::move(deps), std::move(frames)));
}

ScreenRecordingService::ScreenRecordingService(Deps deps, std::shared_ptr<ScreenFrameSource> frames)
    : m_deps(std::move(deps)), m_frames(std::move(frames))
{
}

void ScreenRecordingService::start()
{
    if (m_media) return;
    m_media = std::make_unique<PipelineRecordingMedia>();
    m_feedback = std::make_unique<ToastCaptureFeedback>(m_deps.toasts);
    DesktopCompositing* compositing = m_deps.platform.get();
    m_windows = std::make_unique<QtRecordingWindowFactory>(RecordingWindowsDeps{
        .texts = &m_deps.texts,
        .settings = &m_deps.settings,
        .mainQueue = m_deps.mainQueue,
        .screens = editorview::makeQtPointerScreens(),
        .appearance = m_deps.appearance,
        .compositing = m_deps.platform,
        .editors = &m_deps.editors,
        .warpPointer = {},
    });
    m_effectsOverlays = std::make_unique<screenrecorderview::QtRecordingEffectsOverlays>(
        screenrecorderview::RecordingEffectsOverlayWindow::Context{.clock = m_deps.clock,
                                                                   .mainQueue = m_deps.mainQueue,
                                                                   .compositing = compositing,
                                                                   .texts = &m_deps.texts});
    screenrecorderview::RecordingAnnotationViewContext drawing;
    drawing.texts = &m_deps.texts;
    drawing.tooltip = m_deps.editors.toolbarContext().tooltip;
    drawing.compositing = compositing;
    drawing.theme = m_deps.theme;
    drawing.sharingType = [&settings = m_deps.settings] {
        return CaptureProcessVisibility::settledChromeSharingType(settings.current());
    };
    drawing.mainQueue = m_deps.mainQueue;
    drawing.clock = m_deps.clock;
    drawing.elementClipboard = m_deps.editors.editorServices().elementClipboard;
    drawing.grabScreen = [this](const QRect& frame) -> std::optional<QImage> {
        auto capture = m_deps.screenCapture.open(m_deps.clock, m_deps.mainQueue);
        if (!capture || !capture->displays) return std::nullopt;
        return grabDesktopInside(*capture->displays, frame);
    };
    m_annotationWindows =
        std::make_unique<screenrecorderview::QtRecordingAnnotationWindows>(std::move(drawing));

    // Qt Multimedia is mapped by the first camera asked for, not here.
    m_camera = std::make_unique<LoadedCameraSource>(m_deps.platform->multimedia(), m_deps.mainQueue);
    m_cameraDesktop = std::make_unique<QtRecordingCameraDesktop>(m_deps.pinches, compositing);
    m_cameraController = std::make_unique<RecordingCameraController>(RecordingCameraController::Deps{
        .settings = m_deps.settings,
        .camera = *m_camera,
        .desktop = *m_cameraDesktop,
        .localizer = m_deps.texts,
        .diagnostics = m_deps.diagnostics,
        .mainQueue = m_deps.mainQueue,
        .makeRenderer =
            [this] {
                return std::make_unique<RecordingCameraRenderer>(RecordingCameraRenderer::Deps{
                    .executor = m_deps.executor,
                    .mainQueue = m_deps.mainQueue,
                    .clock = m_deps.clock,
                    .diagnostics = m_deps.diagnostics,
                });
            },
    });
    m_effectsPreview = std::make_unique<RecordingEffectsArmedPreview>(
        [this] { return makeEffectsController(); }, m_deps.settings);
    m_arming = std::make_unique<QtRecordingArming>(QtRecordingArming::Deps{
        .settings = m_deps.settings,
        .defaults = m_deps.defaults,
        .offered = RecordingEffectsController::offered(),
        .camera = *m_cameraController,
        .effects = *m_effectsPreview,
        .feedback = *m_feedback,
        .texts = m_deps.texts,
        .tooltip = m_deps.editors.toolbarContext().tooltip,
    });

    // The sound sources of a recording are opened when it starts, never before.
    std::shared_ptr<AudioInputs> inputs = m_deps.soundInputs;
    m_parts.makeEngine =
        [frames = m_frames, inputs, mainQueue = m_deps.mainQueue](
            const CaptureEngine::Settings& settings) -> std::unique_ptr<ScreenRecordingEngine> {
        std::shared_ptr<RecordingAudioSource> systemAudio;
        std::shared_ptr<RecordingAudioSource> microphone;
        if (inputs) {
            systemAudio = std::make_shared<AudioInputsRecordingSource>(
                AudioInputsRecordingSource::Deps{.inputs = inputs, .recordingClock = {}, .inputsClock = {}},
                AudioInputsRecordingSource::Input::systemAudio);
            microphone = std::make_shared<AudioInputsRecordingSource>(
                AudioInputsRecordingSource::Deps{.inputs = inputs, .recordingClock = {}, .inputsClock = {}},
                AudioInputsRecordingSource::Input::microphone);
        }
        return std::make_unique<CaptureScreenRecordingEngine>(
            CaptureEngine::Deps{
                .frames = frames,
                .makeWriter = movieWriterFactory(),
                .systemAudio = std::move(systemAudio),
                .microphone = std::move(microphone),
                .mainQueue = mainQueue,
                .temporaryRoot = temporaryBase(),
                .monotonicNanoseconds = {},
            },
            settings);
    };
    m_parts.media = m_media.get();
    m_parts.windows = m_windows.get();
    m_parts.arming = m_arming.get();
    m_parts.camera = m_cameraController.get();
    m_parts.makeAnnotationController = [this] { return makeAnnotationController(); };
    m_parts.makeEffectsController = [this] { return makeEffectsController(); };
    m_parts.presentation = m_deps.presentation;
}

ScreenRecordingService::~ScreenRecordingService()
{
    // The previews and the camera before the windows they show in.
    m_arming.reset();
    m_effectsPreview.reset();
    m_cameraController.reset();
}

std::unique_ptr<RecordingEffectsController> ScreenRecordingService::makeEffectsController()
{
    return std::make_unique<RecordingEffectsController>(RecordingEffectsController::Deps{
        .settings = m_deps.settings,
        .overlays = *m_effectsOverlays,
        .desktop = m_deps.effects.desktop(),
        .keys = m_deps.effects.keys(),
        .menus = m_deps.effects.menus(),
        .texts = m_deps.texts,
        .mainQueue = m_deps.mainQueue,
    });
}

std::unique_ptr<RecordingAnnotationController> ScreenRecordingService::makeAnnotationController()
{
    GlobalKeyboardMonitor* keyboard = m_deps.keyboard ? m_deps.keyboard() : nullptr;
    if (!keyboard) return nullptr;
    return std::make_unique<RecordingAnnotationController>(RecordingAnnotationController::Deps{
        .windows = *m_annotationWindows,
        .keyboard = *keyboard,
        .mainQueue = m_deps.mainQueue,
        .pasteboard = *m_deps.editors.editorServices().clipboard,
    });
}

} // namespace tulvo
