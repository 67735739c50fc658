#include "core/Lifetime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <semaphore>
#include <thread>

namespace tulvo::lifetime_test {

using namespace std::chrono_literals;

TEST(Lifetime, BoundWorkRunsWithItsArgumentsOnlyWhileTheLifetimeLasts)
{
    std::function<void(int, const std::string&)> bound;
    int sum = 0;
    std::string seen;
    {
        Lifetime owner;
        bound = owner.bind([&](int value, const std::string& text) {
            sum += value;
            seen = text;
        });
        bound(2, "while alive");
        EXPECT_FALSE(owner.hasEnded());
    }
    // The wrapper outlives its lifetime and does nothing.
    bound(40, "after the end");
    EXPECT_EQ(sum, 2);
    EXPECT_EQ(seen, "while alive");
}

TEST(Lifetime, EndingWaitsForBoundWorkRunningOnAnotherThread)
{
    Lifetime owner;
    std::binary_semaphore entered(0);
    std::atomic<bool> sawEnd = false;
    std::atomic<bool> finished = false;
    std::thread worker(owner.bind([&] {
        entered.release();
        // Goes on only once end() has been called, so end() runs while this work is under way.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!owner.hasEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sawEnd = owner.hasEnded();
        finished = true;
    }));
    const bool started = entered.try_acquire_for(20s);
    owner.end();
    worker.join();
    ASSERT_TRUE(started);
    EXPECT_TRUE(sawEnd.load());
    EXPECT_TRUE(finished.load()) << "end() returned while bound work was still running";

    int after = 0;
    owner.bind([&] { ++after; })();
    EXPECT_EQ(after, 0);
}

TEST(Lifetime, AnOwnerMayEndItsLifetimeFromInsideItsOwnWork)
{
    auto owner = std::make_unique<Lifetime>();
    bool continued = false;
    auto bound = owner->bind([&] {
        owner.reset(); // ends and frees the lifetime on this very thread: no waiting on itself
        continued = true;
    });
    bound();
    EXPECT_TRUE(continued);
    EXPECT_EQ(owner, nullptr);
}

TEST(Lifetime, EndIsIdempotentAndStopsWorkQueuedBeforeIt)
{
    Lifetime owner;
    int ran = 0;
    auto queued = owner.bind([&] { ++ran; });
    owner.end();
    owner.end();
    queued();
    EXPECT_TRUE(owner.hasEnded());
    EXPECT_EQ(ran, 0);
}

} // namespace tulvo::lifetime_test
