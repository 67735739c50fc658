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
// audio-only recording where it gives a recorder and its panel (AudioRecorder): the coordinator starts
// and ends recordings, keeps the panel in step with the recorder, and hands each finished file to the
// sink, whose delivery brings the audio card; screen recording where it gives a screen recorder
// (ScreenRecorder): the coordinator's commands start, pause and stop it, its finished files go to the
// sink and a pinned GIF to the pins. The two recorders are kept apart: neither starts while the other
// records. Region translation where the application gives the translation cards and an engine check
// (CaptureTranslation): the translate entry opens the overlay in translate mode and the picked region
// opens a card; a screenshot card with text offers translate while an engine can be used. Without
// them nothing offers translate, and the translate entry only says why.
//
// Main thread only; a picture is encoded, and the drop shadow drawn, on the background executor.

#include "annotation/AnnotationAction.h"
#include "capture/AudioRecorder.h"
#include "capture/CaptureCardItems.h"
#include "capture/CaptureDeletion.h"
#include "capture/CaptureSessionDriver.h"
#include "capture/RegionScreenshotSessions.h"
#include "capture/RegionTextReader.h"
#include "capture/ScreenRecorder.h"
#include "capture/ScrollCaptureStarting.h"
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

class CaptureCoordinator final : public CaptureCardRequests, public RegionScreenshotOutcomes {
public:
    // How long the short confirmations show.
    static constexpr double kToastSeconds = 1.6;
    // How long the reason translation cannot be used shows: long enough to read a sentence.
    static constexpr double kTranslationUnavailableToastSeconds = 2.4;
    // The reason shown when this build has no translation at all.
    static constexpr auto kNoTranslationReasonKey = u"translate.unavailable.needsOS15";
    // How long the reason a recording failed shows: long enough to read a sentence.
    static constexpr double kAudioFailedToastSeconds = 2.4;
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
        // Records sound alone, and its floating panel: both or neither. None: audio recording is not
        // in this build and nothing offers it.
        AudioRecorder* audioRecorder = nullptr;
        AudioRecordingDisplay* audioDisplay = nullptr;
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
    void beginScrollSession(const QRectF& rect, std::optional<std::uint32_t> windowID);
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

    // Audio-only recording; each does nothing without a recorder.
    // Starts a recording with the settings of this moment and shows its panel, or ends the recording
    // that runs or is paused, keeping its file (which reaches the sink once it is written).
    void toggleAudioRecording();
    // Pauses or resumes the recording; nothing while idle.
    void toggleAudioRecordingPause();
    // Asks whether to throw the recording away (pausing it meanwhile); on a yes it is discarded and
    // the panel closes, on a no it resumes. Nothing while idle.
    void discardAudioRecording();
    // Idle without a recorder.
    AudioRecorder::State audioRecordingState() const;

    // Screen recording; each does nothing without a screen recorder.
    // The one-button control: opens the selection overlay in record mode when idle (unless a sound
    // recording exists), aborts a countdown, stops and delivers a recording; nothing while starting
    // or stopping.
    void toggleRecording();
    // Pauses or resumes an active screen recording.
    void toggleRecordingPause();
    // Records the whole display under the pointer with the stored format and pin option; nothing
    // unless the screen recorder is idle.
    void recordFullScreen();
    // Opens the selection overlay in record mode (the screen recorder's target picker): the region or
    // window armed and started there goes to `onStart` once the overlays are gone; a switch to
    // another mode finishes as that mode's capture. Nothing while another capture runs.
    void pickRecordingTarget(std::function<void(const ScreenRecorder::Pick& pick)> onStart);
    // Idle without a screen recorder.
    ScreenRecorder::State recordingState() const;
    // The screen recorder is counting down, starting, recording or paused.
    bool isRecording() const;
    // The screen recorder is active or a sound recording exists (running or paused).
    bool isRecordingAnything() const;

    // A recorder changed its state (the tray says whether a recording runs).
    Observers<> recordingChanged;
    // A recorder's elapsed recorded seconds (the tray shows the clock of a screen recording).
    Observers<double> recordingTicked;

    // The session captures run through; lasting captures (scrolling, recording) drive it too.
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
    void scrollRegionPicked(const QRectF& rect, std::optional<std::uint32_t> windowID) override;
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
    // The recorder's callbacks: the panel follows it, finished files go to the sink.
    void relayAudioRecorder();
    void audioRecordingFailed(const QString& description);
    // The screen recorder's callbacks: state and clock to the application, files to the sink and
    // the pins.
    void relayScreenRecorder();
    // A finished recording opens as a pin over `frame` (global): a GIF as its picture, a movie as
    // a video pin that shows its first frame. The file is read on the background executor.
    void pinRecordedCapture(const QUrl& file, const QRectF& frame);

    Deps m_deps;
    CaptureSessionDriver m_session;
    CaptureCardItems m_cardItems;
    std::shared_ptr<CaptureCountdown> m_delayCountdown;
    // Oldest first.
    std::deque<UndecoratedCapture> m_undecoratedCaptures;
    bool m_started = false;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
