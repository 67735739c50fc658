#include "core/AsyncStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace tulvo {
namespace {

using Stream = AsyncStream<int>;

TEST(AsyncStream, DeliversValuesInOrderThenEndsAfterFinish)
{
    auto [stream, continuation] = Stream::makeStream();
    std::vector<Stream::Termination> endings;
    continuation.onTermination([&](Stream::Termination how) { endings.push_back(how); });
    EXPECT_TRUE(continuation.yield(1));
    EXPECT_TRUE(continuation.yield(2));
    continuation.finish();
    EXPECT_EQ(endings, std::vector{Stream::Termination::finished});
    EXPECT_FALSE(continuation.yield(3)); // nothing after the end
    continuation.finish();               // a second end changes nothing
    EXPECT_EQ(endings.size(), 1u);

    // Values buffered before the end still arrive.
    EXPECT_FALSE(stream.isFinished());
    EXPECT_EQ(stream.next(), 1);
    EXPECT_EQ(stream.next(), 2);
    EXPECT_EQ(stream.next(), std::nullopt);
    EXPECT_TRUE(stream.isFinished());
}

TEST(AsyncStream, CancellingStopsTheProducerAndDropsTheBuffer)
{
    auto [stream, continuation] = Stream::makeStream();
    std::vector<Stream::Termination> endings;
    continuation.onTermination([&](Stream::Termination how) { endings.push_back(how); });
    continuation.yield(1);
    stream.cancel();
    stream.cancel();
    EXPECT_EQ(endings, std::vector{Stream::Termination::cancelled});
    EXPECT_TRUE(continuation.isTerminated());
    EXPECT_FALSE(continuation.yield(2));
    EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(AsyncStream, ReleasingTheStreamCancelsIt)
{
    std::optional<Stream::Termination> ending;
    auto made = Stream::makeStream();
    const Stream::Continuation continuation = made.second;
    continuation.onTermination([&](Stream::Termination how) { ending = how; });
    {
        Stream released = std::move(made.first);
    }
    EXPECT_EQ(ending, Stream::Termination::cancelled);
    EXPECT_FALSE(continuation.yield(1));
}

TEST(AsyncStream, ReleasingEveryContinuationFinishesTheStream)
{
    auto [stream, continuation] = Stream::makeStream();
    {
        const Stream::Continuation producer = std::move(continuation);
        const Stream::Continuation copy = producer;
        copy.yield(7);
    }
    EXPECT_EQ(stream.next(), 7);
    EXPECT_EQ(stream.next(), std::nullopt); // does not block on a producer that is gone
}

TEST(AsyncStream, AHandlerInstalledAfterTheEndRunsAtOnceWithTheWayItEnded)
{
    auto [stream, continuation] = Stream::makeStream();
    continuation.finish();
    std::optional<Stream::Termination> ending;
    continuation.onTermination([&](Stream::Termination how) { ending = how; });
    EXPECT_EQ(ending, Stream::Termination::finished);
    // A cancel after a finish still drops what is buffered but does not end the stream twice.
    stream.cancel();
    EXPECT_TRUE(stream.isFinished());
}

TEST(AsyncStream, TryAndTimedNextDoNotWaitForever)
{
    auto [stream, continuation] = Stream::makeStream();
    EXPECT_EQ(stream.tryNext(), std::nullopt);
    EXPECT_EQ(stream.nextFor(0.01), std::nullopt);
    EXPECT_FALSE(stream.isFinished());
    continuation.yield(4);
    EXPECT_EQ(stream.tryNext(), 4);
    continuation.yield(5);
    EXPECT_EQ(stream.nextFor(0.01), 5);
}

TEST(AsyncStream, AnUnboundedTimedWaitWaitsForTheValue)
{
    auto [stream, continuation] = Stream::makeStream();
    std::thread producer([continuation = std::move(continuation)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continuation.yield(6);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continuation.yield(7);
    });
    EXPECT_EQ(stream.nextFor(std::numeric_limits<double>::infinity()), 6);
    EXPECT_EQ(stream.nextFor(1e300), 7);
    EXPECT_EQ(stream.nextFor(std::numeric_limits<double>::quiet_NaN()), std::nullopt); // does not wait
    producer.join();
}

TEST(AsyncStream, OfDeliversTheGivenValuesAndEnds)
{
    Stream stream = Stream::of({1, 2});
    EXPECT_EQ(stream.next(), 1);
    EXPECT_EQ(stream.next(), 2);
    EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(AsyncStream, AProducerThreadLosesNothing)
{
    constexpr int kCount = 5000;
    auto [stream, continuation] = Stream::makeStream();
    std::thread producer([continuation = std::move(continuation)] {
        for (int i = 0; i < kCount; ++i)
            continuation.yield(i);
        continuation.finish();
    });
    std::vector<int> received;
    while (auto value = stream.next())
        received.push_back(*value);
    producer.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(received[i], i);
}

TEST(AsyncStream, CancellingWakesAWaitingConsumerAndStopsTheProducer)
{
    auto made = Stream::makeStream();
    Stream& stream = made.first;
    std::atomic<bool> stopped = false;
    made.second.onTermination([&](Stream::Termination) { stopped = true; });
    auto consumer = std::async(std::launch::async, [&stream] { return stream.next(); });
    EXPECT_EQ(consumer.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    stream.cancel();
    ASSERT_EQ(consumer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(consumer.get(), std::nullopt);
    EXPECT_TRUE(stopped);
}

} // namespace
} // namespace tulvo
