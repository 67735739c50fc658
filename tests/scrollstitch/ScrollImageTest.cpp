#include "scrollstitch/ScrollImage.h"

#include <gtest/gtest.h>

using namespace tulvo;

TEST(ScrollImage, IsValidOnlyWhenEveryRowIsThere)
{
    struct Case {
        std::int64_t width;
        std::int64_t height;
        std::int64_t bytesPerRow;
        std::size_t size;
        bool valid;
    };
    const Case cases[] = {
        {2, 3, 8, 24, true},                                          // packed rows
        {2, 3, 12, 36, true},                                         // padded rows
        {2, 3, 12, 32, false},                                        // the last row's padding is missing too
        {2, 3, 8, 23, false},                                         // one byte short
        {2, 3, 7, 24, false},                                         // rows shorter than the pixels
        {0, 3, 0, 0, false},                                          // no columns
        {2, 0, 8, 0, false},                                          // no rows
        {-2, 3, 8, 24, false},                                        // negative size
        {std::int64_t{1} << 40, 1, std::int64_t{1} << 42, 64, false}, // size beyond any buffer
    };
    for (const Case& c : cases) {
        ScrollImage image;
        image.width = c.width;
        image.height = c.height;
        image.bytesPerRow = c.bytesPerRow;
        image.bytes.assign(c.size, 0);
        EXPECT_EQ(image.isValid(), c.valid) << c.width << "x" << c.height << " stride " << c.bytesPerRow;
    }
}

TEST(ScrollImage, BlankIsPackedAndTransparent)
{
    const ScrollImage image = ScrollImage::blank(3, 2, ScrollPixelOrder::bgra);
    EXPECT_TRUE(image.isValid());
    EXPECT_EQ(image.bytesPerRow, 12);
    EXPECT_EQ(image.order, ScrollPixelOrder::bgra);
    EXPECT_EQ(image.bytes, std::vector<std::uint8_t>(24, 0));
    EXPECT_FALSE(ScrollImage::blank(-1, 2, ScrollPixelOrder::rgba).isValid());
}
