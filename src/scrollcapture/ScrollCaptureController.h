#pragma once

// Runs one scrolling capture at a time: the user picked a region (or a window) in the selection
// overlay and the capture coordinator hands it here. The session streams the region, feeds the
// frames one after another to the stitching engine, keeps the border, the heads-up bar and the live
// preview up to date, and finally encodes the stitched image as PNG and answers once. The user
// scrolls by hand (manual mode: a tick at the adaptive cadence takes the newest frame) or lets the
// session post wheel events (automatic mode: step, wait for the picture to settle, ingest, learn how
// far a line moves). Return or keypad Enter finishes, Escape cancels; the bar offers the same and the
// mode toggle. A session given the picture the user saw in the region at the pick starts from it;
// by hand, the user's wheel turns tell the end of the content (turns that move nothing) from a pause.
//
// Return, keypad Enter and Escape are grabbed on the desktop for the session only and released when
// it ends, however it ends. A region whose frames cannot be streamed ends the session at once with
// that problem, nothing left on the screen. A start while a session runs is refused (the caller says
// why). Ingests run one at a time on the background executor over a copy of the engine; a result is
// applied only while its session still runs, except that ingests queued before a finish with
// delivery still reach the final image.
//
// Made once by the application and passed to the capture coordinator. Rectangles and points are in
// the desktop's logical pixels (root window space, y down). Main thread only.

#include "capture/ScrollCaptureStarting.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "platform/DisplayCapturing.h"
#include "scrollcapture/ScrollAutoScroll.h"
#include "scrollcapture/ScrollCaptureCadence.h"
#include "scrollcapture/ScrollCaptureEngine.h"
#include "scrollcapture/ScrollCaptureHUDModel.h"
#include "scrollcapture/ScrollDriver.h"
#include "scrollcapture/ScrollPreviewBuffer.h"
#include "scrollstitch/ScrollSessionRecorder.h"

#include <QPoint>
#include <QRectF>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class ElementDetecting;
class GlobalHotKeyGrabbing;
class MainQueue;
class RegionFrameStreaming;
class ScrollAXProbe;
class ScrollBarAccess;
class ScrollCaptureChromeShowing;
class ScrollFrameGrabber;
class ScrollWheelPosting;
class ScrollWheelTurnWatching;
class SettingsService;
class WindowListing;

class ScrollCaptureController final : public ScrollCaptureStarting {
public:
    // Lost-tracking score: shown from kLostShow, never above kLostMax.
    static constexpr int kLostShow = 6;
    static constexpr int kLostMax = 30;
    // Idle manual ticks after which the end of the content is taken as reached. A tick is idle when
    // nothing moved though the user turned the wheel since the last rows were added (the scroll went
    // no further); a tick without turns is not: the user only paused. Where the desktop cannot
    // report wheel turns, a tick is idle when the region changed but its content did not move.
    static constexpr int kBottomIdleTicks = 15;
    // The longest capture, in points.
    static constexpr double kMaxPoints = 40000;
    // How often the preview's thumbnail is refreshed for the bar, seconds.
    static constexpr double kPreviewInterval = 0.1;
    // The scale reported when there was no frame source.
    static constexpr double kFallbackScale = 2;
    // Width of the preview rebuilt when a capture turns sideways, pixels.
    static constexpr std::int64_t kRebuiltPreviewWidth = 200;
    // A timer interval that moved by more than this share is recreated.
    static constexpr double kTimerSlack = 0.1;
    // The ids of the session's key grabs.
    static constexpr std::uint32_t kReturnGrab = 1;
    static constexpr std::uint32_t kKeypadEnterGrab = 2;
    static constexpr std::uint32_t kEscapeGrab = 3;
    // The waits of automatic scrolling, seconds: the pointer's poll while waiting for it, the polls
    // for motion and for rest, and the settling before the first ingest, between ingest attempts, at
    // the start of a recovery and after each chunk scrolled back.
    static constexpr double kPointerPollSeconds = 0.15;
    static constexpr double kMotionPollSeconds = 0.02;
    static constexpr double kRestPollSeconds = 0.03;
    static constexpr double kFirstSettleSeconds = 0.5;
    static constexpr double kRetrySettleSeconds = 0.5;
    static constexpr double kRecoverySettleSeconds = 0.6;
    static constexpr double kChunkSettleSeconds = 0.4;
    // A session by hand takes its first frame once the region shows more than a background and
    // holds still: without a compositor the window beneath the closed overlay repaints only after
    // the session has begun. A region that stays plain is taken as it is after this long, seconds.
    static constexpr double kFirstFrameWaitSeconds = 1.0;
    // Holding still is two frames in a row that agree: a user may scroll on right after the pick,
    // and the stream hands on only frames that were not caught in the middle of a repaint anyway.
    static constexpr int kFirstFrameQuietFrames = 1;
    // A session given the picture the user saw when picking starts from it: the first frame
    // stitched is that picture, and the live frames wait until the window has painted itself again
    // (see stillPainting; at most kFirstFrameWaitSeconds), since a window uncovered by the overlay
    // may paint its top at once and the rest later.
    static constexpr std::int64_t kUnpaintedBandRows = 24;
    // The band of rows the finished image is encoded in.
    static constexpr std::int64_t kRowsPerBand = 256;

    // Everything given by reference must outlive the controller.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        std::shared_ptr<const Clock> clock;
        // The screens the region lies on, and the pointer.
        DisplayCapturing& displays;
        RegionFrameStreaming& streaming;
        // The session's own grabs of Return, keypad Enter and Escape.
        GlobalHotKeyGrabbing& keys;
        ScrollCaptureChromeShowing& chrome;
        ScrollWheelPosting& wheel;
        WindowListing& windows;
        // Read at every start: automatic scrolling and the forced pointer warp.
        const SettingsService& settings;
        // This process, whose windows are never scrolled.
        std::int32_t ownPID = 0;
        // Automatic scrolling is offered in this distribution channel.
        bool autoScrollOffered = true;
        // The scroll bar's position under the region; none: no position.
        std::shared_ptr<ScrollBarAccess> scrollBars;
        // The user's wheel turns; none: the desktop cannot report them.
        ScrollWheelTurnWatching* wheelTurns = nullptr;
        // The capture log.
        std::function<void(const QString& line)> log = {};
        ElementDetecting* elements = nullptr;
        ScrollCaptureEngineMaker makeEngine = makeStitchingEngine;
        // Whether and where sessions are recorded frame by frame (the process environment's).
        ScrollRecordingEnvironment recording;
    };

    explicit ScrollCaptureController(Deps deps);
    // A running session ends without an answer; its keys are released and its windows closed.
    ~ScrollCaptureController() override;
    ScrollCaptureController(const ScrollCaptureController&) = delete;
    ScrollCaptureController& operator=(const ScrollCaptureController&) = delete;

    bool start(const QRectF& region, std::optional<std::uint32_t> windowID, const QImage& seen,
               ResultHandler onResult) override;

    // Whether `frame` is still being painted where `seen` shows something: a band of at least
    // kUnpaintedBandRows rows, or an eighth of the region, plain and of one colour (the window's
    // background) where the picture the user saw was not plain.
    static bool stillPainting(const ScrollImage& frame, const ScrollImage& seen);

    // The bar's and the keys' actions: finish (with delivery) or cancel (without); the mode toggle.
    void finish(bool delivery);
    void toggleMode();

    bool isActive() const { return m_active; }
    bool isAutoMode() const { return m_autoMode; }
    std::uint64_t sessionID() const { return m_sessionID; }
    const ScrollCaptureHUDModel& hudModel() const { return m_hudModel; }
    const ScrollPreviewBuffer& preview() const { return m_preview; }
    const ScrollCaptureCadence& cadence() const { return m_cadence; }
    int lostScore() const { return m_lostScore; }
    bool targetDeaf() const { return m_pidDeaf; }
    bool targetProven() const { return m_pidProven; }
    std::optional<std::int32_t> targetPID() const { return m_targetPID; }
    // The automatic loop's state while it runs.
    const std::optional<ScrollAutoScroll>& autoLoop() const { return m_auto; }

private:
    using Result = ScrollStitcher::Result;
    using ResultCallback = std::function<void(std::optional<Result>)>;
    struct PendingIngest {
        ScrollImageRef frame;
        std::uint64_t session = 0;
        ResultCallback done;
        // The region showed a change since the frame before: a frame of a still screen says nothing
        // about the end of the content (the user has only stopped scrolling for a moment).
        bool changed = true;
    };

    // The session's end; `problem` when it ended by itself without a picture.
    void end(bool delivery, std::optional<ScrollCaptureOutcome::Problem> problem);
    void grabKeys();
    void releaseKeys();
    void keyPressed(std::uint32_t id);
    void startTimer();
    void stopTimer();
    void tickTimer(std::uint64_t generation);
    void previewTick();
    void captureTick();
    // Waits for the first frame worth taking by hand (see kFirstFrameWaitSeconds), then ticks.
    void awaitFirstFrame(std::uint64_t run, double start);
    // Waits, while `current` holds, for a live frame that is no longer being painted over the
    // picture the user saw, or for kFirstFrameWaitSeconds from `start`; `then` gets that frame (null
    // when none came).
    void awaitRepaint(double start, std::function<bool()> current,
                      std::function<void(const ScrollImageRef& frame)> then);
    // Queues `frame`; `done` gets the result on the main thread (nothing when it was not applied).
    void ingestFrame(const ScrollImageRef& frame, ResultCallback done, bool changed = true);
    void runNextIngest();
    void ingested(const PendingIngest& pending, std::unique_ptr<ScrollCaptureEngine> updated, Result result);
    void apply(std::unique_ptr<ScrollCaptureEngine> updated, const PendingIngest& pending,
               const Result& result);
    void decayLost();
    // A manual tick at which nothing moved; `changedFrame`: the region changed all the same.
    void heldStill(bool changedFrame);
    void log(const QString& line) const;
    void switchToManual();
    void switchToAuto();
    // Runs `then` once every ingest queued so far has ended.
    void afterQueuedIngests(std::function<void()> then);

    // The automatic loop; every continuation checks that its run is still the current one.
    bool looping(std::uint64_t run) const;
    void runAutoLoop();
    void autoStep(std::uint64_t run);
    void judgeStep(std::uint64_t run, int lines, std::int64_t viewport, bool posted,
                   std::optional<Result> result, std::optional<double> progress);
    void injectLines(std::uint64_t run, int lines, std::function<void(bool posted)> then);
    void injectRemaining(std::uint64_t run, int direction, int remaining, bool posted,
                         std::function<void(bool posted)> then);
    void awaitPointerInRegion(std::uint64_t run, std::function<void()> then);
    void waitSettled(std::uint64_t run, double timeout, std::function<void()> then);
    void waitForMotion(std::uint64_t run, double start, double timeout, std::uint64_t baseline,
                       std::function<void()> then);
    void waitForRest(std::uint64_t run, double start, double timeout, std::function<void()> then);
    void ingestSettled(std::uint64_t run, std::function<void(std::optional<Result>)> then);
    void ingestAttempt(std::uint64_t run, int attempt, std::optional<Result> previous,
                       std::function<void(std::optional<Result>)> then);
    void recoverOverlap(std::uint64_t run, int lastStepLines, std::function<void(bool saved)> then);
    void scrollBack(std::uint64_t run, std::vector<int> chunks, std::size_t next,
                    std::function<void(bool saved)> then);
    void ingestLatest(std::uint64_t run, std::function<void(std::optional<Result>)> then);
    void readProgress(std::function<void(std::optional<double>)> then);
    bool pointerInRegion() const;
    // The pointer in logical pixels of the desktop; nothing when it cannot be read.
    std::optional<QPoint> pointer() const;
    // Waits `seconds` on the main queue, then runs `then` unless the controller is gone.
    void sleep(double seconds, std::function<void()> then);

    Deps m_deps;
    ScrollWheelInjector m_injector;
    ScrollTargetResolver m_targets;
    ScrollCaptureHUDModel m_hudModel;

    std::unique_ptr<ScrollFrameGrabber> m_grabber;
    // What the user saw in the region when picking it, as the stream's frames are; null for none.
    ScrollImageRef m_seen;
    std::unique_ptr<ScrollCaptureEngine> m_router;
    ResultHandler m_onResult;
    bool m_active = false;
    bool m_grabbing = false;
    bool m_keysHeld = false;
    std::uint64_t m_sessionID = 0;
    // The timers: each firing checks its generation, so stopping one is moving the generation on.
    std::uint64_t m_timerGeneration = 0;
    std::uint64_t m_previewGeneration = 0;
    double m_timerInterval = ScrollCaptureCadence::startInterval;
    bool m_previewDirty = false;

    std::deque<PendingIngest> m_ingests;
    bool m_ingesting = false;
    // Ingests queued before a finish with delivery go into this router, which gives the final image.
    std::optional<std::uint64_t> m_finishingSession;
    std::unique_ptr<ScrollCaptureEngine> m_finishingRouter;

    int m_tick = 0;
    ScrollCaptureCadence m_cadence;
    std::uint64_t m_seenConversion = 0;
    bool m_appendedAny = false;
    int m_idleTicks = 0;
    // Ticks at which nothing moved since the last rows were added, with or without wheel turns.
    int m_stillTicks = 0;
    // The user's wheel turns in this session, and their count when rows were last added.
    std::optional<Subscription> m_wheelWatch;
    std::uint64_t m_wheelTurns = 0;
    std::uint64_t m_turnsAtAppend = 0;
    // The grabber's change count at the last manual tick.
    std::uint64_t m_tickChanges = 0;
    int m_lostScore = 0;
    ScrollPreviewBuffer m_preview;

    bool m_autoMode = false;
    bool m_autoAvailable = false;
    // The automatic loop's run, or the first wait of a session by hand: moved on to stop it.
    std::uint64_t m_autoRun = 0;
    std::optional<ScrollAutoScroll> m_auto;
    std::vector<CaptureScreen> m_screens;
    QPoint m_regionCenter;
    bool m_forceWarp = false;
    std::optional<std::int32_t> m_targetPID;
    bool m_pidDeaf = false;
    bool m_pidProven = false;
    int m_pidSilentNudges = 0;
    QRectF m_captureRect;
    std::optional<QPoint> m_pointerToRestore;
    std::unique_ptr<ScrollAXProbe> m_axProbe;
    std::shared_ptr<ScrollSessionRecorder> m_recorder;

    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
