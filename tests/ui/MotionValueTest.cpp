#include "ui/MotionValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tulvo {
namespace motion_value_test {

// Steps `value` in 60 Hz frames for `seconds`; the largest value seen.
double run(MotionValue& value, double seconds)
{
    double peak = value.value();
    for (double t = 0; t < seconds; t += 1.0 / 60) {
        value.advance(1.0 / 60);
        peak = std::max(peak, value.value());
    }
    return peak;
}

TEST(MotionValue, SpringsArriveWithinAFewResponsesAndOvershootOnlyWhenUnderdamped)
{
    struct Case {
        SpringCurve curve;
        double maxOvershoot;
    };
    for (const Case& c : {Case{{0.22, 0.85}, 0.02}, Case{{0.16, 0.85}, 0.02}, Case{{0.3, 1.0}, 1e-9},
                          Case{{0.3, 0.5}, 0.25}}) {
        SCOPED_TRACE(::testing::Message() << c.curve.response << "/" << c.curve.dampingFraction);
        MotionValue value(0);
        value.animateTo(1, c.curve);
        EXPECT_TRUE(value.isMoving());
        value.advance(c.curve.response / 4);
        EXPECT_GT(value.value(), 0.05) << "moving early";
        EXPECT_LT(value.value(), 1.0) << "not there at once";
        const double peak = run(value, c.curve.response * 6);
        EXPECT_LE(peak, 1.0 + c.maxOvershoot);
        EXPECT_FALSE(value.isMoving());
        EXPECT_EQ(value.value(), 1.0);
    }
}

TEST(MotionValue, EaseOutCoversMostOfTheWayInTheFirstHalfAndEndsOnTime)
{
    MotionValue value(10);
    value.animateTo(20, EaseOutCurve{0.12});
    value.advance(0.06);
    EXPECT_GT(value.value(), 17.5); // 1 - 0.5³ of the way
    EXPECT_LT(value.value(), 20);
    value.advance(0.06);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(value.value(), 20);
}

TEST(MotionValue, ReaimingKeepsTheSpeedAndJumpingStopsAtOnce)
{
    MotionValue value(0);
    value.animateTo(100, SpringCurve{0.22, 0.85});
    value.advance(0.05);
    const double midway = value.value();
    value.animateTo(0, SpringCurve{0.22, 0.85});
    value.advance(1.0 / 60);
    EXPECT_GT(value.value(), midway) << "the speed towards 100 carries on for a moment";
    // The same target again does not restart anything.
    value.animateTo(0, SpringCurve{0.22, 0.85});
    EXPECT_TRUE(value.isMoving());
    value.jumpTo(42);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(value.value(), 42);
    value.advance(1);
    EXPECT_EQ(value.value(), 42);
    // A new target equal to where it rests does not start a motion.
    value.animateTo(42, EaseOutCurve{0.1});
    EXPECT_FALSE(value.isMoving());
}

} // namespace motion_value_test
} // namespace tulvo
