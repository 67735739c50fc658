#pragma once

// The one screen-recording session of the program (made once by the application): it arms a
// recording of a region, a window or a whole display with its format and pin option, runs the
// countdown, starts the engine, keeps the elapsed time with pauses left out, pauses and resumes,
// cancels, stops, and delivers the finished movie as an MP4 or a GIF into the capture save folder.
// While a recording runs it owns the session's chrome (border, heads-up display, camera bubble,
// effects, live drawing), which it sets up, moves and takes down.
//
// Threads: every call and every callback on the main thread. The engine's blocking work (start,
// stop, cancel) and its pause, resume and source moves run in posting order on one serial queue of
// the background executor ("app.tulvo.recording.control"), so the main thread never waits for the
// desktop's streams; the delivery's mixing, remuxing, GIF export and file moves run on the executor
// too. Results come back through the main queue bound to the controller's lifetime: nothing runs once
// it is gone. The engine's audio levels hop to the main thread the same way.
//
// A start whose answer arrives after the session has left `starting` (it was stopped meanwhile) is
// dropped: the recording interface is never put up over a session already stopping.
//
// Files: the delivered file is written under a hidden temporary name in the save folder and takes its
// dated name ("<Product> Recording yyyy-MM-dd at HH.mm.ss.mp4") only when complete, never replacing a
// file: a taken name becomes "... 2.mp4", "... 3.mp4" and so on. A failed remux or export leaves no
// partial file; the engine's movie is then kept in the save folder as ".mov".
//
// Coordinates: rectangles are desktop coordinates of the root window (y down), as RecordingTarget
// has them.

#include "capture/CaptureSaveFolder.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "core/Subscription.h"
#include "gifexport/GIFExporter.h"
#include "product/BuildTarget.h"
#include "recordingsetup/RecordingFormat.h"
#include "recordingsetup/RecordingTarget.h"
#include "screenrecorder/ScreenRecordingEngine.h"
#include "settings/AppSettings.h"

#include <QRectF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class CaptureFeedback;
class DisplayCapturing;
class FileWorkspace;
class Localizer;
class MainQueue;
class PresentationController;
class RecordingAnnotationController;
class RecordingCameraController;
class RecordingChromeWindow;
class RecordingCountdown;
class RecordingEffectsController;
class RecordingHUDModel;
class RecordingHUDPanel;
class RecordingMedia;
class RecordingWindowFactory;
class ScreenshotDiagnostics;
class SettingsService;
class WindowListing;

// Opens the selection overlay in record mode (the armed bar over the picked region or window).
// `onStart` runs, on the main thread, when the user presses start: the picked rectangle (desktop
// coordinates), the window number when a window was picked, the format and the pin option.
class RecordingTargetPicker {
public:
    using OnStart = std::function<void(const QRectF& screenRect, std::optional<std::uint32_t> windowID,
                                       RecordingFormat format, bool pinAfterGIF)>;
    virtual ~RecordingTargetPicker() = default;
    virtual void pickRecordingTarget(OnStart onStart) = 0;

protected:
    RecordingTargetPicker() = default;
    RecordingTargetPicker(const RecordingTargetPicker&) = default;
    RecordingTargetPicker& operator=(const RecordingTargetPicker&) = default;
};

class RecordingController {
public:
    enum class State { idle, countingDown, starting, recording, paused, stopping };

    struct Deps {
        // A fresh engine for each recording.
        ScreenRecordingEngineFactory makeEngine;
        // Mixing, remuxing and GIF export of finished recordings; must outlive the controller.
        RecordingMedia& media;
        // Runs the engine's blocking work and the delivery's file work; must outlive the controller.
        BackgroundExecutor& executor;
        std::shared_ptr<MainQueue> mainQueue;
        // Elapsed time, pauses and the date in delivered file names.
        std::shared_ptr<const Clock> clock;
        // The snapshot of each session and the save folder's choice.
        SettingsService& settings;
        // The folder delivered recordings go to (CaptureSaveFolder::captures in the application).
        CaptureSaveFolder saveFolder;
        // Toasts and the beep.
        CaptureFeedback& feedback;
        const Localizer& texts;
        // The "gifPin" trail of the pin option.
        ScreenshotDiagnostics& diagnostics;
        // Shows delivered files in the file manager.
        FileWorkspace& workspace;
        // Countdown, border, heads-up display and export progress windows.
        RecordingWindowFactory& windows;
        // The selection overlay in record mode.
        RecordingTargetPicker& picker;
        // Displays (targets, the display of a moved region) and the window list (followed windows).
        DisplayCapturing& displays;
        WindowListing& windowList;
        // Presentation mode, whose overlays a recording shows and which suspends live drawing; none
        // in a build without it.
        PresentationController* presentation = nullptr;
        // The session's live drawing, effects and camera bubble controllers, one of each per session.
        std::function<std::unique_ptr<RecordingAnnotationController>()> makeAnnotationController;
        std::function<std::unique_ptr<RecordingEffectsController>()> makeEffectsController;
        // The armed camera preview when one is shown (handed over without closing the camera), else a
        // new controller. Shared: the armed preview's owner held it until now.
        std::function<std::shared_ptr<RecordingCameraController>()> takeOrMakeCameraController;
        BuildTarget target = BuildTarget::current();
    };

    // How often the elapsed time is told while the recording interface is up, seconds.
    static constexpr double kTickInterval = 0.5;
    // How often a recorded window is looked for, seconds.
    static constexpr double kWindowFollowInterval = 0.25;
    // How long every toast of a recording stays, seconds.
    static constexpr double kToastSeconds = 1.6;
    // The width limit of a GIF without a target, pixels.
    static constexpr double kUnboundedGIFWidth = 10000;
    // Between the saved text and the duration of the saved toast: space, middle dot, space.
    static constexpr char16_t kToastSeparator[] = u" \u00B7 ";

    explicit RecordingController(Deps deps);
    ~RecordingController();
    RecordingController(const RecordingController&) = delete;
    RecordingController& operator=(const RecordingController&) = delete;

    // ---- Session entry and state machine (RecordingController.cpp)

    State state() const { return m_state; }
    // Counting down, starting, recording or paused.
    bool isRecording() const;

    // Called after every assignment of the state, also when the value does not change.
    std::function<void()> onStateChange;
    // Every 0.5 s while the recording interface is up: the elapsed recorded seconds.
    std::function<void(double seconds)> onTick;
    // Pin the delivered file over the recorded rectangle (desktop coordinates).
    std::function<void(const QUrl& file, const QRectF& screenRect)> onPinCapture;
    // Every delivered recording file.
    std::function<void(const QUrl& file)> onDeliverFile;

    // Idle: pick a target in the overlay; counting down: abort; recording or paused: stop and
    // deliver; starting and stopping: nothing.
    void toggle();
    // Pauses a recording or resumes a paused one; nothing in any other state.
    void togglePause();
    // Records the whole display under the pointer with the stored format and pin option; only idle.
    void beginFullScreen();
    // Records the region, or the window `windowID`, picked in the overlay; only idle.
    void startFromPicker(const QRectF& screenRect, std::optional<std::uint32_t> windowID,
                         RecordingFormat format, bool pinAfterGIF);

    // The recorded seconds with pauses left out; 0 before the engine has started.
    double currentElapsed() const;

private:
    // ---- Session entry and state machine (RecordingController.cpp)
    void setState(State state);
    void beginInteractive();
    void arm(RecordingTarget target, RecordingFormat format, bool pinAfterGIF);
    void startEngine(const RecordingTarget& target);
    void didStartEngine(std::uint64_t session, const RecordingTarget& target,
                        const std::expected<void, RecordingError>& started);
    void abortCountdown();
    void cancelRecording();
    // The entry of the stop: guards, state, what delivery needs, teardown, then the delivery.
    void stopAndDeliver();
    // The tick of the elapsed time (scheduled by presentRecordingUI).
    void tick();
    void scheduleTick();
    // Runs `work` with the engine on the engine's serial queue, after everything posted before.
    void postToEngine(std::function<void(ScreenRecordingEngine& engine)> work);
    // Moves the engine's recorded area (display coordinates) from the next frame on.
    void updateEngineSourceRect(const QRectF& sourceRect);
    double now() const;

    // ---- Delivery (RecordingDelivery.cpp)
    // What the stop takes from the session for its delivery.
    struct DeliveryRequest {
        RecordingFormat format = RecordingFormat::mp4;
        GIFExporter::Settings gifSettings;
        // The recorded rectangle at the moment of the stop, when the file is to be pinned over it.
        std::optional<QRectF> pinRect;
    };
    DeliveryRequest deliveryRequest() const;
    void deliver(std::shared_ptr<ScreenRecordingEngine> engine, DeliveryRequest request);
    void didFinishMovie(const std::expected<RecordedMovie, RecordingError>& movie,
                        const DeliveryRequest& request);
    void deliverMP4(const QString& movie, double duration, std::optional<QRectF> pinRect);
    void deliverAnimatedImage(const QString& movie, double duration, const QString& fileExtension,
                              const GIFExporter::Settings& settings, std::optional<QRectF> pinRect);
    void finalizeDelivery(const QString& file, double duration);
    void pinDelivered(const QString& file, std::optional<QRectF> pinRect);
    void revealFile(const QString& file);
    void showToast(const QString& key);
    void finishDelivery();
    QString deliveredFileName(const QString& extension) const;

    // ---- Chrome coordination and target following (RecordingControllerChrome.cpp,
    //      RecordingControllerFollowing.cpp)
    enum class WhitelistRefresh { presentationChanged, sessionStart, cameraChanged };
    void setUpCameraBubble(const QRectF& rect);
    void presentRecordingUI(const QRectF& rect);
    void setUpCapturedOverlays(const QRectF& rect);
    void refreshOverlayWhitelist(WhitelistRefresh origin);
    void observePresentationMode();
    void stopObservingPresentationMode();
    // The grip's total offset since the drag began.
    void moveRegion(const QPointF& offset);
    void repointCapture(const QRectF& rect, std::uint32_t displayID);
    void startFollowingCapturedWindow();
    void followCapturedWindow();
    void teardownRecordingUI();

    struct FollowedWindow {
        std::uint32_t id = 0;
        QPointF origin;
        QRectF rect;
    };

    Deps m_deps;

    State m_state = State::idle;
    // The session's engine, from the engine start to the stop or cancel.
    std::shared_ptr<ScreenRecordingEngine> m_engine;
    std::unique_ptr<RecordingCountdown> m_countdown;
    std::unique_ptr<RecordingChromeWindow> m_chromeWindow;
    std::unique_ptr<RecordingHUDPanel> m_hudPanel;
    std::unique_ptr<RecordingHUDModel> m_hudModel;
    // The recorded rectangle when a drag of the heads-up display's grip began.
    QRectF m_dragStartRect;
    // Presentation mode's change subscription while the chrome is up.
    std::optional<Subscription> m_presentationObserver;
    std::unique_ptr<RecordingAnnotationController> m_annotationController;
    std::unique_ptr<RecordingEffectsController> m_effectsController;
    std::shared_ptr<RecordingCameraController> m_cameraController;
    Cancellable m_tickTimer;
    bool m_ticking = false;
    // When the engine reported that recording began (clock seconds).
    std::optional<double> m_recordingStartedAt;
    double m_pausedAccumulated = 0;
    std::optional<double> m_pauseBegan;
    RecordingFormat m_format = RecordingFormat::mp4;
    bool m_sessionPinGIF = false;
    std::optional<RecordingTarget> m_sessionTarget;
    AppSettings m_sessionSettings;
    Cancellable m_windowFollowTimer;
    std::optional<FollowedWindow> m_followedWindowStart;
    int m_followedWindowMisses = 0;

    // Tells the answer of an earlier session's engine start from the current one's.
    std::uint64_t m_session = 0;
    // "app.tulvo.recording.control": the engines' blocking work, in posting order. Its items hold
    // what they use by value, never the controller.
    SerialQueue m_control;
    // Last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
