#include "scrollstitch/ScrollTranspose.h"

#include "ScrollTestPatches.h"

#include <gtest/gtest.h>

using namespace tulvo;

TEST(ScrollTranspose, SwapsRowsAndColumnsIntoRgba)
{
    // 3 x 2 image whose pixel (x, y) has red 10 x + 1, green y + 100, blue 200 + x.
    const auto colour = [](std::int64_t x, std::int64_t y) {
        return scrolltest::Rgb{static_cast<std::uint8_t>(10 * x + 1), static_cast<std::uint8_t>(y + 100),
                               static_cast<std::uint8_t>(200 + x)};
    };
    for (ScrollPixelOrder order : {ScrollPixelOrder::bgra, ScrollPixelOrder::rgba}) {
        const ScrollImage image = scrolltest::imageOf(3, 2, order, colour, 4);
        const ScrollImageRef out = ScrollTranspose::transposed(image);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->width, 2);
        EXPECT_EQ(out->height, 3);
        EXPECT_EQ(out->bytesPerRow, 8);
        EXPECT_EQ(out->order, ScrollPixelOrder::rgba);
        for (std::int64_t y = 0; y < 3; ++y)
            for (std::int64_t x = 0; x < 2; ++x) {
                // Output (x, y) is input (y, x): output row 0 is input column 0.
                const scrolltest::Rgb c = colour(y, x);
                const std::uint8_t* p = out->row(y) + 4 * x;
                EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4),
                          (std::vector<std::uint8_t>{c.r, c.g, c.b, 255}))
                    << x << "," << y;
            }
    }
}

TEST(ScrollTranspose, TwiceRestoresTheImage)
{
    // Larger than one tile in both directions, with partial tiles at the edges.
    const ScrollImage image = scrolltest::randomImage(77, 45, ScrollPixelOrder::rgba, 11);
    const ScrollImageRef once = ScrollTranspose::transposed(image);
    ASSERT_TRUE(once);
    const ScrollImageRef twice = ScrollTranspose::transposed(*once);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->width, 77);
    EXPECT_EQ(twice->height, 45);
    EXPECT_EQ(twice->bytes, image.bytes);
}

TEST(ScrollTranspose, RefusesAnInvalidImage)
{
    EXPECT_FALSE(ScrollTranspose::transposed(ScrollImage{}));
    ScrollImage truncated = scrolltest::randomImage(4, 4, ScrollPixelOrder::bgra, 1);
    truncated.bytes.resize(20);
    EXPECT_FALSE(ScrollTranspose::transposed(truncated));
}
