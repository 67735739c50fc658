#pragma once

// Audio-only recording as the application runs it: the recorder (a fresh capture engine over the
// desktop's sound sources for each recording, the finished file written through the audio media
// module into the capture save folder), the question before a recording is thrown away, and the
// recording's floating panel. The module is the recorder and the panel that screen capture's sound
// recording session drives (it relays to the parts it made), and it shares the desktop's sound sources,
// which screen recordings record too. It outlives the screen capture module.
//
// Registered only where the desktop offers audio recording (open()); elsewhere it is not offered
// (no tray row, no shortcut). Everything is made with the module; nothing opens a sound device
// before a recording starts: a missing microphone or sound server fails that recording, and the
// session that drives it says so.
//
// Main thread.

#include "audiorecording/AudioInputsAccess.h"
#include "audiorecording/AudioRecorder.h"
#include "audiorecording/AudioRecordingDesktop.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class LocalizationManager;

class AnnotationEditorServices;
class AudioDiscardDialog;
class AudioRecordingController;
class AudioRecordingHUD;
class BackgroundExecutor;
class Clock;
class DesktopAppearance;
class DesktopCompositing;
class Localizer;
class MainQueue;
class SettingsService;

class AudioRecordingModule final : public Module,
                                   public AudioRecorder,
                                   public AudioRecordingDisplay,
                                   public AudioInputsAccess {
public:
    using Offers = ModuleTypes<AudioRecorder, AudioRecordingDisplay, AudioInputsAccess>;
    using Needs = ModuleTypes<DesktopAppearance, SettingsService, std::shared_ptr<const Clock>,
                              std::shared_ptr<MainQueue>, std::shared_ptr<BackgroundExecutor>,
                              std::shared_ptr<LocalizationManager>, std::shared_ptr<DesktopCompositing>>;
    // Whose tooltip bubble the panel's buttons use.
    using Wants = ModuleTypes<AnnotationEditorServices>;
    // Its factory: made from the services and modules it declares, over what the application opened
    // or chose for it.
    static ModuleResolver::Factory<AudioRecordingModule> factory(AudioRecordingPlatform platform);

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        std::shared_ptr<const Clock> clock;
        SettingsService& settings;
        const Localizer& texts;
        const DesktopAppearance* appearance = nullptr;
        std::shared_ptr<DesktopCompositing> compositing;
        // Whose tooltip bubble the panel's buttons use; none: no tooltips.
        AnnotationEditorServices* editors = nullptr;
    };

    // What the desktop opens for audio-only recording, or why it offers none: the application
    // registers the module only with it.
    static std::expected<AudioRecordingPlatform, QString> open(AudioRecordingDesktop& desktop);

    AudioRecordingModule(Deps deps, AudioRecordingPlatform platform);
    // A recording still running is thrown away with it.
    ~AudioRecordingModule() override;
    AudioRecordingModule(const AudioRecordingModule&) = delete;
    AudioRecordingModule& operator=(const AudioRecordingModule&) = delete;

    // Module: everything is made with the module and goes with it; screen capture drives it from
    // its own start.
    void start() override {}
    void stop() override {}

    // AudioRecorder: the controller's, whose reports reach the listener set here.
    void setListener(Listener* listener) override;
    State state() const override;
    void startRecording() override;
    void stop(Ending ending) override;
    void togglePause() override;
    void confirmDiscard(std::function<void(bool discarded)> answered) override;
    std::optional<CaptureCardFinishedAudio> lastFinished() const override;

    // AudioRecordingDisplay: the floating panel's.
    void show(std::function<void()> onPause, std::function<void()> onStop,
              std::function<void()> onDiscard) override;
    void close() override;
    void setPaused(bool paused) override;
    void update(double elapsedSeconds) override;
    void report(float level) override;

    // AudioInputsAccess: the desktop's sound sources.
    std::shared_ptr<AudioInputs> audioInputs() const override;

    AudioRecordingController& controller() const { return *m_controller; }
    AudioRecordingHUD& hud() const { return *m_hud; }
    AudioDiscardDialog& discardDialog() const { return *m_discardDialog; }

private:
    AudioRecordingPlatform m_platform;
    std::unique_ptr<AudioDiscardDialog> m_discardDialog;
    std::unique_ptr<AudioRecordingHUD> m_hud;
    std::unique_ptr<AudioRecordingController> m_controller;
};

} // namespace tulvo
