#include "livetext/LiveTextImageAnalyzer.h"

#include "LiveTextTesting.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageSupport.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace tulvo::testing {

namespace live_text_analyzer_test {

RecognizedLine line(const char* text, QRectF box = {0.1, 0.5, 0.8, 0.1})
{
    return RecognizedLine{QString::fromUtf8(text), box, 0.9f};
}

ImageAnalysis shown(const char* text)
{
    return ImageAnalysis{{line(text)}, {}};
}

} // namespace live_text_analyzer_test

class LiveTextImageAnalyzerTest : public ::testing::Test {
protected:
    LiveTextImageAnalyzerTest()
    {
        recognizer->setLines(100, {live_text_analyzer_test::line("first image")});
        recognizer->setLines(200, {live_text_analyzer_test::line("second image")});
    }

    // Runs the main queue and the background work until neither has anything left.
    void drain()
    {
        do {
            queue.runPending();
        } while (background.runNext());
    }

    std::optional<QString> shownText() const
    {
        if (!overlay->analysis()) return std::nullopt;
        if (overlay->analysis()->lines.empty()) return QString();
        return overlay->analysis()->lines.front().text;
    }

    std::function<void()> counting(int& calls)
    {
        return [&calls] { ++calls; };
    }

    QApplication* app = widgetApplication();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::shared_ptr<FakeCodeDetector> codes = std::make_shared<FakeCodeDetector>();
    std::shared_ptr<const ImageAnalysisEngine> engine =
        std::make_shared<ImageAnalysisEngine>(recognizer, codes);
    ManualMainQueue queue{std::make_shared<ManualClock>()};
    ManualExecutor background;
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    std::unique_ptr<ImageAnalysisOverlayView> overlay = std::make_unique<ImageAnalysisOverlayView>(*texts);
    LiveTextImageAnalyzer analyzer{engine, queue, background};
    QImage first = live_text_testing::imageOfWidth(100);
    QImage second = live_text_testing::imageOfWidth(200);
};

TEST_F(LiveTextImageAnalyzerTest, TheOverlayIsEmptiedAtOnceAndGetsTheAnalysisWhenTheWorkIsDone)
{
    overlay->setAnalysis(live_text_analyzer_test::shown("previous image"));
    int analysed = 0;
    analyzer.analyze(first, overlay.get(), counting(analysed));

    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(background.pending(), 0u) << "the work starts as a task of its own, not inside analyze";
    queue.runPending();
    ASSERT_EQ(background.pending(), 1u);
    ASSERT_TRUE(background.runNext());
    EXPECT_EQ(shownText(), std::nullopt) << "the result is applied on the main thread only";
    queue.runPending();
    EXPECT_EQ(shownText(), u"first image"_qs);
    EXPECT_EQ(analysed, 1);
    drain();
    EXPECT_EQ(analysed, 1);
}

TEST_F(LiveTextImageAnalyzerTest, OfTwoQuickRequestsOnlyTheSecondIsAnalysedAndShown)
{
    int firstCalls = 0;
    int secondCalls = 0;
    analyzer.analyze(first, overlay.get(), counting(firstCalls));
    analyzer.analyze(second, overlay.get(), counting(secondCalls));
    drain();

    EXPECT_EQ(recognizer->lineCalls(), 1) << "the replaced request never started its work";
    EXPECT_EQ(shownText(), u"second image"_qs);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(LiveTextImageAnalyzerTest, ANewRequestWaitsUntilTheReplacedWorkHasWoundDown)
{
    int firstCalls = 0;
    int secondCalls = 0;
    analyzer.analyze(first, overlay.get(), counting(firstCalls));
    queue.runPending();
    ASSERT_EQ(background.pending(), 1u); // the first analysis is working

    analyzer.analyze(second, overlay.get(), counting(secondCalls));
    queue.runPending();
    EXPECT_EQ(background.pending(), 1u) << "two analyses of one analyzer never work side by side";

    ASSERT_TRUE(background.runNext()); // the first finishes its work ...
    queue.runPending();                // ... its result is dropped and the second starts
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(firstCalls, 0);
    ASSERT_EQ(background.pending(), 1u);

    drain();
    EXPECT_EQ(shownText(), u"second image"_qs);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(recognizer->lineCalls(), 2);
}

TEST_F(LiveTextImageAnalyzerTest, ClearingRemovesTheAnalysisAndDropsTheOneUnderWay)
{
    int analysed = 0;
    analyzer.analyze(first, overlay.get(), counting(analysed));
    drain();
    ASSERT_EQ(shownText(), u"first image"_qs);

    const int before = analyzer.generation();
    analyzer.clear(overlay.get());
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(analyzer.generation(), before + 1);

    analyzer.analyze(second, overlay.get(), counting(analysed));
    queue.runPending(); // working
    analyzer.clear(overlay.get());
    drain();
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(analysed, 1);
}

TEST_F(LiveTextImageAnalyzerTest, CancellingDropsTheWorkUnderWayButKeepsWhatIsShown)
{
    int analysed = 0;
    analyzer.analyze(first, overlay.get(), counting(analysed));
    drain();
    const int before = analyzer.generation();
    analyzer.cancel();
    EXPECT_EQ(analyzer.generation(), before + 1);
    EXPECT_EQ(shownText(), u"first image"_qs);

    analyzer.analyze(second, overlay.get(), counting(analysed));
    queue.runPending();
    analyzer.cancel();
    drain();
    EXPECT_EQ(shownText(), std::nullopt)
        << "the new request removed the old analysis; the cancelled one adds none";
    EXPECT_EQ(analysed, 1);
}

TEST_F(LiveTextImageAnalyzerTest, WithoutImageAnalysisNothingChanges)
{
    LiveTextImageAnalyzer unsupported{nullptr, queue, background};
    overlay->setAnalysis(live_text_analyzer_test::shown("shown before"));
    int analysed = 0;
    unsupported.analyze(first, overlay.get(), counting(analysed));
    drain();

    EXPECT_EQ(unsupported.generation(), 0);
    EXPECT_EQ(shownText(), u"shown before"_qs);
    EXPECT_EQ(recognizer->lineCalls(), 0);
    EXPECT_EQ(analysed, 0);

    // Clearing does not depend on analysis being available.
    unsupported.clear(overlay.get());
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(unsupported.generation(), 1);
}

TEST_F(LiveTextImageAnalyzerTest, AResultIsDroppedWhenTheAnalyzerOrTheOverlayIsGone)
{
    int analysed = 0;
    auto shortLived = std::make_unique<LiveTextImageAnalyzer>(engine, queue, background);
    shortLived->analyze(first, overlay.get(), counting(analysed));
    queue.runPending();
    shortLived.reset(); // releasing does not cancel; the task finds the analyzer gone
    drain();
    EXPECT_EQ(recognizer->lineCalls(), 1);
    EXPECT_EQ(shownText(), std::nullopt);

    analyzer.analyze(second, overlay.get(), counting(analysed));
    queue.runPending();
    overlay.reset();
    drain();
    EXPECT_EQ(analysed, 0);
}

TEST_F(LiveTextImageAnalyzerTest, AnImageThatCannotBeAnalysedLeavesTheOverlayEmpty)
{
    int analysed = 0;
    analyzer.analyze(QImage(), overlay.get(), counting(analysed));
    drain();
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(analysed, 0);

    // The failed request does not hold up the next.
    analyzer.analyze(first, overlay.get(), counting(analysed));
    drain();
    EXPECT_EQ(shownText(), u"first image"_qs);
}

TEST_F(LiveTextImageAnalyzerTest, TheApplicationsEngineDecidesWhetherAnalysisIsSupported)
{
    const LiveTextImageSupport unsupported;
    EXPECT_FALSE(unsupported.isSupported());
    LiveTextImageAnalyzer withoutEngine(unsupported, queue, background);
    withoutEngine.analyze(first, overlay.get());
    EXPECT_EQ(withoutEngine.generation(), 0);

    const LiveTextImageSupport supported(engine);
    EXPECT_TRUE(supported.isSupported());
    EXPECT_EQ(supported.engine(), engine);
    LiveTextImageAnalyzer withEngine(supported, queue, background);
    withEngine.cancel();
    withEngine.analyze(first, overlay.get());
    EXPECT_EQ(withEngine.generation(), 2);
    withEngine.cancel(); // nothing of this test may reach the overlay later
}

TEST(ImageAnalysisEngine, FindsTextAndCodesAndLeavesOutTextReadInsideACode)
{
    auto recognizer = std::make_shared<FakeTextRecognizer>();
    auto codes = std::make_shared<FakeCodeDetector>();
    const DetectedCode code{u"https://example.org/menu"_qs, u"QRCode"_qs, QRectF(0.5, 0.1, 0.4, 0.4)};
    const RecognizedLine caption{u"Scan for the menu"_qs, QRectF(0.1, 0.8, 0.8, 0.1), 0.95f};
    const RecognizedLine noise{u"#%ll"_qs, QRectF(0.55, 0.2, 0.3, 0.1), 0.2f};
    // A line that only reaches into the code's area is text of its own.
    const RecognizedLine beside{u"Table 4"_qs, QRectF(0.05, 0.25, 0.5, 0.1), 0.9f};
    recognizer->setLines(300, {caption, noise, beside});
    codes->setCodes(300, {code});

    const ImageAnalysisEngine withCodes(recognizer, codes);
    const auto analysis = withCodes.analyze(live_text_testing::imageOfWidth(300));
    ASSERT_TRUE(analysis.has_value());
    EXPECT_EQ(analysis->lines, (std::vector<RecognizedLine>{caption, beside}));
    EXPECT_EQ(analysis->codes, std::vector<DetectedCode>{code});
    EXPECT_EQ(withCodes.textRegions(live_text_testing::imageOfWidth(300)),
              (std::vector<QRectF>{caption.normalizedBox, noise.normalizedBox, beside.normalizedBox}))
        << "text regions are every line, unfiltered";

    const ImageAnalysisEngine textOnly(recognizer, nullptr);
    EXPECT_EQ(textOnly.analyze(live_text_testing::imageOfWidth(300))->lines.size(), 3u);
    EXPECT_EQ(withCodes.analyze(QImage()), std::nullopt);
}

TEST(LiveTextImageAnalyzerThreads, WorksOffTheMainThreadAndAppliesOnIt)
{
    widgetApplication();
    auto recognizer = std::make_shared<FakeTextRecognizer>();
    recognizer->setLines(50, {live_text_analyzer_test::line("on a worker")});
    std::atomic<QThread*> recognizedOn = nullptr;
    recognizer->setOnRecognize([&] { recognizedOn = QThread::currentThread(); });
    const auto texts = shippedLocalization();
    ImageAnalysisOverlayView overlay(*texts);
    QtMainQueue mainQueue(std::make_shared<ManualClock>());
    ThreadPoolExecutor executor(2, "test.pool");
    LiveTextImageAnalyzer analyzer{std::make_shared<ImageAnalysisEngine>(recognizer, nullptr), mainQueue,
                                   executor};
    QThread* calledOn = nullptr;
    analyzer.analyze(live_text_testing::imageOfWidth(50), &overlay,
                     [&] { calledOn = QThread::currentThread(); });

    const QDeadlineTimer deadline(10'000);
    while (!calledOn && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(calledOn, nullptr);
    EXPECT_EQ(calledOn, QThread::currentThread());
    EXPECT_NE(recognizedOn.load(), nullptr);
    EXPECT_NE(recognizedOn.load(), QThread::currentThread());
    ASSERT_TRUE(overlay.analysis().has_value());
    EXPECT_EQ(overlay.analysis()->lines.front().text, u"on a worker"_qs);
}

} // namespace tulvo::testing
