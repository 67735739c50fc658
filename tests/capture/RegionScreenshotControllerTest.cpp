#include "capture/RegionScreenshotController.h"

#include "annotation/AnnotationDocument.h"
#include "capture/ScreenRecordingPermission.h"
#include "diagnostics/RunLoopStallProbe.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "fakes/FakeCaptureFeedback.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakePermissionPlatform.h"
#include "fakes/FakeScreenshotOverlay.h"
#include "fakes/FakeWindowImageCapturer.h"
#include "fakes/FakeWindowListing.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/RegionSessionFakes.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "system/CaptureSharingSettings.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace tulvo::region_screenshot_controller_testing {

using Mode = ScreenshotOverlay::Mode;

// Two displays side by side: a plain one on the left and a double-density one on the right, whose
// device pixels start where the left one ends.
const CaptureScreen kLeft{.displayID = 1,
                          .name = QStringLiteral("DP-1"),
                          .frame = QRect(0, 0, 400, 300),
                          .pixelFrame = QRect(0, 0, 400, 300),
                          .scale = 1.0,
                          .primary = true};
const CaptureScreen kRight{.displayID = 2,
                           .name = QStringLiteral("DP-2"),
                           .frame = QRect(400, 0, 400, 300),
                           .pixelFrame = QRect(400, 0, 800, 600),
                           .scale = 2.0,
                           .primary = false};
// Device pixels (700, 100) lie on the right display at logical (550, 50).
const QPoint kPointerOnRight(700, 100);
const QPoint kPointerOnLeft(100, 100);
const QPoint kOnRight(550, 50);
// Under the pointer on the left display, in front.
const QRectF kFrontWindow(50, 50, 200, 150);

constexpr std::int64_t kOwnPID = 4242;
constexpr std::int64_t kOtherPID = 77;

QImage filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage displayImage(const CaptureScreen& screen, QColor color = Qt::darkGreen)
{
    return filled(screen.pixelFrame.size(), color);
}

// A window picture with a transparent margin of 10 pixels around opaque content.
QImage withMargin(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 10; y < size.height() - 10; ++y) {
        for (int x = 10; x < size.width() - 10; ++x)
            image.setPixelColor(x, y, Qt::blue);
    }
    return image;
}

WindowDescription window(std::int64_t number, int layer, QRectF bounds, std::int64_t pid = kOtherPID)
{
    WindowDescription described;
    described.number = number;
    described.layer = layer;
    described.ownerPID = pid;
    described.alpha = 1.0;
    described.bounds = bounds;
    return described;
}

template <typename Value> std::vector<std::uint32_t> keysOf(const std::map<std::uint32_t, Value>& map)
{
    std::vector<std::uint32_t> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

struct Outcome {
    AnnotationResult result;
    std::optional<QRectF> rect;
};

// A region's picture, told apart from the others by its name.
QImage textRegion(const QString& name)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setText(QStringLiteral("name"), name);
    return image;
}

class RecordingOutcomes final : public RegionScreenshotOutcomes {
public:
    void textRegionPicked(const QImage& image) override
    {
        texts.push_back(image.text(QStringLiteral("name")));
    }
    void scrollRegionPicked(const QRectF& rect, std::optional<std::uint32_t> windowID, const QImage&) override
    {
        scrollRegions.push_back({rect, windowID});
    }
    void recordRegionPicked(const ScreenRecorder::Pick& pick) override { recordPicks.push_back(pick); }
    void translateRegionPicked(const QImage& image, const QRectF& rect) override
    {
        translations.push_back({image.text(QStringLiteral("name")), rect});
    }
    std::vector<std::pair<QString, QRectF>> translations;
    std::vector<QString> texts;
    std::vector<std::pair<QRectF, std::optional<std::uint32_t>>> scrollRegions;
    std::vector<ScreenRecorder::Pick> recordPicks;
};

class RegionScreenshotControllerTest : public ::testing::Test, protected RegionSessionFakes {
protected:
    RegionScreenshotControllerTest()
    {
        capturer->setScreens({kLeft, kRight});
        capturer->setPointer(kPointerOnLeft);
        capturer->setImage(kLeft.displayID, displayImage(kLeft));
        capturer->setImage(kRight.displayID, displayImage(kRight));
        permissionPlatform.screenCapture = true;
    }
    ~RegionScreenshotControllerTest() override
    {
        controller.reset();
        clock->close();
    }

    RegionScreenshotController& make()
    {
        RegionScreenshotController::Deps deps = sessionDeps(overlays, diagnostics, stallProbe);
        deps.ownPID = kOwnPID;
        deps.renderPNG = renderPNG;
        controller = std::make_unique<RegionScreenshotController>(std::move(deps));
        controller->setOutcomes(&outcomes);
        return *controller;
    }
    RegionScreenshotController& session()
    {
        if (!controller) make();
        return *controller;
    }

    // Starts a region capture whose outcomes land in `results`.
    void capture()
    {
        session().capture([this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            results.push_back({result, rect});
        });
    }

    // Runs background work and what it hands back to the main queue, round after round, until both
    // are idle (a round's main-queue work may post more background work).
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            executor.runAll();
            mainQueue->runPending();
        }
    }

    std::vector<QString> logLines() const
    {
        std::lock_guard lock(*linesMutex);
        return *lines;
    }
    bool logged(const QString& line) const { return std::ranges::count(logLines(), line) > 0; }
    bool loggedStartingWith(const QString& start) const
    {
        return std::ranges::any_of(logLines(), [&](const QString& line) { return line.startsWith(start); });
    }

    FakeScreenshotOverlayFactory overlays;
    std::shared_ptr<std::mutex> linesMutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<QString>> lines = std::make_shared<std::vector<QString>>();
    std::shared_ptr<ScreenshotDiagnostics> diagnostics = std::make_shared<ScreenshotDiagnostics>(
        QString(), clock, [mutex = linesMutex, lines = lines](const QByteArray& echo) {
            std::lock_guard lock(*mutex);
            lines->push_back(QString::fromUtf8(echo).mid(8).chopped(1)); // "[Tulvo] " ... "\n"
        });
    RunLoopStallProbe stallProbe{*mainQueue, clock,
                                 [this](const QString& line) { diagnostics->write(line); }};
    RecordingOutcomes outcomes;
    RegionScreenshotController::PNGRenderer renderPNG = RegionScreenshotController::defaultPNGRenderer();
    std::vector<Outcome> results;
    std::unique_ptr<RegionScreenshotController> controller;
};

// --- Sessions and their outcomes ---------------------------------------------------------------

TEST_F(RegionScreenshotControllerTest, OpensOneOverlayPerDisplayInTheRequestedMode)
{
    listing.setWindows({window(10, WindowLevel::normal, kFrontWindow)});
    capture();
    session().captureText([](const QImage&) {}, {});

    ASSERT_EQ(overlays.made.size(), 2u);
    EXPECT_EQ(overlays.at(0).screen(), kLeft);
    EXPECT_EQ(overlays.at(1).screen(), kRight);
    for (const auto& overlay : overlays.made) {
        EXPECT_EQ(overlay->mode, Mode::annotate);
        EXPECT_TRUE(overlay->shown);
        // Not frozen yet: hidden from other programs' captures, no keyboard.
        EXPECT_EQ(overlay->visibleToOtherApps, false);
        EXPECT_FALSE(overlay->isKey());
        ASSERT_TRUE(overlay->snapshot.has_value());
        EXPECT_EQ(overlay->snapshot->size(), 1u);
    }
    EXPECT_EQ(overlays.at(0).seedHoverCount, 1);
    EXPECT_EQ(overlays.at(1).seedHoverCount, 0);
    EXPECT_EQ(overlays.at(1).scale, 2.0);
    EXPECT_TRUE(session().isSessionUp());
}

TEST_F(RegionScreenshotControllerTest, TextSessionOpensInTextMode)
{
    session().captureText([](const QImage&) {}, {});
    ASSERT_EQ(overlays.made.size(), 2u);
    EXPECT_EQ(overlays.at(0).mode, Mode::captureText);
}

TEST_F(RegionScreenshotControllerTest, BeginWhileASessionIsUpIsDropped)
{
    capture();
    settle();
    int secondCalls = 0;
    session().capture([&](const AnnotationResult&, const std::optional<QRectF>&) { ++secondCalls; });
    session().captureText([&](const QImage&) { ++secondCalls; }, {});
    EXPECT_EQ(overlays.made.size(), 2u);
    EXPECT_EQ(listing.reads(), 1);

    // Also while only the display being marked up is left.
    overlays.at(0).beginAnnotation();
    EXPECT_EQ(overlays.onScreen().size(), 1u);
    session().capture([&](const AnnotationResult&, const std::optional<QRectF>&) { ++secondCalls; });
    EXPECT_EQ(overlays.made.size(), 2u);

    overlays.at(0).finish(AnnotationResult::finishedWith("png", AnnotationAction::save), QRectF(1, 2, 3, 4));
    settle();
    EXPECT_EQ(secondCalls, 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].result, AnnotationResult::finishedWith("png", AnnotationAction::save));
}

TEST_F(RegionScreenshotControllerTest, FirstOutcomeWinsAndTheOverlaysAreGoneBeforeItsHandler)
{
    std::vector<std::size_t> onScreenAtHandler;
    session().capture([&](const AnnotationResult& result, const std::optional<QRectF>& rect) {
        onScreenAtHandler.push_back(overlays.onScreen().size());
        results.push_back({result, rect});
    });
    settle();

    overlays.at(1).finish(AnnotationResult::finishedWith("first", AnnotationAction::copy),
                          QRectF(410, 10, 50, 40));
    overlays.at(0).finish(AnnotationResult::cancelled());
    overlays.at(0).pickTextRegion(textRegion(QStringLiteral("late")));

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].result, AnnotationResult::finishedWith("first", AnnotationAction::copy));
    EXPECT_EQ(results[0].rect, QRectF(410, 10, 50, 40));
    EXPECT_EQ(onScreenAtHandler, std::vector<std::size_t>{0});
    EXPECT_TRUE(outcomes.texts.empty());
    EXPECT_FALSE(session().isSessionUp());
    // The overlays are let go of on a later turn, not inside their own callback.
    EXPECT_FALSE(overlays.at(1).released);
    mainQueue->runPending();
    EXPECT_TRUE(overlays.at(1).released);

    // The next session begins normally, and an outcome of an old overlay does not end it.
    capture();
    ASSERT_EQ(overlays.made.size(), 4u);
    overlays.at(1).finish(AnnotationResult::cancelled());
    EXPECT_EQ(results.size(), 1u);
    EXPECT_TRUE(overlays.at(2).isOnScreen());
}

TEST_F(RegionScreenshotControllerTest, ARegionPickedForTextGoesToItsCallerOrToTheOutcomesReceiver)
{
    // A region session switched to text: the receiver gets the region, the caller no result.
    capture();
    overlays.at(0).pickTextRegion(textRegion(QStringLiteral("switched")));
    EXPECT_EQ(outcomes.texts, std::vector<QString>{QStringLiteral("switched")});
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(overlays.onScreen().empty());

    // A text session: its caller gets the region, with the overlays gone.
    std::vector<QString> texts;
    std::vector<std::size_t> onScreenAtHandler;
    session().captureText(
        [&](const QImage& image) {
            onScreenAtHandler.push_back(overlays.onScreen().size());
            texts.push_back(image.text(QStringLiteral("name")));
        },
        {});
    ASSERT_EQ(overlays.onScreen().size(), 2u);
    overlays.at(3).pickTextRegion(textRegion(QStringLiteral("asked")));
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("asked")});
    // Closed, and so no longer holding the keyboard and the pointer, before the text is read.
    EXPECT_EQ(onScreenAtHandler, std::vector<std::size_t>{0});
    EXPECT_EQ(outcomes.texts.size(), 1u);

    // Without a receiver the overlays close and the region goes nowhere.
    session().setOutcomes(nullptr);
    capture();
    overlays.at(4).pickTextRegion(textRegion(QStringLiteral("lost")));
    EXPECT_TRUE(overlays.onScreen().empty());
    EXPECT_EQ(outcomes.texts.size(), 1u);
    EXPECT_TRUE(results.empty());
}

TEST_F(RegionScreenshotControllerTest, AScrollingSessionOpensInItsModeAndItsPickGoesToTheReceiverOnce)
{
    std::vector<std::size_t> onScreenAtPick;
    session().captureScroll([&](const AnnotationResult& result, const std::optional<QRectF>& rect) {
        results.push_back({result, rect});
    });
    settle();
    ASSERT_EQ(overlays.made.size(), 2u);
    EXPECT_EQ(overlays.at(0).mode, Mode::scrollCapture);
    overlays.at(1).pickScrollRegion(QRectF(410, 10, 50, 40), 9u);
    // A second pick, or a late finish of the other display, goes nowhere.
    overlays.at(0).pickScrollRegion(QRectF(1, 1, 5, 5), std::nullopt);
    overlays.at(0).finish(AnnotationResult::cancelled());
    ASSERT_EQ(outcomes.scrollRegions.size(), 1u);
    EXPECT_EQ(outcomes.scrollRegions[0].first, QRectF(410, 10, 50, 40));
    EXPECT_EQ(outcomes.scrollRegions[0].second, 9u);
    EXPECT_TRUE(results.empty());
    // The overlays are gone, so the live screen under the region is what gets captured.
    EXPECT_TRUE(overlays.onScreen().empty());
    EXPECT_FALSE(session().isSessionUp());
}

TEST_F(RegionScreenshotControllerTest,
       ARecordSessionOpensInItsModeAndItsStartGoesToItsCallerOnceTheOverlaysAreGone)
{
    std::vector<ScreenRecorder::Pick> started;
    std::vector<std::size_t> onScreenAtStart;
    session().captureRecord(
        [&](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            results.push_back({result, rect});
        },
        [&](const ScreenRecorder::Pick& pick) {
            started.push_back(pick);
            onScreenAtStart.push_back(overlays.onScreen().size());
        });
    settle();
    ASSERT_EQ(overlays.made.size(), 2u);
    EXPECT_EQ(overlays.at(0).mode, Mode::record);
    const ScreenRecorder::Pick pick{QRectF(410, 10, 50, 40), 9u, true, true};
    overlays.at(1).startRecording(pick);
    // A second start, or a late cancel of the other display, goes nowhere.
    overlays.at(0).startRecording({QRectF(1, 1, 5, 5), std::nullopt, false, false});
    overlays.at(0).finish(AnnotationResult::cancelled());
    EXPECT_EQ(started, std::vector<ScreenRecorder::Pick>{pick});
    EXPECT_EQ(onScreenAtStart, std::vector<std::size_t>{0});
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(outcomes.recordPicks.empty());
    EXPECT_FALSE(session().isSessionUp());

    // Switched to record mode inside an ordinary session, the start goes to the receiver.
    session().capture([&](const AnnotationResult& result, const std::optional<QRectF>& rect) {
        results.push_back({result, rect});
    });
    settle();
    overlays.at(2).startRecording(pick);
    EXPECT_EQ(outcomes.recordPicks, std::vector<ScreenRecorder::Pick>{pick});
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(RegionScreenshotControllerTest, ATranslateSessionHandsItsRegionToItsCallerOnceTheOverlaysAreGone)
{
    std::vector<std::pair<QString, QRectF>> picked;
    std::vector<std::size_t> onScreenAtPick;
    int cancels = 0;
    session().translateRegion(
        [&](const QImage& image, const QRectF& rect) {
            onScreenAtPick.push_back(overlays.onScreen().size());
            picked.push_back({image.text(QStringLiteral("name")), rect});
        },
        [&] { ++cancels; });
    settle();
    ASSERT_EQ(overlays.made.size(), 2u);
    EXPECT_EQ(overlays.at(0).mode, Mode::translate);
    EXPECT_EQ(overlays.at(1).mode, Mode::translate);
    overlays.at(1).pickTranslateRegion(textRegion(QStringLiteral("hallo")), QRectF(410, 10, 50, 40));
    // A second pick, or a late cancel of the other display, goes nowhere.
    overlays.at(0).pickTranslateRegion(textRegion(QStringLiteral("late")), QRectF(1, 1, 5, 5));
    overlays.at(0).finish(AnnotationResult::cancelled());
    EXPECT_EQ(picked,
              (std::vector<std::pair<QString, QRectF>>{{QStringLiteral("hallo"), QRectF(410, 10, 50, 40)}}));
    EXPECT_EQ(onScreenAtPick, std::vector<std::size_t>{0});
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(outcomes.translations.empty());
    EXPECT_FALSE(session().isSessionUp());

    // Cancelled: the caller hears it, once.
    session().translateRegion([&](const QImage&, const QRectF&) { FAIL() << "a cancel brought a region"; },
                              [&] { ++cancels; });
    settle();
    overlays.at(2).finish(AnnotationResult::cancelled());
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(session().isSessionUp());

    // Switched to translation inside an ordinary session, the region goes to the receiver.
    capture();
    overlays.at(4).pickTranslateRegion(textRegion(QStringLiteral("switched")), QRectF(2, 3, 40, 20));
    EXPECT_EQ(outcomes.translations,
              (std::vector<std::pair<QString, QRectF>>{{QStringLiteral("switched"), QRectF(2, 3, 40, 20)}}));
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(overlays.onScreen().empty());
}

TEST_F(RegionScreenshotControllerTest, ATextSessionEndingWithoutTextTellsItsCallerOnce)
{
    // Cancelled, and finished with a picture after the user switched modes: no text either way.
    for (const AnnotationResult& outcome :
         {AnnotationResult::cancelled(), AnnotationResult::finishedWith("png", AnnotationAction::copy)}) {
        int texts = 0;
        int cancels = 0;
        session().captureText([&](const QImage&) { ++texts; }, [&] { ++cancels; });
        settle();
        const std::size_t last = overlays.made.size() - 1;
        overlays.at(last).finish(outcome, QRectF(1, 2, 3, 4));
        overlays.at(last).pickTextRegion(textRegion(QStringLiteral("late")));
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(texts, 0);
        EXPECT_TRUE(results.empty());
        EXPECT_FALSE(session().isSessionUp());
    }
}

TEST_F(RegionScreenshotControllerTest, WithoutPermissionNothingOpens)
{
    permissionPlatform.screenCapture = false;
    capture();
    int texts = 0;
    session().captureText([&](const QImage&) { ++texts; }, {});
    session().captureFullScreen([this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
        results.push_back({result, rect});
    });

    EXPECT_TRUE(overlays.made.empty());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].result.isCancelled());
    EXPECT_FALSE(results[0].rect.has_value());
    EXPECT_TRUE(results[1].result.isCancelled());
    EXPECT_EQ(texts, 0);
    EXPECT_EQ(std::ranges::count(permissionPlatform.calls, QStringLiteral("screenCapture")), 3);
    EXPECT_EQ(executor.pending(), 0u);
}

// --- Stale background results ------------------------------------------------------------------

TEST_F(RegionScreenshotControllerTest, ResultsOfAFinishedSessionChangeNothing)
{
    listing.setWindows({window(10, WindowLevel::normal, kFrontWindow)});
    windowImages->setImage(10, filled(QSize(200, 150), Qt::red));
    // Nothing will freeze: were these results applied, the session would beep and show a toast.
    capturer->setImage(kLeft.displayID, std::nullopt);
    capturer->setImage(kRight.displayID, std::nullopt);
    capture();
    mainQueue->runPending(); // the freeze task asks for the displays
    overlays.at(0).finish(AnnotationResult::cancelled());
    ASSERT_EQ(results.size(), 1u);

    settle();
    clock->advance(RegionScreenshotController::kKeyFocusWatchdog + 1);

    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(feedback.beeps, 0);
    EXPECT_TRUE(feedback.toasts.empty());
    EXPECT_FALSE(loggedStartingWith(QStringLiteral("freeze landed")));
    EXPECT_FALSE(loggedStartingWith(QStringLiteral("pre-grabbed")));
    EXPECT_FALSE(loggedStartingWith(QStringLiteral("freeze still pending")));
    for (const auto& overlay : overlays.made) {
        EXPECT_TRUE(overlay->windowImages.empty());
        EXPECT_EQ(overlay->makeKeyCount, 0);
    }
}

TEST_F(RegionScreenshotControllerTest, ResultsOfAnOlderSessionDoNotReachTheNewerOne)
{
    listing.setWindows({window(10, WindowLevel::normal, kFrontWindow)});
    windowImages->setImage(10, filled(QSize(200, 150), Qt::red));
    capture();
    mainQueue->runPending();
    overlays.at(0).finish(AnnotationResult::cancelled());
    // The old session's work finishes while the new session is up.
    executor.runAll();
    capture();
    ASSERT_EQ(overlays.made.size(), 4u);
    FakeScreenshotOverlay& newLeft = overlays.at(2);
    FakeScreenshotOverlay& newRight = overlays.at(3);
    mainQueue->runPending();

    EXPECT_EQ(newLeft.attachCount, 0);
    EXPECT_EQ(newRight.attachCount, 0);
    EXPECT_TRUE(newLeft.windowImages.empty());
    EXPECT_FALSE(loggedStartingWith(QStringLiteral("freeze landed")));

    // Its own work lands: one early attach on the pointer's display, one attach each from the grab.
    settle();
    EXPECT_EQ(newLeft.attachCount, 2);
    EXPECT_EQ(newRight.attachCount, 1);
    EXPECT_EQ(newLeft.windowImages.size(), 1u);
    EXPECT_EQ(
        std::ranges::count_if(
            logLines(), [](const QString& line) { return line.startsWith(QStringLiteral("freeze landed")); }),
        1);
}

// --- Freezing the displays ---------------------------------------------------------------------

TEST_F(RegionScreenshotControllerTest, EarlyFreezeThatWinsOpensThePointersDisplayFrozen)
{
    capturer->setPointer(kPointerOnRight);
    executor.setRunsAtOnce(true);
    capture();

    EXPECT_TRUE(logged(QStringLiteral("early freeze won in 0ms")));
    EXPECT_FALSE(overlays.at(0).madeFrozen);
    EXPECT_TRUE(overlays.at(1).madeFrozen);
    EXPECT_TRUE(overlays.at(1).shownFrozen);
    EXPECT_EQ(overlays.at(1).frozenImage->size(), kRight.pixelFrame.size());
    EXPECT_EQ(overlays.at(1).scale, 2.0);
    // Still hidden from other programs and without the keyboard until every display is in.
    EXPECT_EQ(overlays.at(1).visibleToOtherApps, false);
    EXPECT_EQ(overlays.key(), nullptr);

    settle();
    EXPECT_TRUE(overlays.at(0).hasFrozen());
    EXPECT_EQ(overlays.key(), &overlays.at(1));
}

TEST_F(RegionScreenshotControllerTest, EarlyFreezeThatMissesItsDeadlineAttachesWhenItLands)
{
    capturer->setPointer(kPointerOnRight);
    capture();

    EXPECT_TRUE(logged(QStringLiteral("early freeze missed deadline in 0ms")));
    EXPECT_FALSE(overlays.at(0).madeFrozen);
    EXPECT_FALSE(overlays.at(1).madeFrozen);

    // The first background item is the early freeze (there is no window to grab early).
    ASSERT_TRUE(executor.runNext());
    mainQueue->runPending();
    EXPECT_TRUE(overlays.at(1).hasFrozen());
    EXPECT_FALSE(overlays.at(0).hasFrozen());
    EXPECT_FALSE(loggedStartingWith(QStringLiteral("freeze landed")));
    // A frozen picture alone does not hand out the keyboard.
    EXPECT_EQ(overlays.key(), nullptr);
}

TEST_F(RegionScreenshotControllerTest, EachDisplayIsGrabbedOncePerSession)
{
    for (const bool freezeWins : {true, false}) {
        SCOPED_TRACE(freezeWins ? "the early freeze won" : "the early freeze missed its deadline");
        capturer = std::make_shared<FakeDisplayCapturer>();
        capturer->setScreens({kLeft, kRight});
        capturer->setPointer(kPointerOnRight);
        capturer->setImage(kLeft.displayID, displayImage(kLeft));
        capturer->setImage(kRight.displayID, displayImage(kRight));
        overlays.made.clear();
        executor.setRunsAtOnce(freezeWins);
        make();
        for (int sessions = 1; sessions <= 2; ++sessions) {
            capture();
            settle();
            FakeScreenshotOverlay& left = overlays.at(overlays.made.size() - 2);
            FakeScreenshotOverlay& right = overlays.at(overlays.made.size() - 1);
            EXPECT_TRUE(left.hasFrozen());
            EXPECT_TRUE(right.hasFrozen());
            EXPECT_EQ(overlays.key(), &right);
            EXPECT_EQ(capturer->grabsOf(kLeft.displayID), sessions);
            EXPECT_EQ(capturer->grabsOf(kRight.displayID), sessions);
            right.finish(AnnotationResult::cancelled());
            settle();
        }
        controller.reset();
        executor.setRunsAtOnce(false);
    }
}

TEST_F(RegionScreenshotControllerTest, MainThreadGivesUpOnAGrabThatNeverRuns)
{
    // The real deadline, with the grab never started: the session still comes up.
    RegionScreenshotController::Deps deps{.capturer = capturer,
                                          .windowImages = windowImages,
                                          .windowListing = listing,
                                          .overlays = overlays,
                                          .mainQueue = mainQueue,
                                          .executor = executor,
                                          .clock = clock,
                                          .diagnostics = diagnostics,
                                          .stallProbe = stallProbe,
                                          .feedback = feedback,
                                          .permission = permission,
                                          .settings = settings,
                                          .localizer = localizer,
                                          .ownPID = kOwnPID};
    ASSERT_EQ(deps.earlyFreezeWait, kEarlyFreezeWait);
    controller = std::make_unique<RegionScreenshotController>(std::move(deps));
    capture();

    EXPECT_TRUE(loggedStartingWith(QStringLiteral("early freeze missed deadline")));
    EXPECT_EQ(overlays.onScreen().size(), 2u);
}

TEST_F(RegionScreenshotControllerTest, DisplayThatFailsToFreezeLosesItsOverlay)
{
    settings.set(&CaptureSharingSettings::visibleToOtherApps, true);
    capturer->setImage(kRight.displayID, std::nullopt);
    capture();
    settle();

    EXPECT_TRUE(logged(QStringLiteral("display 2 failed to freeze — dropping its overlay")));
    EXPECT_TRUE(logged(QStringLiteral("freeze landed in 0ms displays=1/2")));
    EXPECT_EQ(overlays.at(1).closeCount, 1);
    EXPECT_TRUE(overlays.at(0).isOnScreen());
    EXPECT_TRUE(overlays.at(0).hasFrozen());
    // Frozen now: shown to other programs as the setting says, and given the keyboard.
    EXPECT_EQ(overlays.at(0).visibleToOtherApps, true);
    EXPECT_EQ(overlays.key(), &overlays.at(0));
    EXPECT_EQ(feedback.beeps, 0);
    EXPECT_TRUE(results.empty());
}

TEST_F(RegionScreenshotControllerTest, OverlayFrozenEarlyStaysWhenItsLaterGrabFails)
{
    capturer->setPointer(kPointerOnRight);
    executor.setRunsAtOnce(true);
    capture();
    ASSERT_TRUE(overlays.at(1).madeFrozen);
    capturer->setImage(kRight.displayID, std::nullopt);
    settle();

    EXPECT_TRUE(overlays.at(1).isOnScreen());
    EXPECT_TRUE(overlays.at(0).isOnScreen());
    EXPECT_FALSE(loggedStartingWith(QStringLiteral("display 2 failed")));
    EXPECT_EQ(overlays.key(), &overlays.at(1));
}

TEST_F(RegionScreenshotControllerTest, NothingFrozenEndsTheSessionWithABeepAndAToast)
{
    capturer->setImage(kLeft.displayID, std::nullopt);
    capturer->setImage(kRight.displayID, std::nullopt);
    capture();
    settle();

    EXPECT_EQ(feedback.beeps, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].result.isCancelled());
    EXPECT_FALSE(results[0].rect.has_value());
    const std::vector<FakeCaptureFeedback::Toast> toast(1, {QStringLiteral("screenshot.freeze.failed"), 1.6});
    EXPECT_EQ(feedback.toasts, toast);
    EXPECT_TRUE(overlays.onScreen().empty());
    EXPECT_TRUE(logged(QStringLiteral("freeze landed in 0ms displays=0/2")));
    EXPECT_FALSE(session().isSessionUp());
}

TEST_F(RegionScreenshotControllerTest, SessionLeftWithoutAnyOverlayEndsCancelled)
{
    capturer->setImage(kLeft.displayID, std::nullopt);
    capturer->setImage(kRight.displayID, std::nullopt);
    capture();
    // The displays changed under the session: the grab brings a display no overlay covers.
    const CaptureScreen other{.displayID = 9,
                              .name = QStringLiteral("HDMI-1"),
                              .frame = QRect(0, 0, 640, 480),
                              .pixelFrame = QRect(0, 0, 640, 480),
                              .scale = 1.0,
                              .primary = true};
    capturer->setScreens({other});
    capturer->setImage(other.displayID, displayImage(other));
    settle();

    EXPECT_TRUE(logged(QStringLiteral("display 1 failed to freeze — dropping its overlay")));
    EXPECT_TRUE(logged(QStringLiteral("display 2 failed to freeze — dropping its overlay")));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].result.isCancelled());
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(feedback.toasts.size(), 1u);
    EXPECT_FALSE(session().isSessionUp());
    // A new session can begin.
    capture();
    EXPECT_EQ(overlays.made.size(), 3u);
}

TEST_F(RegionScreenshotControllerTest, WatchdogGivesTheKeyboardAfterTwoSeconds)
{
    capturer->setPointer(kPointerOnRight);
    capture();
    clock->advance(1.5);
    EXPECT_EQ(overlays.key(), nullptr);
    EXPECT_FALSE(loggedStartingWith(QStringLiteral("freeze still pending")));

    clock->advance(0.5);
    EXPECT_TRUE(logged(QStringLiteral("freeze still pending after 2s — granting key focus early")));
    // The overlay under the pointer (device pixels converted to the right display's logical ones).
    EXPECT_EQ(overlays.key(), &overlays.at(1));
}

TEST_F(RegionScreenshotControllerTest, WatchdogStaysQuietWhenTheFreezeGaveTheKeyboard)
{
    capture();
    settle();
    ASSERT_EQ(overlays.key(), &overlays.at(0));
    clock->advance(RegionScreenshotController::kKeyFocusWatchdog);
    EXPECT_FALSE(loggedStartingWith(QStringLiteral("freeze still pending")));
    EXPECT_EQ(overlays.at(0).makeKeyCount, 1);
}

TEST_F(RegionScreenshotControllerTest, OpenMenuFreezesEverythingBeforeTheOverlaysOpen)
{
    settings.set(&CaptureSharingSettings::visibleToOtherApps, true);
    capturer->setPointer(kPointerOnRight);
    listing.setWindows({
        window(30, WindowLevel::popUpMenu, QRectF(100, 100, 80, 120)),
        window(20, WindowLevel::floating, QRectF(250, 100, 100, 100)),
        window(10, WindowLevel::normal, kFrontWindow),
        // The program's own menu does not count.
        window(40, WindowLevel::popUpMenu, QRectF(0, 0, 100, 100), kOwnPID),
    });
    windowImages->setImage(30, withMargin(QSize(80, 120)));
    windowImages->setImage(20, withMargin(QSize(100, 100)));
    windowImages->setImage(10, withMargin(QSize(200, 150)));
    capture();

    EXPECT_TRUE(logged(QStringLiteral("menu open → synchronous freeze path")));
    ASSERT_EQ(overlays.made.size(), 2u);
    for (const auto& overlay : overlays.made) {
        EXPECT_TRUE(overlay->madeFrozen);
        EXPECT_TRUE(overlay->shownFrozen);
        EXPECT_EQ(overlay->visibleToOtherApps, true);
        EXPECT_EQ((std::vector<std::uint32_t>{10, 20, 30}), keysOf(overlay->windowImages));
        // The menu and the panel are trimmed; the frontmost window alone is not.
        EXPECT_EQ((std::vector<std::uint32_t>{20, 30}), keysOf(overlay->trims));
    }
    EXPECT_EQ(overlays.key(), &overlays.at(1));
    EXPECT_EQ(executor.pending(), 0u);
    EXPECT_FALSE(stallProbe.isArmed());
}

TEST_F(RegionScreenshotControllerTest, OpenMenuWithoutAnyDisplayImageBeepsAndCancels)
{
    listing.setWindows({window(30, WindowLevel::popUpMenu, QRectF(100, 100, 80, 120))});
    capturer->setImage(kLeft.displayID, std::nullopt);
    capturer->setImage(kRight.displayID, std::nullopt);
    capture();

    EXPECT_TRUE(overlays.made.empty());
    EXPECT_EQ(feedback.beeps, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].result.isCancelled());
    EXPECT_TRUE(feedback.toasts.empty());
}

// --- Window pictures ---------------------------------------------------------------------------

struct WindowGrabOrder {
    const char* name;
    // Whether the pre-grab comes back before the early grab.
    bool preGrabFirst;
};

class WindowGrabOrderTest : public RegionScreenshotControllerTest,
                            public ::testing::WithParamInterface<WindowGrabOrder> {};

TEST_P(WindowGrabOrderTest, EarlyGrabImageIsNeverReplacedByThePreGrab)
{
    const QImage early = filled(QSize(200, 150), Qt::red);
    const QImage later = filled(QSize(200, 150), Qt::blue);
    // Under the pointer and in front: grabbed early and again by the pre-grab.
    listing.setWindows({window(10, WindowLevel::normal, kFrontWindow)});
    capture();
    // Background work: the early window grab, the early freeze, the pre-grab.
    ASSERT_EQ(executor.pending(), 3u);
    if (GetParam().preGrabFirst) {
        windowImages->setImage(10, later);
        executor.runNewest();
        windowImages->setImage(10, early);
        executor.runAll();
    } else {
        windowImages->setImage(10, early);
        executor.runNext();
        windowImages->setImage(10, later);
        executor.runAll();
    }
    settle();

    for (const auto& overlay : overlays.made) {
        ASSERT_EQ(overlay->windowImages.count(10), 1u);
        EXPECT_EQ(overlay->windowImages.at(10), early);
        EXPECT_EQ(overlay->tightenCount, 1);
    }
    EXPECT_TRUE(logged(QStringLiteral("early window grab: 1/1 in 0ms")));
    EXPECT_TRUE(
        logged(QStringLiteral("pre-grabbed 1 window(s) off-thread: grab 0ms + trim 0ms (trimmed 0)")));
}

INSTANTIATE_TEST_SUITE_P(Orders, WindowGrabOrderTest,
                         ::testing::Values(WindowGrabOrder{"earlyFirst", false},
                                           WindowGrabOrder{"preGrabFirst", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionScreenshotControllerTest, PreGrabTrimsFloatingPanels)
{
    listing.setWindows({window(20, WindowLevel::floating, QRectF(250, 100, 100, 100))});
    windowImages->setImage(20, withMargin(QSize(100, 100)));
    capture();
    settle();

    for (const auto& overlay : overlays.made) {
        ASSERT_EQ(overlay->trims.count(20), 1u);
        EXPECT_EQ(overlay->trims.at(20).box, QRect(10, 10, 80, 80));
    }
    EXPECT_TRUE(
        logged(QStringLiteral("pre-grabbed 1 window(s) off-thread: grab 0ms + trim 0ms (trimmed 1)")));
}

TEST_F(RegionScreenshotControllerTest, OverlaysAskForLateWindowPicturesThemselves)
{
    windowImages->setImage(55, filled(QSize(20, 20), Qt::yellow));
    capture();
    ASSERT_TRUE(overlays.at(0).callbacks.captureWindowImage);
    EXPECT_TRUE(overlays.at(0).callbacks.captureWindowImage(55).has_value());
    EXPECT_FALSE(overlays.at(0).callbacks.captureWindowImage(56).has_value());
}

// --- Timing lines ------------------------------------------------------------------------------

TEST_F(RegionScreenshotControllerTest, TimingLinesMeasureFromTheStartOfTheSession)
{
    capture();
    clock->advance(0.03); // the first main turn and the freeze task run at once, then time passes
    clock->advance(0.012);
    executor.runAll();
    clock->advance(0.005);
    settle();

    const std::vector<QString> expected{
        QStringLiteral("early freeze missed deadline in 0ms"),
        QStringLiteral("overlays presented +0ms"),
        QStringLiteral("first main turn +0ms"),
        QStringLiteral("freeze task started +0ms"),
        QStringLiteral("freeze landed in 42ms displays=2/2"),
    };
    std::vector<QString> sessionLines;
    for (const QString& line : logLines()) {
        if (!line.startsWith(QStringLiteral("runloop stall"))) sessionLines.push_back(line);
    }
    EXPECT_EQ(sessionLines, expected);
    EXPECT_TRUE(stallProbe.isArmed());
}

// --- Several displays --------------------------------------------------------------------------

TEST_F(RegionScreenshotControllerTest, PointerRoutingMovesTheKeyboardToFrozenOverlays)
{
    capture();
    // Not frozen yet: the overlays follow the pointer, but none takes the keyboard.
    overlays.at(0).moveCursor(kOnRight, true);
    EXPECT_EQ(overlays.key(), nullptr);
    for (const auto& overlay : overlays.made)
        EXPECT_EQ(overlay->routes, std::vector<FakeScreenshotOverlay::CursorRoute>(1, {kOnRight, true}));

    settle();
    ASSERT_EQ(overlays.key(), &overlays.at(0));
    overlays.at(0).moveCursor(kOnRight, false);
    EXPECT_EQ(overlays.key(), &overlays.at(1));
    EXPECT_EQ(overlays.at(0).routes.size(), 2u);

    // Marking up on one display closes the others and ends the routing.
    overlays.at(1).beginAnnotation();
    EXPECT_EQ(overlays.onScreen(), std::vector<FakeScreenshotOverlay*>{&overlays.at(1)});
    overlays.at(1).moveCursor(QPoint(10, 10), false);
    EXPECT_EQ(overlays.at(1).routes.size(), 2u);
    EXPECT_EQ(overlays.key(), &overlays.at(1));
}

TEST_F(RegionScreenshotControllerTest, OneDisplayRoutesNothing)
{
    capturer->setScreens({kLeft});
    capture();
    settle();
    overlays.at(0).moveCursor(QPoint(10, 10), true);
    EXPECT_TRUE(overlays.at(0).routes.empty());
}

// --- The whole display under the pointer ---------------------------------------------------------

TEST_F(RegionScreenshotControllerTest, FullScreenCaptureOfThePointersDisplay)
{
    capturer->setPointer(kPointerOnRight);
    std::optional<annotation::AnnotationDocument> rendered;
    renderPNG = [&](const annotation::AnnotationDocument& document) {
        rendered = document;
        return RegionScreenshotController::defaultPNGRenderer()(document);
    };
    session().captureFullScreen([this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
        results.push_back({result, rect});
    });
    // The grab runs in the background, the answer comes on the main thread.
    executor.runAll();
    EXPECT_TRUE(results.empty());
    mainQueue->runPending();

    ASSERT_EQ(results.size(), 1u);
    ASSERT_FALSE(results[0].result.isCancelled());
    EXPECT_EQ(results[0].result.finished->action, AnnotationAction::copy);
    EXPECT_EQ(results[0].rect, QRectF(kRight.frame));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(results[0].result.finished->png, "PNG"));
    EXPECT_EQ(decoded.size(), kRight.pixelFrame.size());
    // The pixels come along, so nobody decodes the PNG again to show or decorate it.
    EXPECT_EQ(results[0].result.finished->picture.convertToFormat(QImage::Format_RGB32),
              decoded.convertToFormat(QImage::Format_RGB32));
    ASSERT_TRUE(rendered.has_value());
    EXPECT_EQ(rendered->scale(), 2.0);
    EXPECT_TRUE(rendered->elements.empty());
    EXPECT_FALSE(rendered->cropRect.has_value());
    EXPECT_EQ(feedback.beeps, 0);
    EXPECT_TRUE(overlays.made.empty());
}

struct FullScreenFailure {
    const char* name;
    bool displayFails;
    bool renderFails;
};

class FullScreenFailureTest : public RegionScreenshotControllerTest,
                              public ::testing::WithParamInterface<FullScreenFailure> {};

TEST_P(FullScreenFailureTest, BeepsAndCancels)
{
    if (GetParam().displayFails) capturer->setImage(kLeft.displayID, std::nullopt);
    if (GetParam().renderFails)
        renderPNG = [](const annotation::AnnotationDocument&) { return std::optional<QByteArray>(); };
    session().captureFullScreen([this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
        results.push_back({result, rect});
    });
    settle();

    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].result.isCancelled());
    EXPECT_FALSE(results[0].rect.has_value());
    EXPECT_EQ(feedback.beeps, 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, FullScreenFailureTest,
                         ::testing::Values(FullScreenFailure{"noDisplayImage", true, false},
                                           FullScreenFailure{"noPNG", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionScreenshotControllerTest, FullScreenAnswerIsDroppedOnceTheControllerIsGone)
{
    session().captureFullScreen([this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
        results.push_back({result, rect});
    });
    executor.runAll();
    controller.reset();
    mainQueue->runPending();
    EXPECT_TRUE(results.empty());
}

} // namespace tulvo::region_screenshot_controller_testing
