#include "capture/CaptureCoordinator.h"

#include "annotation/AnnotationEditorOpening.h"
#include "annotation/AnnotationFileSaver.h"
#include "annotation/DocumentRenderer.h"
#include "capture/CaptureCountdown.h"
#include "capture/CaptureFeedback.h"
#include "capture/CaptureHost.h"
#include "capture/CaptureOutputSink.h"
#include "capture/ScreenCaptureSettings.h"
#include "capture/ScreenListing.h"
#include "capture/ScreenshotDropShadow.h"
#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/RegularFile.h"
#include "core/UTI.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "localization/Localizer.h"
#include "media/VideoThumbnailMaker.h"
#include "ocr/TranslationDiagnostics.h"
#include "pasteboard/OwnPasteboard.h"
#include "settings/SettingsService.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>

namespace tulvo {

namespace {

const QString kSaveFailedKey = QStringLiteral("screenshot.save.failed");
const QString kScrollSavedKey = QStringLiteral("scroll.toast.saved");
const QString kScrollEmptyKey = QStringLiteral("scroll.toast.empty");
const QString kScrollStreamFailedKey = QStringLiteral("scroll.toast.streamFailed");

// The first frame of a pinned movie is made at most this many pixels on its longer side.
constexpr int kPinnedMovieFrameMaxPixel = 4096;
// A pinned GIF is read whole into memory: a bigger file is not pinned.
constexpr qint64 kMaxPinnedGIFBytes = qint64(512) << 20;

// A coordinate for the pin log: the shortest text that reads back the same, with at least one
// fractional digit ("100.0", "12.5").
QString logNumber(double value)
{
    QString text = QString::number(value, 'g', 17);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

CaptureCardItems::Deps cardItemsDeps(const CaptureCoordinator::Deps& deps, CaptureCardRequests& requests)
{
    return {deps.card.cards,
            deps.card.desktop,
            deps.settings,
            requests,
            deps.card.pasteboard,
            deps.card.ownWrites,
            deps.card.files,
            deps.card.recognizer,
            deps.mainQueue,
            deps.executor,
            deps.texts,
            deps.pinning ? FeatureSet{Feature::annotation, Feature::pinning}
                         : FeatureSet{Feature::annotation}};
}

} // namespace

CaptureCoordinator::CaptureCoordinator(Deps deps)
    : m_deps(std::move(deps)),
      m_session({m_deps.chrome, m_deps.feedback, m_deps.diagnostics, m_deps.texts, m_deps.mainQueue}),
      m_cardItems(cardItemsDeps(m_deps, *this))
{
}

CaptureCoordinator::~CaptureCoordinator()
{
    m_lifetime.end();
    if (m_delayCountdown) m_delayCountdown->cancel();
    if (!m_started) return;
    m_deps.sessions.setOutcomes(nullptr);
    // The recorder outlives the coordinator: a recording under way goes with its session.
    if (m_deps.screenRecorder) m_deps.screenRecorder->release(m_recordingSteps);
}

void CaptureCoordinator::start()
{
    m_started = true;
    m_deps.sessions.setOutcomes(this);
    m_deps.sink.onDelivered = m_lifetime.bind(
        [this](const CaptureDelivery& delivery) { m_cardItems.presentCaptureCard(delivery); });
    if (RegionTranslationCards* cards = m_deps.translation.cards) {
        // Cards opened elsewhere ask for the actions; once the coordinator is gone there are none.
        auto fill = m_lifetime.bind([this](std::optional<RegionTranslationCards::Actions>& actions) {
            actions = translationCardActions();
        });
        cards->setHostActions(
            [fill = std::move(fill)]() mutable -> std::optional<RegionTranslationCards::Actions> {
                std::optional<RegionTranslationCards::Actions> actions;
                fill(actions);
                return actions;
            });
    }
}

CaptureSession::State CaptureCoordinator::RecordingSteps::recordingState() const
{
    const CaptureSession& session = m_coordinator.m_session.session();
    if (session.kind() != CaptureSession::Kind::recording || !session.isRunning())
        return CaptureSession::State::idle;
    return session.state();
}

bool CaptureCoordinator::RecordingSteps::step(bool (CaptureSessionDriver::*operation)())
{
    const bool taken =
        recordingState() != CaptureSession::State::idle && (m_coordinator.m_session.*operation)();
    m_coordinator.recordingChanged.notify();
    return taken;
}

bool CaptureCoordinator::RecordingSteps::countDown()
{
    return step(&CaptureSessionDriver::countDown);
}

bool CaptureCoordinator::RecordingSteps::launch()
{
    return step(&CaptureSessionDriver::launch);
}

bool CaptureCoordinator::RecordingSteps::record()
{
    return step(&CaptureSessionDriver::record);
}

bool CaptureCoordinator::RecordingSteps::pause()
{
    return step(&CaptureSessionDriver::pause);
}

bool CaptureCoordinator::RecordingSteps::resume()
{
    return step(&CaptureSessionDriver::resume);
}

bool CaptureCoordinator::RecordingSteps::stop()
{
    return step(&CaptureSessionDriver::stop);
}

bool CaptureCoordinator::RecordingSteps::complete()
{
    return step(&CaptureSessionDriver::complete);
}

bool CaptureCoordinator::RecordingSteps::cancel()
{
    return step(&CaptureSessionDriver::cancel);
}

void CaptureCoordinator::RecordingSteps::ticked(double seconds)
{
    m_coordinator.recordingTicked.notify(seconds);
}

void CaptureCoordinator::RecordingSteps::deliverFile(const QUrl& file)
{
    m_coordinator.m_deps.sink.deliver(file);
}

void CaptureCoordinator::RecordingSteps::pinCapture(const QUrl& file, const QRectF& rect)
{
    m_coordinator.pinRecordedCapture(file, rect);
}

void CaptureCoordinator::recordRegionPicked(const ScreenRecorder::Pick& pick)
{
    // The overlay's still session has ended with the pick; the recording session follows it.
    completeStillSession();
    ScreenRecorder* recorder = m_deps.screenRecorder;
    if (!recorder) return;
    const auto source = pick.windowID ? CaptureSession::Source::window : CaptureSession::Source::region;
    if (!m_session.start(CaptureSession::Kind::recording, source)) return;
    recorder->arm(m_recordingSteps, pick);
}

void CaptureCoordinator::pickRecordingTarget()
{
    grabAfterPreparing(0, [this] {
        m_deps.sessions.captureRecord(
            m_lifetime.bind([this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
                if (endStillSession(result)) applyAnnotationResult(result, rect, true, std::nullopt);
            }),
            m_lifetime.bind([this](const ScreenRecorder::Pick& pick) {
                // The overlays are gone; the recording session goes on in the recorder.
                if (m_deps.screenRecorder) m_deps.screenRecorder->arm(m_recordingSteps, pick);
            }));
    });
}

void CaptureCoordinator::toggleRecording()
{
    ScreenRecorder* recorder = m_deps.screenRecorder;
    if (!recorder) return;
    switch (recordingState()) {
    case CaptureSession::State::countingDown: recorder->abortCountdown(); return;
    case CaptureSession::State::capturing:
    case CaptureSession::State::paused: recorder->stop(); return;
    case CaptureSession::State::starting:
    case CaptureSession::State::finishing: return;
    default: break;
    }
    // A sound recording keeps the screen recorder from starting, but never from stopping.
    if (isRecordingSound()) return;
    // An X11 desktop asks no permission to read the screen: the overlay opens at once.
    if (!m_session.start(CaptureSession::Kind::recording, CaptureSession::Source::region)) return;
    pickRecordingTarget();
}

void CaptureCoordinator::finishBeforeQuitting(std::function<void()> finished)
{
    // A scrolling capture under way is finished by its own module as Return finishes it: its picture
    // is handed on once it comes (or at once when the capture is given up).
    if (m_session.session().kind() == CaptureSession::Kind::scrolling && m_session.session().isRunning()) {
        m_scrollHandedOn = std::move(finished);
        cancelDelayedCapture();
        return;
    }
    m_deps.sessions.cancelSession();
    cancelDelayedCapture();
    if (ScreenRecorder* recorder = m_deps.screenRecorder) {
        switch (recordingState()) {
        case CaptureSession::State::countingDown: recorder->abortCountdown(); break;
        case CaptureSession::State::starting:
        case CaptureSession::State::capturing:
        case CaptureSession::State::paused: recorder->stop(); break;
        default: break;
        }
    }
    if (recordingState() == CaptureSession::State::idle) {
        finished();
        return;
    }
    // Called once, when the session has delivered (or given up) the recording.
    auto pending = std::make_shared<std::function<void()>>(std::move(finished));
    m_quitWait = recordingChanged.subscribe([this, pending] {
        if (recordingState() != CaptureSession::State::idle || !*pending) return;
        std::exchange(*pending, nullptr)();
    });
}

void CaptureCoordinator::toggleRecordingPause()
{
    if (ScreenRecorder* recorder = m_deps.screenRecorder; recorder && isRecording()) recorder->togglePause();
}

void CaptureCoordinator::recordFullScreen()
{
    ScreenRecorder* recorder = m_deps.screenRecorder;
    if (!recorder || !m_session.start(CaptureSession::Kind::recording, CaptureSession::Source::display))
        return;
    recorder->armFullScreen(m_recordingSteps);
}

CaptureSession::State CaptureCoordinator::recordingState() const
{
    return m_recordingSteps.recordingState();
}

bool CaptureCoordinator::isRecording() const
{
    return m_session.session().isRecording();
}

bool CaptureCoordinator::isRecordingSound() const
{
    return m_sound && m_sound->isRecordingSound();
}

bool CaptureCoordinator::isRecordingAnything() const
{
    return isRecording() || isRecordingSound();
}

Subscription CaptureCoordinator::addSoundRecording(SoundRecording& sound)
{
    m_sound = &sound;
    return Subscription(m_lifetime.bind([this, added = &sound] {
        if (m_sound == added) m_sound = nullptr;
    }));
}

void CaptureCoordinator::pinRecordedCapture(const QUrl& file, const QRectF& frame)
{
    const QString path = file.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    m_deps.diagnostics.write(QStringLiteral("gifPin pinRecordedCapture: ") + name +
                             QStringLiteral(" frame=(") + logNumber(frame.x()) + QStringLiteral(", ") +
                             logNumber(frame.y()) + QStringLiteral(", ") + logNumber(frame.width()) +
                             QStringLiteral(", ") + logNumber(frame.height()) + QStringLiteral(")"));
    // Without pins the recording stays in the history only.
    if (!m_deps.pinning || path.isEmpty()) return;
    const bool gif = QFileInfo(path).suffix().toLower() == u"gif";
    struct Payload {
        QImage image;
        QByteArray data;
    };
    auto open = m_lifetime.bind([this, path, name, frame, gif](const std::optional<Payload>& payload) {
        if (!payload) {
            if (gif) m_deps.diagnostics.write(QStringLiteral("gifPin pinRecordedCapture: gif decode FAILED"));
            return;
        }
        if (!m_deps.pinning) return;
        CaptureCardPin pin;
        pin.image = payload->image;
        pin.data = payload->data;
        pin.pasteboardType = gif ? UTI::gif : UTI::png;
        pin.title = name;
        pin.sourceFile = path;
        if (!gif) pin.videoPath = path;
        pin.displayPointSize = frame.size();
        pin.preferredFrame = frame;
        m_deps.pinning->pinCapture(pin);
    });
    // Reading the file and decoding its first frame may take a while: off the main thread.
    m_deps.executor.post([path, gif, mainQueue = m_deps.mainQueue, open = std::move(open)]() mutable {
        std::optional<Payload> payload;
        if (gif) {
            if (std::optional<QByteArray> bytes = RegularFile::read(path, kMaxPinnedGIFBytes)) {
                QImage image = QImage::fromData(*bytes, "GIF");
                if (!image.isNull()) payload = Payload{std::move(image), std::move(*bytes)};
            }
        } else if (std::optional<QByteArray> png =
                       VideoThumbnailMaker::firstFramePNG(path, kPinnedMovieFrameMaxPixel)) {
            QImage image = QImage::fromData(*png, "PNG");
            if (!image.isNull()) payload = Payload{std::move(image), std::move(*png)};
        }
        mainQueue->async([open = std::move(open), payload = std::move(payload)]() mutable { open(payload); });
    });
}

void CaptureCoordinator::delay(double seconds, std::function<void()> then)
{
    // NaN fails the comparison and so runs at once too.
    if (seconds > 0) {
        m_deps.mainQueue->after(seconds, m_lifetime, std::move(then));
        return;
    }
    if (then) then();
}

void CaptureCoordinator::prepareCapture(double extraDelay, std::function<void()> body)
{
    auto bound = m_lifetime.bind(std::move(body));
    if (const std::shared_ptr<CaptureHost> host = m_deps.host.lock()) {
        host->prepareForCapture(extraDelay, std::move(bound));
        return;
    }
    delay(extraDelay, std::move(bound));
}

void CaptureCoordinator::grabAfterPreparing(double extraDelay, std::function<void()> body)
{
    m_session.grab(m_lifetime.bind([this, extraDelay, body = std::move(body)]() mutable {
        prepareCapture(extraDelay, std::move(body));
    }));
}

bool CaptureCoordinator::endStillSession(const AnnotationResult& result)
{
    if (result.isCancelled()) {
        m_session.cancel();
        return false;
    }
    completeStillSession();
    return true;
}

void CaptureCoordinator::completeStillSession()
{
    m_session.finish();
    m_session.complete();
}

void CaptureCoordinator::captureRegion(double extraDelay)
{
    if (!m_session.start(CaptureSession::Kind::still, CaptureSession::Source::region)) return;
    grabRegion(extraDelay);
}

void CaptureCoordinator::grabRegion(double extraDelay)
{
    grabAfterPreparing(extraDelay, [this] {
        m_deps.sessions.capture(
            m_lifetime.bind([this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
                if (endStillSession(result)) applyAnnotationResult(result, rect, true, std::nullopt);
            }));
    });
}

void CaptureCoordinator::captureRegionAfterDelay(std::optional<std::int64_t> seconds)
{
    const std::int64_t value =
        seconds.value_or(m_deps.settings.current<ScreenCaptureSettings>().screenshotDelaySeconds);
    if (value < 1) {
        captureRegion(0);
        return;
    }
    // A countdown still running would otherwise stay on screen and could start a second capture.
    cancelDelayedCapture();
    if (!m_session.start(CaptureSession::Kind::still, CaptureSession::Source::region)) return;

    const CaptureCardDesktop& desktop = *m_deps.card.desktop;
    const QPointF pointer = desktop.cursorPosition();
    std::optional<CaptureCardScreen> screen;
    for (const CaptureCardScreen& candidate : desktop.screens())
        if (candidate.frame.contains(pointer)) {
            screen = candidate;
            break;
        }
    if (!screen) screen = desktop.primaryScreen();

    auto countdown = m_deps.countdowns.makeCountdown();
    m_delayCountdown = countdown;
    const int whole = static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
    countdown->run(whole, screen ? screen->workArea : QRectF(), m_lifetime.bind([this] {
        // The countdown is inside its own completion: let it go only afterwards.
        m_deps.mainQueue->async([finished = std::exchange(m_delayCountdown, nullptr)] {});
        grabRegion(0);
    }));
}

bool CaptureCoordinator::cancelDelayedCapture()
{
    if (!m_delayCountdown) return false;
    const auto countdown = std::exchange(m_delayCountdown, nullptr);
    countdown->cancel();
    m_session.cancel();
    return true;
}

void CaptureCoordinator::captureText(double extraDelay)
{
    if (!m_session.start(CaptureSession::Kind::still, CaptureSession::Source::region)) return;
    grabAfterPreparing(extraDelay, [this] {
        m_deps.sessions.captureText(m_lifetime.bind([this](const QImage& image) {
            completeStillSession();
            readText(image);
        }),
                                    m_lifetime.bind([this] { m_session.cancel(); }));
    });
}

void CaptureCoordinator::translateRegion(double extraDelay)
{
    writeTranslationLog(QStringLiteral("note  region translate requested"));
    if (RegionTranslationCards* cards = m_deps.translation.cards) cards->dismissTransient();
    if (!isTranslationAvailable()) {
        const QString reasonKey = m_deps.translation.availability
                                      ? m_deps.translation.availability->unavailableReasonKey()
                                      : QString::fromUtf16(kNoTranslationReasonKey);
        m_deps.feedback.showToast(m_deps.texts.text(reasonKey), kTranslationUnavailableToastSeconds);
        return;
    }
    if (!m_session.start(CaptureSession::Kind::still, CaptureSession::Source::region)) return;
    grabAfterPreparing(extraDelay, [this] {
        m_deps.sessions.translateRegion(m_lifetime.bind([this](const QImage& image, const QRectF& rect) {
            completeStillSession();
            presentTranslationCard(image, rect);
        }),
                                        m_lifetime.bind([this] { m_session.cancel(); }));
    });
}

void CaptureCoordinator::translateRegionPicked(const QImage& image, const QRectF& rect)
{
    // A region session the user switched to translation has ended with it.
    completeStillSession();
    presentTranslationCard(image, rect);
}

void CaptureCoordinator::presentTranslationCard(const QImage& image, const QRectF& rect)
{
    // The translate mode is offered only with the cards.
    if (RegionTranslationCards* cards = m_deps.translation.cards)
        cards->present(image, rect, translationCardActions());
}

RegionTranslationCards::Actions CaptureCoordinator::translationCardActions()
{
    RegionTranslationCards::Actions actions;
    // Copying needs only the clipboard, which outlives the coordinator.
    actions.copyText = [pasteboard = &m_deps.card.pasteboard,
                        ledger = &m_deps.card.ownWrites](const QString& text) {
        OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *pasteboard, ledger);
    };
    actions.pin = m_lifetime.bind(
        [this](const QString& text, const QString& title, const std::optional<QRectF>& frame) {
            if (TranslationTextPinning* pins = m_deps.translation.pins)
                pins->pinText(text, title, frame);
            else
                m_deps.feedback.beep();
        });
    return actions;
}

void CaptureCoordinator::writeTranslationLog(const QString& line) const
{
    if (m_deps.translation.writeLog)
        m_deps.translation.writeLog(line);
    else
        TranslationDiagnostics::write(line);
}

void CaptureCoordinator::captureFullScreen(double extraDelay)
{
    if (!m_session.start(CaptureSession::Kind::still, CaptureSession::Source::display)) return;
    grabAfterPreparing(extraDelay, [this] {
        m_deps.sessions.captureFullScreen(m_lifetime.bind([this](const AnnotationResult& result,
                                                                 const std::optional<QRectF>&) {
            if (!endStillSession(result)) return;
            const double scale = m_deps.screens.primaryScale().value_or(ScreenshotDropShadow::kFallbackScale);
            applyAnnotationResult(result, std::nullopt, true, scale);
        }));
    });
}

void CaptureCoordinator::captureScrolling(double extraDelay)
{
    if (!m_deps.scrollCapture) return;
    if (!m_session.start(CaptureSession::Kind::scrolling, CaptureSession::Source::region)) return;
    grabAfterPreparing(extraDelay, [this] {
        // The user may switch the overlay to another mode and finish there.
        m_deps.sessions.captureScroll(
            m_lifetime.bind([this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
                if (endStillSession(result)) applyAnnotationResult(result, rect, true, std::nullopt);
            }));
    });
}

void CaptureCoordinator::scrollRegionPicked(const QRectF& rect, std::optional<std::uint32_t> windowID,
                                            const QImage& seen)
{
    const CaptureSession& session = m_session.session();
    if (session.kind() == CaptureSession::Kind::scrolling &&
        session.state() == CaptureSession::State::selecting) {
        // The scrolling session's own overlay picked its target: it runs from here, with the chrome
        // on screen.
        m_session.record();
        runScrollSession(rect, windowID, seen);
        return;
    }
    // A still session the user switched to scrolling has ended with the pick; a scrolling session
    // follows it.
    completeStillSession();
    beginScrollSession(rect, windowID, seen);
}

void CaptureCoordinator::beginScrollSession(const QRectF& rect, std::optional<std::uint32_t> windowID,
                                            const QImage& seen)
{
    if (!m_deps.scrollCapture) return;
    const auto source = windowID ? CaptureSession::Source::window : CaptureSession::Source::region;
    if (!m_session.start(CaptureSession::Kind::scrolling, source)) return;
    // The region is picked already: the session runs from here, with the chrome on screen.
    m_session.record();
    runScrollSession(rect, windowID, seen);
}

void CaptureCoordinator::runScrollSession(const QRectF& rect, std::optional<std::uint32_t> windowID,
                                          const QImage& seen)
{
    auto onResult = m_lifetime.bind([this](const ScrollCaptureOutcome& outcome) {
        // Delivered from the main queue, once the session has finished unwinding.
        m_deps.mainQueue->async(m_lifetime, [this, outcome] { deliverScrollCapture(outcome); });
    });
    if (m_deps.scrollCapture->start(rect, windowID, seen, std::move(onResult))) return;
    // A scrolling session still runs (one that outlived its capture session): busy, as any capture.
    m_session.cancel();
    m_session.answerBusy(QStringLiteral("scrolling capture"));
}

void CaptureCoordinator::deliverScrollCapture(const ScrollCaptureOutcome& outcome)
{
    // A quit waiting for the capture goes on once the picture is with the sink.
    const auto handedOn = [this] {
        if (std::function<void()> waiting = std::exchange(m_scrollHandedOn, nullptr)) waiting();
    };
    if (m_session.session().kind() == CaptureSession::Kind::scrolling && m_session.session().isRunning()) {
        if (outcome.canceled) {
            m_session.cancel();
        } else {
            m_session.stop();
            m_session.complete();
        }
    }
    if (outcome.canceled) {
        handedOn();
        return;
    }
    if (outcome.problem) {
        m_deps.diagnostics.write(QStringLiteral("scrolling capture could not stream its region"));
        m_deps.feedback.beep();
        m_deps.feedback.showToast(m_deps.texts.text(kScrollStreamFailedKey), kToastSeconds);
        handedOn();
        return;
    }
    if (!outcome.png || outcome.png->isEmpty()) {
        m_deps.feedback.showToast(m_deps.texts.text(kScrollEmptyKey), kToastSeconds);
        handedOn();
        return;
    }
    if (ScreenshotDropShadow::isEnabled(m_deps.settings.current<ScreenCaptureSettings>())) {
        finishPicture(*outcome.png, QImage(), outcome.scale,
                      [this, handedOn](const QByteArray& png, const QImage& picture) {
                          deliver(png, AnnotationAction::copy, picture);
                          handedOn();
                      });
    } else {
        deliver(*outcome.png, AnnotationAction::copy);
        handedOn();
    }
    m_deps.feedback.showToast(m_deps.texts.text(kScrollSavedKey), kToastSeconds);
}

void CaptureCoordinator::textRegionPicked(const QImage& image)
{
    // A region session the user switched to text has ended with it.
    completeStillSession();
    readText(image);
}

void CaptureCoordinator::readText(const QImage& image)
{
    // The overlays are gone: the toast says the text is still coming, and how to stop waiting.
    m_deps.feedback.showToast(m_deps.texts.text(QStringLiteral("screenshot.captureText.reading")),
                              RegionTextReader::kTimeLimitSeconds + kToastSeconds);
    m_deps.textReader.read(image, m_lifetime.bind([this](RegionTextReader::Outcome outcome, const QString&) {
        announceTextOutcome(outcome);
    }));
}

void CaptureCoordinator::announceTextOutcome(RegionTextReader::Outcome outcome)
{
    using Outcome = RegionTextReader::Outcome;
    const auto key = [outcome] {
        switch (outcome) {
        case Outcome::copied: return QStringLiteral("screenshot.captureText.copied");
        case Outcome::noText: return QStringLiteral("screenshot.captureText.empty");
        case Outcome::unavailable: return QStringLiteral("screenshot.captureText.unavailable");
        case Outcome::timedOut: return QStringLiteral("screenshot.captureText.tooSlow");
        case Outcome::notCopied: return QStringLiteral("screenshot.captureText.notCopied");
        case Outcome::cancelled: return QStringLiteral("screenshot.captureText.cancelled");
        }
        return QString();
    }();
    const bool failed =
        outcome == Outcome::unavailable || outcome == Outcome::timedOut || outcome == Outcome::notCopied;
    // After the current call has returned, as the session winds down first.
    m_deps.mainQueue->async(m_lifetime, [this, key, failed] {
        if (failed) m_deps.feedback.beep();
        m_deps.feedback.showToast(m_deps.texts.text(key), kToastSeconds);
    });
}

void CaptureCoordinator::applyAnnotationResult(const AnnotationResult& result,
                                               const std::optional<QRectF>& pinFrame, bool freshCapture,
                                               std::optional<double> captureScale)
{
    if (result.isCancelled()) return;
    const AnnotationResult::Finished& finished = *result.finished;
    const AnnotationAction action = finished.action;
    const bool shadow = ScreenshotDropShadow::applies(
        action, ScreenshotDropShadow::isEnabled(m_deps.settings.current<ScreenCaptureSettings>()),
        freshCapture);
    if (!shadow && !finished.png.isEmpty()) {
        deliver(finished.png, action, finished.picture, pinFrame);
        return;
    }
    std::optional<double> shadowScale;
    if (shadow)
        shadowScale = captureScale.value_or(ScreenshotDropShadow::backingScale(pinFrame, m_deps.screens));
    // A copy is on the clipboard before its PNG is made; the PNG goes there from where it is made.
    std::shared_ptr<PendingScreenshotPNG> offered;
    if (action == AnnotationAction::copy) offered = m_deps.sink.offerToClipboard(finished.picture);
    finishPicture(
        finished.png, finished.picture, shadowScale,
        [this, action, pinFrame](const QByteArray& png, const QImage& picture) {
            deliver(png, action, picture, pinFrame);
        },
        std::move(offered));
}

void CaptureCoordinator::finishPicture(const QByteArray& png, const QImage& picture,
                                       std::optional<double> shadowScale, FinishedPicture then,
                                       std::shared_ptr<PendingScreenshotPNG> offered)
{
    struct Finished {
        QByteArray png;
        QImage picture;
        std::optional<ScreenshotDropShadow::Decoration> decoration;
    };
    // The work holds what it reads; only the way back needs the coordinator, and nothing comes back
    // once it is gone.
    auto apply = m_lifetime.bind([this, then = std::move(then)](const Finished& finished) {
        if (finished.png.isEmpty()) {
            m_deps.diagnostics.write(QStringLiteral("capture could not be encoded"));
            m_deps.feedback.beep();
            return;
        }
        if (!finished.decoration) {
            then(finished.png, finished.picture);
            return;
        }
        const ScreenshotDropShadow::Decoration& decoration = *finished.decoration;
        m_deps.diagnostics.write(decoration.logLine());
        if (!decoration.png) {
            then(finished.png, finished.picture);
            return;
        }
        rememberUndecorated(finished.png, decoration.scale, *decoration.png);
        then(*decoration.png, decoration.picture);
    });
    m_deps.executor.post([png, picture, shadowScale, clock = m_deps.clock, mainQueue = m_deps.mainQueue,
                          apply = std::move(apply), offered = std::move(offered)]() mutable {
        Finished finished{png, picture, std::nullopt};
        // A shadow drawn from the pixels makes the PNG that is delivered: it comes first, so the
        // clipboard has it before the plain PNG (kept for the cards) is encoded.
        const bool decoratedFirst = shadowScale && !picture.isNull() && finished.png.isEmpty();
        if (decoratedFirst) {
            finished.decoration = ScreenshotDropShadow::decorateTimed(picture, 0, *shadowScale, *clock);
            if (offered && finished.decoration->png) offered->fulfil(*finished.decoration->png);
        }
        // Encoded here, once, when the picture came without its PNG.
        if (finished.png.isEmpty())
            finished.png = annotation::DocumentRenderer::encodePNG(picture).value_or(QByteArray());
        if (decoratedFirst)
            finished.decoration->inputBytes = finished.png.size();
        else if (shadowScale && !finished.png.isEmpty())
            finished.decoration =
                picture.isNull()
                    ? ScreenshotDropShadow::decorateTimed(finished.png, *shadowScale, *clock)
                    : ScreenshotDropShadow::decorateTimed(picture, finished.png.size(), *shadowScale, *clock);
        // The clipboard's readers get the PNG delivered below from here, without waiting for the
        // main thread.
        if (offered)
            offered->fulfil(finished.decoration && finished.decoration->png ? *finished.decoration->png
                                                                            : finished.png);
        mainQueue->async(
            [apply = std::move(apply), finished = std::move(finished)]() mutable { apply(finished); });
    });
}

void CaptureCoordinator::deliver(const QByteArray& png, AnnotationAction action, const QImage& picture,
                                 const std::optional<QRectF>& pinFrame)
{
    m_deps.sink.deliver(png, action == AnnotationAction::copy, picture);
    switch (action) {
    case AnnotationAction::copy: break;
    case AnnotationAction::save: saveToFile(png); break;
    case AnnotationAction::pin: pinCapture(png, picture, pinFrame); break;
    }
}

void CaptureCoordinator::pinCapture(const QByteArray& png, const QImage& picture,
                                    const std::optional<QRectF>& frame)
{
    // Without pins the capture stays in the history only.
    if (!m_deps.pinning) return;
    CaptureCardPin pin;
    pin.image = picture.isNull() ? QImage::fromData(png, "PNG") : picture;
    if (pin.image.isNull()) {
        m_deps.feedback.beep();
        return;
    }
    pin.data = png;
    pin.pasteboardType = UTI::png;
    pin.title = m_deps.texts.text(QStringLiteral("menu.screenshot"));
    // The pin opens where the region was, at the region's size.
    if (frame && frame->isValid()) {
        pin.displayPointSize = frame->size();
        pin.preferredFrame = *frame;
    }
    m_deps.pinning->pinCapture(pin);
}

void CaptureCoordinator::saveToFile(const QByteArray& png)
{
    m_deps.saver.save(png, m_lifetime.bind([this](const AnnotationFileSaver::Outcome& outcome) {
        if (outcome.kind != AnnotationFileSaver::Outcome::Kind::failed) return;
        // The capture is in the history already: say the file is missing rather than lose it quietly.
        m_deps.diagnostics.write(QStringLiteral("save failed: ") + outcome.error);
        m_deps.feedback.showToast(m_deps.texts.text(kSaveFailedKey), kToastSeconds);
    }));
}

void CaptureCoordinator::rememberUndecorated(const QByteArray& png, double scale, const QByteArray& decorated)
{
    m_undecoratedCaptures.push_back({decorated, png, scale});
    while (m_undecoratedCaptures.size() > kMaxUndecoratedCaptures)
        m_undecoratedCaptures.pop_front();
}

std::optional<CaptureCardUndecorated> CaptureCoordinator::undecoratedCapture(const QByteArray& png) const
{
    for (auto record = m_undecoratedCaptures.rbegin(); record != m_undecoratedCaptures.rend(); ++record)
        if (record->decorated == png) return CaptureCardUndecorated{record->png, record->scale};
    return std::nullopt;
}

bool CaptureCoordinator::isWorthRecognizing(const QImage& image)
{
    return CaptureCardItems::isWorthRecognizing(image);
}

void CaptureCoordinator::annotate(const QImage& image, double scale, bool translating, bool freshCapture)
{
    // A save writes the file itself, so a fresh capture's shadow is drawn before the file is
    // written, as a copy's is before it is delivered.
    auto prepareSave = m_lifetime.bind(
        [this, freshCapture, scale](const QByteArray& png, std::function<void(const QByteArray&)> done) {
            const bool shadow = ScreenshotDropShadow::applies(
                AnnotationAction::save,
                ScreenshotDropShadow::isEnabled(m_deps.settings.current<ScreenCaptureSettings>()),
                freshCapture);
            if (!shadow) {
                done(png);
                return;
            }
            finishPicture(
                png, QImage(), scale,
                [done = std::move(done)](const QByteArray& prepared, const QImage&) { done(prepared); });
        });
    // Translating opens the editor that starts in translate mode, where the build has one.
    AnnotationEditorOpening& editor =
        translating && m_deps.translation.isOffered() ? *m_deps.translation.editor : m_deps.editor;
    editor.present(image, scale, m_lifetime.bind([this, freshCapture, scale](const AnnotationResult& result) {
        if (!result.isCancelled() && result.finished->action == AnnotationAction::save) {
            // The editor wrote the file itself, decorated already; the capture joins the history
            // without a second dialog.
            m_deps.sink.deliver(result.finished->png, false);
            return;
        }
        applyAnnotationResult(result, std::nullopt, freshCapture, scale);
    }),
                   std::move(prepareSave));
}

void CaptureCoordinator::pin(const CaptureCardPin& pin)
{
    // Asked only with pins: the cards offer none without them.
    if (m_deps.pinning)
        m_deps.pinning->pinCapture(pin);
    else
        m_deps.feedback.beep();
}

void CaptureCoordinator::trash(const QUrl& file, std::function<void(bool moved)> completion)
{
    m_deps.deletion.trash({file}, m_deps.deletionAsker, m_deps.settings, std::move(completion));
}

void CaptureCoordinator::showToast(const QString& text, double seconds)
{
    m_deps.feedback.showToast(text, seconds);
}

bool CaptureCoordinator::isTranslationAvailable() const
{
    return m_deps.translation.isOffered() && m_deps.translation.availability->isAvailable();
}

std::optional<CaptureCardFinishedAudio> CaptureCoordinator::lastFinishedAudio() const
{
    return m_sound ? m_sound->lastFinishedSound() : std::nullopt;
}

std::optional<QByteArray> CaptureCoordinator::videoFirstFramePNG(const QString& path, int maxPixel)
{
    return VideoThumbnailMaker::firstFramePNG(path, maxPixel);
}

} // namespace tulvo
