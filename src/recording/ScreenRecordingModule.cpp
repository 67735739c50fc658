#include "recording/ScreenRecordingModule.h"

#include "captureview/ToastCaptureFeedback.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationEditorServices.h"
#include "editorview/ToolbarContext.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localization.h"
#include "multimedia/LoadedMultimedia.h"
#include "presentation/PointerEffectParts.h"
#include "recordingchrome/QtRecordingAnnotationWindows.h"
#include "recordingchrome/QtRecordingArming.h"
#include "recordingchrome/QtRecordingCameraDesktop.h"
#include "recordingchrome/QtRecordingWindowFactory.h"
#include "recordingchrome/RecordingEffectsOverlayWindow.h"
#include "recordingengine/AudioInputsRecordingSource.h"
#include "recordingengine/MovieWriterFactory.h"
#include "recordingsession/RecordingAnnotationController.h"
#include "recordingsession/RecordingCameraController.h"
#include "recordingsession/RecordingCameraRenderer.h"
#include "recordingsession/RecordingEffectsController.h"
#include "recordingsession/RecordingMedia.h"
#include "recordingsession/ScreenRecordingDesktop.h"
#include "recordingtypes/RecordingFiles.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"
#include "ui/FloatingToast.h"
#include "ui/PanelTheme.h"
#include "widgets/AnnotationTooltip.h"

#include <QDir>

namespace tulvo {

std::expected<std::shared_ptr<ScreenFrameSource>, QString>
ScreenRecordingModule::openFrames(ScreenRecordingDesktop& desktop)
{
    std::shared_ptr<ScreenFrameSource> frames = desktop.makeScreenFrameSource();
    if (!frames) return std::unexpected(QStringLiteral("the desktop's frames cannot be streamed"));
    return frames;
}

ScreenRecordingModule::ScreenRecordingModule(Deps deps, std::shared_ptr<ScreenFrameSource> frames)
    : m_deps(std::move(deps)), m_frames(std::move(frames))
{
}

void ScreenRecordingModule::start()
{
    if (m_media) return;
    m_media = std::make_unique<PipelineRecordingMedia>();
    m_feedback = std::make_unique<ToastCaptureFeedback>(m_deps.toasts);
    DesktopCompositing* compositing = m_deps.compositing.get();
    m_windows = std::make_unique<QtRecordingWindowFactory>(RecordingWindowsDeps{
        .texts = &m_deps.texts,
        .settings = &m_deps.settings,
        .mainQueue = m_deps.mainQueue,
        .screens = widgets::makeQtPointerScreens(),
        .appearance = &m_deps.appearance,
        .compositing = m_deps.compositing,
        .editors = &m_deps.editors,
        .warpPointer = {},
    });
    m_effectsOverlays = std::make_unique<recordingchrome::QtRecordingEffectsOverlays>(
        recordingchrome::RecordingEffectsOverlayWindow::Context{.clock = m_deps.clock,
                                                                .mainQueue = m_deps.mainQueue,
                                                                .compositing = compositing,
                                                                .texts = &m_deps.texts});
    livedrawingview::LiveDrawingViewContext drawing;
    drawing.texts = &m_deps.texts;
    drawing.tooltip = m_deps.editors.toolbarContext().tooltip;
    drawing.compositing = compositing;
    drawing.theme = [&settings = m_deps.settings, &appearance = m_deps.appearance] {
        const LookSettings& current = settings.current<LookSettings>();
        return PanelTheme::forSettings(current.appearanceMode, current.accentColor,
                                       appearance.systemIsDark());
    };
    drawing.sharingType = [&settings = m_deps.settings] {
        return CaptureProcessVisibility::settledChromeSharingType(settings.current<CaptureSharingSettings>());
    };
    drawing.mainQueue = m_deps.mainQueue;
    drawing.clock = m_deps.clock;
    drawing.elementClipboard = m_deps.editors.editorServices().elementClipboard;
    drawing.grabScreen = [this](const QRect& frame) -> std::optional<QImage> {
        auto capture = m_deps.screenCapture.open(m_deps.clock, m_deps.mainQueue);
        if (!capture || !capture->displays) return std::nullopt;
        return grabDesktopInside(*capture->displays, frame);
    };
    m_annotationWindows = std::make_unique<recordingchrome::QtRecordingAnnotationWindows>(std::move(drawing));

    // Qt Multimedia is mapped by the first camera asked for, not here.
    m_camera = std::make_unique<LoadedCameraSource>(m_deps.desktop.multimedia(), m_deps.mainQueue);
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
        [this] { return newEffectsController(); }, m_deps.settings);
    m_arming = std::make_unique<QtRecordingArming>(QtRecordingArming::Deps{
        .settings = m_deps.settings,
        .offered = RecordingEffectsController::offered(),
        .camera = *m_cameraController,
        .effects = *m_effectsPreview,
        .feedback = *m_feedback,
        .texts = m_deps.texts,
        .tooltip = m_deps.editors.toolbarContext().tooltip,
    });

    // The sound sources of a recording are opened when it starts, never before.
    std::shared_ptr<AudioInputs> inputs = m_deps.soundInputs ? m_deps.soundInputs->audioInputs() : nullptr;
    makeEngine = [frames = m_frames, inputs, mainQueue = m_deps.mainQueue](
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
                .temporaryRoot = workingMovieBase(),
                .monotonicNanoseconds = {},
                .availableBytes = {},
            },
            settings);
    };
    media = m_media.get();
    windows = m_windows.get();
    arming = m_arming.get();
    camera = m_cameraController.get();
    makeAnnotationController = [this] { return newAnnotationController(); };
    makeEffectsController = [this] { return newEffectsController(); };
    presentation = m_deps.presentation;
    workingFolder = QDir(workingMovieBase()).filePath(QString::fromLatin1(CaptureEngine::kTemporaryFolderName));
}

ScreenRecordingModule::~ScreenRecordingModule()
{
    // The previews and the camera before the windows they show in.
    m_arming.reset();
    m_effectsPreview.reset();
    m_cameraController.reset();
}

std::unique_ptr<RecordingEffectsController> ScreenRecordingModule::newEffectsController()
{
    return std::make_unique<RecordingEffectsController>(RecordingEffectsController::Deps{
        .settings = m_deps.settings,
        .overlays = *m_effectsOverlays,
        .desktop = m_deps.effects.desktop,
        .keys = m_deps.effects.keys,
        .menus = m_deps.effects.menus,
        .texts = m_deps.texts,
        .mainQueue = m_deps.mainQueue,
    });
}

std::unique_ptr<RecordingAnnotationController> ScreenRecordingModule::newAnnotationController()
{
    GlobalKeyboardMonitor* keyboard = m_deps.hotkeys ? m_deps.hotkeys->keyboard() : nullptr;
    if (!keyboard) return nullptr;
    return std::make_unique<RecordingAnnotationController>(RecordingAnnotationController::Deps{
        .windows = *m_annotationWindows,
        .keyboard = *keyboard,
        .mainQueue = m_deps.mainQueue,
        .pasteboard = *m_deps.editors.editorServices().clipboard,
    });
}

ModuleResolver::Factory<ScreenRecordingModule>
ScreenRecordingModule::factory(std::shared_ptr<ScreenFrameSource> frames)
{
    return [frames](const ModuleResolver::Resolved& resolved) {
        PointerEffectParts& effects = resolved.need<PointerEffectParts>();
        return std::make_unique<ScreenRecordingModule>(
            ScreenRecordingModule::Deps{
                .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
                .clock = resolved.need<std::shared_ptr<const Clock>>(),
                .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
                .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
                .settings = resolved.need<SettingsService>(),
                .desktop = resolved.need<ScreenRecordingDesktop>(),
                .compositing = resolved.need<std::shared_ptr<DesktopCompositing>>(),
                .screenCapture = resolved.need<SharedScreenCapture>(),
                .editors = resolved.need<AnnotationEditorServices>(),
                .diagnostics = *resolved.need<std::shared_ptr<ScreenshotDiagnostics>>(),
                .toasts = resolved.need<FloatingToast>(),
                .effects = {effects.desktop(), effects.keys(), effects.menus()},
                .appearance = resolved.need<DesktopAppearance>(),
                .soundInputs = resolved.want<AudioInputsAccess>(),
                .pinches = resolved.want<PinnedStickerMagnifyEventRouter>(),
                .presentation = resolved.later<PresentationControllerAccess>(),
                .hotkeys = resolved.want<HotkeysModule>(),
            },
            frames);
    };
}

} // namespace tulvo
