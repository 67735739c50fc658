#pragma once

// The program's one screen recorder (made once by the application): for the capture session the
// coordinator hands it (ScreenRecorder), it arms a recording of a region, a window or a whole
// display with its format and pin option, runs the countdown, starts the engine, keeps the elapsed
// time with pauses left out, pauses and resumes, cancels, stops, and delivers the finished movie as
// an MP4 or a GIF into the capture save folder. Where the recording stands is the capture session's
// state, never one of its own: each step is asked of the session first. While a recording runs it
// owns the recording's windows (border, heads-up display, camera bubble, effects, live drawing),
// which it sets up, moves and takes down.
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
#include "capture/ScreenRecorder.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/Module.h"
#include "core/SerialQueue.h"
#include "core/Subscription.h"
#include "gifexport/GIFExporter.h"
#include "product/BuildTarget.h"
#include "recordingsession/RecordingDelivery.h"
#include "recordingsession/ScreenRecordingEngine.h"
#include "recordingtargets/RecordingFormat.h"
#include "recordingtargets/RecordingSettings.h"
#include "recordingtargets/RecordingTarget.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class CaptureCountdown;
class CaptureFeedback;
class CaptureOutputSink;
class DisplayCapturing;
class FileWorkspace;
class Localizer;
class MainQueue;
class PresentationControllerAccess;
class RecordingAnnotationController;
class RecordingCameraController;
class RecordingBorderWindow;
class RecordingEffectsController;
class RecordingHUDModel;
class RecordingHUDPanel;
class RecordingMedia;
class RecordingProgressHUD;
class RecordingWindowFactory;
class ScreenshotDiagnostics;
class SettingsService;
class WindowListing;

class RecordingController final : public ScreenRecorder {
public:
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
        // Displays (targets, the display of a moved region) and the window list (followed windows).
        DisplayCapturing& displays;
        WindowListing& windowList;
        // Presentation mode, whose overlays a recording shows and which suspends live drawing, as it
        // is when a recording's chrome comes up; none in a build without it. Must outlive the
        // controller.
        Later<PresentationControllerAccess> presentation;
        // The session's live drawing and effects controllers, one of each per session; an empty factory
        // means the build has no such feature.
        std::function<std::unique_ptr<RecordingAnnotationController>()> makeAnnotationController;
        std::function<std::unique_ptr<RecordingEffectsController>()> makeEffectsController;
        // The program's one camera bubble controller (it shows the armed preview too); the session
        // takes it over while it runs. None in a build without the camera bubble. Must outlive the
        // controller.
        RecordingCameraController* camera = nullptr;
        BuildTarget target = BuildTarget::current();
        // The folder the engines' movies grow in (ScreenRecordingParts::workingFolder); none: nothing
        // is looked for there.
        QString workingFolder;
    };

    // How often the elapsed time is told while the recording interface is up, seconds.
    static constexpr double kTickInterval = 0.5;
    // How often a recorded window is looked for, seconds.
    static constexpr double kWindowFollowInterval = 0.25;
    // How long every toast of a recording stays, seconds.
    static constexpr double kToastSeconds = 1.6;
    // How long the toast that tells where an unsaved movie is kept stays, seconds: long enough to read
    // a path.
    static constexpr double kKeptToastSeconds = 6;
    // The width limit of a GIF without a target, pixels.
    static constexpr double kUnboundedGIFWidth = 10000;
    // Between the saved text and the duration of the saved toast: space, middle dot, space.
    static constexpr char16_t kToastSeparator[] = u" \u00B7 ";

    explicit RecordingController(Deps deps);
    // A recording still under way (the program quits) is finished and delivered into the save folder
    // before it returns, as Stop would; nothing is shown and the session is not told.
    ~RecordingController() override;
    RecordingController(const RecordingController&) = delete;
    RecordingController& operator=(const RecordingController&) = delete;

    // ---- Session entry and steps (RecordingController.cpp)

    // The state of the recording under way: idle without one.
    CaptureSession::State state() const;

    // ScreenRecorder. A recording is armed only without one under way (otherwise the armed camera
    // preview is ended and the session is given up).
    void arm(Session& session, const Pick& pick) override;
    void armFullScreen(Session& session) override;
    void abortCountdown() override;
    void stop() override { stopAndDeliver(); }
    void togglePause() override;
    void release(Session& session) override;

    // The recorded seconds with pauses left out; 0 before the engine has started.
    double currentElapsed() const;

    // Movies left in the working folder by a run of the program that ended mid-recording (killed,
    // crashed, the power gone) are delivered into the save folder as far as they can be read (every
    // fragment written before the end), as MP4s or GIFs as each recording was started, handed to
    // `history` as a stopped recording's file is, and the user is told (and where, when the default
    // folder took them in place of the chosen one) and shown them; one that cannot be read is
    // removed, saying so; one no folder takes stays, saying where. Call once, at the start, before
    // any recording; `history` must outlive the controller. The file work runs on the executor.
    void recoverInterruptedRecordings(CaptureOutputSink& history);

private:
    // ---- Session entry and steps (RecordingController.cpp)
    // Takes `session` for a recording of `target`, unless one is under way.
    bool take(Session& session, const std::optional<RecordingTarget>& target);
    void arm(RecordingTarget target, RecordingFormat format, bool pinAfterGIF);
    // The recording is over: the session completes (delivered) or is given up, and is let go.
    void endSession(bool delivered);
    void startEngine(const RecordingTarget& target);
    void didStartEngine(std::uint64_t session, const RecordingTarget& target,
                        const std::expected<void, RecordingError>& started);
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
    // The delivery of `movie` into the save folder chosen now. Main thread.
    RecordingDeliveryJob deliveryJob(const QString& movie, const DeliveryRequest& request) const;
    // The engine of a recording under way is stopped and its movie delivered on the engine's queue
    // (whose last items run before it goes), without a word to the session or the user: the program
    // is ending.
    void finishBeforeQuitting();
    // Stops the engine on its queue, then converts and saves the movie off the main thread.
    void deliver(std::shared_ptr<ScreenRecordingEngine> engine, DeliveryRequest request);
    void didFinishMovie(const std::expected<RecordedMovie, RecordingError>& movie,
                        const DeliveryRequest& request);
    void didDeliver(const RecordingDeliveryOutcome& outcome, double duration,
                    const std::optional<RecordingError>& cutShort, const DeliveryRequest& request,
                    const std::optional<QByteArray>& openedBookmark);
    // Hands one delivered file on: to the session, the saved toast with the duration, the file manager.
    // A movie cut short says why; one the default folder took in place of the chosen one says where.
    void finalizeDelivery(const RecordingDeliveryOutcome& outcome, double duration,
                          const std::optional<RecordingError>& cutShort);
    // A toast that says a recording was saved, as it stands and as it says the folder it went to.
    struct SavedToastKeys {
        QString plain;
        QString inFolder;
    };
    static SavedToastKeys savedToastKeys(bool mixFailed, const std::optional<RecordingError>& cutShort);
    // Says a recording was saved, stopped or recovered alike: where, for `seconds` or long enough to
    // read a path, when the default folder took it (`defaultFolder`) in place of the chosen one;
    // `suffix` after the text.
    void showSavedToast(const SavedToastKeys& keys, const std::optional<QString>& defaultFolder,
                        const QString& suffix, double seconds);
    void revealFile(const QString& file);
    void didRecover(const RecoveredRecordings& found, CaptureOutputSink& history);

    // ---- Chrome coordination and target following (RecordingControllerChrome.cpp,
    //      RecordingControllerFollowing.cpp)
    // The recording shows the drawing, effects, camera and presentation overlays without a list of
    // them: X11's frames are a grab of the root window, which holds every window on the screen.
    void setUpCameraBubble(const QRectF& rect);
    void presentRecordingUI(const QRectF& rect);
    // The live drawing, effects and camera overlays over the recorded area: set up before the engine
    // starts, so that their making and first paint are over before its first frame.
    void setUpCapturedOverlays(const QRectF& rect);
    // The two halves of setUpCapturedOverlays, each only in a build with the feature.
    void setUpLiveDrawing(const QRectF& rect);
    // The bar's draw switch as the live drawing stands: on or off, offered or suspended.
    void showDrawingOnBar();
    void setUpEffects(const QRectF& rect);
    void observePresentationMode();
    void stopObservingPresentationMode();
    // The grip's total offset since the drag began.
    void moveRegion(const QSizeF& offset);
    void repointCapture(const QRectF& rect, std::uint32_t displayID);
    void startFollowingCapturedWindow();
    void scheduleWindowFollow();
    void followCapturedWindow();
    void teardownRecordingUI();

    struct FollowedWindow {
        std::uint32_t id = 0;
        QPointF origin;
        QRectF rect;
    };

    Deps m_deps;

    // The capture session of the recording under way; none between recordings.
    Session* m_capture = nullptr;
    // The session's engine, from the engine start to the stop or cancel.
    std::shared_ptr<ScreenRecordingEngine> m_engine;
    std::shared_ptr<CaptureCountdown> m_countdown;
    std::unique_ptr<RecordingBorderWindow> m_chromeWindow;
    std::unique_ptr<RecordingHUDPanel> m_hudPanel;
    std::shared_ptr<RecordingHUDModel> m_hudModel;
    // The recorded rectangle when a drag of the heads-up display's grip began.
    QRectF m_dragStartRect;
    // Presentation mode's change subscription while the chrome is up.
    std::optional<Subscription> m_presentationObserver;
    std::unique_ptr<RecordingAnnotationController> m_annotationController;
    std::unique_ptr<RecordingEffectsController> m_effectsController;
    // The camera controller while this session holds it (Deps::camera); none otherwise.
    RecordingCameraController* m_cameraController = nullptr;
    Cancellable m_tickTimer;
    bool m_ticking = false;
    // When the engine reported that recording began (clock seconds).
    std::optional<double> m_recordingStartedAt;
    double m_pausedAccumulated = 0;
    std::optional<double> m_pauseBegan;
    RecordingFormat m_format = RecordingFormat::mp4;
    bool m_sessionPinGIF = false;
    std::optional<RecordingTarget> m_sessionTarget;
    // The smaller size the movie is recorded at, when the frames are too large, and the lower frame
    // rate, when the screen cannot be read at the setting's (both told on the bar).
    std::optional<QSize> m_reducedPixels;
    std::optional<int> m_reducedFrameRate;
    RecordingSettings m_sessionSettings;
    // The recording shortcut as the session began: the hint for stopping it.
    std::optional<GlobalHotkeyBinding> m_sessionStopShortcut;
    Cancellable m_windowFollowTimer;
    std::optional<FollowedWindow> m_followedWindowStart;
    int m_followedWindowMisses = 0;

    // The GIF export's progress display while a GIF is made.
    std::unique_ptr<RecordingProgressHUD> m_progressHUD;
    // Tells the answer of an earlier session's engine start from the current one's.
    std::uint64_t m_session = 0;
    // "app.tulvo.recording.control": the engines' blocking work, in posting order. Its items hold
    // what they use by value, never the controller.
    SerialQueue m_control;
    // Last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
