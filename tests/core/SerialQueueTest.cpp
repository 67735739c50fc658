#include "core/SerialQueue.h"

#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualExecutor.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tulvo::serial_queue_test {

std::string currentThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// The queues under test run on a real executor with room for several queues at once.
class SerialQueueTest : public ::testing::Test {
protected:
    ThreadPoolExecutor executor{4, "test.pool"};
};

TEST_F(SerialQueueTest, RunsWorkInPostingOrderOneAtATimeOffTheCallerUnderItsLabel)
{
    SerialQueue queue(executor, "app.tulvo.capture");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::string> names;
    std::atomic<int> inside = 0;
    std::atomic<int> overlaps = 0;
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            if (inside.fetch_add(1) != 0) ++overlaps;
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            names.push_back(currentThreadName());
            // Other queues' work on the same executor must not make this queue run two at a time.
            std::this_thread::yield();
            inside.fetch_sub(1);
        });
    }
    queue.sync([] {});

    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(overlaps.load(), 0);
    for (const std::thread::id& id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
    // Linux keeps 15 characters of a thread name.
    for (const std::string& name : names)
        EXPECT_EQ(name, "app.tulvo.captu");
    EXPECT_EQ(queue.label(), "app.tulvo.capture");
}

TEST_F(SerialQueueTest, QueuesOnOneExecutorRunSideBySideAndGiveTheThreadItsNameBack)
{
    SerialQueue first(executor, "test.first");
    SerialQueue second(executor, "test.second");
    std::binary_semaphore secondRan(0);
    bool sawSecond = false;
    // The first queue's item can only see the second queue's item run if both run side by side.
    first.async([&] { sawSecond = secondRan.try_acquire_for(std::chrono::seconds(20)); });
    second.async([&] { secondRan.release(); });
    first.sync([] {});
    EXPECT_TRUE(sawSecond);

    std::promise<std::string> name;
    executor.post([&] { name.set_value(currentThreadName()); });
    EXPECT_EQ(name.get_future().get(), "test.pool");
}

TEST_F(SerialQueueTest, SyncWaitsForEarlierWorkAndForItsOwn)
{
    SerialQueue queue(executor, "test.sync");
    std::latch release(1);
    std::atomic<int> done = 0;
    queue.async([&] {
        release.wait();
        ++done;
    });
    std::jthread releaser([&] { release.count_down(); });
    bool ran = false;
    queue.sync([&] {
        // Everything posted before runs first.
        EXPECT_EQ(done.load(), 1);
        ran = true;
    });
    EXPECT_TRUE(ran);
}

TEST_F(SerialQueueTest, SyncFromTheQueueItselfRunsInlineInsteadOfWaitingOnItself)
{
    SerialQueue queue(executor, "test.inline");
    std::vector<std::string> steps;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        queue.async([&] { steps.push_back("posted"); });
        queue.sync([&] { steps.push_back("inline"); });
        steps.push_back("outer");
    });
    queue.sync([] {});
    EXPECT_EQ(steps, (std::vector<std::string>{"inline", "outer", "posted"}));
    EXPECT_FALSE(queue.isCurrent());
}

TEST_F(SerialQueueTest, AnExceptionIsRethrownBySyncAndDoesNotStopTheQueue)
{
    SerialQueue queue(executor, "test.throw");
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("sync"); }), std::runtime_error);
    queue.async([] { throw std::runtime_error("async"); });
    bool ranAfter = false;
    queue.sync([&] { ranAfter = true; });
    EXPECT_TRUE(ranAfter);
}

TEST_F(SerialQueueTest, DestructionFinishesQueuedWorkIncludingWhatItPosts)
{
    std::latch release(1);
    std::vector<int> ran;
    {
        auto queue = std::make_unique<SerialQueue>(executor, "test.drain");
        SerialQueue* raw = queue.get();
        queue->async([&, raw] {
            release.wait();
            ran.push_back(0);
            raw->async([&] { ran.push_back(3); });
        });
        queue->async([&] { ran.push_back(1); });
        queue->async([&] { ran.push_back(2); });
        // The first item is still blocked while the queue is being destroyed, most of the time.
        std::jthread releaser([&] { release.count_down(); });
        queue.reset();
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

TEST(SerialQueueOnAManualExecutor, RunsOnlyWhenTheExecutorRunsAndDrainsWithoutItOnDestruction)
{
    ManualExecutor executor;
    std::vector<int> ran;
    {
        SerialQueue queue(executor, "test.manual");
        queue.async([&] { ran.push_back(1); });
        queue.async([&] { ran.push_back(2); });
        // One drain for the queue, however many items wait.
        EXPECT_EQ(executor.pending(), 1u);
        EXPECT_TRUE(ran.empty());
        executor.runAll();
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));

        queue.async([&] {
            ran.push_back(3);
            queue.async([&] { ran.push_back(4); });
        });
        EXPECT_EQ(executor.pending(), 1u);
        // Destroyed before the executor got to it: the items run on the destroying thread.
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    // The drain the executor still holds finds the queue gone and does nothing.
    executor.runAll();
    EXPECT_EQ(ran.size(), 4u);
}

TEST_F(SerialQueueTest, WorkBoundToAnEndedLifetimeIsSkipped)
{
    SerialQueue queue(executor, "test.lifetime");
    std::latch release(1);
    queue.async([&] { release.wait(); });
    int ran = 0;
    {
        Lifetime owner;
        queue.async(owner, [&] { ++ran; });
    }
    release.count_down();
    queue.sync([] {});
    EXPECT_EQ(ran, 0);
}

} // namespace tulvo::serial_queue_test
