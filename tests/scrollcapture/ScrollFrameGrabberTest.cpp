#include "scrollcapture/ScrollFrameGrabber.h"

#include "fakes/FakeRegionFrameStreaming.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tulvo;

namespace scroll_frame_grabber_test {

// A frame of one green value everywhere, whose first byte (blue of the top-left pixel) names it.
RegionFrame frame(std::uint8_t name, double timestamp, int width = 40, int height = 30,
                  std::uint8_t green = 100)
{
    RegionFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytesPerRow = width * 4;
    frame.timestamp = timestamp;
    frame.pixels.resize(static_cast<std::size_t>(frame.bytesPerRow) * height);
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
        frame.pixels[i] = 10;
        frame.pixels[i + 1] = green;
        frame.pixels[i + 2] = 30;
        frame.pixels[i + 3] = 255;
    }
    frame.pixels[0] = name;
    return frame;
}

// The frame with the green value of `cells` settle-grid cells (counted along the first grid row, then
// the next) moved by `delta`.
RegionFrame withChangedCells(RegionFrame frame, int cells, int delta)
{
    const int side = ScrollFrameGrabber::kSettleGridSide;
    for (int cell = 0; cell < cells; ++cell) {
        const int i = cell / side;
        const int j = cell % side;
        const int y = (frame.height - 1) * i / (side - 1);
        const int x = (frame.width - 1) * j / (side - 1);
        auto& green = frame.pixels[static_cast<std::size_t>(y * frame.bytesPerRow + x * 4 + 1)];
        green = static_cast<std::uint8_t>(green + delta);
    }
    return frame;
}

std::uint8_t nameOf(const ScrollImageRef& image)
{
    return image ? image->bytes.at(0) : 0;
}

const CaptureScreen kScreen{7, QString(), QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720), 1.0, true};

} // namespace scroll_frame_grabber_test

class ScrollFrameGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grabber = ScrollFrameGrabber::create(QRectF(100, 50, 40, 30), {scroll_frame_grabber_test::kScreen},
                                             streaming, clock);
        ASSERT_TRUE(grabber);
        ASSERT_TRUE(grabber->prepare());
    }
    void TearDown() override
    {
        grabber.reset();
        clock->close();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeRegionFrameStreaming streaming;
    std::unique_ptr<ScrollFrameGrabber> grabber;
};

TEST(ScrollFrameGrabberGeometry, TakesTheFirstScreenTheRegionTouchesClippedToIt)
{
    const CaptureScreen left{1, u"L"_qs, QRect(0, 0, 1000, 800), QRect(0, 0, 2000, 1600), 2.0, true};
    const CaptureScreen right{2, u"R"_qs, QRect(1000, 0, 1280, 720), QRect(2000, 0, 1280, 720), 1.0, false};
    struct Case {
        const char* name;
        QRectF region;
        std::vector<CaptureScreen> screens;
        std::optional<std::uint32_t> displayID;
        QRectF source;
        QSize output;
        QRect pixels;
    };
    const Case cases[] = {
        {"inside",
         QRectF(10, 20, 300, 200),
         {left, right},
         1,
         QRectF(10, 20, 300, 200),
         {600, 400},
         QRect(20, 40, 600, 400)},
        {"second screen, relative to it",
         QRectF(1100, 100, 50, 60),
         {left, right},
         2,
         QRectF(100, 100, 50, 60),
         {50, 60},
         QRect(2100, 100, 50, 60)},
        {"straddling: the first listed screen wins",
         QRectF(900, 100, 300, 50),
         {left, right},
         1,
         QRectF(900, 100, 100, 50),
         {200, 100},
         QRect(1800, 200, 200, 100)},
        {"straddling, screens listed the other way",
         QRectF(900, 100, 300, 50),
         {right, left},
         2,
         QRectF(0, 100, 200, 50),
         {200, 50},
         QRect(2000, 100, 200, 50)},
        {"half pixels round away from zero",
         QRectF(10, 10, 10.25, 8.75),
         {left},
         1,
         QRectF(10, 10, 10.25, 8.75),
         {21, 18},
         QRect(20, 20, 21, 18)},
        {"exactly 8 wide",
         QRectF(10, 10, 8, 8),
         {right, left},
         1,
         QRectF(10, 10, 8, 8),
         {16, 16},
         QRect(20, 20, 16, 16)},
        {"part on the first screen too narrow",
         QRectF(995, 100, 300, 50),
         {left, right},
         std::nullopt,
         {},
         {},
         {}},
        {"too low", QRectF(10, 10, 100, 7.5), {left}, std::nullopt, {}, {}, {}},
        {"on no screen", QRectF(5000, 10, 100, 100), {left, right}, std::nullopt, {}, {}, {}},
        {"no screens", QRectF(10, 10, 100, 100), {}, std::nullopt, {}, {}, {}},
    };
    for (const Case& c : cases) {
        FakeRegionFrameStreaming streaming;
        const auto grabber =
            ScrollFrameGrabber::create(c.region, c.screens, streaming, std::make_shared<ManualClock>());
        ASSERT_EQ(grabber != nullptr, c.displayID.has_value()) << c.name;
        if (!grabber) continue;
        EXPECT_EQ(grabber->displayID(), *c.displayID) << c.name;
        EXPECT_EQ(grabber->sourceRectPoints(), c.source) << c.name;
        EXPECT_EQ(QSize(grabber->outputWidth(), grabber->outputHeight()), c.output) << c.name;
        EXPECT_EQ(grabber->sourcePixels(), c.pixels) << c.name;
        EXPECT_TRUE(grabber->prepare()) << c.name;
        EXPECT_EQ(streaming.requests(), (std::vector<FakeRegionFrameStreaming::Request>{{c.pixels, 30}}))
            << c.name;
    }
}

TEST(ScrollFrameGrabberStream, AStreamThatCannotStartIsReportedAtOnce)
{
    FakeRegionFrameStreaming streaming;
    streaming.setFailure(u"no shared memory"_qs);
    auto grabber = ScrollFrameGrabber::create(QRectF(0, 0, 100, 100), {scroll_frame_grabber_test::kScreen},
                                              streaming, std::make_shared<ManualClock>());
    ASSERT_TRUE(grabber);
    const auto started = grabber->prepare();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), u"no shared memory"_qs);
    EXPECT_FALSE(grabber->isStreaming());
    EXPECT_FALSE(streaming.isRunning());
}

TEST_F(ScrollFrameGrabberTest, StopEndsTheStreamAndNoFrameIsTakenAfterIt)
{
    EXPECT_TRUE(grabber->isStreaming());
    EXPECT_TRUE(streaming.endByItself(u"display gone"_qs)); // logged only; the stream object stays
    grabber->stop();
    EXPECT_FALSE(grabber->isStreaming());
    EXPECT_FALSE(streaming.isRunning());
    EXPECT_FALSE(streaming.deliver(scroll_frame_grabber_test::frame(1, 0)));
    EXPECT_EQ(grabber->latestFrame(), nullptr);
    grabber->stop();
    EXPECT_FALSE(grabber->prepare());
}

TEST_F(ScrollFrameGrabberTest, HandsTheNewestFrameOutOnce)
{
    using scroll_frame_grabber_test::frame;
    using scroll_frame_grabber_test::nameOf;
    EXPECT_EQ(grabber->grab(), nullptr);
    EXPECT_EQ(grabber->latestFrame(), nullptr);
    streaming.deliver(frame(1, 0));
    const ScrollImageRef first = grabber->grab();
    ASSERT_TRUE(first);
    EXPECT_EQ(nameOf(first), 1);
    EXPECT_EQ(first->width, 40);
    EXPECT_EQ(first->height, 30);
    EXPECT_EQ(first->order, ScrollPixelOrder::bgra);
    EXPECT_TRUE(first->isValid());
    EXPECT_EQ(grabber->grab(), nullptr);
    EXPECT_EQ(grabber->latestFrame(), first);
    EXPECT_EQ(grabber->latestFrame(), first);
}

TEST_F(ScrollFrameGrabberTest, AFrameThatCannotBeConvertedLeavesTheNewestAsItWas)
{
    using scroll_frame_grabber_test::frame;
    streaming.deliver(frame(1, 0));
    const auto sample = grabber->conversionSample(0);
    ASSERT_TRUE(sample);
    RegionFrame broken = frame(2, 1.0);
    broken.pixels.resize(broken.pixels.size() - 1);
    streaming.deliver(std::move(broken));
    EXPECT_EQ(scroll_frame_grabber_test::nameOf(grabber->grab()), 1);
    EXPECT_EQ(grabber->conversionSample(sample->counter), std::nullopt);
}

TEST(ScrollFrameGrabberPacing, GateFollowsTheConversionInterval)
{
    struct Case {
        double interval;
        int periods;
        double gate;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1.0 / 30, 1, 1.0 / 60},
        {0.05, 2, 0.05},
        {0.125, 4, 3.5 / 30},
        {0.0, 1, 1.0 / 60},
        {-1.0, 1, 1.0 / 60},
        {nan, 1, 1.0 / 60},
        {0.1, 3, 2.5 / 30},
        {0.1 + 0.1 / 30, 3, 2.5 / 30},
        {0.1 + 0.2 / 30, 4, 3.5 / 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollFrameGrabber::periodsPerConversion(c.interval), c.periods) << c.interval;
        EXPECT_NEAR(ScrollFrameGrabber::pacingGate(c.interval), c.gate, 1e-12) << c.interval;
    }
    EXPECT_NEAR(ScrollFrameGrabber::pacingGate(0.125), 0.1167, 1e-4);
}

TEST_F(ScrollFrameGrabberTest, EveryFrameAtThirtyAFrameIsConvertedAtTheShortestInterval)
{
    for (int i = 0; i < 5; ++i) {
        streaming.deliver(scroll_frame_grabber_test::frame(static_cast<std::uint8_t>(i + 1), i / 30.0));
        ASSERT_EQ(scroll_frame_grabber_test::nameOf(grabber->grab()), i + 1);
    }
    EXPECT_EQ(grabber->conversionSample(0)->counter, 5u);
    EXPECT_EQ(clock->pendingWorkCount(), 0);
}

TEST_F(ScrollFrameGrabberTest, TheGateHoldsFramesBackAndALaterFrameReplacesTheHeldOne)
{
    using scroll_frame_grabber_test::frame;
    using scroll_frame_grabber_test::nameOf;
    grabber->setConversionInterval(0.05);
    streaming.deliver(frame(1, 0));
    streaming.deliver(frame(2, 1 / 30.0)); // within the 0.05 s gate: held
    EXPECT_EQ(nameOf(grabber->grab()), 1);
    streaming.deliver(frame(3, 2 / 30.0)); // past the gate: converted, the held one dropped
    EXPECT_EQ(nameOf(grabber->grab()), 3);
    clock->advance(ScrollFrameGrabber::kTrailingFlushDelay);
    EXPECT_EQ(grabber->grab(), nullptr);
    EXPECT_EQ(grabber->conversionSample(0)->counter, 2u);
}

TEST_F(ScrollFrameGrabberTest, TheLastFrameOfABurstIsFlushedAfterAll)
{
    using scroll_frame_grabber_test::frame;
    grabber->setConversionInterval(0.125);
    streaming.deliver(frame(1, 0));
    streaming.deliver(frame(2, 1 / 30.0));
    streaming.deliver(frame(3, 2 / 30.0));
    EXPECT_EQ(scroll_frame_grabber_test::nameOf(grabber->grab()), 1);
    clock->advance(ScrollFrameGrabber::kTrailingFlushDelay - 0.001);
    EXPECT_EQ(grabber->grab(), nullptr);
    clock->advance(0.001);
    EXPECT_EQ(scroll_frame_grabber_test::nameOf(grabber->grab()), 3);
    EXPECT_EQ(grabber->conversionSample(1)->counter, 2u);
}

TEST_F(ScrollFrameGrabberTest, AHeldFrameFollowsTheModeInForceWhenItIsFlushed)
{
    using scroll_frame_grabber_test::frame;
    grabber->setConversionInterval(0.125);
    streaming.deliver(frame(1, 0));
    const auto sample = grabber->conversionSample(0);
    streaming.deliver(frame(2, 1 / 30.0));
    grabber->setConvertsOnDemand(true);
    clock->advance(ScrollFrameGrabber::kTrailingFlushDelay);
    // Kept, not converted: no conversion is counted, and the next grab converts it.
    EXPECT_EQ(grabber->conversionSample(sample->counter), std::nullopt);
    EXPECT_EQ(scroll_frame_grabber_test::nameOf(grabber->grab()), 2);
}

TEST_F(ScrollFrameGrabberTest, OnDemandKeepsOnlyTheNewestFrameAndCountsNoConversion)
{
    using scroll_frame_grabber_test::frame;
    grabber->setConvertsOnDemand(true);
    EXPECT_TRUE(grabber->convertsOnDemand());
    streaming.deliver(frame(1, 0));
    streaming.deliver(frame(2, 0.01));
    EXPECT_EQ(grabber->conversionSample(0), std::nullopt);
    EXPECT_EQ(scroll_frame_grabber_test::nameOf(grabber->latestFrame()), 2);
    EXPECT_EQ(grabber->grab(), nullptr);
    streaming.deliver(frame(3, 0.02));
    EXPECT_EQ(scroll_frame_grabber_test::nameOf(grabber->grab()), 3);
    EXPECT_EQ(scroll_frame_grabber_test::nameOf(grabber->latestFrame()), 3);
    EXPECT_EQ(clock->pendingWorkCount(), 0);
}

TEST_F(ScrollFrameGrabberTest, ConversionSamplesAnswerOnlyANewCounter)
{
    EXPECT_EQ(grabber->conversionSample(0), std::nullopt);
    streaming.deliver(scroll_frame_grabber_test::frame(1, 0));
    const auto sample = grabber->conversionSample(0);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->counter, 1u);
    EXPECT_GE(sample->seconds, 0.0);
    EXPECT_EQ(grabber->conversionSample(1), std::nullopt);
}

TEST_F(ScrollFrameGrabberTest, SettleStateBeforeAndAfterTheFirstFrame)
{
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(grabber->settleState(), (ScrollFrameGrabber::SettleState{0, infinity, infinity, 0, 0}));
    // A frame of one colour, as a window shows before it has drawn itself.
    streaming.deliver(scroll_frame_grabber_test::frame(1, 0));
    clock->advance(0.5);
    EXPECT_EQ(grabber->settleState(), (ScrollFrameGrabber::SettleState{0, 0.5, 0.5, 1, 0, true}));
    // Samples more than the cell tolerance apart show more than a background; within it, not.
    for (const auto& [delta, uniform] : {std::pair{9, false}, std::pair{8, true}}) {
        SCOPED_TRACE(delta);
        streaming.deliver(
            scroll_frame_grabber_test::withChangedCells(scroll_frame_grabber_test::frame(1, 0), 1, delta));
        EXPECT_EQ(grabber->settleState().uniform, uniform);
    }
}

TEST_F(ScrollFrameGrabberTest, SevenChangedCellsAreAChangeSixAreQuiet)
{
    using scroll_frame_grabber_test::frame;
    using scroll_frame_grabber_test::withChangedCells;
    struct Step {
        int cells;
        int delta;
        bool change;
    };
    // Each frame is compared with the one before it, so the changes alternate in sign.
    const Step steps[] = {
        {6, 50, false}, {7, 50, true}, {7, -50, true}, {24, 8, false}, {24, 9, true}, {0, 0, false},
    };
    streaming.deliver(frame(1, 0));
    RegionFrame previous = frame(1, 0);
    int quiet = 0;
    std::uint64_t changes = 0;
    double changedAt = clock->uptime();
    for (const Step& step : steps) {
        clock->advance(0.1);
        RegionFrame next = withChangedCells(previous, step.cells, step.delta);
        // Cells changed by a step stay changed in the next one's base; only the difference counts.
        streaming.deliver(next);
        previous = next;
        quiet = step.change ? 0 : quiet + 1;
        if (step.change) {
            ++changes;
            changedAt = clock->uptime();
        }
        const auto state = grabber->settleState();
        EXPECT_EQ(state.quietFrames, quiet) << step.cells << " by " << step.delta;
        EXPECT_EQ(state.changeCount, changes) << step.cells << " by " << step.delta;
        EXPECT_DOUBLE_EQ(state.sinceLastChange, clock->uptime() - changedAt);
        EXPECT_EQ(state.sinceLastFrame, 0.0);
    }
    EXPECT_EQ(grabber->settleState().frameCount, std::size(steps) + 1);
}

TEST_F(ScrollFrameGrabberTest, FramesSmallerThanTheGridAreNeverMeasured)
{
    using scroll_frame_grabber_test::frame;
    const double infinity = std::numeric_limits<double>::infinity();
    streaming.deliver(frame(1, 0, 23, 100));
    streaming.deliver(frame(2, 0.1, 100, 23, 200));
    EXPECT_EQ(grabber->settleState(), (ScrollFrameGrabber::SettleState{0, infinity, infinity, 0, 0}));
    // They are still frames, though.
    EXPECT_EQ(scroll_frame_grabber_test::nameOf(grabber->grab()), 2);
}
