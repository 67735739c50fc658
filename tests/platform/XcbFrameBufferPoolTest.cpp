#include "platform/x11/XcbFrameBufferPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tulvo::xcb_frame_buffer_pool_test {

// A buffer that says when it is freed.
struct FakeBuffer {
    explicit FakeBuffer(int& freed) : freed(freed) {}
    ~FakeBuffer() { ++freed; }
    FakeBuffer(const FakeBuffer&) = delete;
    FakeBuffer& operator=(const FakeBuffer&) = delete;

    uchar pixels[4 * 2 * 2] = {};
    int& freed;
};

using Pool = xcb_support::FrameBufferPool<FakeBuffer>;

class FrameBufferPoolTest : public ::testing::Test {
protected:
    std::shared_ptr<Pool> makePool(std::size_t capacity)
    {
        return Pool::create(capacity, [this] {
            ++madeCount;
            return std::make_unique<FakeBuffer>(freedCount);
        });
    }

    // A frame over a buffer of `pool`, stamped so a later read into the same buffer shows.
    static QImage frame(Pool& pool, uchar stamp = 0)
    {
        return pool.frame([stamp](FakeBuffer& buffer, QImageCleanupFunction release, void* info) {
            buffer.pixels[0] = stamp;
            return QImage(buffer.pixels, 2, 2, 8, QImage::Format_RGB32, release, info);
        });
    }

    int madeCount = 0;
    int freedCount = 0;
};

TEST_F(FrameBufferPoolTest, ABufferIsReadIntoAgainOnlyOnceEveryCopyOfItsFrameIsGone)
{
    auto pool = makePool(2);
    QImage first = frame(*pool, 1);
    QImage copy = first;
    QImage second = frame(*pool, 2);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first.constBits(), second.constBits());
    // Both are held: the next turn gets nothing rather than a buffer still on its way.
    EXPECT_TRUE(frame(*pool, 3).isNull());
    EXPECT_EQ(copy.constBits()[0], 1);

    first = QImage();
    EXPECT_TRUE(frame(*pool, 4).isNull()) << "a copy of the first frame is still held";
    EXPECT_EQ(copy.constBits()[0], 1);

    const uchar* firstBuffer = copy.constBits();
    copy = QImage();
    QImage third = frame(*pool, 5);
    ASSERT_FALSE(third.isNull());
    EXPECT_EQ(third.constBits(), firstBuffer);
    EXPECT_EQ(second.constBits()[0], 2);
    EXPECT_EQ(madeCount, 2);
    EXPECT_EQ(pool->made(), 2u);
}

TEST_F(FrameBufferPoolTest, BuffersAreMadeOnlyAsTheyAreWanted)
{
    auto pool = makePool(5);
    for (int i = 0; i < 4; ++i) {
        const QImage held = frame(*pool);
        ASSERT_FALSE(held.isNull());
    }
    // Each frame was let go of before the next: one buffer served them all.
    EXPECT_EQ(madeCount, 1);
}

TEST_F(FrameBufferPoolTest, AFrameThatCannotBeMadeGivesItsBufferBack)
{
    auto pool = makePool(1);
    const QImage failed = pool->frame([](FakeBuffer&, QImageCleanupFunction, void*) { return QImage(); });
    EXPECT_TRUE(failed.isNull());
    EXPECT_FALSE(frame(*pool).isNull());
    EXPECT_EQ(madeCount, 1);
}

TEST_F(FrameBufferPoolTest, AFrameKeepsItsBufferPastThePoolsOwner)
{
    auto pool = makePool(2);
    QImage kept = frame(*pool, 7);
    QImage idle = frame(*pool, 8);
    idle = QImage();
    pool.reset();
    // The owner has gone; the frame still on its way is whole, and the idle buffer waits with it.
    EXPECT_EQ(freedCount, 0);
    EXPECT_EQ(kept.constBits()[0], 7);
    kept = QImage();
    EXPECT_EQ(freedCount, 2);
}

TEST_F(FrameBufferPoolTest, PreparedBuffersAreMadeAndReadIntoBeforeAnyFrameWantsThem)
{
    auto pool = makePool(3);
    const QImage held = frame(*pool, 1);
    std::vector<const uchar*> prepared;
    const auto mark = [&](FakeBuffer& buffer) {
        buffer.pixels[1] = 9;
        prepared.push_back(buffer.pixels);
    };
    // The one held by a frame on its way counts and is left alone; more than the capacity is never
    // made.
    pool->prepare(5, mark);
    EXPECT_EQ(prepared.size(), 2u);
    EXPECT_EQ(pool->made(), 3u);
    EXPECT_EQ(held.constBits()[1], 0);

    // A sentinel on the order: from here on no frame makes a buffer of its own, and each frame
    // lands in a prepared one.
    const int madeBeforeFrames = madeCount;
    const QImage second = frame(*pool, 2);
    const QImage third = frame(*pool, 3);
    ASSERT_FALSE(second.isNull());
    ASSERT_FALSE(third.isNull());
    EXPECT_EQ(madeCount, madeBeforeFrames);
    for (const QImage* image : {&second, &third}) {
        EXPECT_NE(std::find(prepared.begin(), prepared.end(), image->constBits()), prepared.end());
        EXPECT_EQ(image->constBits()[1], 9);
    }
    EXPECT_TRUE(frame(*pool).isNull());

    // As many as asked exist already: nothing more is made.
    pool->prepare(2, mark);
    EXPECT_EQ(prepared.size(), 2u);
}

TEST_F(FrameBufferPoolTest, PreparingMakesOnlyTheBuffersAskedForTheRestAsTheyAreWanted)
{
    auto pool = makePool(4);
    int prepared = 0;
    pool->prepare(2, [&](FakeBuffer&) { ++prepared; });
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(madeCount, 2);
    const QImage first = frame(*pool);
    const QImage second = frame(*pool);
    EXPECT_EQ(madeCount, 2);
    const QImage third = frame(*pool);
    ASSERT_FALSE(third.isNull());
    EXPECT_EQ(madeCount, 3);
    EXPECT_EQ(prepared, 2);
}

TEST_F(FrameBufferPoolTest, ABufferThatCannotBeMadeEndsThePreparingWithTheOthersKept)
{
    auto pool = Pool::create(4, [this]() -> std::unique_ptr<FakeBuffer> {
        if (++madeCount > 2) return nullptr;
        return std::make_unique<FakeBuffer>(freedCount);
    });
    int prepared = 0;
    pool->prepare(4, [&](FakeBuffer&) { ++prepared; });
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(pool->made(), 2u);
    // The two made are idle and serve frames.
    const QImage first = frame(*pool);
    const QImage second = frame(*pool);
    EXPECT_FALSE(first.isNull());
    EXPECT_FALSE(second.isNull());
    EXPECT_EQ(freedCount, 0);
}

TEST(FrameBufferPoolKeepAliveTest, WhatTheBuffersNeedGoesAfterTheLastOne)
{
    // A sentinel for the connection the buffers are detached on: it must still be there when the
    // last buffer is freed.
    auto connection = std::make_shared<int>(1);
    std::weak_ptr<int> watched = connection;
    bool connectionAliveAtLastFree = false;
    struct Buffer {
        std::weak_ptr<int> connection;
        bool& aliveAtFree;
        ~Buffer() { aliveAtFree = !connection.expired(); }
        uchar pixels[4] = {};
    };
    auto pool = xcb_support::FrameBufferPool<Buffer>::create(
        1,
        [&] {
            return std::make_unique<Buffer>(Buffer{watched, connectionAliveAtLastFree});
        },
        connection);
    connection.reset();
    QImage held = pool->frame([](Buffer& buffer, QImageCleanupFunction release, void* info) {
        return QImage(buffer.pixels, 1, 1, 4, QImage::Format_RGB32, release, info);
    });
    pool.reset();
    EXPECT_FALSE(watched.expired());
    held = QImage();
    EXPECT_TRUE(connectionAliveAtLastFree);
    EXPECT_TRUE(watched.expired());
}

} // namespace tulvo::xcb_frame_buffer_pool_test
