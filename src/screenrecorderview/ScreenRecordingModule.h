#pragma once

// Screen recording as the application makes it, once: the engine of each recording (the desktop's
// frames, its sound sources and the movie writer), the steps that turn a finished movie into the
// delivered file, the recording's windows, the armed bar with its camera and effects previews, the
// camera bubble, and the effects and live drawing of each session. The screen capture module makes
// the session over these parts (it owns the overlay the session picks its target in, the capture
// log's users and the toasts) and hands it to its coordinator.
//
// Made with the modules, only where the desktop's frames can be streamed
// (PlatformServices::makeScreenFrameSource; elsewhere screen recording is not offered), and started
// at screen capture's launch step. Nothing opens a camera or a sound device before a
// recording or a preview asks for it. Main thread.

#include "screencapture/ScreenCaptureModule.h"

#include <functional>
#include <memory>

namespace tulvo {

class AnnotationEditorServices;
class AudioInputs;
class BackgroundExecutor;
class CameraSource;
class Clock;
class DesktopAppearance;
class GlobalKeyboardMonitor;
class LocalizationManager;
class MainQueue;
class PinnedStickerMagnifyEventRouter;
class PlatformServices;
class PointerEffectsDesktop;
class PresentationController;
class QtRecordingArming;
class RecordingEffectsArmedPreview;
class RecordingEffectsController;
class RecordingMedia;
class ScreenFrameSource;
class ScreenshotDiagnostics;
class SettingsService;
class SharedScreenCapture;
class ToastCaptureFeedback;
class ToastShowing;
class UserDefaults;
class PanelTheme;

namespace screenrecorderview {
class QtRecordingAnnotationWindows;
class QtRecordingEffectsOverlays;
} // namespace screenrecorderview

class QtRecordingCameraDesktop;
class QtRecordingWindowFactory;

class ScreenRecordingService {
public:
    // Each reference must outlive the service.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        LocalizationManager& texts;
        SettingsService& settings;
        UserDefaults& defaults;
        std::shared_ptr<PlatformServices> platform;
        SharedScreenCapture& screenCapture;
        AnnotationEditorServices& editors;
        ScreenshotDiagnostics& diagnostics;
        ToastShowing& toasts;
        PointerEffectsDesktop& effects;
        // The desktop's sound sources; none: recordings have no sound.
        std::shared_ptr<AudioInputs> soundInputs;
        // Pinches over the camera bubble; none: the bubble zooms with the wheel only.
        PinnedStickerMagnifyEventRouter* pinches = nullptr;
        const DesktopAppearance* appearance = nullptr;
        // The program's look now.
        std::function<PanelTheme()> theme;
        // Presentation mode now, and the one keyboard watcher (live drawing's keys); none before they
        // are made.
        std::function<PresentationController*()> presentation;
        std::function<GlobalKeyboardMonitor*()> keyboard;
    };

    // None, with the reason, where the desktop's frames cannot be streamed.
    static std::expected<std::unique_ptr<ScreenRecordingService>, QString> open(Deps deps);
    ~ScreenRecordingService();
    ScreenRecordingService(const ScreenRecordingService&) = delete;
    ScreenRecordingService& operator=(const ScreenRecordingService&) = delete;

    // Makes the parts: at the launch step of screen capture, before its module starts, once the
    // editors' shared parts may be made (their commands follow the features running then).
    void start();
    // What the screen capture module makes the session over; complete once started.
    ScreenRecordingParts& parts() { return m_parts; }

private:
    ScreenRecordingService(Deps deps, std::shared_ptr<ScreenFrameSource> frames);
    std::unique_ptr<RecordingEffectsController> makeEffectsController();
    std::unique_ptr<RecordingAnnotationController> makeAnnotationController();

    Deps m_deps;
    std::shared_ptr<ScreenFrameSource> m_frames;
    std::unique_ptr<RecordingMedia> m_media;
    std::unique_ptr<ToastCaptureFeedback> m_feedback;
    std::unique_ptr<QtRecordingWindowFactory> m_windows;
    std::unique_ptr<screenrecorderview::QtRecordingEffectsOverlays> m_effectsOverlays;
    std::unique_ptr<screenrecorderview::QtRecordingAnnotationWindows> m_annotationWindows;
    std::unique_ptr<CameraSource> m_camera;
    std::unique_ptr<QtRecordingCameraDesktop> m_cameraDesktop;
    std::unique_ptr<RecordingCameraController> m_cameraController;
    std::unique_ptr<RecordingEffectsArmedPreview> m_effectsPreview;
    std::unique_ptr<QtRecordingArming> m_arming;
    ScreenRecordingParts m_parts;
};

} // namespace tulvo
