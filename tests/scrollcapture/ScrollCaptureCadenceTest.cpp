#include "scrollcapture/ScrollCaptureCadence.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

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

} // namespace tulvo
