#include "gifexport/GIFWriter.h"

#include "DecodedGIF.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <random>

namespace tulvo::testing {

using gifexport_testing::decodeGIF;

namespace gif_writer_test {

std::vector<uint32_t> grey256()
{
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette.push_back(i << 16 | (255 - i) << 8 | (i * 7) % 256);
    return palette;
}

} // namespace gif_writer_test
using namespace gif_writer_test;

// Noise with all 256 indices fills the string table many times over (resets at 4096 codes) and
// widens the codes to 12 bits; runs of one index make long strings. Each frame must read back exactly.
TEST(GIFWriterTest, FramesReadBackExactlyWithTheirDelaysAndPlayForever)
{
    const auto palette = grey256();
    constexpr int width = 97;
    constexpr int height = 61;
    std::mt19937 random(3);
    const struct {
        const char* name;
        std::function<uint8_t(int, int)> index;
        double delay;
    } frames[] = {
        {"noise", [&](int, int) { return static_cast<uint8_t>(random()); }, 0.1},
        {"one index", [](int, int) { return uint8_t{200}; }, 0.02},
        {"stripes", [](int x, int y) { return static_cast<uint8_t>((x / 3 + y) % 5); }, 10},
        {"few noisy indices", [&](int, int) { return static_cast<uint8_t>(random() % 3); }, 0.333},
    };

    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    GIFWriter writer(out);
    ASSERT_TRUE(writer.begin(width, height, palette));
    std::vector<std::vector<uint8_t>> written;
    for (const auto& frame : frames) {
        std::vector<uint8_t> indices;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                indices.push_back(frame.index(x, y));
        ASSERT_TRUE(writer.addFrame(indices, width, height, frame.delay)) << frame.name;
        written.push_back(indices);
    }
    ASSERT_TRUE(writer.finish());

    const auto decoded = decodeGIF(bytes);
    EXPECT_EQ(decoded.loopCount, -1); // Qt's word for "forever"
    ASSERT_EQ(decoded.frames.size(), std::size(frames));
    EXPECT_EQ(decoded.delaysMs, (std::vector<int>{100, 20, 10000, 330}));
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE(frames[f].name);
        ASSERT_EQ(decoded.frames[f].size(), QSize(width, height));
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += (decoded.frames[f].pixel(x, y) & 0xFFFFFF) !=
                         palette[written[f][static_cast<std::size_t>(y * width + x)]];
        EXPECT_EQ(wrong, 0);
    }
}

// Every length of frame ends the code stream at a different point of the string table: right before,
// at and after a widening of the codes. Each must read back exactly.
TEST(GIFWriterTest, FramesOfEveryLengthReadBack)
{
    std::mt19937 random(11);
    for (const int colors : {2, 5, 256}) {
        std::vector<uint32_t> palette;
        for (int i = 0; i < colors; ++i)
            palette.push_back(static_cast<uint32_t>(i) * 0x010203u % 0x1000000u);
        for (int length = 1; length <= 700; ++length) {
            std::vector<uint8_t> indices;
            for (int i = 0; i < length; ++i)
                indices.push_back(static_cast<uint8_t>(random() % static_cast<unsigned>(colors)));
            QByteArray bytes;
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            GIFWriter writer(out);
            ASSERT_TRUE(writer.begin(length, 1, palette));
            ASSERT_TRUE(writer.addFrame(indices, length, 1, 0.1));
            ASSERT_TRUE(writer.finish());
            const auto decoded = decodeGIF(bytes);
            ASSERT_EQ(decoded.frames.size(), 1u) << colors << " colours, " << length;
            int wrong = 0;
            for (int x = 0; x < length; ++x)
                wrong += (decoded.frames[0].pixel(x, 0) & 0xFFFFFF) !=
                         palette[indices[static_cast<std::size_t>(x)]];
            ASSERT_EQ(wrong, 0) << colors << " colours, " << length;
        }
    }
}

TEST(GIFWriterTest, FramesWithTheirOwnTablesAndOddSizedTables)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    GIFWriter writer(out);
    ASSERT_TRUE(writer.begin(3, 2, {}));
    const std::vector<uint32_t> three{0xFF0000, 0x00FF00, 0x0000FF};
    const std::vector<uint32_t> one{0x123456};
    ASSERT_TRUE(writer.addFrame(std::vector<uint8_t>{0, 1, 2, 2, 1, 0}, 3, 2, 0.05, three));
    ASSERT_TRUE(writer.addFrame(std::vector<uint8_t>(6, 0), 3, 2, 0.05, one));
    // An index past the table, or a frame without any table, is refused.
    EXPECT_FALSE(writer.addFrame(std::vector<uint8_t>{0, 1, 2, 3, 0, 0}, 3, 2, 0.05, three));
    EXPECT_FALSE(writer.addFrame(std::vector<uint8_t>(6, 0), 3, 2, 0.05));
    ASSERT_TRUE(writer.finish());

    const auto decoded = decodeGIF(bytes);
    ASSERT_EQ(decoded.frames.size(), 2u);
    EXPECT_EQ(decoded.frames[0].pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(decoded.frames[0].pixel(2, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(decoded.frames[0].pixel(0, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(decoded.frames[1].pixel(1, 1) & 0xFFFFFF, 0x123456u);
}

TEST(GIFWriterTest, DelaysAreWholeCentiseconds)
{
    const struct {
        double seconds;
        uint16_t centiseconds;
    } cases[] = {{0.1, 10}, {0.02, 2}, {0.034, 3}, {0.035, 4}, {10, 1000}, {0, 1}, {1e9, 65535}};
    for (const auto& row : cases)
        EXPECT_EQ(GIFWriter::centiseconds(row.seconds), row.centiseconds) << row.seconds;
}

// A frame placed inside the screen draws only its rectangle, and its transparent pixels leave what the
// frames before drew; a frame that does not fit, or names a transparent index past its table, is refused.
TEST(GIFWriterTest, PlacedFramesDrawOverWhatIsShownAndKeepItWhereTransparent)
{
    const std::vector<uint32_t> palette{0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    GIFWriter writer(out);
    ASSERT_TRUE(writer.begin(4, 3, palette));
    ASSERT_TRUE(writer.addFrame(std::vector<uint8_t>(12, 0), 4, 3, 0.1));
    // Two by two at (1, 1): green, transparent / transparent, blue.
    ASSERT_TRUE(writer.addFrame(std::vector<uint8_t>{1, 3, 3, 2}, 2, 2, 0.1, {}, {1, 1, 3}));

    const struct {
        const char* name;
        int width, height;
        GIFFramePlacement placement;
    } refused[] = {
        {"past the right edge", 2, 1, {3, 0, std::nullopt}},
        {"past the bottom", 1, 2, {0, 2, std::nullopt}},
        {"left of the screen", 1, 1, {-1, 0, std::nullopt}},
        {"transparent index past the table", 1, 1, {0, 0, 4}},
    };
    for (const auto& row : refused)
        EXPECT_FALSE(writer.addFrame(std::vector<uint8_t>(4, 0), row.width, row.height, 0.1, {}, row.placement))
            << row.name;
    ASSERT_TRUE(writer.finish());

    const auto decoded = decodeGIF(bytes);
    ASSERT_EQ(decoded.frames.size(), 2u);
    const QImage& shown = decoded.frames[1];
    ASSERT_EQ(shown.size(), QSize(4, 3));
    const auto rgb = [&shown](int x, int y) { return shown.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(0, 0), 0xFF0000u) << "outside the rectangle";
    EXPECT_EQ(rgb(1, 1), 0x00FF00u);
    EXPECT_EQ(rgb(2, 1), 0xFF0000u) << "transparent: the frame before shows";
    EXPECT_EQ(rgb(1, 2), 0xFF0000u) << "transparent: the frame before shows";
    EXPECT_EQ(rgb(2, 2), 0x0000FFu);
    EXPECT_EQ(gifexport_testing::frameRectangles(bytes), (std::vector<QRect>{{0, 0, 4, 3}, {1, 1, 2, 2}}));
}

} // namespace tulvo::testing
