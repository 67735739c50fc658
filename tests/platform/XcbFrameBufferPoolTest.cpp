#include "platform/x11/XcbFrameBufferPool.h"

#include <gtest/gtest.h>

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
