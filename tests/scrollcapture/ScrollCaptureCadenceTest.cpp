#include "scrollcapture/ScrollCaptureCadence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tulvo {

TEST(ScrollCaptureCadenceTest, StartsFromTheClampedInterval)
{
    struct Case {
        double initial;
        double interval;
    };
    for (const Case& c :
         {Case{1.0 / 24, 1.0 / 24}, Case{0.001, 1.0 / 30}, Case{2.0, 0.125}, Case{0.1, 0.1}}) {
        SCOPED_TRACE(c.initial);
        const ScrollCaptureCadence cadence(c.initial);
        EXPECT_DOUBLE_EQ(cadence.interval, c.interval);
        EXPECT_FALSE(cadence.convertAverage.has_value());
        ASSERT_TRUE(cadence.stitchAverage.has_value());
        EXPECT_DOUBLE_EQ(*cadence.stitchAverage, c.interval / 1.25);
        EXPECT_EQ(cadence.fasterStreak, 0);
    }
}

TEST(ScrollCaptureCadenceTest, ConversionIntervalFollowsTheConversionCost)
{
    ScrollCaptureCadence cadence;
    EXPECT_DOUBLE_EQ(cadence.conversionInterval(), 1.0 / 30);
    cadence.recordConversion(0.06);
    EXPECT_DOUBLE_EQ(cadence.conversionInterval(), 0.075);
    ScrollCaptureCadence slow;
    slow.recordConversion(0.5);
    EXPECT_DOUBLE_EQ(slow.conversionInterval(), 0.125);
    ScrollCaptureCadence fast;
    fast.recordConversion(0.001);
    EXPECT_DOUBLE_EQ(fast.conversionInterval(), 1.0 / 30);
}

TEST(ScrollCaptureCadenceTest, SlowerStitchingRaisesTheIntervalAtOnce)
{
    ScrollCaptureCadence cadence;
    cadence.recordStitch(0.2);
    ASSERT_TRUE(cadence.stitchAverage.has_value());
    EXPECT_NEAR(*cadence.stitchAverage, 0.075, 1e-12);
    EXPECT_NEAR(cadence.interval, 0.09375, 1e-12);
    EXPECT_EQ(cadence.fasterStreak, 0);
}

TEST(ScrollCaptureCadenceTest, FasterWorkLowersTheIntervalOnlyOnTheFourthReading)
{
    ScrollCaptureCadence cadence(0.125);
    // Stitch average 0.1 -> 0.08, 0.065, 0.05375, 0.0453125: targets 0.1, 0.08125, 0.0671875, 0.056640625.
    for (int reading = 1; reading <= 3; ++reading) {
        cadence.recordStitch(0.02);
        EXPECT_DOUBLE_EQ(cadence.interval, 0.125) << reading;
        EXPECT_EQ(cadence.fasterStreak, reading);
    }
    cadence.recordStitch(0.02);
    EXPECT_NEAR(cadence.interval, 0.056640625, 1e-12);
    EXPECT_EQ(cadence.fasterStreak, 0);
}

TEST(ScrollCaptureCadenceTest, AReadingNearTheIntervalRestartsTheCount)
{
    ScrollCaptureCadence cadence(0.125);
    cadence.recordStitch(0.02);
    cadence.recordStitch(0.02);
    ASSERT_EQ(cadence.fasterStreak, 2);
    // The larger average is now the conversion's 0.095: target 0.11875, within [0.1125, 0.125].
    cadence.recordConversion(0.095);
    EXPECT_EQ(cadence.fasterStreak, 0);
    EXPECT_DOUBLE_EQ(cadence.interval, 0.125);
}

TEST(ScrollCaptureCadenceTest, ConversionAndStitchingShareTheLargerCost)
{
    ScrollCaptureCadence cadence;
    // The conversion is the larger cost: 1.25 x 0.08 = 0.1.
    cadence.recordConversion(0.08);
    EXPECT_NEAR(cadence.interval, 0.1, 1e-12);
    // A cheap stitch does not lower it: the conversion still costs more.
    cadence.recordStitch(0.001);
    EXPECT_NEAR(cadence.interval, 0.1, 1e-12);
    EXPECT_EQ(cadence.fasterStreak, 0);
}

TEST(ScrollCaptureCadenceTest, IntervalsStayWithinTheirBoundsWhateverTheSamples)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> seconds(-0.05, 1.0);
    std::bernoulli_distribution conversion(0.5);
    ScrollCaptureCadence cadence;
    for (int i = 0; i < 2000; ++i) {
        if (conversion(random))
            cadence.recordConversion(seconds(random));
        else
            cadence.recordStitch(seconds(random));
        ASSERT_GE(cadence.interval, ScrollCaptureCadence::fastestInterval) << i;
        ASSERT_LE(cadence.interval, ScrollCaptureCadence::slowestInterval) << i;
        ASSERT_GE(cadence.conversionInterval(), ScrollCaptureCadence::fastestInterval) << i;
        ASSERT_LE(cadence.conversionInterval(), ScrollCaptureCadence::slowestInterval) << i;
    }
}

TEST(ScrollCaptureCadenceTest, NonPositiveOrMissingCostsEnterTheAverageButMoveNothing)
{
    ScrollCaptureCadence cadence;
    cadence.interval = 0.1;
    cadence.fasterStreak = 2;
    // 1/30 + 0.25 x (-1 - 1/30) is below zero; no conversion average yet.
    cadence.recordStitch(-1.0);
    ASSERT_TRUE(cadence.stitchAverage.has_value());
    EXPECT_LT(*cadence.stitchAverage, 0);
    EXPECT_DOUBLE_EQ(cadence.interval, 0.1);
    EXPECT_EQ(cadence.fasterStreak, 2);
    cadence.recordConversion(0.0);
    ASSERT_TRUE(cadence.convertAverage.has_value());
    EXPECT_DOUBLE_EQ(*cadence.convertAverage, 0.0);
    EXPECT_DOUBLE_EQ(cadence.interval, 0.1);
    EXPECT_EQ(cadence.fasterStreak, 2);

    ScrollCaptureCadence unknown;
    const ScrollCaptureCadence before = unknown;
    unknown.recordStitch(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(unknown.interval, before.interval);
    EXPECT_EQ(unknown.fasterStreak, before.fasterStreak);
}

TEST(ScrollFramePacingTest, GateIsHalfAPeriodShortOfTheWholePeriodsOfTheInterval)
{
    struct Case {
        double conversionInterval;
        double gate;
    };
    for (const Case& c : {Case{1.0 / 30, 1.0 / 60}, Case{0.05, 0.05}, Case{0.125, 0.35 / 3},
                          // Within 0.15 of a period above one whole period: that period.
                          Case{1.14 / 30, 1.0 / 60}, Case{1.16 / 30, 0.05}, Case{0.0, 1.0 / 60}}) {
        SCOPED_TRACE(c.conversionInterval);
        EXPECT_NEAR(ScrollFramePacing::gate(c.conversionInterval), c.gate, 1e-12);
    }
    EXPECT_NEAR(ScrollFramePacing::gate(0.125), 0.1167, 5e-5);
}

namespace scroll_settle_grid_test {

// A BGRA frame of one grey level with a row stride wider than its pixels.
struct Frame {
    int width;
    int height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;

    Frame(int w, int h, std::uint8_t level) : width(w), height(h), stride(std::size_t(w) * 4 + 12)
    {
        bytes.assign(stride * std::size_t(h), level);
    }
    void setGreen(int x, int y, std::uint8_t value)
    {
        bytes[std::size_t(y) * stride + std::size_t(x) * 4 + 1] = value;
    }
    std::optional<ScrollSettleGrid> grid() const
    {
        return ScrollSettleGrid::sample(bytes.data(), width, height, stride);
    }
};

// The pixel the grid reads for cell (i, j) of a frame.
int gridRow(const Frame& frame, int i)
{
    return (frame.height - 1) * i / 23;
}
int gridColumn(const Frame& frame, int j)
{
    return (frame.width - 1) * j / 23;
}

} // namespace scroll_settle_grid_test

using scroll_settle_grid_test::Frame;

TEST(ScrollSettleGridTest, SamplesTheGreenByteOnAnEvenGridWithTheEdgesIncluded)
{
    Frame frame(101, 57, 40);
    frame.setGreen(0, 0, 1);
    frame.setGreen(100, 56, 2);
    frame.setGreen(scroll_settle_grid_test::gridColumn(frame, 5), scroll_settle_grid_test::gridRow(frame, 7),
                   3);
    // Blue and red bytes are never read.
    frame.bytes[0] = 200;
    frame.bytes[2] = 200;
    const auto grid = frame.grid();
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->cells[0], 1);
    EXPECT_EQ(grid->cells[23 * 24 + 23], 2);
    EXPECT_EQ(grid->cells[7 * 24 + 5], 3);
    EXPECT_EQ(grid->cells[1], 40);
}

TEST(ScrollSettleGridTest, FramesSmallerThanTheGridAreNotMeasured)
{
    EXPECT_FALSE(Frame(23, 100, 0).grid().has_value());
    EXPECT_FALSE(Frame(100, 23, 0).grid().has_value());
    EXPECT_TRUE(Frame(24, 24, 0).grid().has_value());
    const Frame frame(30, 30, 0);
    EXPECT_FALSE(ScrollSettleGrid::sample(frame.bytes.data(), 30, 30, 30 * 4 - 1).has_value());
    EXPECT_FALSE(ScrollSettleGrid::sample(nullptr, 30, 30, 30 * 4).has_value());
}

TEST(ScrollSettleGridTest, SevenChangedCellsMakeAChangeAndSixDoNot)
{
    struct Case {
        int cells;
        int delta;
        bool changed;
    };
    for (const Case& c : {Case{6, 100, false}, Case{7, 100, true}, Case{24 * 24, 8, false}, Case{7, 9, true},
                          Case{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells by " << c.delta);
        Frame before(64, 48, 100);
        Frame after = before;
        for (int k = 0; k < c.cells; ++k) {
            const int i = k / 24;
            const int j = k % 24;
            after.setGreen(scroll_settle_grid_test::gridColumn(after, j),
                           scroll_settle_grid_test::gridRow(after, i), std::uint8_t(100 + c.delta));
        }
        const auto first = before.grid();
        const auto second = after.grid();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(second->changedFrom(*first), c.changed);
        EXPECT_EQ(second->changedCells(*first), c.delta > 8 ? c.cells : 0);
    }
}

} // namespace tulvo
