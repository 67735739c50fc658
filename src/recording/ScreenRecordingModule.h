#pragma once

// Screen recording as the application runs it: the engine of each recording (the desktop's frames,
// its sound sources and the movie writer), the steps that turn a finished movie into the delivered
// file, the recording's windows, the armed bar with its camera and effects previews, the camera
// bubble, and the effects and live drawing of each session. The module offers these parts; the
// screen capture module makes the session over them (it owns the overlay the session picks its
// target in, the capture log's users and the toasts) and hands it to its coordinator.
//
// Registered only where the desktop's frames can be streamed (openFrames(); elsewhere screen
// recording is not offered), and started at screen capture's launch step, before screen capture.
// Nothing opens a camera or a sound device before a recording or a preview asks for it. Main thread.

#include "audiorecording/AudioInputsAccess.h"
#include "capture/SharedScreenCapture.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "hotkeys/HotkeysModule.h"
#include "presentation/PresentationControllerAccess.h"
#include "recordingsession/ScreenRecordingParts.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class FloatingToast;

class AnnotationEditorServices;
class BackgroundExecutor;
class CameraSource;
class Clock;
class DesktopAppearance;
class DesktopCompositing;
class LocalizationManager;
class MainQueue;
class PointerEffectParts;
class PresentationDesktop;
class PresentationKeyDisplaySource;
class PresentationMenus;
class QtRecordingArming;
class RecordingEffectsArmedPreview;
class ScreenFrameSource;
class ScreenRecordingDesktop;
class ScreenshotDiagnostics;
class SettingsService;
class ToastCaptureFeedback;
class ToastShowing;

namespace recordingchrome {
class QtRecordingAnnotationWindows;
class QtRecordingEffectsOverlays;
} // namespace recordingchrome

class QtRecordingCameraDesktop;
class QtRecordingWindowFactory;

class ScreenRecordingModule final : public Module, public ScreenRecordingParts {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::screenCapture;
    using Offers = ModuleTypes<ScreenRecordingParts>;
    using Needs = ModuleTypes<SharedScreenCapture, PointerEffectParts, AnnotationEditorServices,
                              DesktopAppearance, FloatingToast, ScreenRecordingDesktop, SettingsService,
                              std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                              std::shared_ptr<BackgroundExecutor>, std::shared_ptr<LocalizationManager>,
                              std::shared_ptr<DesktopCompositing>, std::shared_ptr<ScreenshotDiagnostics>>;
    // Presentation mode (kept in the movie), the one keyboard watcher (live drawing's keys), the
    // pinches over the camera bubble and the sound sources recordings record, where they are offered.
    using Wants = ModuleTypes<Later<PresentationControllerAccess>, HotkeysModule,
                              PinnedStickerMagnifyEventRouter, AudioInputsAccess>;
    // Its factory: made from the services and modules it declares, over what the application opened
    // or chose for it.
    static ModuleResolver::Factory<ScreenRecordingModule> factory(std::shared_ptr<ScreenFrameSource> frames);

    // What the pointer and keystroke effects read of the desktop (PointerEffectParts).
    struct PointerEffects {
        PresentationDesktop& desktop;
        PresentationKeyDisplaySource& keys;
        PresentationMenus& menus;
    };

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        LocalizationManager& texts;
        SettingsService& settings;
        // The cameras; the frames come from it too (openFrames()).
        ScreenRecordingDesktop& desktop;
        // Whether the desktop composites, so the recording's windows may be see-through.
        std::shared_ptr<DesktopCompositing> compositing;
        SharedScreenCapture& screenCapture;
        AnnotationEditorServices& editors;
        ScreenshotDiagnostics& diagnostics;
        ToastShowing& toasts;
        PointerEffects effects;
        // Whether the desktop looks dark now (with the settings, the live drawing's look).
        const DesktopAppearance& appearance;
        // The desktop's sound sources; none: recordings have no sound.
        AudioInputsAccess* soundInputs = nullptr;
        // Pinches over the camera bubble; none: the bubble zooms with the wheel only.
        PinnedStickerMagnifyEventRouter* pinches = nullptr;
        // Presentation mode; none: recordings know of no presentation.
        Later<PresentationControllerAccess> presentation;
        // The one keyboard watcher, asked when a session starts live drawing; none: no live drawing.
        HotkeysModule* hotkeys = nullptr;
    };

    // The stream of the desktop's frames, or why it cannot be streamed: the application registers the
    // module only with it.
    static std::expected<std::shared_ptr<ScreenFrameSource>, QString>
    openFrames(ScreenRecordingDesktop& desktop);

    ScreenRecordingModule(Deps deps, std::shared_ptr<ScreenFrameSource> frames);
    ~ScreenRecordingModule() override;
    ScreenRecordingModule(const ScreenRecordingModule&) = delete;
    ScreenRecordingModule& operator=(const ScreenRecordingModule&) = delete;

    // Makes the parts: at the launch step of screen capture, before its module starts, once the
    // editors' shared parts may be made (their commands follow the features running then). The
    // parts (ScreenRecordingParts) are complete from then on.
    void start() override;
    // The parts stay until the module goes: the screen capture module, which made sessions over them,
    // has stopped before.
    void stop() override {}

private:
    std::unique_ptr<RecordingEffectsController> newEffectsController();
    std::unique_ptr<RecordingAnnotationController> newAnnotationController();

    Deps m_deps;
    std::shared_ptr<ScreenFrameSource> m_frames;
    std::unique_ptr<RecordingMedia> m_media;
    std::unique_ptr<ToastCaptureFeedback> m_feedback;
    std::unique_ptr<QtRecordingWindowFactory> m_windows;
    std::unique_ptr<recordingchrome::QtRecordingEffectsOverlays> m_effectsOverlays;
    std::unique_ptr<recordingchrome::QtRecordingAnnotationWindows> m_annotationWindows;
    std::unique_ptr<CameraSource> m_camera;
    std::unique_ptr<QtRecordingCameraDesktop> m_cameraDesktop;
    std::unique_ptr<RecordingCameraController> m_cameraController;
    std::unique_ptr<RecordingEffectsArmedPreview> m_effectsPreview;
    std::unique_ptr<QtRecordingArming> m_arming;
};

} // namespace tulvo
