#include "scrollstitch/ScrollFullGray.h"

#include "ScrollTestPatches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tulvo;

namespace scrollfullgraytest {

ScrollFullGray grayOf(std::int64_t width, std::int64_t height, std::vector<std::uint8_t> bytes)
{
    return ScrollFullGray{width, height, std::move(bytes)};
}

ScrollImageRef sharedRandomImage(std::int64_t width, std::uint32_t seed)
{
    return std::make_shared<const ScrollImage>(
        scrolltest::randomImage(width, 3, ScrollPixelOrder::bgra, seed));
}

} // namespace scrollfullgraytest

TEST(ScrollFullGray, KeepsEveryPixelAndLeavesOutASmallInset)
{
    const ScrollImage image = scrolltest::randomImage(41, 6, ScrollPixelOrder::bgra, 9, 20);
    const auto full = ScrollFullGray::make(image, 10);
    const auto expected = ScrollPatch::fastGray(image, 31, 31);
    ASSERT_TRUE(full && expected);
    EXPECT_EQ(full->width, 31);
    EXPECT_EQ(full->height, 6);
    EXPECT_EQ(full->bytes, *expected);
    // 4 x 10 is not less than 40: the whole width.
    const auto whole = ScrollFullGray::make(scrolltest::randomImage(40, 2, ScrollPixelOrder::rgba, 9), 10);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 40);
    EXPECT_FALSE(ScrollFullGray::make(ScrollImage{}, 0));
}

TEST(ScrollFullGray, EdgeRatesCountSteepStepsPerBlock)
{
    // Row pattern 0 0 100 100 0 0 100 100 0 100: steps after columns 1, 3, 5, 7 and 8. The next
    // row starts at 0, which column 9 must not be compared with.
    const std::vector<std::uint8_t> row = {0, 0, 100, 100, 0, 0, 100, 100, 0, 100};
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 4; ++y)
        bytes.insert(bytes.end(), row.begin(), row.end());
    const ScrollFullGray gray = scrollfullgraytest::grayOf(10, 4, bytes);

    // 16 blocks over 10 columns: block width 1, 10 blocks; the last block has no right neighbour.
    const std::vector<double> single = gray.edgeRates(0, 4, 16, 50, 1);
    EXPECT_EQ(single, (std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1, 1, 0}));
    // 2 blocks of 5: block 0 has steps at 1 and 3 of 5 columns, block 1 at 5, 7 and 8. Every second
    // row from 0 below 4: rows 0 and 2.
    EXPECT_EQ(gray.edgeRates(0, 4, 2, 50, 2), (std::vector<double>{0.4, 0.6}));
    // A tolerance at the step height counts nothing.
    EXPECT_EQ(gray.edgeRates(0, 4, 2, 100, 1), (std::vector<double>{0, 0}));
    // Three rows with step 2 are two sampled rows (0 and 2) as the divisor.
    EXPECT_EQ(gray.edgeRates(0, 3, 2, 50, 2), (std::vector<double>{0.4, 0.6}));
    EXPECT_TRUE(gray.edgeRates(0, 4, 0, 50, 1).empty());
}

TEST(ScrollFullGray, MismatchRatesCompareTheShiftedRowsPerBlock)
{
    // Earlier frame rows 0..3 = 0, 10, 20, 30 everywhere; later frame moved up by one row, except
    // that its right half of row 1 differs.
    const ScrollFullGray earlier =
        scrollfullgraytest::grayOf(4, 4, {0, 0, 0, 0, 10, 10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30});
    const ScrollFullGray later =
        scrollfullgraytest::grayOf(4, 4, {10, 10, 10, 10, 20, 20, 90, 90, 30, 30, 30, 30, 40, 40, 40, 40});
    // Rows 0..2 of later against rows 1..3 of earlier, 2 blocks of 2 columns.
    EXPECT_EQ(earlier.mismatchRates(later, 1, 0, 3, 2, 5, 1), (std::vector<double>{0.0, 1.0 / 3.0}));
    // Without the shift every sampled pixel differs by 10.
    EXPECT_EQ(earlier.mismatchRates(later, 0, 0, 3, 2, 5, 1), (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(earlier.mismatchRates(later, 0, 0, 3, 2, 10, 1), (std::vector<double>{0.0, 1.0 / 3.0}));

    const ScrollFullGray narrower = scrollfullgraytest::grayOf(3, 4, std::vector<std::uint8_t>(12, 0));
    EXPECT_TRUE(earlier.mismatchRates(narrower, 0, 0, 3, 2, 5, 1).empty());
    EXPECT_TRUE(earlier.mismatchRates(later, 0, 0, 3, 0, 5, 1).empty());
}

TEST(ScrollFullGrayCache, ConvertsEachImageOnceAndKeepsTheLastTwo)
{
    ScrollFullGrayCache cache;
    const ScrollImageRef first = scrollfullgraytest::sharedRandomImage(50, 1);
    const ScrollImageRef second = scrollfullgraytest::sharedRandomImage(50, 2);
    const ScrollImageRef third = scrollfullgraytest::sharedRandomImage(50, 3);

    const auto firstGray = cache.gray(first, 0);
    ASSERT_TRUE(firstGray);
    // The same image object gives the very same gray; another inset does not change it.
    EXPECT_EQ(cache.gray(first, 0), firstGray);
    EXPECT_EQ(cache.gray(first, 10), firstGray);
    EXPECT_EQ(firstGray->width, 50);

    const auto secondGray = cache.gray(second, 0);
    const auto thirdGray = cache.gray(third, 0);
    EXPECT_EQ(cache.gray(second, 0), secondGray);
    EXPECT_EQ(cache.gray(third, 0), thirdGray);
    // `first` was pushed out: it is converted anew.
    const auto again = cache.gray(first, 0);
    EXPECT_NE(again, firstGray);
    EXPECT_EQ(again->bytes, firstGray->bytes);
}

TEST(ScrollFullGrayCache, KeysOnTheImageObjectNotItsPixels)
{
    ScrollFullGrayCache cache;
    const ScrollImageRef image = scrollfullgraytest::sharedRandomImage(20, 6);
    const auto copy = std::make_shared<const ScrollImage>(*image);
    const auto gray = cache.gray(image, 0);
    const auto copyGray = cache.gray(copy, 0);
    ASSERT_TRUE(gray && copyGray);
    EXPECT_NE(copyGray, gray);
    EXPECT_EQ(copyGray->bytes, gray->bytes);
}

TEST(ScrollFullGrayCache, DoesNotCacheFailures)
{
    ScrollFullGrayCache cache;
    EXPECT_FALSE(cache.gray(nullptr, 0));
    auto broken = std::make_shared<ScrollImage>(scrolltest::randomImage(8, 2, ScrollPixelOrder::rgba, 1));
    broken->bytes.resize(4);
    EXPECT_FALSE(cache.gray(broken, 0));
    const ScrollImageRef good = scrollfullgraytest::sharedRandomImage(8, 4);
    const auto gray = cache.gray(good, 0);
    ASSERT_TRUE(gray);
    // Had the failure taken a slot, a second good image would push `good` out.
    const auto other = cache.gray(scrollfullgraytest::sharedRandomImage(8, 5), 0);
    ASSERT_TRUE(other);
    EXPECT_EQ(cache.gray(good, 0), gray);
}

TEST(ScrollFullGrayCache, ServesSeveralThreadsAtOnce)
{
    // Four threads ask for three frames in turn, so entries are added and pushed out while others
    // read them; every answer must be the gray of the frame asked for.
    ScrollFullGrayCache cache;
    std::vector<ScrollImageRef> images;
    std::vector<std::vector<std::uint8_t>> expected;
    for (std::uint32_t seed = 0; seed < 3; ++seed) {
        images.push_back(scrollfullgraytest::sharedRandomImage(64, seed + 20));
        expected.push_back(ScrollFullGray::make(*images.back(), 0)->bytes);
    }
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const std::size_t k = static_cast<std::size_t>(i + t) % images.size();
                const auto gray = cache.gray(images[k], 0);
                if (!gray || gray->bytes != expected[k]) ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
