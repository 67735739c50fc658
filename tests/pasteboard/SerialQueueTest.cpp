#include "pasteboard/SerialQueue.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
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

TEST(SerialQueue, RunsWorkInPostingOrderOnOneNamedThreadOfItsOwn)
{
    SerialQueue queue("app.tulvo.capture");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::string name;
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            if (i == 0) name = currentThreadName();
        });
    }
    queue.sync([] {});

    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, expected);
    for (const std::thread::id& id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
    // Linux keeps 15 characters of a thread name.
    EXPECT_EQ(name, "app.tulvo.captu");
    EXPECT_EQ(queue.label(), "app.tulvo.capture");
}

TEST(SerialQueue, SyncWaitsForEarlierWorkAndForItsOwn)
{
    SerialQueue queue("test.sync");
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

TEST(SerialQueue, SyncFromTheQueueItselfRunsInlineInsteadOfWaitingOnItself)
{
    SerialQueue queue("test.inline");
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

TEST(SerialQueue, AnExceptionIsRethrownBySyncAndDoesNotStopTheQueue)
{
    SerialQueue queue("test.throw");
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("sync"); }), std::runtime_error);
    queue.async([] { throw std::runtime_error("async"); });
    bool ranAfter = false;
    queue.sync([&] { ranAfter = true; });
    EXPECT_TRUE(ranAfter);
}

TEST(SerialQueue, DestructionFinishesQueuedWorkIncludingWhatItPosts)
{
    std::latch release(1);
    std::vector<int> ran;
    {
        auto queue = std::make_unique<SerialQueue>("test.drain");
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

} // namespace tulvo::serial_queue_test
