#include "livetext/TextRegionDetector.h"

#include "LiveTextTesting.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::testing {

class TextRegionDetectorTest : public ::testing::Test {
protected:
    using Regions = TextRegionDetector::Regions;

    TextRegionDetectorTest()
    {
        recognizer->setLines(100, {RecognizedLine{u"Invoice"_qs, firstBox, 0.9f}});
        // Every line counts, however unsure the recognizer was of it.
        recognizer->setLines(200, {RecognizedLine{u"Total"_qs, secondBoxes[0], 0.9f},
                                   RecognizedLine{u"~"_qs, secondBoxes[1], 0.05f}});
    }

    void drain()
    {
        do {
            queue.runPending();
        } while (background.runNext());
    }

    std::function<void(Regions)> recording()
    {
        return [this](Regions regions) { reports.push_back(std::move(regions)); };
    }

    const QRectF firstBox{0.1, 0.7, 0.5, 0.1};
    const Regions secondBoxes{QRectF(0.2, 0.2, 0.3, 0.05), QRectF(0.9, 0.9, 0.01, 0.01)};
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::shared_ptr<const ImageAnalysisEngine> engine =
        std::make_shared<ImageAnalysisEngine>(recognizer, nullptr);
    ManualMainQueue queue{std::make_shared<ManualClock>()};
    ManualExecutor background;
    TextRegionDetector detector{engine, queue, background};
    std::vector<Regions> reports;
};

TEST_F(TextRegionDetectorTest, ReportsAnEmptyListAtOnceAndTheRegionsLater)
{
    detector.detect(live_text_testing::imageOfWidth(200), recording());
    ASSERT_EQ(reports, std::vector<Regions>{Regions{}}) << "before detect returns";
    queue.runPending();
    ASSERT_TRUE(background.runNext());
    EXPECT_EQ(reports.size(), 1u) << "regions are reported on the main thread only";
    drain();
    EXPECT_EQ(reports, (std::vector<Regions>{{}, secondBoxes}));
}

TEST_F(TextRegionDetectorTest, ImagesWithoutBitmapOrTextOrRecognition)
{
    struct Case {
        const char* name;
        QImage image;
        bool withRecognition;
        std::vector<Regions> expected;
    };
    const std::vector<Case> cases{
        {"no bitmap: only the first report", QImage(), true, {{}}},
        {"no text: two empty reports", live_text_testing::imageOfWidth(300), true, {{}, {}}},
        {"no recognition: as an image without text", live_text_testing::imageOfWidth(100), false, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        TextRegionDetector subject{c.withRecognition ? engine : nullptr, queue, background};
        subject.detect(c.image, recording());
        drain();
        EXPECT_EQ(reports, c.expected);
    }
}

TEST_F(TextRegionDetectorTest, OfTwoQuickRequestsOnlyTheSecondReportsRegions)
{
    detector.detect(live_text_testing::imageOfWidth(100), recording());
    detector.detect(live_text_testing::imageOfWidth(200), recording());
    EXPECT_EQ(reports, (std::vector<Regions>{{}, {}}));
    drain();
    EXPECT_EQ(reports, (std::vector<Regions>{{}, {}, secondBoxes}));
    EXPECT_EQ(recognizer->lineCalls(), 1);
}

TEST_F(TextRegionDetectorTest, ANewRequestWaitsForTheReplacedWorkAndItsResultIsDropped)
{
    detector.detect(live_text_testing::imageOfWidth(100), recording());
    queue.runPending();
    ASSERT_EQ(background.pending(), 1u);
    detector.detect(live_text_testing::imageOfWidth(200), recording());
    queue.runPending();
    EXPECT_EQ(background.pending(), 1u);
    ASSERT_TRUE(background.runNext());
    queue.runPending();
    EXPECT_EQ(reports, (std::vector<Regions>{{}, {}}));
    drain();
    EXPECT_EQ(reports, (std::vector<Regions>{{}, {}, secondBoxes}));
    EXPECT_EQ(recognizer->lineCalls(), 2);
}

TEST_F(TextRegionDetectorTest, CancellingLeavesOnlyTheFirstEmptyReport)
{
    const int before = detector.generation();
    detector.detect(live_text_testing::imageOfWidth(100), recording());
    queue.runPending();
    detector.cancel();
    EXPECT_EQ(detector.generation(), before + 2);
    drain();
    EXPECT_EQ(reports, std::vector<Regions>{Regions{}});
}

TEST_F(TextRegionDetectorTest, AReleasedDetectorStillReportsItsLastDetection)
{
    auto released = std::make_unique<TextRegionDetector>(engine, queue, background);
    released->detect(live_text_testing::imageOfWidth(100), recording());
    released.reset();
    drain();
    EXPECT_EQ(reports, (std::vector<Regions>{{}, {firstBox}}));
}

} // namespace tulvo::testing
