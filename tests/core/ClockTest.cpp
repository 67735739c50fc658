#include "core/Clock.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tulvo {
namespace {

using namespace std::chrono_literals;

// Qt takes the first thread that asks for its data of the thread for the main thread. This program
// makes no application object, so that could be the clock's background thread (through the log
// line of a work item that throws), whose Qt data Qt would then tear down at exit before the thread
// ends, which crashes. The program's own thread claims it before any test runs.
class QtMainThread : public ::testing::Environment {
public:
    void SetUp() override { QThread::currentThread(); }
};
const ::testing::Environment* const qtMainThread = ::testing::AddGlobalTestEnvironment(new QtMainThread);

// Collects what scheduled work reports from the clock's thread and lets the test wait for it.
class Recorder {
public:
    void add(int value)
    {
        {
            std::lock_guard lock(m_mutex);
            m_values.push_back(value);
        }
        m_changed.notify_all();
    }

    // Waits (generously) until `count` values arrived.
    bool waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_values.size() >= count; });
    }

    std::vector<int> values()
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_values;
};

// Holds the system clock's background thread inside one work item until the gate goes out of
// scope, so work scheduled meanwhile cannot start before the test has set it up.
class QueueGate {
public:
    explicit QueueGate(const Clock& clock)
    {
        clock.schedule(0.0, [opened = m_opened.get_future().share()] { opened.wait_for(10s); });
    }
    ~QueueGate() { m_opened.set_value(); }
    QueueGate(const QueueGate&) = delete;
    QueueGate& operator=(const QueueGate&) = delete;

private:
    std::promise<void> m_opened;
};

TEST(Cancellable, CopiesShareTheActionAndCancellingTwiceIsHarmless)
{
    int calls = 0;
    const Cancellable original([&] { ++calls; });
    const Cancellable copy = original;
    copy.cancel();
    original.cancel();
    EXPECT_EQ(calls, 2);

    Cancellable().cancel(); // a handle without an action does nothing
}

TEST(SystemClock, NowIsTheWallClockAndUptimeIsTheTimeSinceBoot)
{
    const SystemClock clock;
    const double wall = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    EXPECT_NEAR(clock.now(), wall, 5.0);

    QFile procUptime(QStringLiteral("/proc/uptime"));
    ASSERT_TRUE(procUptime.open(QIODevice::ReadOnly));
    const double systemUptime = QString::fromLatin1(procUptime.readAll()).split(u' ').first().toDouble();
    const double first = clock.uptime();
    EXPECT_NEAR(first, systemUptime, 5.0);
    EXPECT_GE(clock.uptime(), first);
}

TEST(SystemClock, ScheduledWorkRunsInDeadlineOrderIncludingNegativeDelays)
{
    const SystemClock clock;
    Recorder recorder;
    // Work due in an hour, scheduled first, holds up nothing that falls due sooner.
    const Cancellable later = clock.schedule(3600.0, [&] { recorder.add(9); });
    clock.schedule(0.0, [&] { recorder.add(1); });
    clock.schedule(-5.0, [&] { recorder.add(2); }); // as soon as possible, after the equal deadline before it
    clock.schedule(0.01, [&] { recorder.add(3); });
    ASSERT_TRUE(recorder.waitFor(3));
    later.cancel();
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2, 3}));
}

TEST(SystemClock, CancelledWorkNeverRuns)
{
    const SystemClock clock;
    Recorder recorder;
    {
        const QueueGate gate(clock);
        const Cancellable cancelled = clock.schedule(0.0, [&] { recorder.add(1); });
        cancelled.cancel();
        cancelled.cancel();
        // Due no earlier, so it runs after the cancelled work had its turn.
        clock.schedule(0.0, [&] { recorder.add(2); });
    }
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.values(), std::vector<int>{2});
}

// Scheduling on a clock from the destructor of something that pending work captured.
struct SchedulesWhenDestroyed {
    const Clock& clock;
    ~SchedulesWhenDestroyed()
    {
        clock.schedule(0.0, [] {});
    }
};

// Lets a test know when what pending work captured is released.
struct SignalsWhenDestroyed {
    std::promise<void>& released;
    ~SignalsWhenDestroyed() { released.set_value(); }
};

TEST(SystemClockDeathTest, ExitingWithPendingWorkDoesNotHang)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20); // a hang at exit ends in SIGALRM instead of blocking the test run
            // Lives until exit, so its queue goes with the process, scheduling as it drops its work.
            static const SystemClock clock;
            auto captured = std::make_shared<SchedulesWhenDestroyed>(clock);
            clock.schedule(3600.0, [captured] {});
            captured.reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SystemClock, WorkPendingWhenTheClockGoesNeverRunsAndOtherClocksGoOn)
{
    const SystemClock other;
    auto clock = std::make_unique<SystemClock>();
    Recorder recorder;
    std::promise<void> dropped;
    std::promise<void> release;
    // The first item holds the clock's thread, so the second is still pending when the clock goes.
    clock->schedule(0.0, [released = release.get_future().share()] { released.wait_for(10s); });
    clock->schedule(
        0.0, [&recorder, signal = std::make_shared<SignalsWhenDestroyed>(dropped)] { recorder.add(1); });
    auto destroying = std::async(std::launch::async, [&] { clock.reset(); });
    // The second item can only be released by being dropped: its thread is held until then.
    const bool wasDropped = dropped.get_future().wait_for(10s) == std::future_status::ready;
    release.set_value();
    ASSERT_EQ(destroying.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(wasDropped);

    other.schedule(0.0, [&] { recorder.add(2); });
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.values(), std::vector<int>{2});
}

TEST(SystemClock, MayGoFromInsideItsOwnWork)
{
    auto clock = std::make_unique<SystemClock>();
    const SystemClock* const raw = clock.get();
    Recorder recorder;
    std::promise<void> dropped;
    auto gone = dropped.get_future();
    {
        const QueueGate gate(*raw);
        raw->schedule(0.0, [&] {
            clock.reset();
            recorder.add(1);
        });
        raw->schedule(
            0.0, [&recorder, signal = std::make_shared<SignalsWhenDestroyed>(dropped)] { recorder.add(2); });
    }
    ASSERT_TRUE(recorder.waitFor(1));
    ASSERT_EQ(gone.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(recorder.values(), std::vector<int>{1});
}

TEST(SystemClock, DroppingTheHandleDoesNotCancel)
{
    const SystemClock clock;
    Recorder recorder;
    (void)clock.schedule(0.0, [&] { recorder.add(1); });
    ASSERT_TRUE(recorder.waitFor(1));
}

TEST(SystemClock, WorkThatThrowsDoesNotStopLaterWork)
{
    const SystemClock clock;
    Recorder recorder;
    clock.schedule(0.0, [] { throw std::runtime_error("boom"); });
    clock.schedule(0.01, [&] { recorder.add(1); });
    ASSERT_TRUE(recorder.waitFor(1));
}

TEST(SystemClock, SleepWaitsForTheDurationOrItsStopToken)
{
    const SystemClock clock;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(clock.sleep(0.02, {}).has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_TRUE(clock.sleep(-1.0, {}).has_value());

    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(clock.sleep(0.0, stopped.get_token()), std::unexpected(Cancelled{}));

    std::stop_source source;
    auto result = std::async(std::launch::async, [&] { return clock.sleep(3600.0, source.get_token()); });
    source.request_stop();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(result.get(), std::unexpected(Cancelled{}));
}

TEST(ManualClock, AdvanceRunsDueWorkInDeadlineOrderAtItsDeadline)
{
    ManualClock clock(1000.0, 50.0);
    std::vector<std::pair<int, double>> ran;
    clock.schedule(2.0, [&] { ran.emplace_back(2, clock.now()); });
    clock.schedule(1.0, [&] { ran.emplace_back(1, clock.now()); });
    clock.schedule(1.0, [&] { ran.emplace_back(11, clock.now()); }); // same deadline: scheduling order
    clock.schedule(5.0, [&] { ran.emplace_back(5, clock.now()); });

    clock.advance(2.0);
    EXPECT_EQ(ran, (std::vector<std::pair<int, double>>{{1, 1001.0}, {11, 1001.0}, {2, 1002.0}}));
    EXPECT_EQ(clock.now(), 1002.0);
    EXPECT_EQ(clock.uptime(), 52.0);
    EXPECT_EQ(clock.pendingWorkCount(), 1);

    clock.advance(-3.0); // time never goes back
    EXPECT_EQ(clock.now(), 1002.0);
    clock.advance(3.0);
    EXPECT_EQ(ran.back(), std::make_pair(5, 1005.0));
    EXPECT_EQ(clock.pendingWorkCount(), 0);
}

TEST(ManualClock, CancelledWorkNeverRunsEvenWhenCancelledByEarlierWork)
{
    ManualClock clock;
    std::vector<int> ran;
    const Cancellable second = clock.schedule(2.0, [&] { ran.push_back(2); });
    clock.schedule(1.0, [&] {
        ran.push_back(1);
        second.cancel();
    });
    const Cancellable third = clock.schedule(0.5, [&] { ran.push_back(3); });
    third.cancel();
    EXPECT_EQ(clock.pendingWorkCount(), 2);
    clock.advance(10.0);
    EXPECT_EQ(ran, std::vector<int>{1});
}

// Work goes, cancelled or done, outside the clock's lock: what it owns may schedule on the clock as
// it goes (an executor whose last owner it is joins workers that schedule there).
TEST(ManualClock, WorkIsReleasedOutsideTheClocksLock)
{
    struct SchedulesWhenGone {
        ManualClock* clock;
        ~SchedulesWhenGone()
        {
            if (clock) clock->schedule(100.0, [] {});
        }
    };
    ManualClock clock;
    const Cancellable cancelled =
        clock.schedule(1.0, [owned = std::make_shared<SchedulesWhenGone>(&clock)] {});
    clock.schedule(2.0, [owned = std::make_shared<SchedulesWhenGone>(&clock)] {});
    cancelled.cancel();
    clock.advance(10.0);
    EXPECT_EQ(clock.pendingWorkCount(), 2) << "each owner's going scheduled once";
}

TEST(ManualClock, WorkScheduledByWorkRunsInTheSameAdvanceWhenDue)
{
    ManualClock clock;
    std::vector<int> ran;
    clock.schedule(1.0, [&] {
        ran.push_back(1);
        clock.schedule(0.0, [&] { ran.push_back(2); });
        clock.schedule(5.0, [&] { ran.push_back(3); });
    });
    clock.advance(2.0);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    clock.advance(4.0);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(ManualClock, SetNowMovesOnlyTheWallClock)
{
    ManualClock clock(100.0, 7.0);
    bool ran = false;
    clock.schedule(1.0, [&] { ran = true; });
    clock.setNow(5000.0);
    EXPECT_EQ(clock.now(), 5000.0);
    EXPECT_EQ(clock.uptime(), 7.0);
    EXPECT_FALSE(ran);
    clock.advance(1.0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(clock.now(), 5001.0);
}

TEST(ManualClock, ConcurrentAdvancesNeverMoveTimeBack)
{
    ManualClock clock(1000.0, 50.0);
    std::promise<void> running;
    std::promise<void> release;
    clock.schedule(1.0, [&running, released = release.get_future().share()] {
        running.set_value();
        released.wait_for(10s);
    });
    // The first advance runs the work on its own thread and stops there while this thread advances.
    auto first = std::async(std::launch::async, [&] { clock.advance(2.0); });
    const bool started = running.get_future().wait_for(10s) == std::future_status::ready;
    if (started) clock.advance(100.0);
    release.set_value();
    ASSERT_TRUE(started);
    ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(clock.now(), 1101.0);
    EXPECT_EQ(clock.uptime(), 151.0);
}

TEST(ManualClock, SleepReturnsOnceTimeReachesItsDeadline)
{
    ManualClock clock;
    EXPECT_TRUE(clock.sleep(0.0, {}).has_value());

    std::atomic<bool> woke = false;
    auto sleeper = std::async(std::launch::async, [&] {
        auto result = clock.sleep(5.0, {});
        woke = true;
        return result;
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(4.0);
    EXPECT_EQ(sleeper.wait_for(50ms), std::future_status::timeout);
    EXPECT_FALSE(woke);
    clock.advance(1.0);
    ASSERT_EQ(sleeper.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(sleeper.get().has_value());
    EXPECT_EQ(clock.sleeperCount(), 0);
}

TEST(ManualClock, SleepEndsWithCancelledWhenStopped)
{
    ManualClock clock;
    std::stop_source source;
    auto sleeper = std::async(std::launch::async, [&] { return clock.sleep(5.0, source.get_token()); });
    ASSERT_TRUE(clock.waitForSleepers(1));
    source.request_stop();
    ASSERT_EQ(sleeper.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(sleeper.get(), std::unexpected(Cancelled{}));
}

} // namespace
} // namespace tulvo
