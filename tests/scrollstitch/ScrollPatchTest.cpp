#include "scrollstitch/ScrollPatch.h"

#include "ScrollTestPatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace tulvo;

namespace scrollpatchtest {

std::uint8_t grayOf(scrolltest::Rgb c)
{
    return static_cast<std::uint8_t>((77 * c.r + 150 * c.g + 29 * c.b) / 256);
}

// The box filter written out plainly: output column j averages the gray of source columns
// j W / w ..< (j + 1) W / w (at least one), (sum + count / 2) / count.
std::vector<std::uint8_t> plainSqueeze(const ScrollImage& image, std::int64_t sourceWidth, std::int64_t width)
{
    const bool bgra = image.order == ScrollPixelOrder::bgra;
    std::vector<std::uint8_t> out;
    for (std::int64_t y = 0; y < image.height; ++y)
        for (std::int64_t j = 0; j < width; ++j) {
            const std::int64_t begin = j * sourceWidth / width;
            const std::int64_t end = std::max(begin + 1, (j + 1) * sourceWidth / width);
            std::uint32_t sum = 0;
            for (std::int64_t x = begin; x < end; ++x) {
                const std::uint8_t* p = image.row(y) + 4 * x;
                sum += grayOf({bgra ? p[2] : p[0], p[1], bgra ? p[0] : p[2]});
            }
            const auto count = static_cast<std::uint32_t>(end - begin);
            out.push_back(static_cast<std::uint8_t>((sum + count / 2) / count));
        }
    return out;
}

} // namespace scrollpatchtest

TEST(ScrollPatch, GrayIsTheSameForEitherByteOrder)
{
    const auto colour = [](std::int64_t x, std::int64_t y) {
        return scrolltest::Rgb{static_cast<std::uint8_t>(x * 40 + y), static_cast<std::uint8_t>(255 - x * 30),
                               static_cast<std::uint8_t>(y * 70)};
    };
    const ScrollImage bgra = scrolltest::imageOf(6, 3, ScrollPixelOrder::bgra, colour, 8);
    const ScrollImage rgba = scrolltest::imageOf(6, 3, ScrollPixelOrder::rgba, colour);
    const auto fromBgra = ScrollPatch::fastGray(bgra, 6, 6);
    const auto fromRgba = ScrollPatch::fastGray(rgba, 6, 6);
    ASSERT_TRUE(fromBgra && fromRgba);
    EXPECT_EQ(*fromBgra, *fromRgba);
    for (std::int64_t y = 0; y < 3; ++y)
        for (std::int64_t x = 0; x < 6; ++x)
            EXPECT_EQ((*fromBgra)[y * 6 + x], scrollpatchtest::grayOf(colour(x, y))) << x << "," << y;
    // White stays white and black stays black.
    const auto white = ScrollPatch::fastGray(scrolltest::imageOf(2, 1, ScrollPixelOrder::bgra,
                                                                 [](auto, auto) {
                                                                     return scrolltest::Rgb{255, 255, 255};
                                                                 }),
                                             2, 2);
    ASSERT_TRUE(white);
    EXPECT_EQ(*white, (std::vector<std::uint8_t>{255, 255}));
}

TEST(ScrollPatch, FastGraySqueezesColumnsByAveraging)
{
    // Gray levels 0, 10, 20, ... 110 across 12 columns, squeezed to 4: each output column averages 3.
    const ScrollImage image =
        scrolltest::imageOf(12, 2, ScrollPixelOrder::rgba, [](std::int64_t x, std::int64_t) {
            const auto v = static_cast<std::uint8_t>(10 * x);
            return scrolltest::Rgb{v, v, v};
        });
    const auto gray = ScrollPatch::fastGray(image, 12, 4);
    ASSERT_TRUE(gray);
    const std::vector<std::uint8_t> row = {10, 40, 70, 100};
    EXPECT_EQ(std::vector<std::uint8_t>(gray->begin(), gray->begin() + 4), row);
    EXPECT_EQ(std::vector<std::uint8_t>(gray->begin() + 4, gray->end()), row);
    // Averages round to the nearest level: (0 + 0 + 10) / 3 -> 3, (0 + 10 + 10) / 3 -> 7.
    const ScrollImage uneven =
        scrolltest::imageOf(6, 1, ScrollPixelOrder::bgra, [](std::int64_t x, std::int64_t) {
            const std::uint8_t v = x == 2 || x >= 4 ? 10 : 0;
            return scrolltest::Rgb{v, v, v};
        });
    EXPECT_EQ(ScrollPatch::fastGray(uneven, 6, 2), (std::vector<std::uint8_t>{3, 7}));
    // Only the leading source columns are read.
    const auto leading = ScrollPatch::fastGray(image, 6, 2);
    ASSERT_TRUE(leading);
    EXPECT_EQ((*leading)[0], 10);
    EXPECT_EQ((*leading)[1], 40);
}

TEST(ScrollPatch, FastGrayAveragesLikePlainDivisionForAnySqueeze)
{
    struct Case {
        std::int64_t sourceWidth;
        std::int64_t width;
    };
    // A wide frame's sample, uneven spans, widening, and spans either side of 4,096 columns (the
    // widest averaged without a division) up to a whole row in one column.
    const Case cases[] = {{2848, 384}, {1408, 384}, {7, 3}, {3, 7}, {8190, 2}, {8192, 2}, {8200, 1}};
    for (const Case& c : cases) {
        const ScrollImage noise = scrolltest::randomImage(c.sourceWidth, 3, ScrollPixelOrder::bgra, 9);
        // White makes the largest sums, where a rounding error would first show.
        const ScrollImage white =
            scrolltest::imageOf(c.sourceWidth, 1, ScrollPixelOrder::rgba, [](auto, auto) {
                return scrolltest::Rgb{255, 255, 255};
            });
        // Levels 0 and 1 in runs, so that sums fall just under and on a half.
        const ScrollImage steps =
            scrolltest::imageOf(c.sourceWidth, 1, ScrollPixelOrder::bgra, [](std::int64_t x, auto) {
                const std::uint8_t v = (x / 3) % 2 == 0 ? 1 : 6;
                return scrolltest::Rgb{v, v, v};
            });
        for (const ScrollImage* image : {&noise, &white, &steps})
            EXPECT_EQ(ScrollPatch::fastGray(*image, c.sourceWidth, c.width),
                      scrollpatchtest::plainSqueeze(*image, c.sourceWidth, c.width))
                << c.sourceWidth << " -> " << c.width;
    }
}

TEST(ScrollPatch, FastGrayRefusesWhatItCannotRead)
{
    const ScrollImage image = scrolltest::randomImage(8, 4, ScrollPixelOrder::bgra, 1);
    ScrollImage truncated = image;
    truncated.bytes.pop_back();
    struct Case {
        const ScrollImage* image;
        std::int64_t sourceWidth;
        std::int64_t width;
    };
    const Case cases[] = {
        {&image, 0, 4}, {&image, 8, 0}, {&image, -1, 4}, {&image, 9, 4}, {&truncated, 8, 8},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ScrollPatch::fastGray(*c.image, c.sourceWidth, c.width))
            << c.sourceWidth << " -> " << c.width;
}

TEST(ScrollPatch, MakeKeepsEveryRowAndLeavesOutTheInsetOnlyWhenSmall)
{
    struct Case {
        std::int64_t imageWidth;
        std::int64_t maxColumns;
        std::int64_t inset;
        std::int64_t columns;
    };
    const Case cases[] = {
        {40, 384, 10, 40},   // 4 x 10 is not less than 40: the inset is ignored
        {41, 384, 10, 31},   // applied
        {41, 384, 0, 41},    // no inset
        {41, 384, -3, 41},   // a negative inset is none
        {100, 384, 0, 100},  // narrower than maxColumns: no resampling
        {900, 384, 16, 384}, // squeezed
        {900, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const ScrollImage image = scrolltest::randomImage(c.imageWidth, 7, ScrollPixelOrder::bgra, 3);
        const auto patch = ScrollPatch::make(image, c.maxColumns, c.inset);
        ASSERT_TRUE(patch) << c.imageWidth;
        EXPECT_EQ(patch->width, c.columns) << c.imageWidth << " inset " << c.inset;
        EXPECT_EQ(patch->height, 7);
        EXPECT_EQ(patch->pixels.size(), static_cast<std::size_t>(c.columns * 7));
    }
}

TEST(ScrollPatch, MakeWithoutResamplingMatchesTheGrayOfEveryPixel)
{
    const ScrollImage image = scrolltest::randomImage(41, 5, ScrollPixelOrder::bgra, 4, 12);
    const auto patch = ScrollPatch::make(image, 384, 10);
    const auto gray = ScrollPatch::fastGray(image, 31, 31);
    ASSERT_TRUE(patch && gray);
    EXPECT_EQ(patch->pixels, std::vector<float>(gray->begin(), gray->end()));
}

TEST(ScrollPatch, MakeGivesNothingForAnInvalidImageOrNoColumns)
{
    ScrollImage empty;
    EXPECT_FALSE(ScrollPatch::make(empty, 384, 0));
    EXPECT_FALSE(ScrollPatch::make(scrolltest::randomImage(8, 2, ScrollPixelOrder::rgba, 5), 0, 0));
}

TEST(ScrollPatch, RowTextureRepeatsTheLastGradient)
{
    const ScrollPatch one{2, 1, {5, 9}};
    EXPECT_EQ(one.rowTexture(), std::vector<float>{0});
    const ScrollPatch none{2, 0, {}};
    EXPECT_TRUE(none.rowTexture().empty());
    // Rows [0, 0], [2, 4], [2, 10]: t0 = (2 + 4) / 2, t1 = (0 + 6) / 2, t2 = t1.
    const ScrollPatch three{2, 3, {0, 0, 2, 4, 2, 10}};
    EXPECT_EQ(three.rowTexture(), (std::vector<float>{3, 3, 3}));
    const ScrollPatch uneven{1, 3, {0, 4, 5}};
    EXPECT_EQ(uneven.rowTexture(), (std::vector<float>{4, 1, 1}));
}

TEST(ScrollPatch, RowAndColumnDifferences)
{
    // Two 3 x 3 patches.
    const ScrollPatch a{3, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90}};
    const ScrollPatch b{3, 3, {10, 26, 30, 40, 50, 69, 70, 80, 90}};
    EXPECT_DOUBLE_EQ(a.rowMAD(0, b, 0), 2.0);  // |20 - 26| / 3
    EXPECT_DOUBLE_EQ(a.rowMAD(1, b, 0), 28.0); // (30 + 24 + 30) / 3
    EXPECT_DOUBLE_EQ(a.rowMAD(2, a, 2), 0.0);
    EXPECT_DOUBLE_EQ(a.columnMAD(1, b, 1, {0, 3}), 2.0);  // |20 - 26| / 3 rows
    EXPECT_DOUBLE_EQ(a.columnMAD(2, b, 0, {1, 3}), 20.0); // (|60 - 40| + |90 - 70|) / 2
    EXPECT_DOUBLE_EQ(a.columnMAD(0, b, 0, {2, 2}), 0.0);  // empty range
    EXPECT_DOUBLE_EQ(a.columnTexture(0, {0, 3}), 30.0);
    EXPECT_DOUBLE_EQ(a.columnTexture(0, {1, 2}), 0.0); // one row
    EXPECT_DOUBLE_EQ(a.columnTexture(0, {0, 0}), 0.0);
}

TEST(ScrollPatch, ChangedRowMADCountsOnlyColumnsThatChangedInPlaceButDividesByTheWidth)
{
    // Row 0 of `self` against row 0 of other (in place) and row 1 of other (shifted).
    const ScrollPatch self{4, 2, {10, 10, 10, 10, 0, 0, 0, 0}};
    const ScrollPatch other{4, 2, {10, 13, 20, 50, 30, 30, 30, 30}};
    // In-place differences 0, 3, 10, 40: with threshold 3 columns 2 and 3 count (3 is not above it);
    // their shifted differences |10 - 30| = 20 each, divided by all 4 columns.
    EXPECT_DOUBLE_EQ(self.changedRowMAD(0, other, 1, 3.0f), 10.0);
    EXPECT_DOUBLE_EQ(self.changedRowMAD(0, other, 1, 2.5f), 15.0);
    EXPECT_DOUBLE_EQ(self.changedRowMAD(0, other, 1, 40.0f), 0.0);
}

TEST(ScrollPatch, ChangedRowMADOverWideRowsMatchesAColumnByColumnSum)
{
    // Gray levels as samples have them; widths with and without columns past the last group of 8.
    for (const std::int64_t width : {8, 19, 384}) {
        std::mt19937 random(static_cast<std::uint32_t>(width));
        const auto level = [&] { return static_cast<float>(random() % 256); };
        ScrollPatch self{width, 1, {}};
        ScrollPatch other{width, 2, {}};
        for (std::int64_t x = 0; x < width; ++x)
            self.pixels.push_back(level());
        for (std::int64_t x = 0; x < 2 * width; ++x)
            // Every other column of the in-place row equals `self`, so that both kinds occur.
            other.pixels.push_back(x < width && x % 2 == 0 ? self.pixels[static_cast<std::size_t>(x)]
                                                           : level());
        double expected = 0;
        for (std::int64_t x = 0; x < width; ++x)
            if (std::fabs(self.pixels[x] - other.pixels[x]) > 3.0f)
                expected += std::fabs(self.pixels[x] - other.pixels[width + x]);
        expected /= static_cast<double>(width);
        EXPECT_GT(expected, 0.0);
        EXPECT_EQ(self.changedRowMAD(0, other, 1, 3.0f), expected) << width;
    }
}

TEST(ScrollPatch, CoarsenedAveragesWholeBlocks)
{
    // 10 x 7, value = 100 y + x: 4 x 2 blocks give 5 columns and 1 row (rows 4..6 are dropped).
    const ScrollPatch patch = scrolltest::patchOf(10, 7, [](auto x, auto y) { return float(100 * y + x); });
    const ScrollPatch coarse = patch.coarsened(4, 2);
    EXPECT_EQ(coarse.width, 5);
    EXPECT_EQ(coarse.height, 1);
    ASSERT_EQ(coarse.pixels.size(), 5u);
    for (std::int64_t j = 0; j < 5; ++j)
        EXPECT_FLOAT_EQ(coarse.pixels[j], 150.0f + 2 * j + 0.5f) << j; // rows 0..3, columns 2j, 2j + 1

    // A patch shorter than one row block averages the rows it has.
    const ScrollPatch shortPatch =
        scrolltest::patchOf(4, 3, [](auto x, auto y) { return float(10 * y + x); });
    const ScrollPatch coarseShort = shortPatch.coarsened(4, 2);
    EXPECT_EQ(coarseShort.height, 1);
    EXPECT_EQ(coarseShort.pixels, (std::vector<float>{10.5f, 12.5f}));

    // Scales below 2 change nothing.
    const ScrollPatch same = patch.coarsened(1, 0);
    EXPECT_EQ(same.width, 10);
    EXPECT_EQ(same.pixels, patch.pixels);
}
