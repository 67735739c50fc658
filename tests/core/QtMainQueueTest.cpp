#include "core/QtMainQueue.h"

#include "fakes/ManualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace tulvo {
namespace qt_main_queue_test {

// The delays of the real main queue, on a hand-driven clock: the clock's work hands the delayed
// work to the event loop of this thread, the application's.
class QtMainQueueDelayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance()) return;
        static int argc = 1;
        static char name[] = "tulvo_core_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }

    // Runs this thread's events until everything handed to the event loop so far has run: a
    // sentinel posted now runs after all of it.
    void drain()
    {
        bool sentinel = false;
        queue->async([&] { sentinel = true; });
        const QDeadlineTimer deadline(10'000);
        while (!sentinel && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(sentinel) << "the event loop never reached the sentinel";
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<QtMainQueue> queue = std::make_shared<QtMainQueue>(clock);
    std::vector<std::thread::id> ranOn;
};

TEST_F(QtMainQueueDelayTest, RunsOnTheMainThreadOnceTheClockReachesTheDeadline)
{
    Lifetime owner;
    queue->after(2.0, owner, [this] { ranOn.push_back(std::this_thread::get_id()); });
    clock->advance(1.99);
    drain();
    EXPECT_TRUE(ranOn.empty()) << "ran before its time";

    clock->advance(0.01);
    // Handed over, but only the event loop runs it.
    EXPECT_TRUE(ranOn.empty());
    drain();
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], std::this_thread::get_id());

    // Once only.
    clock->advance(10);
    drain();
    EXPECT_EQ(ranOn.size(), 1u);
}

TEST_F(QtMainQueueDelayTest, NothingRunsInsideTheCallAndAZeroOrNegativeDelayRunsAtTheNextTurn)
{
    Lifetime owner;
    for (const double seconds : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        ranOn.clear();
        queue->after(seconds, owner, [this] { ranOn.push_back(std::this_thread::get_id()); });
        EXPECT_TRUE(ranOn.empty()) << seconds;
        clock->advance(0);
        drain();
        EXPECT_EQ(ranOn.size(), 1u) << seconds;
    }
}

// Work given up in each way it can be: cancelled before the deadline, cancelled after the clock has
// handed it to the event loop (but before that ran it), and its owner ended in either place.
TEST_F(QtMainQueueDelayTest, CancelledOrOwnerlessWorkNeverRuns)
{
    enum class GiveUp { cancelBefore, cancelAfterHandOver, endOwnerBefore, endOwnerAfterHandOver };
    for (const GiveUp way : {GiveUp::cancelBefore, GiveUp::cancelAfterHandOver, GiveUp::endOwnerBefore,
                             GiveUp::endOwnerAfterHandOver}) {
        SCOPED_TRACE(static_cast<int>(way));
        auto owner = std::make_unique<Lifetime>();
        bool ran = false;
        bool neighbourRan = false;
        const Cancellable handle = queue->after(1.0, *owner, [&] { ran = true; });
        Lifetime neighbour;
        queue->after(1.0, neighbour, [&] { neighbourRan = true; });
        if (way == GiveUp::cancelBefore) handle.cancel();
        if (way == GiveUp::endOwnerBefore) owner.reset();
        clock->advance(1.0);
        if (way == GiveUp::cancelAfterHandOver) handle.cancel();
        if (way == GiveUp::endOwnerAfterHandOver) owner.reset();
        drain();
        EXPECT_FALSE(ran);
        // The sentinel: other work of the same deadline is not affected.
        EXPECT_TRUE(neighbourRan);
    }
}

TEST_F(QtMainQueueDelayTest, WorkScheduledFromAnotherThreadRunsOnTheMainThread)
{
    Lifetime owner;
    std::thread([&] {
        queue->after(0.5, owner, [this] { ranOn.push_back(std::this_thread::get_id()); });
    }).join();
    clock->advance(0.5);
    drain();
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], std::this_thread::get_id());
}

// The clock's pending work does not hold the queue (the queue holds the clock): a queue dropped
// before its delays fall due is freed at once.
TEST_F(QtMainQueueDelayTest, TheClockDoesNotKeepTheQueue)
{
    Lifetime owner;
    const std::weak_ptr<QtMainQueue> watched = queue;
    auto other = std::make_shared<QtMainQueue>(clock);
    queue->after(1.0, owner, [] {});
    queue = std::move(other);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(clock->pendingWorkCount(), 1);
}

} // namespace qt_main_queue_test
} // namespace tulvo
