#include "core/ThreadPoolExecutor.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tulvo::thread_pool_executor_test {

using namespace std::chrono_literals;

std::string currentThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(ThreadPoolExecutor, RunsWorkSideBySideOnNamedThreadsUpToItsMaximum)
{
    constexpr int kMaximum = 3;
    ThreadPoolExecutor executor(kMaximum, "test.executor.long");
    // Each item waits for all three: they can only finish if three threads run them at once.
    std::barrier together(kMaximum);
    std::counting_semaphore<16> done(0);
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < kMaximum; ++i) {
        executor.post([&] {
            together.arrive_and_wait();
            {
                std::lock_guard lock(mutex);
                names.push_back(currentThreadName());
                threads.push_back(std::this_thread::get_id());
            }
            done.release();
        });
    }
    for (int i = 0; i < kMaximum; ++i)
        ASSERT_TRUE(done.try_acquire_for(20s));

    // Many more items never start more threads than allowed.
    for (int i = 0; i < 50; ++i)
        executor.post([&] { done.release(); });
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(done.try_acquire_for(20s));
    EXPECT_EQ(executor.threadCount(), kMaximum);

    std::lock_guard lock(mutex);
    for (const std::string& name : names)
        EXPECT_EQ(name, "test.executor.l"); // Linux keeps 15 characters
    for (const std::thread::id& id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST(ThreadPoolExecutor, DestructionRunsEverythingQueuedIncludingWhatItPosts)
{
    std::atomic<int> ran = 0;
    {
        ThreadPoolExecutor executor(1, "test.drain");
        std::binary_semaphore release(0);
        executor.post([&] { release.acquire(); });
        for (int i = 0; i < 10; ++i)
            executor.post([&] {
                ++ran;
                executor.post([&] { ++ran; });
            });
        release.release();
    }
    EXPECT_EQ(ran.load(), 20);
}

TEST(ThreadPoolExecutor, AnExceptionDoesNotStopTheWorker)
{
    ThreadPoolExecutor executor(1, "test.throw");
    executor.post([] { throw std::runtime_error("work broke"); });
    std::promise<bool> after;
    executor.post([&] { after.set_value(true); });
    auto ran = after.get_future();
    ASSERT_EQ(ran.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(ran.get());
}

TEST(ThreadPoolExecutor, TheLastOwnerMayLetGoFromInsideAWorkItem)
{
    auto executor = std::make_shared<ThreadPoolExecutor>(2, "test.self");
    std::promise<bool> released;
    std::binary_semaphore testLetGo(0);
    std::weak_ptr<ThreadPoolExecutor> weak = executor;
    executor->post([owned = executor, &released, &testLetGo]() mutable {
        testLetGo.acquire();
        owned.reset(); // the last owner: the executor is destroyed here, on its own thread
        released.set_value(true);
    });
    executor.reset();
    testLetGo.release();
    auto done = released.get_future();
    ASSERT_EQ(done.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(done.get());
    EXPECT_TRUE(weak.expired());
}

} // namespace tulvo::thread_pool_executor_test
