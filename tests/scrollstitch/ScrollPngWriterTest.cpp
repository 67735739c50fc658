#include "scrollstitch/ScrollPngWriter.h"

#include "SyntheticScrollDocument.h"
#include "scrollstitch/ScrollStitcher.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace tulvo;

namespace scroll_png_writer_test {

// An opaque image whose pixel (x, y) encodes `seed`, x and y, in the given byte order.
ScrollImageRef patterned(std::int64_t width, std::int64_t height, int seed,
                         ScrollPixelOrder order = ScrollPixelOrder::rgba)
{
    auto image = std::make_shared<ScrollImage>(ScrollImage::blank(width, height, order));
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = image->row(y) + 4 * x;
            const std::uint8_t r = static_cast<std::uint8_t>(seed * 40 + y);
            const std::uint8_t g = static_cast<std::uint8_t>(x * 7 + y);
            const std::uint8_t b = static_cast<std::uint8_t>(seed + x);
            pixel[0] = order == ScrollPixelOrder::rgba ? r : b;
            pixel[1] = g;
            pixel[2] = order == ScrollPixelOrder::rgba ? b : r;
            pixel[3] = 255;
        }
    return image;
}

// The R, G, B, A bytes of pixel (x, y) of an image, whatever its order.
std::vector<std::uint8_t> rgbaAt(const ScrollImage& image, std::int64_t x, std::int64_t y)
{
    const std::uint8_t* p = image.row(y) + 4 * x;
    if (image.order == ScrollPixelOrder::rgba) return {p[0], p[1], p[2], p[3]};
    return {p[2], p[1], p[0], p[3]};
}

struct Decoded {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> rgba; // straight alpha, packed rows

    std::vector<std::uint8_t> at(std::int64_t x, std::int64_t y) const
    {
        const std::uint8_t* p = rgba.data() + 4 * (y * width + x);
        return {p[0], p[1], p[2], p[3]};
    }
};

Decoded decode(const std::vector<std::uint8_t>& bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Decoded decoded;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return decoded;
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return decoded;
    decoded.width = png.width;
    decoded.height = png.height;
    decoded.rgba = std::move(pixels);
    return decoded;
}

// The stitched document: the pieces' rows stacked top to bottom.
std::vector<std::pair<const ScrollImage*, std::int64_t>>
documentRows(const std::vector<ScrollImageRef>& pieces)
{
    std::vector<std::pair<const ScrollImage*, std::int64_t>> rows;
    for (const ScrollImageRef& piece : pieces)
        for (std::int64_t y = 0; y < piece->height; ++y)
            rows.emplace_back(piece.get(), y);
    return rows;
}

} // namespace scroll_png_writer_test

using namespace scroll_png_writer_test;

// Pieces of both byte orders whose edges fall on, before and after band edges (bands of 4 rows).
class ScrollPngDocument : public ::testing::Test {
protected:
    static constexpr std::int64_t kWidth = 6;
    std::vector<ScrollImageRef> pieces{
        patterned(kWidth, 4, 1), patterned(kWidth, 3, 2, ScrollPixelOrder::bgra), patterned(kWidth, 5, 3),
        patterned(kWidth, 1, 4, ScrollPixelOrder::bgra)};
};

TEST_F(ScrollPngDocument, EncodesEveryRowOfThePiecesInOrder)
{
    StitchRowSource source(pieces, kWidth, 4, false);
    ASSERT_EQ(source.width(), kWidth);
    ASSERT_EQ(source.height(), 13);
    const std::optional<std::vector<std::uint8_t>> png = ScrollPngWriter::encode(source);
    ASSERT_TRUE(png);
    const Decoded decoded = decode(*png);
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, 13);
    const auto rows = documentRows(pieces);
    for (std::int64_t y = 0; y < 13; ++y)
        for (std::int64_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(decoded.at(x, y), rgbaAt(*rows[y].first, x, rows[y].second)) << x << "," << y;
}

TEST_F(ScrollPngDocument, TransposedOutputIsTheDocumentTurnedBack)
{
    StitchRowSource source(pieces, kWidth, 4, true);
    ASSERT_EQ(source.width(), 13);
    ASSERT_EQ(source.height(), kWidth);
    const std::optional<std::vector<std::uint8_t>> png = ScrollPngWriter::encode(source);
    ASSERT_TRUE(png);
    const Decoded decoded = decode(*png);
    ASSERT_EQ(decoded.width, 13);
    ASSERT_EQ(decoded.height, kWidth);
    const auto rows = documentRows(pieces);
    for (std::int64_t y = 0; y < kWidth; ++y)
        for (std::int64_t x = 0; x < 13; ++x)
            ASSERT_EQ(decoded.at(x, y), rgbaAt(*rows[x].first, y, rows[x].second)) << x << "," << y;
}

TEST_F(ScrollPngDocument, RowsReadInAnyOrderMatchTheDocument)
{
    const auto rows = documentRows(pieces);
    for (const bool transposed : {false, true}) {
        StitchRowSource source(pieces, kWidth, 4, transposed);
        // Backwards across band edges, then forwards again.
        for (const std::int64_t y : {12, 3, 4, 0, 7, 8, 11, 12}) {
            if (y >= source.height()) continue;
            const std::uint8_t* row = source.row(y);
            ASSERT_NE(row, nullptr);
            for (std::int64_t x = 0; x < source.width(); ++x) {
                const auto& [image, imageRow] = transposed ? rows[x] : rows[y];
                const std::vector<std::uint8_t> expected = rgbaAt(*image, transposed ? y : x, imageRow);
                ASSERT_EQ(std::vector<std::uint8_t>(row + 4 * x, row + 4 * x + 4), expected)
                    << (transposed ? "transposed " : "") << x << "," << y;
            }
        }
        EXPECT_EQ(source.row(-1), nullptr);
        EXPECT_EQ(source.row(source.height()), nullptr);
    }
}

TEST(ScrollPngWriter, BandsStayBoundedWhateverTheDocumentSize)
{
    // Tall documents are made of one shared strip repeated, so the test itself stays small.
    auto repeated = [](const ScrollImageRef& strip, int count) {
        return std::vector<ScrollImageRef>(count, strip);
    };
    struct Case {
        const char* name;
        ScrollImageRef strip;
        int count;
        std::int64_t rowsPerBand;
        bool transposed;
        std::int64_t bandRows;
    };
    const Case cases[] = {
        // 40,000 rows of 1,000 pixels: one band of 256 rows of 4,000 bytes.
        {"tall", patterned(1000, 100, 1), 400, 256, false, 256},
        // Sideways, 10,000 stitched rows: 16 MiB holds 419 rows of 40,000 bytes, so 256 stay.
        {"wide", patterned(8, 100, 1), 100, 256, true, 256},
        // 100,000 stitched rows: 16 MiB holds only 41 of them.
        {"wider", patterned(8, 1000, 1), 100, 256, true, 41},
        // 5,000,000 stitched rows: one output row per band.
        {"widest", patterned(2, 10000, 1), 500, 256, true, 1},
        // A band holds at least one row.
        {"zero band", patterned(4, 10, 1), 1, 0, false, 1},
    };
    for (const Case& c : cases) {
        StitchRowSource source(repeated(c.strip, c.count), c.strip->width, c.rowsPerBand, c.transposed);
        EXPECT_EQ(source.rowsPerBand(), c.bandRows) << c.name;
        ASSERT_NE(source.row(0), nullptr) << c.name;
        ASSERT_NE(source.row(source.height() - 1), nullptr) << c.name;
        EXPECT_EQ(source.bandBytes(), static_cast<std::size_t>(c.bandRows * source.rowBytes())) << c.name;
    }
    StitchRowSource tall(repeated(patterned(1000, 100, 1), 400), 1000, ScrollPngWriter::kSessionRowsPerBand,
                         false);
    tall.row(39'999);
    EXPECT_EQ(tall.height(), 40'000);
    EXPECT_EQ(tall.bandBytes(), 1'024'000u);
}

TEST(ScrollPngWriter, PartlyTransparentPixelsAreWrittenWithStraightAlpha)
{
    auto image = std::make_shared<ScrollImage>(ScrollImage::blank(3, 1, ScrollPixelOrder::rgba));
    const std::uint8_t premultiplied[] = {100, 50, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    std::memcpy(image->bytes.data(), premultiplied, sizeof premultiplied);
    const std::optional<std::vector<std::uint8_t>> png = ScrollPngWriter::encode(image);
    ASSERT_TRUE(png);
    const Decoded decoded = decode(*png);
    ASSERT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.at(0, 0), (std::vector<std::uint8_t>{199, 100, 0, 128}));
    EXPECT_EQ(decoded.at(1, 0)[3], 0);
    EXPECT_EQ(decoded.at(2, 0), (std::vector<std::uint8_t>{10, 20, 30, 255}));
}

TEST(ScrollPngWriter, PiecesOfAnotherWidthAreStretchedToTheDocumentWidth)
{
    const ScrollImageRef narrow = patterned(2, 1, 5);
    StitchRowSource source({patterned(4, 1, 1), narrow}, 4, 8, false);
    const std::uint8_t* row = source.row(1);
    ASSERT_NE(row, nullptr);
    for (std::int64_t x = 0; x < 4; ++x)
        EXPECT_EQ(std::vector<std::uint8_t>(row + 4 * x, row + 4 * x + 4), rgbaAt(*narrow, x / 2, 0)) << x;
}

TEST(ScrollPngWriter, NothingToEncodeGivesNoData)
{
    auto invalid = std::make_shared<ScrollImage>();
    invalid->width = 4;
    invalid->height = 4; // no bytes
    struct Case {
        const char* name;
        std::vector<ScrollImageRef> pieces;
        std::int64_t width;
    };
    const Case cases[] = {
        {"no pieces", {}, 4},
        {"zero width", {patterned(4, 4, 1)}, 0},
        {"only invalid pieces", {invalid, nullptr}, 4},
    };
    for (const Case& c : cases)
        for (const bool transposed : {false, true}) {
            StitchRowSource source(c.pieces, c.width, 4, transposed);
            EXPECT_FALSE(ScrollPngWriter::encode(source)) << c.name;
        }
    EXPECT_FALSE(ScrollPngWriter::encode(ScrollImageRef{}));
    EXPECT_FALSE(ScrollPngWriter::encode(invalid));
    // An invalid piece among valid ones adds no rows.
    StitchRowSource mixed({patterned(4, 2, 1), invalid, patterned(4, 3, 2)}, 4, 4, false);
    EXPECT_EQ(mixed.height(), 5);
}

TEST(ScrollPngWriter, AStitchedCaptureIsWrittenAsTheDocumentsRows)
{
    synthetic::SyntheticScrollOptions options;
    options.width = 320;
    options.height = 240;
    options.header = 30;
    options.footer = 20;
    const synthetic::SyntheticScrollDocument doc(options);
    ScrollStitcher stitcher(ScrollStitcher::kSessionSampleColumns, ScrollStitcher::kSessionMatchThreshold,
                            ScrollStitcher::kSessionStaticThreshold, ScrollStitcher::kSessionMinOverlap);
    EXPECT_FALSE(ScrollPngWriter::encode(stitcher, ScrollPngWriter::kSessionRowsPerBand));
    for (std::int64_t i = 0; i < 6; ++i)
        stitcher.ingest(doc.frame(95 * i, i));
    ASSERT_GT(stitcher.totalHeight(), 240);

    // Bands of 64 rows, so strips and the tail cross band edges.
    const std::optional<std::vector<std::uint8_t>> png = ScrollPngWriter::encode(stitcher, 64);
    ASSERT_TRUE(png);
    const Decoded decoded = decode(*png);
    ASSERT_EQ(decoded.width, 320);
    ASSERT_GE(decoded.height, 30 + 95 * 5 + 190 + 20);
    // The header once at the top, then consecutive document rows, then the footer once.
    auto idAt = [&](std::int64_t y) {
        const std::vector<std::uint8_t> p = decoded.at(doc.rowIdColumn(), y);
        return std::uint32_t{p[2]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]} << 16;
    };
    const std::int64_t footerTop = decoded.height - 20;
    for (std::int64_t y = 0; y < decoded.height; ++y) {
        std::uint32_t expected = static_cast<std::uint32_t>(y - 30 + 1);
        if (y < 30) expected = synthetic::SyntheticScrollDocument::kHeaderId + static_cast<std::uint32_t>(y);
        if (y >= footerTop)
            expected =
                synthetic::SyntheticScrollDocument::kFooterId + static_cast<std::uint32_t>(y - footerTop);
        ASSERT_EQ(idAt(y), expected) << "row " << y;
    }
}
