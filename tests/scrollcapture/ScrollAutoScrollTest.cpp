#include "scrollcapture/ScrollAutoScroll.h"

#include <gtest/gtest.h>

using namespace tulvo;

namespace scroll_auto_scroll_test {

using Next = ScrollAutoScroll::Next;

TEST(ScrollAutoScroll, ACalibrationStepSizesTheNextStepFromTheMeasuredLines)
{
    ScrollAutoScroll loop;
    EXPECT_EQ(loop.stepLines(1000), 3);
    // 3 lines moved 60 pixels: 20 pixels a line, so 1000 x 0.45 / 20 = 22.5, rounded away from zero.
    EXPECT_EQ(loop.moved(60, 3, 1000), Next::step);
    EXPECT_DOUBLE_EQ(loop.pixelsPerLine, 20);
    EXPECT_EQ(loop.stepLines(1000), 23);
    // Later measurements blend in at 0.3.
    loop.moved(23 * 30, 23, 1000);
    EXPECT_DOUBLE_EQ(loop.pixelsPerLine, 0.3 * 30 + 0.7 * 20);
    // Implausible measurements leave the estimate alone; steps stay within 1 ... 300 lines.
    const double before = loop.pixelsPerLine;
    loop.moved(401 * 3, 3, 100000);
    loop.moved(3, 2, 1000);
    EXPECT_DOUBLE_EQ(loop.pixelsPerLine, before);
    ScrollAutoScroll tiny;
    tiny.pixelsPerLine = 400;
    EXPECT_EQ(tiny.stepLines(100), 1);
    tiny.pixelsPerLine = 2;
    EXPECT_EQ(tiny.stepLines(100000), 300);
}

TEST(ScrollAutoScroll, ThinOverlapsShrinkTheFractionAndCleanStreaksGrowIt)
{
    ScrollAutoScroll loop;
    loop.moved(860, 10, 1000);
    EXPECT_DOUBLE_EQ(loop.fraction, 0.45 * 0.6);
    loop.moved(860, 10, 1000);
    EXPECT_DOUBLE_EQ(loop.fraction, 0.22) << "never below the lower bound";
    for (int step = 0; step < 2; ++step)
        loop.moved(100, 10, 1000);
    EXPECT_DOUBLE_EQ(loop.fraction, 0.22) << "two clean steps are not enough";
    loop.moved(100, 10, 1000);
    EXPECT_DOUBLE_EQ(loop.fraction, 0.27);
    for (int step = 0; step < 30; ++step)
        loop.moved(100, 10, 1000);
    EXPECT_DOUBLE_EQ(loop.fraction, 0.62) << "never above the upper bound";
}

TEST(ScrollAutoScroll, StepsThatMoveNothingCalibrateAgainThenGiveUpOrMeanTheEnd)
{
    // Uncalibrated: 3 lines, then 12, then manual mode.
    ScrollAutoScroll deaf;
    EXPECT_EQ(deaf.stood(std::nullopt), Next::step);
    EXPECT_EQ(deaf.stepLines(1000), 12);
    EXPECT_EQ(deaf.stood(std::nullopt), Next::switchToManual);

    // A movement in between resets the calibration.
    ScrollAutoScroll late;
    late.stood(std::nullopt);
    late.moved(240, 12, 1000);
    EXPECT_FALSE(late.retryCalibration);
    EXPECT_FALSE(late.calibrationRetried);

    // Calibrated: the first still step only counts, the second means the end...
    ScrollAutoScroll bottom;
    bottom.moved(60, 3, 1000);
    EXPECT_EQ(bottom.stood(std::nullopt), Next::step);
    EXPECT_EQ(bottom.stood(std::nullopt), Next::finishAtBottom);
    // ...unless it moved in between; with the scroll bar at its end the first one does.
    ScrollAutoScroll moving;
    moving.moved(60, 3, 1000);
    moving.stood(0.5);
    moving.moved(60, 3, 1000);
    EXPECT_EQ(moving.stood(0.99), Next::step);
    ScrollAutoScroll atEnd;
    atEnd.moved(60, 3, 1000);
    EXPECT_EQ(atEnd.stood(0.995), Next::finishAtBottom);
}

TEST(ScrollAutoScroll, FourUnrecoveredStepsInARowGiveUpAndARecoveryStartsTheCountAgain)
{
    ScrollAutoScroll loop;
    EXPECT_EQ(loop.failed(false), Next::step);
    EXPECT_EQ(loop.failed(false), Next::step);
    EXPECT_EQ(loop.failed(true), Next::step);
    EXPECT_EQ(loop.failedSteps, 0);
    for (int step = 0; step < 3; ++step)
        EXPECT_EQ(loop.failed(false), Next::step);
    EXPECT_EQ(loop.failed(false), Next::switchToManual);
    EXPECT_DOUBLE_EQ(loop.fraction, 0.22);
}

TEST(ScrollAutoScroll, ARecoveryScrollsBackAtMostHalfAgainTheStepInChunksOfFive)
{
    struct Case {
        int lastStep;
        std::vector<int> chunks;
    };
    for (const Case& c : {Case{12, {5, 5, 5, 3}}, Case{3, {4}}, Case{0, {1}}, Case{1, {1}}, Case{7, {5, 5}}})
        EXPECT_EQ(ScrollAutoScroll::recoveryChunks(c.lastStep), c.chunks) << c.lastStep;
    EXPECT_EQ(ScrollAutoScroll::postedChunks(23), (std::vector<int>{5, 5, 5, 5, 3}));
    EXPECT_EQ(ScrollAutoScroll::postedChunks(-7), (std::vector<int>{5, 2}));
    EXPECT_TRUE(ScrollAutoScroll::postedChunks(0).empty());
}

} // namespace scroll_auto_scroll_test
