#pragma once

// The one object through which the application starts a capture and through which every capture
// result comes back. It starts region, delayed-region, text and full-screen captures through the
// screenshot sessions (after the host has readied the screen), applies their results (optional drop
// shadow, delivery to the output sink, then the chosen action), and answers each delivery with a
// capture card, whose requests it also serves.
//
// Made once by the application, which calls start() right after. Captures run one at a time through
// the capture session (CaptureSessionDriver): a request while one runs is answered busy, and the
// program's own chrome is off the screen from each grab to the end of its still capture. The
// selection overlays' own state lives in the sessions object.
//
// Offered here: copy and save of a capture, scrolling capture where the application gives a session
// to run it (ScrollCaptureStarting), pins of captures where it gives pins (CapturePinning), and
// screen recording where it gives a screen recorder (ScreenRecorder): the coordinator's commands open
// recording sessions and pause and stop them, their finished files go to the sink and a pinned GIF
// to the pins. A sound recorder of the program's own area joins it (ScreenRecordingActivity): the two
// recorders are kept apart, neither starting while the other records, and the audio card of its
// files gets their levels from it. Region translation where the application gives the translation
// cards and an engine check (CaptureTranslation): the translate entry opens the overlay in translate
// mode and the picked region opens a card; a screenshot card with text offers translate while an
// engine can be used. Without them nothing offers translate, and the translate entry only says why.
//
// Main thread only; a picture is encoded, and the drop shadow drawn, on the background executor.

#include "annotation/AnnotationAction.h"
#include "capture/CaptureCardItems.h"
#include "capture/CaptureDeletion.h"
#include "capture/CaptureSessionDriver.h"
#include "capture/RegionScreenshotSessions.h"
#include "capture/RegionTextReader.h"
#include "capture/ScreenRecorder.h"
#include "capture/ScrollCaptureStarting.h"
#include "capture/SoundRecording.h"
#include "core/Lifetime.h"
#include "core/Observers.h"
#include "pin/CapturePinning.h"
#include "translation/RegionTranslationCards.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class AnnotationEditorOpening;
class AnnotationFileSaver;
class BackgroundExecutor;
class CaptureChrome;
class CaptureCountdown;
class CaptureCountdowns;
class CaptureFeedback;
class CaptureHost;
class CaptureOutputSink;
class Clock;
class Localizer;
class MainQueue;
class PendingScreenshotPNG;
class ScreenListing;
class ScreenshotDiagnostics;
class SettingsService;

class CaptureCoordinator final : public CaptureCardRequests,
                                 public RegionScreenshotOutcomes,
                                 public ScreenRecordingActivity {
public:
    // How long the short confirmations show.
    static constexpr double kToastSeconds = 1.6;
    // How long the reason translation cannot be used shows: long enough to read a sentence.
    static constexpr double kTranslationUnavailableToastSeconds = 2.4;
    // The reason shown when this build has no translation at all.
    static constexpr auto kNoTranslationReasonKey = u"translate.unavailable.needsOS15";
    // How many decorated screenshots keep their undecorated original for the cards.
    static constexpr std::size_t kMaxUndecoratedCaptures = 4;

    // What the capture cards need besides what the coordinator has.
    struct CardDeps {
        CaptureCardController& cards;
        // The screens and the pointer (also where a delayed capture's countdown shows).
        std::shared_ptr<CaptureCardDesktop> desktop;
        GeneralPasteboard& pasteboard;
        OwnPasteboardLedger& ownWrites;
        FileWorkspace& files;
        std::shared_ptr<TextRecognizing> recognizer;
    };

    // Everything given by reference must outlive the coordinator.
    struct Deps {
        CaptureOutputSink& sink;
        // Readies the screen before each capture; none (or gone): captures wait the extra delay only.
        std::weak_ptr<CaptureHost> host;
        // The program's own windows a capture must not hold (cards, toasts).
        CaptureChrome& chrome;
        SettingsService& settings;
        RegionScreenshotSessions& sessions;
        CaptureFeedback& feedback;
        const ScreenListing& screens;
        ScreenshotDiagnostics& diagnostics;
        CaptureCountdowns& countdowns;
        // Reads the text of the regions picked for it, once their overlays are gone.
        RegionTextReader& textReader;
        AnnotationFileSaver& saver;
        // The editor window of the cards' edit and the panel's Annotate.
        AnnotationEditorOpening& editor;
        CaptureDeletion& deletion;
        CaptureDeletion::Confirming& deletionAsker;
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        // Times the drop shadow for the diagnostics.
        std::shared_ptr<const Clock> clock;
        const Localizer& texts;
        CardDeps card;
        // Runs scrolling captures; none: scrolling capture is not in this build and nothing offers it.
        ScrollCaptureStarting* scrollCapture = nullptr;
        // Opens the pins of the cards and of the overlay's pin; none: no card offers a pin, and an
        // overlay's pin keeps the capture in the history only.
        CapturePinning* pinning = nullptr;
        // Records the screen; none: screen recording is not in this build and nothing offers it.
        ScreenRecorder* screenRecorder = nullptr;
        // Region translation; none: translation is not offered.
        CaptureTranslation translation = {};
    };

    explicit CaptureCoordinator(Deps deps);
    ~CaptureCoordinator() override;
    CaptureCoordinator(const CaptureCoordinator&) = delete;
    CaptureCoordinator& operator=(const CaptureCoordinator&) = delete;

    // Takes the outcomes of the sessions and the sink's deliveries. Once, right after construction.
    void start();

    // Runs `then` on the main queue `seconds` from now; 0, negative or NaN: at once, before
    // returning. Nothing runs once the coordinator is gone.
    void delay(double seconds, std::function<void()> then);

    // Entry operations. `extraDelay` is 0 from global shortcuts and 0.2 seconds from menu items.
    // Each opens a still capture session; while a session runs they answer busy instead.
    // A region to copy, save or mark up.
    void captureRegion(double extraDelay);
    // A countdown of `seconds` (none: ScreenCaptureSettings::screenshotDelaySeconds) over the screen under
    // the pointer, then a region capture; below 1 second, a region capture at once. A countdown
    // already running is cancelled first (and its session with it).
    void captureRegionAfterDelay(std::optional<std::int64_t> seconds = std::nullopt);
    // Stops a running countdown and ends its session: true when one ran.
    bool cancelDelayedCapture();
    // A region whose text is read and copied once its overlays are gone, with a toast while it is
    // read and one for the outcome.
    void captureText(double extraDelay);
    // A region whose translation card opens once its overlays are gone. When no engine can be used
    // (or the build has no translation) only a toast says why: no session starts and the host is
    // not asked to ready the screen.
    void translateRegion(double extraDelay);
    // What a translation card asks of the capture side: copying a text as a derived clip, and a pin
    // of what it hands back (a beep without translation pins).
    RegionTranslationCards::Actions translationCardActions();
    // The display under the pointer, without a selection, copied.
    void captureFullScreen(double extraDelay);
    // A region (or window) picked in the overlay opened in scrolling-capture mode, then captured by
    // scrolling through it. Nothing without a scrolling-capture session.
    void captureScrolling(double extraDelay);

    // The way into scrolling capture with a picked region (global, logical pixels) and window: a
    // scrolling session of the capture session starts it, answered busy while any capture runs.
    // `seen`: the overlay's still picture of the region (null for none).
    void beginScrollSession(const QRectF& rect, std::optional<std::uint32_t> windowID, const QImage& seen);
    // A scrolling capture's outcome: nothing more for a cancel; a picture gets the drop shadow when
    // the settings ask for it, goes to the sink copied, and "scroll.toast.saved" shows; without one
    // "scroll.toast.empty" shows, or the reason the session could not run.
    void deliverScrollCapture(const ScrollCaptureOutcome& outcome);

    // A capture's result: nothing for a cancel; otherwise the PNG encoded in the background when the
    // result brought only its picture, and the drop shadow (when the settings ask for it, the action
    // is not pin and the capture is fresh) drawn there too, then delivery to the sink (copied to the
    // clipboard for copy), then the save dialog for save. `pinFrame` is
    // where the capture was on the desktop; `captureScale` overrides the scale found from it.
    void applyAnnotationResult(const AnnotationResult& result, const std::optional<QRectF>& pinFrame,
                               bool freshCapture, std::optional<double> captureScale);

    // Screen recording; each does nothing without a screen recorder. A recording is a capture
    // session of kind recording, which the screen recorder runs from its arming on.
    // The one-button control: opens a recording session, whose selection overlay opens in record
    // mode (unless a sound recording exists; answered busy while another capture runs); aborts a
    // countdown; stops and delivers a recording; nothing while starting or stopping. The region or
    // window armed and started in the overlay goes to the recorder once the overlays are gone; a
    // switch to another mode finishes as that mode's capture.
    void toggleRecording();
    // Pauses or resumes a running screen recording.
    void toggleRecordingPause();
    // The program is ending: a selection under way ends as Escape ends it, a delayed capture and a
    // recording's countdown are called off, and a screen recording is stopped and delivered as Stop
    // delivers it (into the save folder and the history); `finished` is called once no recording is
    // left, at once when none ran. A scrolling capture, which its own module finishes as Return does,
    // is waited for until its picture is handed on.
    void finishBeforeQuitting(std::function<void()> finished);
    // Opens a recording session of the whole display under the pointer, with the stored format and
    // pin option; answered busy while another capture runs.
    void recordFullScreen();
    // The recording session's state; idle without one (and without a screen recorder).
    CaptureSession::State recordingState() const;
    // The screen recording is active or a sound recording exists (running or paused).
    bool isRecordingAnything() const;

    // ScreenRecordingActivity
    bool isRecording() const override;
    Subscription addSoundRecording(SoundRecording& sound) override;
    void soundRecordingChanged() override { recordingChanged.notify(); }

    // A recorder changed its state (the tray says whether a recording runs).
    Observers<> recordingChanged;
    // A screen recording's elapsed recorded seconds (the tray shows its clock).
    Observers<double> recordingTicked;

    // The session every capture runs through: still, scrolling and recording.
    CaptureSessionDriver& session() { return m_session; }

    // Whether an image is small enough to be searched for text.
    static bool isWorthRecognizing(const QImage& image);

    // CaptureCardRequests
    void annotate(const QImage& image, double scale, bool translating, bool freshCapture) override;
    void pin(const CaptureCardPin& pin) override;
    std::optional<CaptureCardUndecorated> undecoratedCapture(const QByteArray& png) const override;
    void trash(const QUrl& file, std::function<void(bool moved)> completion) override;
    void showToast(const QString& text, double seconds) override;
    bool isTranslationAvailable() const override;
    std::optional<CaptureCardFinishedAudio> lastFinishedAudio() const override;
    std::optional<QByteArray> videoFirstFramePNG(const QString& path, int maxPixel) override;

    // RegionScreenshotOutcomes
    void textRegionPicked(const QImage& image) override;
    void scrollRegionPicked(const QRectF& rect, std::optional<std::uint32_t> windowID,
                            const QImage& seen) override;
    void recordRegionPicked(const ScreenRecorder::Pick& pick) override;
    void translateRegionPicked(const QImage& image, const QRectF& rect) override;

private:
    struct UndecoratedCapture {
        QByteArray decorated;
        QByteArray png;
        double scale = 1;
    };

    // Has the host ready the screen, then runs `body`; without a host, delay() does.
    void prepareCapture(double extraDelay, std::function<void()> body);
    // The session's grab: the chrome leaves the screen, the host readies it, then `body` grabs.
    void grabAfterPreparing(double extraDelay, std::function<void()> body);
    void grabRegion(double extraDelay);
    // Ends the still session with its result: true when there is a picture to apply.
    bool endStillSession(const AnnotationResult& result);
    void completeStillSession();
    void readText(const QImage& image);
    void presentTranslationCard(const QImage& image, const QRectF& rect);
    void writeTranslationLog(const QString& line) const;
    void announceTextOutcome(RegionTextReader::Outcome outcome);
    using FinishedPicture = std::function<void(const QByteArray& png, const QImage& picture)>;
    // On the background executor: the PNG encoded from `picture` when it is empty, then the drop
    // shadow drawn at `shadowScale` when given (from the pixels when at hand); `then` gets the PNG to
    // go on with and its pixels (null when not at hand) on the main thread, unless the coordinator
    // is gone. A picture that cannot be encoded is logged and goes nowhere.
    void finishPicture(const QByteArray& png, const QImage& picture, std::optional<double> shadowScale,
                       FinishedPicture then, std::shared_ptr<PendingScreenshotPNG> offered = nullptr);
    // Delivers the (final) PNG and carries out the action.
    void deliver(const QByteArray& png, AnnotationAction action, const QImage& picture = {},
                 const std::optional<QRectF>& pinFrame = std::nullopt);
    // The overlay's pin: the capture opens as a pin over the region it came from.
    void pinCapture(const QByteArray& png, const QImage& picture, const std::optional<QRectF>& frame);
    void rememberUndecorated(const QByteArray& png, double scale, const QByteArray& decorated);
    void saveToFile(const QByteArray& png);
    // A sound recording exists.
    bool isRecordingSound() const;
    // The recording session as the screen recorder steps it: each step through the capture
    // session, the state and clock to the application, files to the sink and the pins.
    class RecordingSteps final : public ScreenRecorder::Session {
    public:
        explicit RecordingSteps(CaptureCoordinator& coordinator) : m_coordinator(coordinator) {}

        CaptureSession::State recordingState() const override;
        bool countDown() override;
        bool launch() override;
        bool record() override;
        bool pause() override;
        bool resume() override;
        bool stop() override;
        bool complete() override;
        bool cancel() override;
        void ticked(double seconds) override;
        void deliverFile(const QUrl& file) override;
        void pinCapture(const QUrl& file, const QRectF& rect) override;

    private:
        // Steps the session; the application hears of every step asked.
        bool step(bool (CaptureSessionDriver::*operation)());

        CaptureCoordinator& m_coordinator;
    };

    // Runs the scrolling session over its picked target.
    void runScrollSession(const QRectF& rect, std::optional<std::uint32_t> windowID, const QImage& seen);
    // Opens the overlay of the recording session just started in record mode.
    void pickRecordingTarget();
    // A finished recording opens as a pin over `frame` (global): a GIF as its picture, a movie as
    // a video pin that shows its first frame. The file is read on the background executor.
    void pinRecordedCapture(const QUrl& file, const QRectF& frame);

    Deps m_deps;
    CaptureSessionDriver m_session;
    RecordingSteps m_recordingSteps{*this};
    CaptureCardItems m_cardItems;
    std::shared_ptr<CaptureCountdown> m_delayCountdown;
    // The sound recorder kept apart from screen recordings, while it runs.
    SoundRecording* m_sound = nullptr;
    // Oldest first.
    std::deque<UndecoratedCapture> m_undecoratedCaptures;
    bool m_started = false;
    // Waits, while the program ends, for the recording's delivery.
    Subscription m_quitWait;
    // A quit's wait for the scrolling capture's picture, until it is handed on.
    std::function<void()> m_scrollHandedOn;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
