#include "platform/x11/XcbFrameThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tulvo::xcb_frame_thread_test {

using namespace std::chrono_literals;
using xcb_support::FrameTurn;
using xcb_support::nextFrameTurn;

TEST(XcbFrameTurnTest, EveryPeriodGetsItsFrameOrCountsAsMissed)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start{1000s};
    struct Case {
        std::string name;
        std::chrono::nanoseconds period;
        // Since the turn of the frame before.
        std::chrono::nanoseconds readEnded;
        std::chrono::nanoseconds expectedAt;
        std::int64_t expectedMissed;
    };
    const std::vector<Case> cases{
        {"read well within its period waits for the next turn", 100ms, 30ms, 100ms, 0},
        {"read ending on the turn itself is on time", 100ms, 100ms, 100ms, 0},
        {"read just past the turn starts at once, nothing missed", 100ms, 150ms, 100ms, 0},
        {"read past two turns misses the one between", 100ms, 250ms, 200ms, 1},
        {"read ending right on a later turn takes that one", 100ms, 300ms, 300ms, 2},
        {"8K at 30 fps read in 170 ms misses four", 33'333'333ns, 170ms, 5 * 33'333'333ns, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameTurn turn = nextFrameTurn(start, c.period, start + c.readEnded);
        EXPECT_EQ(turn.at, start + c.expectedAt);
        EXPECT_EQ(turn.missed, c.expectedMissed);
        // A late read starts at once: its turn is never after the moment it is asked for.
        if (c.readEnded > c.period) {
            EXPECT_LE(turn.at, start + c.readEnded);
        }
    }
}

TEST(XcbFrameTurnTest, StaysOnTheStreamsClockSoSlowReadsAccountForEveryPeriod)
{
    // Reads that each take two and a half periods: over the run, frames read plus turns missed make
    // one per period of the time gone by, where re-timing from each late read would lose a half.
    const std::chrono::nanoseconds period = 40ms;
    const std::chrono::steady_clock::time_point start{5s};
    std::chrono::steady_clock::time_point served = start;
    std::int64_t read = 1;
    std::int64_t missed = 0;
    for (int i = 0; i < 40; ++i) {
        const FrameTurn turn = nextFrameTurn(served, period, served + period * 5 / 2);
        ASSERT_GE(turn.at, served + period);
        served = turn.at;
        ++read;
        missed += turn.missed;
    }
    EXPECT_EQ(read + missed, (served - start) / period + 1);
}

} // namespace tulvo::xcb_frame_thread_test
