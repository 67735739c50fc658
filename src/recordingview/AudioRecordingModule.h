#pragma once

// Audio-only recording as the application makes it, once: the recorder (a fresh capture engine over
// the desktop's sound sources for each recording, the finished file written through the audio media
// module into the capture save folder), the question before a recording is thrown away, and the
// recording's floating panel. Screen capture's coordinator drives the recorder and the panel; the
// recorder outlives the coordinator.
//
// Made only where the desktop offers audio recording (PlatformServices::openAudioRecording); elsewhere
// it is not offered (no tray row, no shortcut). Nothing opens a sound device before a recording
// starts: a missing microphone or sound server fails that recording, and the coordinator says so.
//
// Main thread.

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class AudioDiscardDialog;
class AudioInputs;
class AudioRecorder;
class AudioRecordingController;
class AudioRecordingDisplay;
class AudioRecordingHUD;
class BackgroundExecutor;
class Clock;
class DesktopAppearance;
class DesktopCompositing;
class Localizer;
class MainQueue;
class AnnotationEditorServices;
class PlatformServices;
class SettingsService;
struct AudioRecordingPlatform;

class AudioRecordingService {
public:
    // Each reference must outlive the service.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        std::shared_ptr<const Clock> clock;
        PlatformServices& platform;
        SettingsService& settings;
        const Localizer& texts;
        const DesktopAppearance* appearance = nullptr;
        std::shared_ptr<DesktopCompositing> compositing;
        // Whose tooltip bubble the panel's buttons use; none: no tooltips.
        AnnotationEditorServices* editors = nullptr;
    };

    // None, with the reason, where the desktop offers no audio recording.
    static std::expected<std::unique_ptr<AudioRecordingService>, QString> open(Deps deps);
    // A recording still running is thrown away with it.
    ~AudioRecordingService();
    AudioRecordingService(const AudioRecordingService&) = delete;
    AudioRecordingService& operator=(const AudioRecordingService&) = delete;

    AudioRecorder& recorder();
    AudioRecordingDisplay& display();
    // The desktop's sound sources, which screen recordings record too.
    std::shared_ptr<AudioInputs> inputs() const;
    AudioRecordingController& controller() const { return *m_controller; }
    AudioRecordingHUD& hud() const { return *m_hud; }
    AudioDiscardDialog& discardDialog() const { return *m_discardDialog; }

private:
    AudioRecordingService(Deps deps, AudioRecordingPlatform platform);

    std::unique_ptr<AudioRecordingPlatform> m_platform;
    std::unique_ptr<AudioDiscardDialog> m_discardDialog;
    std::unique_ptr<AudioRecordingHUD> m_hud;
    std::unique_ptr<AudioRecordingController> m_controller;
};

} // namespace tulvo
