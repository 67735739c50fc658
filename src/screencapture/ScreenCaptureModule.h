#pragma once

// Screen capture as the application runs it: the display grabs, the window list and window
// pictures of the desktop, the screenshot sessions with their selection overlays, the capture cards,
// the countdown of a delayed capture, saving to a file the user picks, the screenshot log, and the
// capture coordinator over them. Its entry points are the capture shortcuts and the tray's capture
// rows; the clipboard panel asks it to annotate image clips (ImageAnnotating) and to wait for the
// panel to leave the screen before a capture (CaptureObstructions). Captures reach the history
// through the capture sink, which it opens over the history's store and the clipboard it records;
// where the desktop cannot be grabbed, every entry point says why in a toast.
//
// Main thread.

#include "audiorecording/AudioRecorder.h"
#include "capture/CaptureHost.h"
#include "capture/CapturedImageDelivering.h"
#include "capture/ImageAnnotating.h"
#include "core/Command.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "recordingsession/ScreenRecordingParts.h"
#include "translation/RegionTranslationCards.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class FloatingToast;
class FloatingToastChrome;

class AnnotationEditorServices;
class AudioRecordingSession;
class BackgroundExecutor;
class CaptureCardController;
class CaptureChrome;
class CaptureCoordinator;
class CaptureServices;
class CapturePinning;
class ClipboardCaptureSink;
class Clock;
class CommandRegistry;
class DesktopAppearance;
class DesktopCompositing;
class FileWorkspace;
class LocalizationManager;
class MainQueue;
class OwnPasteboardLedger;
class ScreenCaptureDesktop;
class ScreenshotDiagnostics;
class ScreenshotTextRecognition;
class ImageTextModule;
class ScrollCaptureStarting;
class SecurityScopedFileAccess;
class SettingsService;
class SharedScreenCapture;
class SystemPermissions;
class TextRecognizing;
class ToastShowing;

class ScreenCaptureModule final : public Module,
                                  public ImageAnnotating,
                                  public CaptureObstructions,
                                  public CapturedImageDelivering {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::screenCapture;
    using Offers =
        ModuleTypes<ScreenCaptureModule, ImageAnnotating, CaptureObstructions, CapturedImageDelivering>;
    using Needs =
        ModuleTypes<SharedScreenCapture, AnnotationEditorServices, CaptureServices, DesktopAppearance,
                    FloatingToast, SettingsService, std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                    std::shared_ptr<BackgroundExecutor>, std::shared_ptr<LocalizationManager>,
                    std::shared_ptr<CommandRegistry>, std::shared_ptr<OwnPasteboardLedger>,
                    std::shared_ptr<SecurityScopedFileAccess>, std::shared_ptr<FileWorkspace>,
                    std::shared_ptr<DesktopCompositing>, std::shared_ptr<SystemPermissions>, ImageTextModule,
                    std::shared_ptr<ScreenshotDiagnostics>>;
    // Audio-only recording with its panel, and screen recording's parts, where they are offered.
    using Wants = ModuleTypes<CapturePinning, ScrollCaptureStarting, RegionTranslation, AudioRecorder,
                              AudioRecordingDisplay, ScreenRecordingParts>;
    // Made from the services and modules it declares.
    static std::unique_ptr<ScreenCaptureModule> make(const ModuleResolver::Resolved& resolved);

    // How long the reason why screen capture is unavailable shows.
    static constexpr double kUnavailableToastSeconds = 2.4;
    // A capture chosen in the tray starts this much later, once the menu has left the screen.
    static constexpr double kMenuCaptureDelaySeconds = 0.2;

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<BackgroundExecutor> executor;
        LocalizationManager& texts;
        SettingsService& settings;
        CommandRegistry& commands;
        // Grabbing the screen and the cards' Escape key, and whether the desktop composites.
        ScreenCaptureDesktop& desktop;
        std::shared_ptr<DesktopCompositing> compositing;
        // Asked when the module starts: the permission answers (made at their launch step, after the
        // module), and the reading of text in images (made before it); none: not offered.
        const std::shared_ptr<SystemPermissions>& permissions;
        const std::shared_ptr<TextRecognizing>& textRecognizer;
        // The text and QR codes of a region picked for text capture (made with the recognizer).
        const std::shared_ptr<ScreenshotTextRecognition>& textRecognition;
        // The clipboard writes of this program, which recording does not take for copies.
        std::shared_ptr<OwnPasteboardLedger> ownPasteboardWrites;
        std::shared_ptr<SecurityScopedFileAccess> fileAccess;
        // Opening and revealing the capture files.
        std::shared_ptr<FileWorkspace> files;
        // The history captures are stored in, and the clipboard it records.
        CaptureServices& history;
        ToastShowing& toast;
        // The toast's part of the capture chrome: a capture takes it off the screen.
        CaptureChrome& toastChrome;
        // Whether the desktop looks dark now (the cards' and the editor's look).
        const DesktopAppearance& appearance;
        // The clipboards, colours, bubbles and commands the editors share with every other editor.
        AnnotationEditorServices& editorServices;
        // Runs scrolling captures (it outlives the module); none, or one this desktop does not offer:
        // scrolling capture is not offered (no mode key, no tray row).
        ScrollCaptureStarting* scrollCapture = nullptr;
        // Opens the pins of captures and puts them beneath the save dialog while it asks; none: the
        // cards and the overlay offer no pin.
        CapturePinning* pinning = nullptr;
        // Records sound alone, and its floating panel (both or neither; they outlive the module);
        // none: audio recording is not offered (no tray row, no shortcut).
        AudioRecorder* audioRecorder = nullptr;
        AudioRecordingDisplay* audioDisplay = nullptr;
        // The capture log (timings, the recording's pin trail).
        std::shared_ptr<ScreenshotDiagnostics> diagnostics;
        // What screen recording needs beyond the capture side's own parts (it outlives the module);
        // none: the overlay offers no record mode and nothing records the screen.
        ScreenRecordingParts* screenRecording = nullptr;
        // Region translation's cards, engine check and pins; none: translation is not offered (no
        // overlay mode, no card button, no tray row, no shortcut).
        RegionTranslation* translation = nullptr;
    };

    explicit ScreenCaptureModule(Deps deps);
    ~ScreenCaptureModule() override;
    ScreenCaptureModule(const ScreenCaptureModule&) = delete;
    ScreenCaptureModule& operator=(const ScreenCaptureModule&) = delete;

    // Opens the sink through which finished captures reach the history (the launch step
    // "setupScreenshot"); nothing without a history and the clipboard it records, or when it is open.
    void openCaptureSink();
    // Opens the desktop's capture services and makes the coordinator (and the sink, when it is not
    // open yet); where they cannot be opened, keeps the reason for the entry points to tell.
    // Registers the capture shortcut's and the tray's commands either way.
    void start() override;
    // A selection under way ends as Escape ends it and a recording is delivered as Stop delivers it,
    // while everything it uses still runs.
    void finish(std::function<void()> finished) override;
    // Closes every card and overlay, closes the sink once the captures it is storing are stored and
    // lets go of the services.
    void stop() override;

    // Entry points: `extraDelay` is 0 from the shortcuts and 0.2 seconds from the tray.
    void captureRegion(double extraDelay);
    void captureFullScreen(double extraDelay);
    // A countdown of the settings' delay, then a region capture.
    void captureRegionAfterDelay();
    // A region whose text is read and copied; offered only where text can be read.
    void captureText(double extraDelay);
    void translateRegion(double extraDelay);
    // A region captured by scrolling through it; offered only with a scrolling-capture session.
    void captureScrolling(double extraDelay);
    // Starts or ends an audio-only recording, and pauses or resumes it; offered only with a recorder.
    void toggleAudioRecording();
    void toggleAudioRecordingPause();
    // Starts or stops a screen recording, and pauses or resumes it; offered only with its parts.
    void toggleRecording();
    void recordFullScreen();
    void toggleRecordingPause();
    // ImageAnnotating: the editor window on an image clip.
    void annotateImage(const QImage& image) override;
    // CaptureObstructions
    Subscription addObstruction(CaptureObstruction& obstruction) override;
    // CapturedImageDelivering: copied, kept in the history and shown on a card, as a screenshot is.
    void deliverCapturedImage(const QByteArray& png) override;

    // Null before start, after stop and when the desktop cannot be grabbed.
    CaptureCoordinator* coordinator() const;
    // The sound recording session: null like the coordinator, and without a recorder.
    AudioRecordingSession* audioRecording() const;
    // Null before the sink is opened and after stop.
    ClipboardCaptureSink* captureSink() const { return m_sink.get(); }
    // The capture cards on screen; null like the coordinator.
    CaptureCardController* cards() const;
    // Why screen capture is unavailable; none while it works (or before start).
    const std::optional<QString>& unavailableReason() const { return m_unavailable; }

private:
    struct Running;
    // The coordinator, or the toast that tells why there is none.
    CaptureCoordinator* available();
    // The sound recording session, or the toast that tells why there is no coordinator.
    AudioRecordingSession* soundRecording();
    // The capture shortcuts and the tray's capture rows.
    std::vector<Command> commands();
    // Whether the program reads text in images, so text capture is offered.
    bool recognizesText() const;
    bool capturesScrolling() const;
    bool recordsAudio() const;
    bool recordsScreen() const;
    void registerCommands();

    // The application's toast as part of the capture chrome, when make() made the module: it
    // outlives everything below that reaches it through m_deps.
    std::unique_ptr<FloatingToastChrome> m_ownToastChrome;
    Deps m_deps;
    // The window that steps aside before each capture; shared with the host that asks it.
    std::shared_ptr<CaptureObstruction*> m_obstruction = std::make_shared<CaptureObstruction*>(nullptr);
    std::unique_ptr<ClipboardCaptureSink> m_sink;
    std::unique_ptr<Running> m_running;
    std::optional<QString> m_unavailable;
    // Its features and commands, while it runs.
    std::vector<Subscription> m_registrations;
};

} // namespace tulvo
