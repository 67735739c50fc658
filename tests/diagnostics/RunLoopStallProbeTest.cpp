#include "diagnostics/RunLoopStallProbe.h"

#include "core/MainQueue.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <utility>

namespace tulvo::testing {

namespace stall_probe_test {

// A main queue whose delayed work waits until the test runs it, so the test decides how late each
// task runs: it moves the clock, then runs what is waiting.
class HeldMainQueue final : public MainQueue {
public:
    using MainQueue::async;
    void async(std::function<void()> work) override { m_held.push_back({0, std::move(work), nullptr}); }

    // Runs the waiting work that was due (by its delay) at or before `elapsed` seconds, oldest
    // first, including work it schedules in turn.
    void runDueBy(double elapsed)
    {
        for (bool ran = true; ran;) {
            ran = false;
            for (std::size_t i = 0; i < m_held.size(); ++i) {
                if (m_held[i].due > elapsed + 1e-9) continue;
                Held held = std::move(m_held[i]);
                m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
                if (!*held.cancelled) held.work();
                ran = true;
                break;
            }
        }
    }

    // The time (on the queue's own count) at which work scheduled now falls due.
    double elapsed = 0;
    std::size_t waiting() const
    {
        std::size_t count = 0;
        for (const Held& held : m_held)
            count += *held.cancelled ? 0 : 1;
        return count;
    }

protected:
    Cancellable scheduleOnMain(double seconds, std::function<void()> work) override
    {
        auto cancelled = std::make_shared<bool>(false);
        m_held.push_back({elapsed + seconds, std::move(work), cancelled});
        return Cancellable([cancelled] { *cancelled = true; });
    }

private:
    struct Held {
        double due = 0;
        std::function<void()> work;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    std::vector<Held> m_held;
};

} // namespace stall_probe_test

// A probe over the held queue and a manual clock; its lines are collected.
class RunLoopStallProbeTest : public ::testing::Test {
protected:
    // Moves the clock to `at` seconds after the arming, runs the tasks that were due by `due`, and
    // keeps the queue's count in step with the clock.
    void runTasksDueBy(double due, double at)
    {
        clock->advance(at - (clock->uptime() - armedAt));
        queue.elapsed = at;
        queue.runDueBy(due);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    stall_probe_test::HeldMainQueue queue;
    std::vector<QString> lines;
    RunLoopStallProbe probe{queue, clock, [this](const QString& line) { lines.push_back(line); }};
    double armedAt = 0;
};

TEST(RunLoopStallProbeLine, GivesWholeMillisecondsAndBothStages)
{
    EXPECT_EQ(RunLoopStallProbe::stallLine(153.4, u"armed"_qs, u"tick#1"_qs, 480.6),
              u"runloop stall: 153ms in armed → tick#1 (+481ms)"_qs);
}

TEST_F(RunLoopStallProbeTest, ATaskMoreThanAHundredMillisecondsLateIsAStall)
{
    // The start of the watched operation lies 50 ms before the arming.
    armedAt = clock->uptime();
    probe.arm(armedAt - 0.05, 2.0);
    EXPECT_TRUE(probe.isArmed());

    // The first task, due at 20 ms, runs 101 ms late: a stall since the arming.
    runTasksDueBy(0.02, 0.121);
    EXPECT_EQ(lines, std::vector<QString>{u"runloop stall: 101ms in armed → tick#1 (+171ms)"_qs});
    // The next, due at 141 ms, runs exactly 100 ms late: not a stall.
    runTasksDueBy(0.141, 0.241);
    EXPECT_EQ(lines.size(), 1u);
    // On time, then 250 ms late.
    runTasksDueBy(0.261, 0.261);
    runTasksDueBy(0.281, 0.531);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], u"runloop stall: 250ms in tick#3 → tick#4 (+581ms)"_qs);
}

TEST_F(RunLoopStallProbeTest, NothingIsLoggedOnceTheDurationHasPassed)
{
    armedAt = clock->uptime();
    probe.arm(armedAt, 0.5);
    // Everything due by the end of the duration runs on time; the end comes among it.
    for (int step = 1; step <= 25; ++step)
        runTasksDueBy(step * 0.02, step * 0.02);
    EXPECT_FALSE(probe.isArmed());
    // The main thread stalls for a second afterwards: nothing is posted, nothing is logged.
    runTasksDueBy(10.0, 1.6);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST_F(RunLoopStallProbeTest, ALaterArmingTakesOverWithItsOwnDuration)
{
    armedAt = clock->uptime();
    probe.arm(armedAt, 0.1);
    runTasksDueBy(0.06, 0.06);
    // Armed again before the first duration ends: the earlier end no longer applies.
    probe.arm(clock->uptime(), 1.0);
    for (int step = 4; step <= 24; ++step)
        runTasksDueBy(step * 0.02, step * 0.02);
    EXPECT_TRUE(probe.isArmed());
    // The task due at 500 ms runs at 700 ms: still watched.
    runTasksDueBy(0.5, 0.7);
    EXPECT_EQ(lines, std::vector<QString>{u"runloop stall: 200ms in tick#21 → tick#22 (+640ms)"_qs});

    probe.disarm();
    runTasksDueBy(10.0, 10.0);
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace tulvo::testing
