#include "capture/CaptureCoordinator.h"

#include "annotation/AnnotationFileSaver.h"
#include "annotation/DocumentRenderer.h"
#include "capture/CaptureChrome.h"
#include "capture/CaptureHost.h"
#include "capture/CaptureOutputSink.h"
#include "capture/ScreenCaptureSettings.h"
#include "capture/ScreenshotDropShadow.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "fakes/FakeAnnotationEditorOpening.h"
#include "fakes/FakeAnnotationSaveDialog.h"
#include "fakes/FakeCaptureCardDesktop.h"
#include "fakes/FakeCaptureChrome.h"
#include "fakes/FakeCaptureCountdowns.h"
#include "fakes/FakeCaptureFeedback.h"
#include "fakes/FakeFileWorkspace.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeRegionScreenshotSessions.h"
#include "fakes/FakeRegionTranslationCards.h"
#include "fakes/FakeScreenListing.h"
#include "fakes/FakeScreenRecorder.h"
#include "fakes/FakeScrollCaptureStarting.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PNGBuilder.h"
#include "fakes/ShippedLocalization.h"
#include "livetext/LiveTextImageSupport.h"
#include "livetext/ScreenshotTextRecognition.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "platform/GeneralPasteboard.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "system/SecurityScopedFileAccess.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tulvo::capture_coordinator_testing {

using Kind = FakeRegionScreenshotSessions::Kind;

const CaptureCardScreen kLeftScreen{QStringLiteral("DP-1"), QRectF(0, 0, 1440, 900),
                                    QRectF(0, 25, 1440, 875)};
const CaptureCardScreen kRightScreen{QStringLiteral("HDMI-1"), QRectF(1440, 0, 1920, 1080),
                                     QRectF(1440, 0, 1920, 1040)};

using png_builder::filledPNG;

// Keeps every delivery; reports nothing by itself (the test calls onDelivered when it needs to).
class RecordingSink final : public CaptureOutputSink {
public:
    struct Delivery {
        QByteArray png;
        bool copyToClipboard = false;
        QImage picture = {};
    };
    using CaptureOutputSink::CaptureOutputSink;
    void deliver(const QByteArray& png, bool copyToClipboard) override
    {
        deliveries.push_back({png, copyToClipboard});
    }
    void deliver(const QByteArray& png, bool copyToClipboard, const QImage& picture) override
    {
        deliveries.push_back({png, copyToClipboard, picture});
    }
    void deliver(const QUrl& mediaFile) override { media.push_back(mediaFile); }
    // Takes each offer once told to, keeping what the PNG handed to it will be.
    std::shared_ptr<PendingScreenshotPNG> offerToClipboard(const QImage& picture) override
    {
        if (!takesOffers) return nullptr;
        offers.push_back({picture, std::make_shared<PromisedData>()});
        return std::make_shared<PendingScreenshotPNG>(offers.back().png);
    }

    struct Offer {
        QImage picture;
        std::shared_ptr<PromisedData> png;
    };
    bool takesOffers = false;
    std::vector<Delivery> deliveries;
    std::vector<QUrl> media;
    std::vector<Offer> offers;
};

// Keeps each preparation; the test runs it, as the application does once its panel is away.
class RecordingHost final : public CaptureHost {
public:
    struct Preparation {
        double extraDelay = 0;
        std::function<void()> then;
    };
    void prepareForCapture(double extraDelay, std::function<void()> then) override
    {
        preparations.push_back({extraDelay, std::move(then)});
    }
    std::vector<Preparation> preparations;
};

class RecordingAsker final : public CaptureDeletion::Confirming {
public:
    void confirm(const CaptureDeletion::Confirmation& confirmation,
                 std::function<void(CaptureDeletion::Reply)>) override
    {
        asked.push_back(confirmation);
    }
    std::vector<CaptureDeletion::Confirmation> asked;
};

class CaptureCoordinatorTest : public ::testing::Test {
protected:
    CaptureCoordinatorTest()
    {
        desktop->screenList = {kLeftScreen, kRightScreen};
        desktop->primary = kLeftScreen;
        desktop->cursor = QPointF(700, 400);
        screens.listed = {{kLeftScreen.frame, 2.0}, {kRightScreen.frame, 1.0}};
        screens.primary = 2.0;
        dialog.answer = std::nullopt;
    }
    ~CaptureCoordinatorTest() override
    {
        coordinator.reset();
        clock->close();
    }

    // A coordinator with the given host, started.
    std::unique_ptr<CaptureCoordinator> make(std::weak_ptr<CaptureHost> withHost = {},
                                             ScrollCaptureStarting* scrolling = nullptr,
                                             ScreenRecorder* screenRecorder = nullptr,
                                             CapturePinning* pinning = nullptr,
                                             CaptureTranslation translation = {})
    {
        auto made = std::make_unique<CaptureCoordinator>(CaptureCoordinator::Deps{
            sink,
            std::move(withHost),
            chrome,
            settings,
            sessions,
            feedback,
            screens,
            diagnostics,
            countdowns,
            textReader,
            saver,
            editor,
            deletion,
            asker,
            mainQueue,
            executor,
            clock,
            *texts,
            CaptureCoordinator::CardDeps{cards, desktop, pasteboard, ledger, files, recognizer},
            scrolling,
            pinning,
            screenRecorder,
            std::move(translation)});
        made->start();
        return made;
    }
    CaptureCoordinator& coordinate()
    {
        if (!coordinator) coordinator = make();
        return *coordinator;
    }
    void setDropShadow(bool on) { ScreenshotDropShadow::setEnabled(on, settings); }
    // Draws the shadows that wait and brings their results back.
    void decorate()
    {
        executor.runAll();
        mainQueue->runPending();
    }
    QString text(const char* key) { return texts->string(QString::fromLatin1(key)); }
    std::vector<QString> logLines() const
    {
        std::vector<QString> lines;
        for (const QByteArray& bytes : echoed)
            lines.push_back(QString::fromUtf8(bytes).trimmed());
        return lines;
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::shared_ptr<FakeCaptureCardDesktop> desktop = std::make_shared<FakeCaptureCardDesktop>(clock);
    CaptureCardController cards{{desktop, mainQueue, settings, nullptr}};
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    FakeFileWorkspace files;
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    RecordingSink sink{pasteboard, ledger};
    FakeRegionScreenshotSessions sessions;
    CaptureChromeSet chrome;
    FakeCaptureFeedback feedback;
    FakeScreenListing screens;
    std::vector<QByteArray> echoed;
    ScreenshotDiagnostics diagnostics{folder.filePath(QStringLiteral("logs")), clock,
                                      [this](const QByteArray& bytes) { echoed.push_back(bytes); }};
    FakeCaptureCountdowns countdowns;
    FakeAnnotationSaveDialog dialog;
    AnnotationFileSaver saver{{dialog, clock, executor, mainQueue, QStringLiteral("Tulvo"), folder.path()}};
    FakeAnnotationEditorOpening editor;
    SecurityScopedFileAccess fileAccess;
    CaptureDeletion deletion{fileAccess, executor, *mainQueue, *texts};
    RecordingAsker asker;
    // Reads with the fake recognizer, on the hand-run executor; the clipboard takes every text.
    std::vector<QString> copiedTexts;
    RegionTextReader textReader{RegionTextReader::Deps{
        .recognition = std::make_shared<ScreenshotTextRecognition>(
            std::make_shared<LiveTextImageSupport>(
                std::make_shared<ImageAnalysisEngine>(recognizer, nullptr)),
            nullptr, mainQueue, executor),
        .copyText =
            [this](const QString& copied) {
                copiedTexts.push_back(copied);
                return true;
            },
        .escape = nullptr,
        .mainQueue = mainQueue,
        .log = {},
    }};
    std::unique_ptr<CaptureCoordinator> coordinator;
};

// --- Preparing a capture ---

struct DelayCase {
    const char* name;
    double extraDelay;
    // Whether the session starts inside the call.
    bool atOnce;
};

class CaptureCoordinatorDelayTest : public CaptureCoordinatorTest,
                                    public ::testing::WithParamInterface<DelayCase> {};

TEST_P(CaptureCoordinatorDelayTest, WithoutAHostTheSessionWaitsOnlyForAPositiveExtraDelay)
{
    const DelayCase& example = GetParam();
    coordinate().captureRegion(example.extraDelay);
    if (example.atOnce) {
        ASSERT_EQ(sessions.requests.size(), 1u);
        EXPECT_EQ(sessions.requests[0].kind, Kind::capture);
        return;
    }
    EXPECT_TRUE(sessions.requests.empty());
    clock->advance(example.extraDelay - 0.01);
    EXPECT_TRUE(sessions.requests.empty());
    clock->advance(0.01);
    ASSERT_EQ(sessions.requests.size(), 1u);
    EXPECT_EQ(sessions.requests[0].kind, Kind::capture);
}

INSTANTIATE_TEST_SUITE_P(Delays, CaptureCoordinatorDelayTest,
                         ::testing::Values(DelayCase{"zero", 0, true}, DelayCase{"negative", -1, true},
                                           DelayCase{"nan", std::numeric_limits<double>::quiet_NaN(), true},
                                           DelayCase{"menu", 0.2, false}),
                         [](const ::testing::TestParamInfo<DelayCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CaptureCoordinatorTest, AHostReadiesTheScreenFirstAndAGoneHostLeavesTheDelayAlone)
{
    auto host = std::make_shared<RecordingHost>();
    coordinator = make(host);
    coordinator->captureText(0.2);
    ASSERT_EQ(host->preparations.size(), 1u);
    EXPECT_EQ(host->preparations[0].extraDelay, 0.2);
    EXPECT_TRUE(sessions.requests.empty());
    host->preparations[0].then();
    ASSERT_EQ(sessions.requests.size(), 1u);
    EXPECT_EQ(sessions.requests[0].kind, Kind::captureText);
    // One capture at a time: the text session ends before the next begins.
    sessions.requests[0].onCancelled();
    coordinator->captureFullScreen(0);
    ASSERT_EQ(host->preparations.size(), 2u);
    EXPECT_EQ(host->preparations[1].extraDelay, 0.0);
    EXPECT_EQ(sessions.requests.size(), 1u);
    host->preparations[1].then();
    ASSERT_EQ(sessions.requests.size(), 2u);
    EXPECT_EQ(sessions.requests[1].kind, Kind::captureFullScreen);
    sessions.requests[1].onResult(AnnotationResult::cancelled(), std::nullopt);

    host.reset();
    coordinator->captureRegion(0);
    ASSERT_EQ(sessions.requests.size(), 3u);
    EXPECT_EQ(sessions.requests[2].kind, Kind::capture);
}

TEST_F(CaptureCoordinatorTest, APreparationThatEndsAfterTheCoordinatorStartsNothing)
{
    auto host = std::make_shared<RecordingHost>();
    coordinator = make(host);
    coordinator->captureRegion(0);
    coordinator->delay(1, [] { FAIL() << "delayed work outlived the coordinator"; });
    coordinator.reset();
    host->preparations[0].then();
    clock->advance(2);
    EXPECT_TRUE(sessions.requests.empty());
}

// --- Delayed capture ---

TEST_F(CaptureCoordinatorTest, ADelayedCaptureCountsDownOverTheScreenUnderThePointerThenCaptures)
{
    desktop->cursor = QPointF(2000, 500);
    coordinate().captureRegionAfterDelay();
    ASSERT_EQ(countdowns.made.size(), 1u);
    FakeCaptureCountdown& countdown = *countdowns.made[0];
    EXPECT_EQ(countdown.seconds, 5); // the settings' default
    EXPECT_EQ(countdown.frame, kRightScreen.workArea);
    EXPECT_TRUE(sessions.requests.empty());

    countdown.finish();
    ASSERT_EQ(sessions.requests.size(), 1u);
    EXPECT_EQ(sessions.requests[0].kind, Kind::capture);
    // The finished countdown is let go once its completion has returned.
    mainQueue->runPending();
    EXPECT_EQ(countdowns.made[0].use_count(), 1);
    EXPECT_FALSE(coordinate().cancelDelayedCapture());
}

TEST_F(CaptureCoordinatorTest, TheDelayComesFromTheSettingsAtCallTimeUnlessGiven)
{
    settings.set(&ScreenCaptureSettings::screenshotDelaySeconds, 3);
    coordinate().captureRegionAfterDelay();
    coordinate().captureRegionAfterDelay(2);
    ASSERT_EQ(countdowns.made.size(), 2u);
    EXPECT_EQ(countdowns.made[0]->seconds, 3);
    EXPECT_EQ(countdowns.made[1]->seconds, 2);
}

TEST_F(CaptureCoordinatorTest, ADelayBelowOneSecondCapturesAtOnceWithoutACountdown)
{
    for (std::int64_t seconds : {0, -4}) {
        coordinate().captureRegionAfterDelay(seconds);
        EXPECT_TRUE(countdowns.made.empty());
        // One capture at a time: each ends before the next.
        ASSERT_FALSE(sessions.requests.empty());
        sessions.requests.back().onResult(AnnotationResult::cancelled(), std::nullopt);
    }
    settings.set(&ScreenCaptureSettings::screenshotDelaySeconds, 0);
    coordinate().captureRegionAfterDelay();
    EXPECT_TRUE(countdowns.made.empty());
    EXPECT_EQ(sessions.requests.size(), 3u);
}

TEST_F(CaptureCoordinatorTest, TheCountdownFallsBackToThePrimaryScreenThenToNoFrame)
{
    desktop->cursor = QPointF(-500, -500);
    coordinate().captureRegionAfterDelay(1);
    desktop->screenList.clear();
    desktop->primary.reset();
    coordinate().captureRegionAfterDelay(1);
    ASSERT_EQ(countdowns.made.size(), 2u);
    EXPECT_EQ(countdowns.made[0]->frame, kLeftScreen.workArea);
    EXPECT_EQ(countdowns.made[1]->frame, QRectF());
}

TEST_F(CaptureCoordinatorTest, CancellingStopsTheCountdownOnceAndNoCaptureFollows)
{
    coordinate().captureRegionAfterDelay(3);
    ASSERT_EQ(countdowns.made.size(), 1u);
    EXPECT_TRUE(coordinate().cancelDelayedCapture());
    EXPECT_FALSE(coordinate().cancelDelayedCapture());
    EXPECT_EQ(countdowns.made[0]->cancels, 1);
    countdowns.made[0]->finish();
    clock->advance(10);
    EXPECT_TRUE(sessions.requests.empty());
}

TEST_F(CaptureCoordinatorTest, ASecondDelayedCaptureCancelsTheFirstCountdown)
{
    coordinate().captureRegionAfterDelay(5);
    coordinate().captureRegionAfterDelay(2);
    ASSERT_EQ(countdowns.made.size(), 2u);
    EXPECT_EQ(countdowns.made[0]->cancels, 1);
    EXPECT_EQ(countdowns.made[1]->cancels, 0);
    countdowns.made[0]->finish(); // cancelled: nothing left to call
    countdowns.made[1]->finish();
    EXPECT_EQ(sessions.requests.size(), 1u);
}

TEST_F(CaptureCoordinatorTest, ACoordinatorThatGoesTakesItsCountdownAlong)
{
    coordinate().captureRegionAfterDelay(3);
    ASSERT_EQ(countdowns.made.size(), 1u);
    auto countdown = countdowns.made[0];
    coordinator.reset();
    EXPECT_EQ(countdown->cancels, 1);
    EXPECT_TRUE(sessions.requests.empty());
}

// --- Text capture ---

// A region picked for its text, of this width (the fake recognizer reads lines by width).
QImage textRegion(int width)
{
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST_F(CaptureCoordinatorTest, ARegionPickedForTextIsReadWithAToastMeanwhileAndItsOutcomeAnnounced)
{
    struct Case {
        const char* name;
        std::vector<QString> lines;
        // Lets the reading end: the recognition runs, or the time limit passes.
        bool recognizerAnswers;
        std::vector<QString> copied;
        const char* outcomeKey;
        int beeps;
    };
    const Case cases[] = {
        {"text found", {u"hello"_qs}, true, {u"hello"_qs}, "screenshot.captureText.copied", 0},
        {"no text", {}, true, {}, "screenshot.captureText.empty", 0},
        {"too slow", {u"dense"_qs}, false, {}, "screenshot.captureText.tooSlow", 1},
    };
    int width = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedback.toasts.clear();
        feedback.beeps = 0;
        copiedTexts.clear();
        ++width;
        std::vector<RecognizedLine> lines;
        for (const QString& line : c.lines)
            lines.push_back({line, QRectF(0.1, 0.1, 0.5, 0.3), 0.9f});
        recognizer->setLines(width, lines);

        coordinate().captureText(0);
        ASSERT_FALSE(sessions.requests.empty());
        sessions.requests.back().onText(textRegion(width));
        // At once: the user knows the text is coming while the overlays are already gone.
        ASSERT_EQ(feedback.toasts,
                  (std::vector<FakeCaptureFeedback::Toast>{
                      {text("screenshot.captureText.reading"),
                       RegionTextReader::kTimeLimitSeconds + CaptureCoordinator::kToastSeconds}}));
        if (c.recognizerAnswers)
            executor.runAll();
        else
            clock->advance(RegionTextReader::kTimeLimitSeconds);
        mainQueue->runPending();
        executor.runAll();
        mainQueue->runPending();

        ASSERT_EQ(feedback.toasts.size(), 2u);
        EXPECT_EQ(feedback.toasts[1], (FakeCaptureFeedback::Toast{text(c.outcomeKey), 1.6}));
        // Each outcome has a text of its own.
        EXPECT_NE(feedback.toasts[1].text, QString::fromLatin1(c.outcomeKey));
        EXPECT_EQ(copiedTexts, c.copied);
        EXPECT_EQ(feedback.beeps, c.beeps);
    }
}

TEST_F(CaptureCoordinatorTest, ARegionSwitchedToTextInARegionSessionIsReadToo)
{
    recognizer->setLines(44, {{u"switched"_qs, QRectF(0.1, 0.1, 0.5, 0.3), 0.9f}});
    coordinate();
    ASSERT_EQ(sessions.outcomes, coordinator.get());
    sessions.outcomes->textRegionPicked(textRegion(44));
    executor.runAll();
    mainQueue->runPending();
    EXPECT_EQ(copiedTexts, std::vector<QString>{u"switched"_qs});
    ASSERT_EQ(feedback.toasts.size(), 2u);
    EXPECT_EQ(feedback.toasts[1].text, text("screenshot.captureText.copied"));
    coordinator.reset();
    EXPECT_EQ(sessions.outcomes, nullptr);
}

// --- Applying results ---

struct ResultCase {
    const char* name;
    AnnotationAction action;
    bool shadowOn;
    bool freshCapture;
    bool decorated;
};

class CaptureCoordinatorResultTest : public CaptureCoordinatorTest,
                                     public ::testing::WithParamInterface<ResultCase> {};

TEST_P(CaptureCoordinatorResultTest, TheShadowTheDeliveryAndTheActionFollowTheDecisionTable)
{
    const ResultCase& example = GetParam();
    setDropShadow(example.shadowOn);
    const QByteArray png = filledPNG({40, 30});
    const QRectF rect(100, 100, 40, 30);
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(png, example.action), rect,
                                       example.freshCapture, std::nullopt);
    if (example.decorated) {
        // The call returns before the shadow is drawn; nothing reaches the sink before.
        EXPECT_TRUE(sink.deliveries.empty());
        EXPECT_EQ(executor.pending(), 1u);
        decorate();
    } else {
        EXPECT_EQ(executor.pending(), 0u);
    }
    ASSERT_EQ(sink.deliveries.size(), 1u);
    const RecordingSink::Delivery& delivered = sink.deliveries[0];
    EXPECT_EQ(delivered.copyToClipboard, example.action == AnnotationAction::copy);
    if (example.decorated) {
        EXPECT_NE(delivered.png, png);
        EXPECT_GT(QImage::fromData(delivered.png).width(), 40);
        const auto undecorated = coordinate().undecoratedCapture(delivered.png);
        ASSERT_TRUE(undecorated);
        EXPECT_EQ(undecorated->png, png);
        EXPECT_EQ(undecorated->scale, 2.0); // the left screen's, where the capture was
    } else {
        EXPECT_EQ(delivered.png, png);
        EXPECT_FALSE(coordinate().undecoratedCapture(png));
    }
    EXPECT_EQ(dialog.asked.size(), example.action == AnnotationAction::save ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Results, CaptureCoordinatorResultTest,
    ::testing::Values(ResultCase{"copyShadowFresh", AnnotationAction::copy, true, true, true},
                      ResultCase{"copyShadowEdited", AnnotationAction::copy, true, false, false},
                      ResultCase{"copyNoShadow", AnnotationAction::copy, false, true, false},
                      ResultCase{"saveShadowFresh", AnnotationAction::save, true, true, true},
                      ResultCase{"saveShadowEdited", AnnotationAction::save, true, false, false},
                      ResultCase{"saveNoShadow", AnnotationAction::save, false, true, false},
                      ResultCase{"pinShadowFresh", AnnotationAction::pin, true, true, false},
                      ResultCase{"pinNoShadow", AnnotationAction::pin, false, false, false}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// A region's picture comes unencoded: the PNG is made off the main thread, once, and then follows
// the same table; with the shadow on, the shadow is drawn from the pixels.
TEST_P(CaptureCoordinatorResultTest, APictureWithoutItsPNGIsEncodedInTheBackgroundThenDelivered)
{
    const ResultCase& example = GetParam();
    setDropShadow(example.shadowOn);
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkMagenta);
    const QByteArray encoded = *annotation::DocumentRenderer::encodePNG(picture);
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(QByteArray(), example.action, picture),
                                       QRectF(100, 100, 40, 30), example.freshCapture, std::nullopt);
    EXPECT_TRUE(sink.deliveries.empty());
    ASSERT_EQ(executor.pending(), 1u);
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 1u);
    const RecordingSink::Delivery& delivered = sink.deliveries[0];
    EXPECT_EQ(delivered.copyToClipboard, example.action == AnnotationAction::copy);
    // The pixels handed on are the pixels of the PNG handed on.
    const QImage decoded = QImage::fromData(delivered.png, "PNG").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(delivered.picture.convertToFormat(QImage::Format_ARGB32), decoded);
    if (example.decorated) {
        EXPECT_GT(decoded.width(), 40);
        const auto undecorated = coordinate().undecoratedCapture(delivered.png);
        ASSERT_TRUE(undecorated);
        EXPECT_EQ(undecorated->png, encoded);
        // As the PNG path decorates it, byte for byte.
        EXPECT_EQ(delivered.png, ScreenshotDropShadow::decorate(encoded, 2.0));
    } else {
        EXPECT_EQ(delivered.png, encoded);
    }
    EXPECT_EQ(dialog.asked.size(), example.action == AnnotationAction::save ? 1u : 0u);
}

// A copy goes onto the clipboard at once; the PNG the clipboard's readers get is the one delivered,
// handed over where it was made, before the way back to the main thread.
TEST_P(CaptureCoordinatorResultTest, ACopiedPictureIsOfferedBeforeItsPNGIsMadeAndGetsTheDeliveredPNG)
{
    const ResultCase& example = GetParam();
    setDropShadow(example.shadowOn);
    sink.takesOffers = true;
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(QByteArray(), example.action, picture),
                                       QRectF(100, 100, 40, 30), example.freshCapture, std::nullopt);
    const bool copy = example.action == AnnotationAction::copy;
    ASSERT_EQ(sink.offers.size(), copy ? 1u : 0u);
    if (copy) {
        EXPECT_EQ(sink.offers[0].picture, picture);
        EXPECT_EQ(sink.offers[0].png->made(), std::nullopt);
    }
    ASSERT_EQ(executor.pending(), 1u);
    executor.runNext();
    // Handed over on the executor, before anything is delivered on the main thread.
    if (copy) {
        EXPECT_TRUE(sink.offers[0].png->made().has_value());
    }
    EXPECT_TRUE(sink.deliveries.empty());
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 1u);
    if (copy) {
        EXPECT_EQ(sink.offers[0].png->made(), sink.deliveries[0].png);
    }
    if (example.decorated) {
        // The plain PNG, made after the decorated one, is still the one the line and the cards name.
        const QByteArray encoded = *annotation::DocumentRenderer::encodePNG(picture);
        EXPECT_EQ(coordinate().undecoratedCapture(sink.deliveries[0].png)->png, encoded);
        EXPECT_EQ(logLines(),
                  std::vector<QString>{QStringLiteral("[Tulvo] dropShadow ok in=%1B out=%2B scale=2.0 0ms")
                                           .arg(encoded.size())
                                           .arg(sink.deliveries[0].png.size())});
    }
}

TEST_F(CaptureCoordinatorTest, ACancelledResultDeliversNothing)
{
    setDropShadow(true);
    coordinate().applyAnnotationResult(AnnotationResult::cancelled(), QRectF(0, 0, 10, 10), true, 2.0);
    decorate();
    EXPECT_TRUE(sink.deliveries.empty());
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_TRUE(echoed.empty());
}

TEST_F(CaptureCoordinatorTest, TheDecorationLeavesOneLineInTheDiagnostics)
{
    setDropShadow(true);
    const QByteArray png = filledPNG({20, 20});
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(png, AnnotationAction::copy),
                                       QRectF(1500, 100, 20, 20), true, std::nullopt);
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(logLines(),
              std::vector<QString>{QStringLiteral("[Tulvo] dropShadow ok in=%1B out=%2B scale=1.0 0ms")
                                       .arg(png.size())
                                       .arg(sink.deliveries[0].png.size())});
}

TEST_F(CaptureCoordinatorTest, APictureThatCannotBeEncodedIsLoggedAndGoesNowhere)
{
    coordinate().applyAnnotationResult(
        AnnotationResult::finishedWith(QByteArray(), AnnotationAction::save, QImage()), std::nullopt, true,
        std::nullopt);
    decorate();
    EXPECT_TRUE(sink.deliveries.empty());
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(logLines(), std::vector<QString>{QStringLiteral("[Tulvo] capture could not be encoded")});
}

TEST_F(CaptureCoordinatorTest, AFailedDecorationIsLoggedAndTheCaptureGoesOutAsItWas)
{
    setDropShadow(true);
    const QByteArray notAPicture("broken");
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(notAPicture, AnnotationAction::copy),
                                       std::nullopt, true, std::nullopt);
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(sink.deliveries[0].png, notAPicture);
    EXPECT_FALSE(coordinate().undecoratedCapture(notAPicture));
    EXPECT_EQ(logLines(), std::vector<QString>{QStringLiteral(
                              "[Tulvo] dropShadow failed → undecorated in=6B out=0B scale=2.0 0ms")});
}

TEST_F(CaptureCoordinatorTest, AFullScreenCaptureIsDrawnAtThePrimaryScreensScaleOrTwo)
{
    setDropShadow(true);
    screens.primary = 1.5;
    coordinate().captureFullScreen(0);
    ASSERT_EQ(sessions.requests.size(), 1u);
    // One capture at a time: the first ends before the second begins.
    sessions.requests[0].onResult(AnnotationResult::finishedWith(filledPNG({8, 8}), AnnotationAction::copy),
                                  QRectF(0, 0, 1440, 900));
    screens.listed.clear();
    screens.primary.reset();
    coordinate().captureFullScreen(0);
    ASSERT_EQ(sessions.requests.size(), 2u);
    sessions.requests[1].onResult(AnnotationResult::finishedWith(filledPNG({8, 8}), AnnotationAction::copy),
                                  QRectF(0, 0, 1440, 900));
    decorate();
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" scale=1.5 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" scale=2.0 "))) << lines[1].toStdString();
    ASSERT_EQ(sink.deliveries.size(), 2u);
    EXPECT_TRUE(sink.deliveries[0].copyToClipboard);
}

TEST_F(CaptureCoordinatorTest, ARegionSessionsResultIsAppliedWithItsRectangle)
{
    coordinate().captureRegion(0);
    ASSERT_EQ(sessions.requests.size(), 1u);
    const QByteArray png = filledPNG({4, 4});
    sessions.requests[0].onResult(AnnotationResult::finishedWith(png, AnnotationAction::save),
                                  QRectF(10, 10, 4, 4));
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(sink.deliveries[0].png, png);
    EXPECT_FALSE(sink.deliveries[0].copyToClipboard);
    EXPECT_EQ(dialog.asked.size(), 1u);
}

TEST_F(CaptureCoordinatorTest, OnlyTheFourNewestShadowedCapturesKeepTheirOriginal)
{
    setDropShadow(true);
    const std::vector<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    std::vector<QByteArray> originals;
    for (const QColor& color : colors) {
        originals.push_back(filledPNG({12, 12}, color));
        coordinate().applyAnnotationResult(
            AnnotationResult::finishedWith(originals.back(), AnnotationAction::copy), std::nullopt, true,
            1.0);
    }
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 5u);
    EXPECT_FALSE(coordinate().undecoratedCapture(sink.deliveries[0].png));
    for (std::size_t index = 1; index < 5; ++index) {
        const auto found = coordinate().undecoratedCapture(sink.deliveries[index].png);
        ASSERT_TRUE(found) << index;
        EXPECT_EQ(found->png, originals[index]);
    }
}

TEST_F(CaptureCoordinatorTest, EqualShadowedBytesFindTheNewerRecord)
{
    setDropShadow(true);
    const QByteArray png = filledPNG({12, 12});
    // Scales below 1 are drawn as 1, so both give the same bytes; the records keep what was asked.
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(png, AnnotationAction::copy),
                                       std::nullopt, true, 1.0);
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(png, AnnotationAction::copy),
                                       std::nullopt, true, 0.5);
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 2u);
    ASSERT_EQ(sink.deliveries[0].png, sink.deliveries[1].png);
    const auto found = coordinate().undecoratedCapture(sink.deliveries[0].png);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->scale, 0.5);
}

TEST_F(CaptureCoordinatorTest, ACoordinatorGoneWhileTheShadowIsDrawnDeliversNothing)
{
    setDropShadow(true);
    coordinate().applyAnnotationResult(
        AnnotationResult::finishedWith(filledPNG({10, 10}), AnnotationAction::save), std::nullopt, true,
        std::nullopt);
    ASSERT_EQ(executor.pending(), 1u);
    coordinator.reset();
    decorate();
    EXPECT_TRUE(sink.deliveries.empty());
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_TRUE(echoed.empty());
}

// --- Saving ---

TEST_F(CaptureCoordinatorTest, ASavedCaptureIsWrittenWhereTheUserChose)
{
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    dialog.answer = path;
    const QByteArray png = filledPNG({6, 6});
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(png, AnnotationAction::save),
                                       std::nullopt, false, std::nullopt);
    decorate();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);
    EXPECT_TRUE(feedback.toasts.empty());
}

TEST_F(CaptureCoordinatorTest, AFailedSaveIsToldAndLoggedAndTheCaptureStaysDelivered)
{
    dialog.answer = folder.filePath(QStringLiteral("missing/folder/shot.png"));
    const QByteArray png = filledPNG({6, 6});
    coordinate().applyAnnotationResult(AnnotationResult::finishedWith(png, AnnotationAction::save),
                                       std::nullopt, false, std::nullopt);
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(sink.deliveries[0].png, png);
    ASSERT_EQ(feedback.toasts,
              (std::vector<FakeCaptureFeedback::Toast>{{text("screenshot.save.failed"), 1.6}}));
    EXPECT_NE(feedback.toasts[0].text, QStringLiteral("screenshot.save.failed"));
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[Tulvo] save failed: "))) << lines[0].toStdString();
}

TEST_F(CaptureCoordinatorTest, ACancelledSaveDialogSaysNothing)
{
    dialog.answer = std::nullopt;
    coordinate().applyAnnotationResult(
        AnnotationResult::finishedWith(filledPNG({6, 6}), AnnotationAction::save), std::nullopt, false,
        std::nullopt);
    decorate();
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(sink.deliveries.size(), 1u);
    EXPECT_TRUE(feedback.toasts.empty());
    EXPECT_TRUE(echoed.empty());
}

// --- Cards ---

TEST_F(CaptureCoordinatorTest, EachDeliveryGetsACardThatOffersOnlyWhatThisProgramAnswers)
{
    coordinate();
    ASSERT_TRUE(sink.onDelivered);
    // The card reads its picture, 20 pixels wide.
    recognizer->setLines(20, {RecognizedLine{QStringLiteral("some text"), QRectF(0, 0, 1, 1), 1}});
    const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Tulvo Screenshot.png")));
    sink.onDelivered({CaptureDelivery::Image{filledPNG({20, 10})}, file, true, QRectF(10, 10, 20, 10)});
    ASSERT_EQ(desktop->windows.size(), 1u);
    const auto card = [this] { return desktop->windows.back()->host->item; };
    EXPECT_TRUE(card().onCopy && card().onReveal && card().onDelete && card().onOpen && card().onEdit);
    EXPECT_FALSE(card().onPin);
    // Text found: copy text comes, translate does not (there is no translation here).
    executor.runAll();
    mainQueue->runPending();
    EXPECT_TRUE(card().onCopyText);
    EXPECT_FALSE(card().onTranslate || card().onPin);
    // Edit opens the editor on the capture.
    card().onEdit();
    ASSERT_EQ(editor.opened.size(), 1u);
    EXPECT_EQ(editor.opened[0].image.size(), QSize(20, 10));

    card().onDelete();
    ASSERT_EQ(asker.asked.size(), 1u);
    EXPECT_TRUE(asker.asked[0].message.contains(QStringLiteral("Tulvo Screenshot.png")));
}

TEST_F(CaptureCoordinatorTest, CardsAreOffWhenTheSettingsSaySo)
{
    settings.set(&ScreenCaptureSettings::cardEnabled, false);
    coordinate();
    sink.onDelivered({CaptureDelivery::Image{filledPNG({20, 10})}, std::nullopt, true, std::nullopt});
    EXPECT_TRUE(desktop->windows.empty());
}

// --- The editor window of the cards' edit and the panel's Annotate ---

TEST_F(CaptureCoordinatorTest, AnEditedPictureIsCopiedOrKeptAsTheEditorEndedAndASaveIsNotAskedTwice)
{
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QByteArray marked = filledPNG({30, 20});

    coordinate().annotate(picture, 2.0, false, false);
    ASSERT_EQ(editor.opened.size(), 1u);
    EXPECT_EQ(editor.opened[0].image, picture);
    EXPECT_EQ(editor.opened[0].scale, 2.0);
    editor.finish(AnnotationResult::cancelled());
    EXPECT_TRUE(sink.deliveries.empty());

    coordinate().annotate(picture, 1.0, false, false);
    editor.finish(AnnotationResult::finishedWith(marked, AnnotationAction::copy));
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_TRUE(sink.deliveries[0].copyToClipboard);
    EXPECT_EQ(sink.deliveries[0].png, marked);

    // The editor saved the file already: the capture joins the history, no dialog opens again.
    coordinate().annotate(picture, 1.0, false, false);
    editor.finish(AnnotationResult::finishedWith(marked, AnnotationAction::save));
    ASSERT_EQ(sink.deliveries.size(), 2u);
    EXPECT_FALSE(sink.deliveries[1].copyToClipboard);
    EXPECT_TRUE(dialog.asked.empty());
}

struct EditedSaveCase {
    const char* name;
    bool shadowOn;
    bool freshCapture;
    bool decorated;
};

class CaptureCoordinatorEditedSaveTest : public CaptureCoordinatorTest,
                                         public ::testing::WithParamInterface<EditedSaveCase> {};

// The editor writes a save itself: what it writes is prepared first, so a fresh capture's save has
// its shadow as its copy does.
TEST_P(CaptureCoordinatorEditedSaveTest, AnEditorSaveWritesWhatACopyWouldDeliver)
{
    const EditedSaveCase& example = GetParam();
    setDropShadow(example.shadowOn);
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QByteArray marked = filledPNG({30, 20});

    // What a copy from the same editor delivers.
    coordinate().annotate(picture, 2.0, false, example.freshCapture);
    editor.finish(AnnotationResult::finishedWith(marked, AnnotationAction::copy));
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 1u);
    const QByteArray copied = sink.deliveries[0].png;

    coordinate().annotate(picture, 2.0, false, example.freshCapture);
    ASSERT_TRUE(editor.opened.back().prepareSave);
    std::optional<QByteArray> written;
    editor.opened.back().prepareSave(marked, [&](const QByteArray& prepared) { written = prepared; });
    decorate();
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, copied);
    EXPECT_EQ(*written != marked, example.decorated);
    if (example.decorated) {
        const auto undecorated = coordinate().undecoratedCapture(*written);
        ASSERT_TRUE(undecorated);
        EXPECT_EQ(undecorated->png, marked);
        EXPECT_EQ(undecorated->scale, 2.0);
    }
    // The history gets the file's bytes; nothing is decorated a second time.
    editor.finish(AnnotationResult::finishedWith(*written, AnnotationAction::save));
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 2u);
    EXPECT_EQ(sink.deliveries[1].png, *written);
    EXPECT_FALSE(sink.deliveries[1].copyToClipboard);
    EXPECT_TRUE(dialog.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(EditedSaves, CaptureCoordinatorEditedSaveTest,
                         ::testing::Values(EditedSaveCase{"shadowFresh", true, true, true},
                                           EditedSaveCase{"shadowEditedAgain", true, false, false},
                                           EditedSaveCase{"noShadow", false, true, false}),
                         [](const ::testing::TestParamInfo<EditedSaveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CaptureCoordinatorTest, AnEditorSavePreparedAfterTheCoordinatorIsGoneWritesNothing)
{
    setDropShadow(true);
    coordinate().annotate(QImage(8, 8, QImage::Format_ARGB32), 1.0, false, true);
    const auto prepareSave = editor.opened.back().prepareSave;
    bool written = false;
    prepareSave(filledPNG({8, 8}), [&](const QByteArray&) { written = true; });
    coordinator.reset();
    decorate();
    EXPECT_FALSE(written);
    EXPECT_TRUE(sink.deliveries.empty());
}

} // namespace tulvo::capture_coordinator_testing

namespace tulvo::capture_coordinator_testing {

// --- One session at a time, and the chrome around it ---

TEST_F(CaptureCoordinatorTest, ARequestWhileACaptureRunsIsAnsweredBusyAndTheRunningOneGoesOn)
{
    coordinate().captureRegion(0);
    ASSERT_EQ(sessions.requests.size(), 1u);
    coordinate().captureFullScreen(0);
    coordinate().captureText(0);
    coordinate().captureRegion(0.2);
    coordinate().captureRegionAfterDelay(3);
    EXPECT_EQ(sessions.requests.size(), 1u);
    EXPECT_TRUE(countdowns.made.empty());
    const FakeCaptureFeedback::Toast busy{text("screenshot.busy"), CaptureSessionDriver::kBusyToastSeconds};
    EXPECT_EQ(feedback.toasts, std::vector<FakeCaptureFeedback::Toast>(4, busy));

    // The running capture still ends as it would have.
    const QByteArray png = filledPNG({4, 4});
    sessions.requests[0].onResult(AnnotationResult::finishedWith(png, AnnotationAction::copy),
                                  QRectF(0, 0, 4, 4));
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(sink.deliveries[0].png, png);
    coordinate().captureFullScreen(0);
    ASSERT_EQ(sessions.requests.size(), 2u);
    EXPECT_EQ(sessions.requests[1].kind, Kind::captureFullScreen);
}

TEST_F(CaptureCoordinatorTest, ARunningCountdownKeepsItsSessionAndADelayedRequestRestartsIt)
{
    std::vector<std::string> log;
    FakeCaptureChrome card{"card", log};
    const Subscription part = chrome.add(card);
    coordinate().captureRegionAfterDelay(3);
    coordinate().captureRegion(0);
    EXPECT_TRUE(sessions.requests.empty());
    EXPECT_EQ(feedback.toasts.size(), 1u);
    coordinate().captureRegionAfterDelay(2);
    ASSERT_EQ(countdowns.made.size(), 2u);
    EXPECT_EQ(countdowns.made[0]->cancels, 1);
    // The cards stay up while the countdown runs and leave before the grab.
    EXPECT_TRUE(log.empty());
    countdowns.made[1]->finish();
    EXPECT_FALSE(card.onScreen);
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds);
    EXPECT_EQ(sessions.requests.size(), 1u);
    EXPECT_EQ(feedback.toasts.size(), 1u);
}

// How the test ends the one session it started.
struct SessionEndCase {
    const char* name;
    std::function<void(CaptureCoordinator&)> request;
    std::function<void(FakeRegionScreenshotSessions::Request&, CaptureCoordinator&)> end;
    std::size_t deliveries;
};

class CaptureCoordinatorChromeTest : public CaptureCoordinatorTest,
                                     public ::testing::WithParamInterface<SessionEndCase> {};

TEST_P(CaptureCoordinatorChromeTest, TheChromeLeavesBeforeTheGrabAndComesBackWhenTheCaptureEnds)
{
    const SessionEndCase& example = GetParam();
    std::vector<std::string> log;
    FakeCaptureChrome card{"card", log};
    const Subscription part = chrome.add(card);

    example.request(coordinate());
    EXPECT_FALSE(card.onScreen);
    // The grab waits for the card to have left the screen.
    EXPECT_TRUE(sessions.requests.empty());
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds);
    ASSERT_EQ(sessions.requests.size(), 1u);
    EXPECT_FALSE(card.onScreen);

    example.end(sessions.requests[0], coordinate());
    EXPECT_TRUE(card.onScreen);
    EXPECT_EQ(log, (std::vector<std::string>{"hide card", "show card"}));
    EXPECT_EQ(sink.deliveries.size(), example.deliveries);
    // The session is over: the next request is taken.
    coordinate().captureFullScreen(0);
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds);
    EXPECT_EQ(sessions.requests.size(), 2u);
    EXPECT_EQ(std::ranges::count(feedback.toasts, text("screenshot.busy"), &FakeCaptureFeedback::Toast::text),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CaptureCoordinatorChromeTest,
    ::testing::Values(
        SessionEndCase{"regionFinished", [](CaptureCoordinator& c) { c.captureRegion(0); },
                       [](FakeRegionScreenshotSessions::Request& r, CaptureCoordinator&) {
                           r.onResult(
                               AnnotationResult::finishedWith(filledPNG({2, 2}), AnnotationAction::copy),
                               QRectF(0, 0, 2, 2));
                       },
                       1},
        SessionEndCase{"regionCancelled", [](CaptureCoordinator& c) { c.captureRegion(0); },
                       [](FakeRegionScreenshotSessions::Request& r, CaptureCoordinator&) {
                           r.onResult(AnnotationResult::cancelled(), std::nullopt);
                       },
                       0},
        SessionEndCase{"regionSwitchedToText", [](CaptureCoordinator& c) { c.captureRegion(0); },
                       [](FakeRegionScreenshotSessions::Request&, CaptureCoordinator& c) {
                           c.textRegionPicked(textRegion(12));
                       },
                       0},
        SessionEndCase{
            "textRead", [](CaptureCoordinator& c) { c.captureText(0); },
            [](FakeRegionScreenshotSessions::Request& r, CaptureCoordinator&) { r.onText(textRegion(12)); },
            0},
        SessionEndCase{"textCancelled", [](CaptureCoordinator& c) { c.captureText(0); },
                       [](FakeRegionScreenshotSessions::Request& r, CaptureCoordinator&) { r.onCancelled(); },
                       0},
        SessionEndCase{"fullScreenFailed", [](CaptureCoordinator& c) { c.captureFullScreen(0); },
                       [](FakeRegionScreenshotSessions::Request& r, CaptureCoordinator&) {
                           r.onResult(AnnotationResult::cancelled(), std::nullopt);
                       },
                       0}),
    [](const ::testing::TestParamInfo<SessionEndCase>& info) { return std::string(info.param.name); });

} // namespace tulvo::capture_coordinator_testing

namespace tulvo::capture_coordinator_testing {

TEST_F(CaptureCoordinatorTest, ALastingCaptureKeepsTheSessionAndEveryStillRequestMeanwhileIsAnsweredBusy)
{
    std::vector<std::string> log;
    FakeCaptureChrome hud{"hud", log};
    const Subscription part = chrome.add(hud);
    CaptureSessionDriver& session = coordinate().session();
    ASSERT_TRUE(session.start(CaptureSession::Kind::scrolling, CaptureSession::Source::region));
    int grabs = 0;
    ASSERT_TRUE(session.grab([&] { ++grabs; }));
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds);
    ASSERT_TRUE(session.grabbed());
    ASSERT_TRUE(session.record());
    EXPECT_TRUE(hud.onScreen);

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(session.grab([&] { ++grabs; }));
        clock->advance(CaptureSessionDriver::kChromeSettleSeconds);
        ASSERT_TRUE(session.grabbed());
        if (frame == 0) {
            coordinate().captureRegion(0);
            coordinate().captureFullScreen(0);
            ASSERT_TRUE(session.pause());
            coordinate().captureText(0);
            ASSERT_TRUE(session.resume());
        }
    }
    EXPECT_EQ(grabs, 4);
    EXPECT_EQ(session.session().frames(), 3);
    EXPECT_TRUE(sessions.requests.empty());
    EXPECT_EQ(feedback.toasts, std::vector<FakeCaptureFeedback::Toast>(
                                   3, {text("screenshot.busy"), CaptureSessionDriver::kBusyToastSeconds}));

    ASSERT_TRUE(session.stop());
    ASSERT_TRUE(session.complete());
    coordinate().captureRegion(0);
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds);
    EXPECT_EQ(sessions.requests.size(), 1u);
    EXPECT_EQ(feedback.toasts.size(), 3u);
}

// --- Scrolling capture ---

class CaptureCoordinatorScrollTest : public CaptureCoordinatorTest {
protected:
    CaptureCoordinator& scrolling()
    {
        if (!coordinator) coordinator = make({}, &scroller);
        return *coordinator;
    }
    // A region picked in the overlay's scrolling mode, as a region session reports it.
    void pickForScrolling(const QRectF& rect, std::optional<std::uint32_t> windowID)
    {
        scrolling().captureRegion(0);
        ASSERT_EQ(sessions.outcomes, coordinator.get());
        sessions.outcomes->scrollRegionPicked(rect, windowID, QImage());
    }
    void end(const ScrollCaptureOutcome& outcome)
    {
        ASSERT_FALSE(scroller.starts.empty());
        scroller.starts.back().onResult(outcome);
        mainQueue->runPending();
    }

    FakeScrollCaptureStarting scroller;
};

TEST_F(CaptureCoordinatorScrollTest,
       APickedRegionStartsTheSessionWhichHoldsTheCaptureSessionUntilItsImageIsCopied)
{
    pickForScrolling(QRectF(10, 20, 300, 400), 77u);
    ASSERT_EQ(scroller.starts.size(), 1u);
    EXPECT_EQ(scroller.starts[0].region, QRectF(10, 20, 300, 400));
    EXPECT_EQ(scroller.starts[0].windowID, 77u);
    EXPECT_EQ(scrolling().session().session().kind(), CaptureSession::Kind::scrolling);
    EXPECT_EQ(scrolling().session().session().source(), CaptureSession::Source::window);

    // Any capture asked for meanwhile is answered busy; the scrolling session is not disturbed.
    scrolling().captureRegion(0);
    EXPECT_EQ(sessions.requests.size(), 1u);
    ASSERT_EQ(feedback.toasts.size(), 1u);
    EXPECT_EQ(feedback.toasts[0].text, text("screenshot.busy"));

    const QByteArray png = filledPNG({6, 30});
    end({png, 2.0, false, std::nullopt});
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(sink.deliveries[0].png, png);
    EXPECT_TRUE(sink.deliveries[0].copyToClipboard);
    ASSERT_EQ(feedback.toasts.size(), 2u);
    EXPECT_EQ(feedback.toasts[1], (FakeCaptureFeedback::Toast{text("scroll.toast.saved"), 1.6}));
    EXPECT_FALSE(scrolling().session().session().isRunning());

    // Free again: the next capture opens its session.
    scrolling().captureRegion(0);
    EXPECT_EQ(sessions.requests.size(), 2u);
}

struct ScrollOutcomeCase {
    const char* name;
    ScrollCaptureOutcome outcome;
    const char* toastKey; // none: no toast
    bool beeps;
};

class CaptureCoordinatorScrollOutcomeTest : public CaptureCoordinatorScrollTest,
                                            public ::testing::WithParamInterface<ScrollOutcomeCase> {};

TEST_P(CaptureCoordinatorScrollOutcomeTest, AnOutcomeWithoutAPictureDeliversNothingAndSaysWhatHappened)
{
    const ScrollOutcomeCase& c = GetParam();
    pickForScrolling(QRectF(0, 0, 100, 100), std::nullopt);
    end(c.outcome);
    EXPECT_TRUE(sink.deliveries.empty());
    executor.runAll();
    EXPECT_TRUE(sink.deliveries.empty());
    if (c.toastKey) {
        ASSERT_EQ(feedback.toasts.size(), 1u);
        EXPECT_EQ(feedback.toasts[0], (FakeCaptureFeedback::Toast{text(c.toastKey), 1.6}));
    } else {
        EXPECT_TRUE(feedback.toasts.empty());
    }
    EXPECT_EQ(feedback.beeps, c.beeps ? 1 : 0);
    EXPECT_FALSE(scrolling().session().session().isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CaptureCoordinatorScrollOutcomeTest,
    ::testing::Values(
        ScrollOutcomeCase{"cancelled", {std::nullopt, 2.0, true, std::nullopt}, nullptr, false},
        ScrollOutcomeCase{
            "nothingStitched", {std::nullopt, 2.0, false, std::nullopt}, "scroll.toast.empty", false},
        ScrollOutcomeCase{
            "emptyBytes", {QByteArray(), 1.0, false, std::nullopt}, "scroll.toast.empty", false},
        ScrollOutcomeCase{"streamFailed",
                          {std::nullopt, 2.0, false, ScrollCaptureOutcome::Problem::streamFailed},
                          "scroll.toast.streamFailed",
                          true}),
    [](const ::testing::TestParamInfo<ScrollOutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(CaptureCoordinatorScrollTest, WithTheDropShadowOnThePictureIsDecoratedAtItsScaleBeforeItIsCopied)
{
    setDropShadow(true);
    pickForScrolling(QRectF(0, 0, 100, 100), std::nullopt);
    const QByteArray png = filledPNG({20, 60});
    end({png, 1.0, false, std::nullopt});
    EXPECT_TRUE(sink.deliveries.empty()) << "drawn in the background first";
    decorate();
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_TRUE(sink.deliveries[0].copyToClipboard);
    QImage delivered;
    ASSERT_TRUE(delivered.loadFromData(sink.deliveries[0].png, "PNG"));
    // The shadow's margin surrounds the picture.
    EXPECT_GT(delivered.width(), 20);
    EXPECT_GT(delivered.height(), 60);
    ASSERT_EQ(scrolling().undecoratedCapture(sink.deliveries[0].png).has_value(), true);
    EXPECT_EQ(scrolling().undecoratedCapture(sink.deliveries[0].png)->png, png);
}

TEST_F(CaptureCoordinatorScrollTest, ASessionThatRefusesTheStartIsToldAsBusyAndTheCaptureSessionIsFreed)
{
    scroller.busy = true;
    pickForScrolling(QRectF(0, 0, 100, 100), std::nullopt);
    EXPECT_TRUE(scroller.starts.empty());
    ASSERT_EQ(feedback.toasts.size(), 1u);
    EXPECT_EQ(feedback.toasts[0].text, text("screenshot.busy"));
    EXPECT_FALSE(scrolling().session().session().isRunning());
    scrolling().captureRegion(0);
    EXPECT_EQ(sessions.requests.size(), 2u);
}

TEST_F(CaptureCoordinatorScrollTest, TheScrollingEntryOpensTheOverlayInScrollingModeAfterThePreparation)
{
    scrolling().captureScrolling(0.2);
    EXPECT_TRUE(sessions.requests.empty());
    clock->advance(0.2);
    mainQueue->runPending();
    ASSERT_EQ(sessions.requests.size(), 1u);
    EXPECT_EQ(sessions.requests[0].kind, Kind::captureScroll);
    // Cancelling the overlay ends its session.
    sessions.requests[0].onResult(AnnotationResult::cancelled(), std::nullopt);
    EXPECT_FALSE(scrolling().session().session().isRunning());
    EXPECT_TRUE(scroller.starts.empty());

    // The region picked in the overlay runs in the same scrolling session, the chrome back on screen.
    scrolling().captureScrolling(0);
    mainQueue->runPending();
    ASSERT_EQ(sessions.requests.size(), 2u);
    const CaptureSession& session = scrolling().session().session();
    EXPECT_EQ(session.kind(), CaptureSession::Kind::scrolling);
    EXPECT_EQ(session.state(), CaptureSession::State::selecting);
    sessions.outcomes->scrollRegionPicked(QRectF(5, 5, 50, 60), std::nullopt, QImage());
    ASSERT_EQ(scroller.starts.size(), 1u);
    EXPECT_EQ(scroller.starts[0].region, QRectF(5, 5, 50, 60));
    EXPECT_EQ(session.state(), CaptureSession::State::capturing);
    EXPECT_EQ(session.source(), CaptureSession::Source::region);
    EXPECT_FALSE(session.isChromeHidden());
    scroller.starts[0].onResult({std::nullopt, 2.0, true, std::nullopt});
    mainQueue->runPending();
    EXPECT_FALSE(session.isRunning());
}

TEST_F(CaptureCoordinatorScrollTest,
       WithoutAScrollingSessionNothingStartsAndThePickOnlyEndsTheOverlaysSession)
{
    coordinate().captureScrolling(0);
    EXPECT_TRUE(sessions.requests.empty());
    coordinate().captureRegion(0);
    sessions.outcomes->scrollRegionPicked(QRectF(0, 0, 10, 10), std::nullopt, QImage());
    EXPECT_FALSE(coordinate().session().session().isRunning());
    EXPECT_TRUE(feedback.toasts.empty());
}

TEST_F(CaptureCoordinatorScrollTest, AnOutcomeArrivingAfterTheCoordinatorIsGoneDeliversNothing)
{
    pickForScrolling(QRectF(0, 0, 100, 100), std::nullopt);
    ScrollCaptureStarting::ResultHandler late = scroller.starts[0].onResult;
    coordinator.reset();
    late({filledPNG({4, 4}), 1.0, false, std::nullopt});
    mainQueue->runPending();
    EXPECT_TRUE(sink.deliveries.empty());
    EXPECT_TRUE(feedback.toasts.empty());
}

// --- Screen recording, kept apart from sound recording ---

class KeptPins final : public CapturePinning {
public:
    void pinCapture(const CaptureCardPin& pin) override { pins.push_back(pin); }
    Subscription lowerPinsBeneathDialog() override { return {}; }
    std::vector<CaptureCardPin> pins;
};

// The sound recorder as the coordinator sees it.
class SoundRecorderSide final : public SoundRecording {
public:
    bool isRecordingSound() const override { return recording; }
    std::optional<CaptureCardFinishedAudio> lastFinishedSound() const override { return finished; }

    bool recording = false;
    std::optional<CaptureCardFinishedAudio> finished;
};

class CaptureCoordinatorScreenRecordingTest : public CaptureCoordinatorTest {
protected:
    ~CaptureCoordinatorScreenRecordingTest() override
    {
        soundJoined = Subscription();
        coordinator.reset();
    }
    CaptureCoordinator& both()
    {
        if (!coordinator) {
            coordinator = make({}, nullptr, &screen, &pins);
            soundJoined = coordinator->addSoundRecording(sound);
            stateChangesHeard = coordinator->recordingChanged.subscribe([this] { ++stateChanges; });
            ticksHeard =
                coordinator->recordingTicked.subscribe([this](double seconds) { ticks.push_back(seconds); });
        }
        return *coordinator;
    }
    // A recording session of the whole display, handed to the recorder and stepped to `state`.
    void recordingIn(CaptureSession::State state)
    {
        both().recordFullScreen();
        ASSERT_NE(screen.session, nullptr);
        screen.run(state);
        ASSERT_EQ(both().recordingState(), state);
    }
    // Brings the pin's file work back from the background.
    void finishPinning()
    {
        executor.runAll();
        mainQueue->runPending();
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    FakeScreenRecorder screen;
    KeptPins pins;
    SoundRecorderSide sound;
    Subscription soundJoined;
    int stateChanges = 0;
    Subscription stateChangesHeard;
    std::vector<double> ticks;
    Subscription ticksHeard;
};

using ScreenState = CaptureSession::State;

struct RecordToggleCase {
    const char* name;
    // Where the recording stands; idle: none runs.
    ScreenState screen;
    bool soundRecords;
    // What the record command reached.
    enum class Reached { nothing, overlay, abort, stop } reached;
};

class CaptureCoordinatorRecordToggleTest : public CaptureCoordinatorScreenRecordingTest,
                                           public ::testing::WithParamInterface<RecordToggleCase> {};

TEST_P(CaptureCoordinatorRecordToggleTest, TheRecordCommandFollowsTheSessionAndKeepsTheTwoRecordersApart)
{
    using Reached = RecordToggleCase::Reached;
    const RecordToggleCase& c = GetParam();
    if (c.screen != ScreenState::idle) recordingIn(c.screen);
    sound.recording = c.soundRecords;
    const std::size_t requestsBefore = sessions.requests.size();

    both().toggleRecording();
    mainQueue->runPending();

    const bool overlay = sessions.requests.size() > requestsBefore;
    EXPECT_EQ(overlay, c.reached == Reached::overlay);
    if (overlay) {
        EXPECT_EQ(sessions.requests.back().kind, Kind::captureRecord);
        EXPECT_EQ(both().session().session().kind(), CaptureSession::Kind::recording);
        EXPECT_EQ(both().session().session().state(), CaptureSession::State::selecting);
    }
    EXPECT_EQ(screen.aborts, c.reached == Reached::abort ? 1 : 0);
    EXPECT_EQ(screen.stops, c.reached == Reached::stop ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureCoordinatorRecordToggleTest,
    ::testing::Values(
        RecordToggleCase{"idleAlone", ScreenState::idle, false, RecordToggleCase::Reached::overlay},
        RecordToggleCase{"idleWhileSoundRecords", ScreenState::idle, true,
                         RecordToggleCase::Reached::nothing},
        RecordToggleCase{"countingDownAlone", ScreenState::countingDown, false,
                         RecordToggleCase::Reached::abort},
        RecordToggleCase{"startingAlone", ScreenState::starting, false, RecordToggleCase::Reached::nothing},
        RecordToggleCase{"recordingWhileSoundRecords", ScreenState::capturing, true,
                         RecordToggleCase::Reached::stop},
        RecordToggleCase{"pausedAlone", ScreenState::paused, false, RecordToggleCase::Reached::stop},
        RecordToggleCase{"stoppingAlone", ScreenState::finishing, false, RecordToggleCase::Reached::nothing}),
    [](const ::testing::TestParamInfo<RecordToggleCase>& info) { return std::string(info.param.name); });

TEST_F(CaptureCoordinatorScreenRecordingTest, TheRecordingIsOneCaptureSessionFromTheOverlaysPickToItsEnd)
{
    both().toggleRecording();
    // The overlay's grab hides the chrome as any capture's does.
    mainQueue->runPending();
    ASSERT_EQ(sessions.requests.size(), 1u);
    EXPECT_TRUE(both().session().session().isChromeHidden());
    EXPECT_FALSE(both().isRecording()) << "picking is not recording yet";

    const ScreenRecorder::Pick pick{QRectF(10, 20, 300, 200), 7u, true, true};
    ASSERT_TRUE(sessions.requests[0].onRecordStart);
    sessions.requests[0].onRecordStart(pick);
    EXPECT_EQ(screen.picks, std::vector<ScreenRecorder::Pick>{pick});

    // The recorder steps the same session: the chrome is back once the target is armed.
    const int before = stateChanges;
    screen.run(ScreenState::paused);
    EXPECT_FALSE(both().session().session().isChromeHidden());
    EXPECT_TRUE(both().isRecording());
    EXPECT_TRUE(both().isRecordingAnything());
    EXPECT_EQ(both().recordingState(), ScreenState::paused);
    EXPECT_EQ(stateChanges, before + 4) << "each step is told to the application";

    // Any capture asked for meanwhile is answered busy by the session.
    both().captureRegion(0);
    both().recordFullScreen();
    EXPECT_EQ(feedback.toasts.size(), 2u);
    EXPECT_EQ(screen.fullScreenStarts, 0);

    ASSERT_TRUE(screen.session->stop());
    ASSERT_TRUE(screen.session->complete());
    EXPECT_EQ(both().recordingState(), ScreenState::idle);
    EXPECT_FALSE(both().isRecording());
    // A step that does not fit the session changes nothing.
    EXPECT_FALSE(screen.session->record());
    both().recordFullScreen();
    EXPECT_EQ(screen.fullScreenStarts, 1);
}

TEST_F(CaptureCoordinatorScreenRecordingTest, ACancelledRecordOverlayEndsTheSessionAndArmsNothing)
{
    both().toggleRecording();
    mainQueue->runPending();
    ASSERT_EQ(sessions.requests.size(), 1u);
    ASSERT_TRUE(sessions.requests[0].onResult);
    sessions.requests[0].onResult(AnnotationResult::cancelled(), std::nullopt);
    EXPECT_FALSE(both().session().session().isRunning());
    EXPECT_FALSE(both().session().session().isChromeHidden());
    EXPECT_TRUE(screen.picks.empty());
    EXPECT_EQ(both().recordingState(), ScreenState::idle);
}

TEST_F(CaptureCoordinatorScreenRecordingTest,
       PauseReachesOnlyAnActiveRecordingAndFullScreenOnlyAnIdleCoordinator)
{
    both().toggleRecordingPause();
    EXPECT_EQ(screen.pauseToggles, 0);
    for (ScreenState state : {ScreenState::countingDown, ScreenState::starting, ScreenState::capturing}) {
        recordingIn(state);
        both().toggleRecordingPause();
        screen.session->cancel();
    }
    EXPECT_EQ(screen.pauseToggles, 3);
    recordingIn(ScreenState::finishing);
    both().toggleRecordingPause();
    EXPECT_EQ(screen.pauseToggles, 3);
    screen.session->complete();

    // A sound recording does not keep a full-screen recording from arming.
    sound.recording = true;
    const int starts = screen.fullScreenStarts;
    both().recordFullScreen();
    EXPECT_EQ(screen.fullScreenStarts, starts + 1);
    EXPECT_EQ(both().session().session().source(), CaptureSession::Source::display);
}

TEST_F(CaptureCoordinatorScreenRecordingTest,
       ClockAndFilesOfTheScreenRecorderAreRelayedUntilTheCoordinatorGoes)
{
    recordingIn(ScreenState::capturing);
    screen.session->ticked(2.5);
    EXPECT_EQ(ticks, std::vector<double>{2.5});

    const QUrl movie = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Tulvo Recording.mp4")));
    screen.session->deliverFile(movie);
    EXPECT_EQ(sink.media, std::vector<QUrl>{movie});

    // Gone, the coordinator takes its session back: the recorder outlives it.
    soundJoined = Subscription();
    coordinator.reset();
    EXPECT_EQ(screen.releases, 1);
    EXPECT_EQ(screen.session, nullptr);
}

TEST_F(CaptureCoordinatorScreenRecordingTest, ARecordingStartedInAnOverlayOfAnotherModeReachesTheRecorder)
{
    both();
    ASSERT_EQ(sessions.outcomes, coordinator.get());
    both().captureRegion(0);
    mainQueue->runPending();
    const ScreenRecorder::Pick pick{QRectF(10, 20, 300, 200), 7u, false, false};
    sessions.outcomes->recordRegionPicked(pick);
    EXPECT_EQ(screen.picks, std::vector<ScreenRecorder::Pick>{pick});
    // The still session gave way to a recording session of the picked window.
    EXPECT_EQ(both().session().session().kind(), CaptureSession::Kind::recording);
    EXPECT_EQ(both().session().session().source(), CaptureSession::Source::window);
    EXPECT_EQ(both().session().session().state(), CaptureSession::State::preparing);
    EXPECT_TRUE(screen.session->launch());
}

TEST_F(CaptureCoordinatorScreenRecordingTest, AnAudioCardShowsTheLevelsOfTheSoundRecordersLastFile)
{
    both();
    EXPECT_FALSE(both().lastFinishedAudio());
    EXPECT_FALSE(both().isRecordingAnything());
    const QUrl file =
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("Tulvo Audio 2026-12-17 at 23.59.00.m4a")));
    sound.finished = CaptureCardFinishedAudio{file, {0.1f, 0.9f}, 3.2};
    sound.recording = true;
    EXPECT_TRUE(both().isRecordingAnything());

    sink.onDelivered(CaptureDelivery{CaptureDelivery::Media{file}, file, false, std::nullopt});
    ASSERT_FALSE(desktop->windows.empty());
    const CaptureCardItem& card = desktop->windows.back()->host->item;
    EXPECT_EQ(card.kind, CaptureCardItem::Kind::audio);
    EXPECT_EQ(card.waveform, (std::vector<float>{0.1f, 0.9f}));
    EXPECT_EQ(card.duration, 3.2);
    // Another file's card has no levels of the last recording.
    const QUrl other = QUrl::fromLocalFile(folder.filePath(QStringLiteral("other.m4a")));
    sink.onDelivered(CaptureDelivery{CaptureDelivery::Media{other}, other, false, std::nullopt});
    EXPECT_TRUE(desktop->windows.back()->host->item.waveform.empty());

    // Once the sound recorder has gone, nothing is asked of it.
    soundJoined = Subscription();
    EXPECT_FALSE(both().lastFinishedAudio());
    EXPECT_FALSE(both().isRecordingAnything());
}

TEST_F(CaptureCoordinatorScreenRecordingTest, APinnedGIFOpensOverItsRegionOnceReadInTheBackground)
{
    both();
    // A 1x1 GIF.
    const QByteArray gif =
        QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000"
                            "010001000002024401003b");
    const QString path = writeFile(QStringLiteral("Tulvo Recording.gif"), gif);
    recordingIn(ScreenState::finishing);
    screen.session->pinCapture(QUrl::fromLocalFile(path), QRectF(100, 20.5, 300, 200));
    EXPECT_TRUE(pins.pins.empty());
    finishPinning();

    ASSERT_EQ(pins.pins.size(), 1u);
    const CaptureCardPin& pin = pins.pins.front();
    EXPECT_EQ(pin.data, gif);
    EXPECT_EQ(pin.pasteboardType, UTI::gif);
    EXPECT_EQ(pin.image.size(), QSize(1, 1));
    EXPECT_EQ(pin.title, QStringLiteral("Tulvo Recording.gif"));
    EXPECT_EQ(pin.sourceFile, path);
    EXPECT_FALSE(pin.videoPath);
    EXPECT_EQ(pin.preferredFrame, QRectF(100, 20.5, 300, 200));
    EXPECT_EQ(pin.displayPointSize, QSizeF(300, 200));
    const std::vector<QString> lines = logLines();
    EXPECT_NE(
        std::ranges::find(
            lines, QStringLiteral("[Tulvo] gifPin pinRecordedCapture: Tulvo Recording.gif frame=(100.0, "
                                  "20.5, 300.0, 200.0)")),
        lines.end());
}

TEST_F(CaptureCoordinatorScreenRecordingTest, ARecordingThatCannotBeReadOpensNoPin)
{
    both();
    const QString broken = writeFile(QStringLiteral("broken.gif"), QByteArray("not a picture"));
    recordingIn(ScreenState::finishing);
    screen.session->pinCapture(QUrl::fromLocalFile(broken), QRectF(0, 0, 10, 10));
    screen.session->pinCapture(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.mp4"))),
                               QRectF(0, 0, 10, 10));
    finishPinning();
    EXPECT_TRUE(pins.pins.empty());
    const std::vector<QString> lines = logLines();
    EXPECT_EQ(
        std::ranges::count(lines, QStringLiteral("[Tulvo] gifPin pinRecordedCapture: gif decode FAILED")), 1);
}

// --- Region translation ---

class CaptureCoordinatorTranslationTest : public CaptureCoordinatorTest {
protected:
    // A started coordinator with the translation seams and `host`.
    void makeTranslating(std::weak_ptr<CaptureHost> host = {})
    {
        coordinator = make(
            std::move(host), nullptr, nullptr, nullptr,
            CaptureTranslation{.cards = &translationCards,
                               .availability = &availability,
                               .editor = &translatingEditor,
                               .pins = &translationPins,
                               .writeLog = [this](const QString& line) { translationLog.push_back(line); }});
    }
    QImage picture() const
    {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    FakeRegionTranslationCards translationCards;
    FakeTranslationAvailability availability;
    FakeAnnotationEditorOpening translatingEditor;
    FakeTranslationTextPinning translationPins;
    std::vector<QString> translationLog;
};

TEST_F(CaptureCoordinatorTranslationTest, WithNoUsableEngineOnlyTheReasonShowsAndTheHostIsNotAsked)
{
    auto host = std::make_shared<RecordingHost>();
    availability.available = false;
    availability.reasonKey = QStringLiteral("translate.unavailable.needsKey");
    makeTranslating(host);
    coordinator->translateRegion(0.2);

    EXPECT_EQ(translationLog, (std::vector<QString>{QStringLiteral("note  region translate requested")}));
    EXPECT_EQ(translationCards.transientDismissals, 1);
    ASSERT_EQ(feedback.toasts.size(), 1u);
    EXPECT_EQ(feedback.toasts[0].text, text("translate.unavailable.needsKey"));
    EXPECT_EQ(feedback.toasts[0].seconds, 2.4);
    EXPECT_TRUE(host->preparations.empty());
    clock->advance(1);
    EXPECT_TRUE(sessions.requests.empty());
    EXPECT_TRUE(translationCards.presented.empty());
    // No session was begun, so the next capture is not answered busy.
    coordinator->captureRegion(0);
    ASSERT_EQ(host->preparations.size(), 1u);
}

TEST_F(CaptureCoordinatorTranslationTest, ABuildWithoutTranslationSaysSoAndOffersNothing)
{
    coordinate().translateRegion(0);
    ASSERT_EQ(feedback.toasts.size(), 1u);
    EXPECT_EQ(feedback.toasts[0].text, text("translate.unavailable.needsOS15"));
    EXPECT_FALSE(feedback.toasts[0].text.isEmpty());
    EXPECT_TRUE(sessions.requests.empty());
    EXPECT_FALSE(coordinate().isTranslationAvailable());
}

TEST_F(CaptureCoordinatorTranslationTest, ThePickedRegionOpensItsCardWithTheCapturesActions)
{
    auto host = std::make_shared<RecordingHost>();
    makeTranslating(host);
    coordinator->translateRegion(0.2);
    EXPECT_TRUE(feedback.toasts.empty());
    ASSERT_EQ(host->preparations.size(), 1u);
    EXPECT_EQ(host->preparations[0].extraDelay, 0.2);
    host->preparations[0].then();
    ASSERT_EQ(sessions.requests.size(), 1u);
    ASSERT_EQ(sessions.requests[0].kind, Kind::translateRegion);

    const QRectF region(1500, 40, 20, 10);
    sessions.requests[0].onTranslate(picture(), region);
    ASSERT_EQ(translationCards.presented.size(), 1u);
    EXPECT_EQ(translationCards.presented[0].image, picture());
    EXPECT_EQ(translationCards.presented[0].screenRect, region);

    // The card's copy puts the text on the clipboard as a clip made from another.
    const RegionTranslationCards::Actions& actions = translationCards.presented[0].actions;
    ASSERT_TRUE(actions.copyText && actions.pin);
    actions.copyText(QStringLiteral("Guten Tag"));
    EXPECT_EQ(pasteboard.data(0, QStringLiteral("public.utf8-plain-text")), QByteArray("Guten Tag"));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::derived);
    // Its pin opens a pin of the payload where the card asks.
    actions.pin(QStringLiteral("Guten Tag"), QStringLiteral("Translation"), QRectF(10, 10, 200, 80));
    ASSERT_EQ(translationPins.pinned.size(), 1u);
    EXPECT_EQ(translationPins.pinned[0].text, QStringLiteral("Guten Tag"));
    EXPECT_EQ(translationPins.pinned[0].title, QStringLiteral("Translation"));
    EXPECT_EQ(translationPins.pinned[0].frame, QRectF(10, 10, 200, 80));

    // The session is over: the next capture starts.
    coordinator->captureRegion(0);
    EXPECT_EQ(host->preparations.size(), 2u);
}

TEST_F(CaptureCoordinatorTranslationTest, ACancelledTranslateSessionOpensNoCardAndFreesTheCapture)
{
    makeTranslating();
    coordinator->translateRegion(0);
    ASSERT_EQ(sessions.requests.size(), 1u);
    sessions.requests[0].onCancelled();
    EXPECT_TRUE(translationCards.presented.empty());
    coordinator->captureRegion(0);
    ASSERT_EQ(sessions.requests.size(), 2u);
    EXPECT_EQ(sessions.requests[1].kind, Kind::capture);
}

TEST_F(CaptureCoordinatorTranslationTest, ARegionSessionSwitchedToTranslationOpensTheCard)
{
    makeTranslating();
    coordinator->captureRegion(0);
    ASSERT_EQ(sessions.requests.size(), 1u);
    ASSERT_EQ(sessions.outcomes, coordinator.get());
    sessions.outcomes->translateRegionPicked(picture(), QRectF(5, 6, 20, 10));
    ASSERT_EQ(translationCards.presented.size(), 1u);
    EXPECT_EQ(translationCards.presented[0].screenRect, QRectF(5, 6, 20, 10));
    coordinator->captureRegion(0);
    EXPECT_EQ(sessions.requests.size(), 2u);
}

TEST_F(CaptureCoordinatorTranslationTest, CardsOpenedElsewhereGetTheActionsOnlyWhileTheCoordinatorLives)
{
    makeTranslating();
    ASSERT_TRUE(translationCards.hostActions);
    const std::optional<RegionTranslationCards::Actions> actions = translationCards.hostActions();
    ASSERT_TRUE(actions.has_value());
    ASSERT_TRUE(actions->pin);
    coordinator.reset();
    EXPECT_FALSE(translationCards.hostActions().has_value());
    // An action handed out earlier does nothing once the coordinator is gone.
    actions->pin(QStringLiteral("x"), QString(), std::nullopt);
    EXPECT_TRUE(translationPins.pinned.empty());
    EXPECT_EQ(feedback.beeps, 0);
}

TEST_F(CaptureCoordinatorTranslationTest, AScreenshotCardOffersTranslateOnceTextIsFoundWhileAnEngineCanBeUsed)
{
    makeTranslating();
    struct Example {
        const char* name;
        bool available;
        const char* text;
        bool translate;
    };
    const Example examples[] = {
        {"textAndEngine", true, "Bonjour", true},
        {"noEngine", false, "Bonjour", false},
        {"noText", true, "", false},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.name);
        availability.available = example.available;
        const QByteArray png = filledPNG({24, 12});
        // The card reads its picture, 24 pixels wide.
        recognizer->setLines(24, {RecognizedLine{QString::fromUtf8(example.text), QRectF(0, 0, 1, 1), 1}});
        sink.onDelivered({CaptureDelivery::Image{png}, std::nullopt, true, std::nullopt});
        const auto card = [this] { return desktop->windows.back()->host->item; };
        // Never before the text is read.
        EXPECT_FALSE(card().onTranslate);
        executor.runAll();
        mainQueue->runPending();
        EXPECT_EQ(bool(card().onTranslate), example.translate);
        if (!example.translate) continue;
        // Translate opens the editor that starts translating, on the card's picture.
        card().onTranslate();
        ASSERT_EQ(translatingEditor.opened.size(), 1u);
        EXPECT_EQ(translatingEditor.opened[0].image.size(), QSize(24, 12));
        EXPECT_TRUE(editor.opened.empty());
    }
}

TEST_F(CaptureCoordinatorTranslationTest, TranslatingOpensTheEditorThatStartsInTranslateMode)
{
    makeTranslating();
    EXPECT_TRUE(coordinator->isTranslationAvailable());
    coordinator->annotate(picture(), 1.0, true, false);
    ASSERT_EQ(translatingEditor.opened.size(), 1u);
    EXPECT_TRUE(editor.opened.empty());
    coordinator->annotate(picture(), 1.0, false, false);
    EXPECT_EQ(editor.opened.size(), 1u);
    EXPECT_EQ(translatingEditor.opened.size(), 1u);

    availability.available = false;
    EXPECT_FALSE(coordinator->isTranslationAvailable());
}

} // namespace tulvo::capture_coordinator_testing
