#include "sync/SyncScheduler.h"

#include "core/SerialQueue.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tulvo {
namespace syncschedulertest {

class SyncSchedulerTest : public ::testing::Test {
protected:
    void TearDown() override { clock.close(); }

    void advance(double seconds)
    {
        clock.advance(seconds);
        executor.runAll();
    }

    ManualExecutor executor;
    SerialQueue queue{executor, "scheduler-test"};
    ManualClock clock;
    int queued = 0;
    std::vector<std::int64_t> ticks;
    int wakes = 0;
    SyncScheduler scheduler{clock, queue,
                            SyncScheduler::Actions{
                                .queuePendingChanges = [this] { ++queued; },
                                .poll = [this](std::int64_t tick) { ticks.push_back(tick); },
                                .wake = [this] { ++wakes; },
                            }};
};

TEST_F(SyncSchedulerTest, PollTicksAreNumberedFromEachStart)
{
    scheduler.start();
    advance(SyncScheduler::kFallbackPollSeconds - 1);
    EXPECT_TRUE(ticks.empty());
    advance(1);
    // Each interval starts once the poll before it has run.
    advance(SyncScheduler::kFallbackPollSeconds);
    advance(SyncScheduler::kFallbackPollSeconds);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1, 2, 3}));

    scheduler.stop();
    advance(SyncScheduler::kFallbackPollSeconds * 2);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(scheduler.isStarted());

    scheduler.start();
    advance(SyncScheduler::kFallbackPollSeconds);
    EXPECT_EQ(ticks.back(), 1);
}

TEST_F(SyncSchedulerTest, LocalChangesCountOnlyWhileStarted)
{
    scheduler.localMutation();
    advance(5);
    EXPECT_EQ(queued, 0);
    scheduler.start();
    scheduler.localMutation();
    advance(SyncScheduler::kSendDebounceSeconds);
    EXPECT_EQ(queued, 1);
}

TEST_F(SyncSchedulerTest, OnlyTheNetworksReturnWakes)
{
    // As reports come: usable (assumed already), unusable, usable, usable again.
    for (bool usable : {true, false, true, true})
        scheduler.networkChanged(usable);
    executor.runAll();
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(scheduler.networkWasUsable());
}

TEST_F(SyncSchedulerTest, RetriesBackOffUntilTheServerAnswers)
{
    // 30 s, 60 s, 120 s, ... up to the poll interval.
    double expected = SyncScheduler::kFirstRetrySeconds;
    for (int attempt = 1; attempt <= 8; ++attempt) {
        SCOPED_TRACE(attempt);
        scheduler.serverUnreachable();
        scheduler.serverUnreachable(); // one retry waits at a time
        EXPECT_TRUE(scheduler.isRetryPending());
        advance(expected - 0.5);
        EXPECT_EQ(wakes, attempt - 1);
        advance(0.5);
        EXPECT_EQ(wakes, attempt);
        expected = std::min(expected * 2, SyncScheduler::kFallbackPollSeconds);
        EXPECT_EQ(scheduler.nextRetryDelay(), expected);
    }

    scheduler.serverUnreachable();
    EXPECT_TRUE(scheduler.serverReached()) << "it had not been reached until now";
    EXPECT_FALSE(scheduler.isRetryPending());
    EXPECT_FALSE(scheduler.serverReached()) << "reached again: nothing waited";
    advance(SyncScheduler::kFallbackPollSeconds);
    EXPECT_EQ(wakes, 8) << "the waiting retry is dropped";
    EXPECT_EQ(scheduler.nextRetryDelay(), SyncScheduler::kFirstRetrySeconds);
}

} // namespace syncschedulertest
} // namespace tulvo
