#include "ocr/RecognitionCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace tulvo::testing {

namespace recognition_cache_test {

using Lines = RecognitionCache::Lines;
using Result = RecognitionCache::Result;

const QStringList kEnglish{u"eng"_qs};

RecognitionKey picture(const QString& hash, QSize size = {640, 480})
{
    return RecognitionKey{hash, size};
}

Lines linesOf(const QString& text)
{
    return {RecognizedLine{text, QRectF(0.1, 0.2, 0.5, 0.1), 0.9f}};
}

// A reading that counts how often it ran and answers what it was given.
struct CountingRead {
    int calls = 0;
    Result answer;

    std::function<Result()> fn()
    {
        return [this] {
            ++calls;
            return answer;
        };
    }
};

// Until `count` callers wait for a reading under way.
void waitForWaiters(const RecognitionCache& cache, std::size_t count)
{
    while (cache.waiterCount() != count)
        std::this_thread::yield();
}

} // namespace recognition_cache_test

using namespace recognition_cache_test;

TEST(RecognitionCacheTest, KeepsAPictureOnceReadAndTellsPicturesAndLanguagesApart)
{
    RecognitionCache cache;
    CountingRead read{0, linesOf(u"Hello"_qs)};
    EXPECT_EQ(cache.lines(picture(u"aa"_qs), kEnglish, read.fn(), {}), Result(linesOf(u"Hello"_qs)));
    EXPECT_EQ(cache.lines(picture(u"aa"_qs), kEnglish, read.fn(), {}), Result(linesOf(u"Hello"_qs)));
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(cache.find(picture(u"aa"_qs), kEnglish), std::optional<Lines>(linesOf(u"Hello"_qs)));

    // Another hash, another size or other languages is another reading.
    struct Case {
        const char* name;
        RecognitionKey key;
        QStringList languages;
    };
    const Case cases[] = {
        {"other hash", picture(u"bb"_qs), kEnglish},
        {"other size", picture(u"aa"_qs, {320, 240}), kEnglish},
        {"other languages", picture(u"aa"_qs), QStringList{u"eng"_qs, u"deu"_qs}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(cache.find(c.key, c.languages)) << c.name;
        const int before = read.calls;
        cache.lines(c.key, c.languages, read.fn(), {});
        EXPECT_EQ(read.calls, before + 1) << c.name;
    }
    EXPECT_EQ(cache.entryCount(), 4u);
}

TEST(RecognitionCacheTest, KeepsNoFailureAndAnImageWithoutTextIsKept)
{
    RecognitionCache cache;
    CountingRead failing{0, std::unexpected(OCREngineError::failed)};
    EXPECT_EQ(cache.lines(picture(u"aa"_qs), kEnglish, failing.fn(), {}),
              Result(std::unexpected(OCREngineError::failed)));
    EXPECT_EQ(cache.lines(picture(u"aa"_qs), kEnglish, failing.fn(), {}),
              Result(std::unexpected(OCREngineError::failed)));
    EXPECT_EQ(failing.calls, 2);
    EXPECT_EQ(cache.entryCount(), 0u);

    CountingRead blank{0, Lines{}};
    cache.lines(picture(u"bb"_qs), kEnglish, blank.fn(), {});
    EXPECT_EQ(cache.find(picture(u"bb"_qs), kEnglish), std::optional<Lines>(Lines{}));
}

TEST(RecognitionCacheTest, LetsTheLeastRecentlyUsedGoFirstWithinItsLimits)
{
    // Room for three pictures by count.
    RecognitionCache byCount(RecognitionCache::kByteLimit, 3);
    CountingRead read{0, linesOf(u"x"_qs)};
    for (const QString& hash : {u"a"_qs, u"b"_qs, u"c"_qs})
        byCount.lines(picture(hash), kEnglish, read.fn(), {});
    ASSERT_TRUE(byCount.find(picture(u"a"_qs), kEnglish)); // "a" is now the most recent
    byCount.lines(picture(u"d"_qs), kEnglish, read.fn(), {});
    EXPECT_TRUE(byCount.find(picture(u"a"_qs), kEnglish));
    EXPECT_FALSE(byCount.find(picture(u"b"_qs), kEnglish));
    EXPECT_TRUE(byCount.find(picture(u"c"_qs), kEnglish));
    EXPECT_TRUE(byCount.find(picture(u"d"_qs), kEnglish));
    EXPECT_EQ(byCount.entryCount(), 3u);

    // Room for a few kilobytes: long texts push the old ones out, and one over the whole limit is
    // not kept at all.
    RecognitionCache byBytes(4096, RecognitionCache::kEntryLimit);
    CountingRead wide{0, linesOf(QString(600, u'w'))}; // about 1.3 kB each
    for (const QString& hash : {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs})
        byBytes.lines(picture(hash), kEnglish, wide.fn(), {});
    EXPECT_LE(byBytes.byteCount(), 4096u);
    EXPECT_FALSE(byBytes.find(picture(u"a"_qs), kEnglish));
    EXPECT_TRUE(byBytes.find(picture(u"d"_qs), kEnglish));
    const std::size_t kept = byBytes.entryCount();

    CountingRead huge{0, linesOf(QString(5000, u'h'))};
    EXPECT_EQ(byBytes.lines(picture(u"e"_qs), kEnglish, huge.fn(), {}), Result(linesOf(QString(5000, u'h'))));
    EXPECT_FALSE(byBytes.find(picture(u"e"_qs), kEnglish));
    EXPECT_EQ(byBytes.entryCount(), kept);
    EXPECT_TRUE(byBytes.find(picture(u"d"_qs), kEnglish));
}

TEST(RecognitionCacheTest, ASecondCallerWaitsForTheReadingUnderWayInsteadOfReadingAgain)
{
    RecognitionCache cache;
    std::promise<void> started;
    std::promise<void> release;
    std::atomic<int> reads = 0;
    auto first = std::async(std::launch::async, [&] {
        return cache.lines(picture(u"aa"_qs), kEnglish,
                           [&]() -> Result {
                               ++reads;
                               started.set_value();
                               release.get_future().wait();
                               return linesOf(u"shared"_qs);
                           },
                           {});
    });
    started.get_future().wait();
    auto second = std::async(std::launch::async, [&] {
        return cache.lines(picture(u"aa"_qs), kEnglish,
                           [&]() -> Result {
                               ++reads;
                               return linesOf(u"own"_qs);
                           },
                           {});
    });
    waitForWaiters(cache, 1);
    release.set_value();
    EXPECT_EQ(first.get(), Result(linesOf(u"shared"_qs)));
    EXPECT_EQ(second.get(), Result(linesOf(u"shared"_qs)));
    EXPECT_EQ(reads, 1);
}

TEST(RecognitionCacheTest, AWaiterReadsForItselfWhenTheReadingUnderWayGivesNothingAndLeavesWhenStopped)
{
    RecognitionCache cache;
    std::promise<void> started;
    std::promise<void> release;
    auto failing = std::async(std::launch::async, [&] {
        return cache.lines(picture(u"aa"_qs), kEnglish,
                           [&]() -> Result {
                               started.set_value();
                               release.get_future().wait();
                               return std::unexpected(OCREngineError::cancelled);
                           },
                           {});
    });
    started.get_future().wait();

    // A waiter that is stopped leaves without reading, while the reading is still held.
    std::stop_source stopping;
    std::atomic<bool> stoppedReaderRan = false;
    auto stopped = std::async(std::launch::async, [&] {
        return cache.lines(
            picture(u"aa"_qs), kEnglish,
            [&]() -> Result {
                stoppedReaderRan = true;
                return Lines{};
            },
            stopping.get_token());
    });
    waitForWaiters(cache, 1);
    stopping.request_stop();
    EXPECT_EQ(stopped.get(), Result(std::unexpected(OCREngineError::cancelled)));
    EXPECT_FALSE(stoppedReaderRan);

    auto waiter = std::async(std::launch::async, [&] {
        return cache.lines(picture(u"aa"_qs), kEnglish, [] { return Result(linesOf(u"second try"_qs)); }, {});
    });
    waitForWaiters(cache, 1);
    release.set_value();
    EXPECT_EQ(failing.get(), Result(std::unexpected(OCREngineError::cancelled)));
    EXPECT_EQ(waiter.get(), Result(linesOf(u"second try"_qs)));
    EXPECT_EQ(cache.find(picture(u"aa"_qs), kEnglish), std::optional<Lines>(linesOf(u"second try"_qs)));
}

TEST(RecognitionCacheTest, LookingUpAPictureUnderWayWaitsForItsReading)
{
    RecognitionCache cache;
    std::promise<void> started;
    std::promise<void> release;
    auto reading = std::async(std::launch::async, [&] {
        return cache.lines(picture(u"aa"_qs), kEnglish,
                           [&]() -> Result {
                               started.set_value();
                               release.get_future().wait();
                               return linesOf(u"read"_qs);
                           },
                           {});
    });
    started.get_future().wait();
    auto lookup = std::async(std::launch::async, [&] { return cache.find(picture(u"aa"_qs), kEnglish); });
    waitForWaiters(cache, 1);
    release.set_value();
    EXPECT_EQ(lookup.get(), std::optional<Lines>(linesOf(u"read"_qs)));
    EXPECT_EQ(reading.get(), Result(linesOf(u"read"_qs)));
}

} // namespace tulvo::testing
