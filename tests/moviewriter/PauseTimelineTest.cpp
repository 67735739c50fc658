#include "moviewriter/PauseTimeline.h"

#include "fakes/MovieProbe.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

using movie_probe::frame30;
using movie_probe::second;

TEST(PauseTimelineTest, WithoutAPauseEveryTimeStaysAsItIs)
{
    PauseTimeline timeline(30);
    for (std::int64_t t : {std::int64_t{5} * second, 5 * second + frame30, 6 * second})
        EXPECT_EQ(timeline.adjusted(t), t);
    EXPECT_EQ(timeline.adjustedAudio(7 * second), 7 * second);
    EXPECT_EQ(timeline.currentOffset(), 0);
}

// Frames at 30 fps up to 1 s, paused just before the next frame, resumed 2 s later: the first frame
// after the resume comes one frame spacing after the last one before the pause, and every later
// frame and sound buffer loses the paused time measured on the clock.
TEST(PauseTimelineTest, APauseIsTakenOutOfEveryTrackAndTheFirstFrameAfterItFollowsTheLastOne)
{
    PauseTimeline timeline(30);
    const std::int64_t last = 29 * frame30;
    for (int i = 0; i <= 29; ++i)
        ASSERT_EQ(timeline.adjusted(i * frame30), i * frame30);
    const std::int64_t pausedAt = last + frame30 / 2;
    const std::int64_t resumedAt = pausedAt + 2 * second;
    timeline.markPause(pausedAt);
    timeline.markResume(resumedAt);
    EXPECT_EQ(timeline.currentOffset(), 2 * second);

    // The first frame comes a little after the resume.
    const std::int64_t first = resumedAt + frame30 / 3;
    EXPECT_EQ(timeline.adjusted(first), last + frame30);
    EXPECT_EQ(timeline.adjusted(first + frame30), first + frame30 - 2 * second);
    EXPECT_EQ(timeline.adjustedAudio(first + 5 * frame30), first + 5 * frame30 - 2 * second);
}

// Sound that arrives after the resume but before the next frame loses the pause too, so the sound's
// times never run backwards.
TEST(PauseTimelineTest, SoundBetweenAResumeAndTheNextFrameContinuesFromWhereThePauseBegan)
{
    PauseTimeline timeline(30);
    ASSERT_TRUE(timeline.adjusted(0));
    const std::int64_t beforePause = timeline.adjustedAudio(990'000'000).value();
    timeline.markPause(second);
    timeline.markResume(4 * second);
    const std::int64_t afterResume = timeline.adjustedAudio(4 * second + 10'000'000).value();
    ASSERT_TRUE(timeline.adjusted(4 * second + 20'000'000));
    const std::int64_t afterFrame = timeline.adjustedAudio(4 * second + 30'000'000).value();
    EXPECT_LT(beforePause, afterResume);
    EXPECT_LT(afterResume, afterFrame);
    EXPECT_EQ(afterResume, second + 10'000'000);
    EXPECT_EQ(afterFrame, second + 30'000'000);
}

TEST(PauseTimelineTest, TimesInsideAPauseAreNotWritten)
{
    PauseTimeline timeline(30);
    ASSERT_TRUE(timeline.adjusted(0));
    timeline.markPause(second);
    EXPECT_FALSE(timeline.adjustedAudio(second + 1)) << "still paused";
    EXPECT_FALSE(timeline.adjusted(second + 1));
    EXPECT_EQ(timeline.adjustedAudio(second - 1), second - 1) << "taken before the pause";
    timeline.markResume(3 * second);
    EXPECT_FALSE(timeline.adjustedAudio(2 * second)) << "stamped inside the pause, delivered late";
    EXPECT_EQ(timeline.adjustedAudio(3 * second), second);
}

TEST(PauseTimelineTest, EdgeCasesOfTheFirstFrameAfterAResume)
{
    // No frame before the pause: the frame keeps its clock time less the pause.
    {
        PauseTimeline timeline(30);
        timeline.markPause(second);
        timeline.markResume(3 * second);
        EXPECT_EQ(timeline.adjusted(3 * second + frame30), second + frame30);
    }
    // A pause so short that the next frame comes within one spacing of the last: the frame keeps
    // its distance to the last one.
    {
        PauseTimeline timeline(30);
        ASSERT_TRUE(timeline.adjusted(0));
        timeline.markPause(frame30 / 2);
        timeline.markResume(frame30 / 2 + 1'000);
        EXPECT_EQ(timeline.adjusted(frame30 / 2 + 2'000), frame30 / 2 + 2'000);
    }
    // Frames that stopped long before the pause: the first frame moves one spacing at most.
    {
        PauseTimeline timeline(30);
        ASSERT_TRUE(timeline.adjusted(0));
        timeline.markPause(5 * second);
        timeline.markResume(6 * second);
        EXPECT_EQ(timeline.adjusted(6 * second), 5 * second - frame30);
    }
    // With fps 0 the spacing is one second.
    EXPECT_EQ(PauseTimeline(0).nominalGap(), second);
}

TEST(PauseTimelineTest, UnmatchedMarksAndFramesOutOfOrderChangeNothing)
{
    PauseTimeline timeline(30);
    timeline.markResume(second);
    EXPECT_EQ(timeline.currentOffset(), 0);
    timeline.markPause(2 * second);
    timeline.markPause(3 * second);
    timeline.markResume(4 * second);
    EXPECT_EQ(timeline.currentOffset(), 2 * second) << "the second pause mark is ignored";
    timeline.markPause(5 * second);
    timeline.markResume(4 * second);
    EXPECT_EQ(timeline.currentOffset(), 2 * second) << "a resume stamped before its pause removes nothing";

    PauseTimeline frames(30);
    ASSERT_TRUE(frames.adjusted(second));
    EXPECT_FALSE(frames.adjusted(second)) << "a frame not after the last one";
    EXPECT_FALSE(frames.adjusted(second - frame30));
}

} // namespace tulvo::testing
