#include "gifexport/MedianCut.h"
#include "gifexport/GIFColorQuantizer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <random>
#include <set>

namespace tulvo::testing {

namespace median_cut_test {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

std::vector<uint32_t> repeated(std::initializer_list<std::pair<uint32_t, int>> runs)
{
    std::vector<uint32_t> samples;
    for (const auto& [color, count] : runs)
        samples.insert(samples.end(), static_cast<std::size_t>(count), color);
    return samples;
}

std::vector<uint8_t> solidFrame(int width, int height, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), {b, g, r, a});
    return bytes;
}

} // namespace median_cut_test
using namespace median_cut_test;

TEST(MedianCutTest, PalettesOfWorkedSamples)
{
    const struct {
        const char* name;
        std::vector<uint32_t> samples;
        int maxColors;
        std::vector<uint32_t> palette;
    } cases[] = {
        {"no samples", {}, 256, {}},
        {"no colours asked", {rgb(1, 2, 3)}, 0, {}},
        {"few distinct values kept as they are, ascending",
         repeated({{rgb(200, 0, 0), 3}, {rgb(0, 0, 9), 1}, {rgb(0, 7, 0), 2}}),
         256,
         {rgb(0, 0, 9), rgb(0, 7, 0), rgb(200, 0, 0)}},
        {"one colour is the truncated mean",
         repeated({{rgb(16, 32, 48), 5}, {rgb(64, 80, 96), 3}}),
         1,
         {rgb(34, 50, 66)}},
        // Red ties green and wins; the stable sort by red gives black, green, red; median at 1.
        {"first cut on red, stable", {rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 255, 0)}, 2, {0x000000, 0x7F7F00}},
        // The first cut leaves the whites in a box of their own, as big as the other one: it spans
        // nothing and is never cut again.
        {"a one-colour box is never split",
         repeated({{rgb(255, 255, 255), 4},
                   {rgb(0, 0, 0), 1},
                   {rgb(10, 0, 0), 1},
                   {rgb(20, 0, 0), 1},
                   {rgb(30, 0, 0), 1}}),
         3,
         {rgb(5, 0, 0), rgb(25, 0, 0), rgb(255, 255, 255)}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MedianCut::palette(row.samples, row.maxColors), row.palette);
    }
}

TEST(MedianCutTest, ManyDistinctColoursGiveExactlyTheAskedNumberSorted)
{
    std::mt19937 random(7);
    std::vector<uint32_t> samples(5000);
    for (auto& sample : samples)
        sample = random() & 0xFFFFFF;
    for (const int maxColors : {2, 17, 256}) {
        const auto palette = MedianCut::palette(samples, maxColors);
        EXPECT_EQ(palette.size(), static_cast<std::size_t>(maxColors));
        EXPECT_TRUE(std::is_sorted(palette.begin(), palette.end()));
        EXPECT_TRUE(std::all_of(palette.begin(), palette.end(), [](uint32_t c) { return c <= 0xFFFFFF; }));
    }
}

TEST(GIFColorQuantizerTest, PaletteIsCutTo256AndTiesGoToTheLowerIndex)
{
    std::vector<uint32_t> threeHundred(300);
    for (std::size_t i = 0; i < threeHundred.size(); ++i)
        threeHundred[i] = static_cast<uint32_t>(i * 1000);
    const GIFColorQuantizer cut(threeHundred);
    ASSERT_EQ(cut.palette().size(), 256u);
    EXPECT_EQ(cut.palette().back(), 255u * 1000);

    // The cell centred on (4, 4, 4) is as near to 0x000000 as to 0x000008.
    const GIFColorQuantizer tie({0x000000, 0x000008});
    EXPECT_EQ(tie.nearestIndex(GIFColorQuantizer::tableIndex(4, 4, 4)), 0);
    EXPECT_EQ(tie.nearestIndex(GIFColorQuantizer::tableIndex(4, 4, 8)), 1);
}

TEST(GIFColorQuantizerTest, MidGreyDithersToACheckerboardStartingWhite)
{
    const GIFColorQuantizer quantizer({0x000000, 0xFFFFFF});
    auto frame = solidFrame(16, 16, 128, 128, 128);
    std::vector<uint8_t> indices;
    ASSERT_TRUE(quantizer.ditherInPlace(frame, 16, 16, indices));
    int white = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t* pixel = frame.data() + (y * 16 + x) * 4;
            const bool expectWhite = (x + y) % 2 == 0;
            EXPECT_EQ(pixel[0], expectWhite ? 255 : 0) << x << "," << y;
            EXPECT_EQ(pixel[0], pixel[1]);
            EXPECT_EQ(pixel[1], pixel[2]);
            EXPECT_EQ(pixel[3], 255);
            EXPECT_EQ(indices[static_cast<std::size_t>(y * 16 + x)], expectWhite ? 1 : 0);
            white += pixel[0] == 255;
        }
    }
    EXPECT_EQ(white, 128);
}

TEST(GIFColorQuantizerTest, UnusableFramesAreLeftUntouched)
{
    const GIFColorQuantizer blackAndWhite({0x000000, 0xFFFFFF});
    const GIFColorQuantizer empty(std::vector<uint32_t>{});
    const auto original = solidFrame(4, 4, 90, 90, 90, 17);
    const struct {
        const char* name;
        const GIFColorQuantizer& quantizer;
        std::size_t bytes;
        int width;
        int height;
    } cases[] = {
        {"short buffer", blackAndWhite, original.size() - 1, 4, 4},
        {"no width", blackAndWhite, original.size(), 0, 4},
        {"no height", blackAndWhite, original.size(), 4, 0},
        {"empty palette", empty, original.size(), 4, 4},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto frame = original;
        row.quantizer.ditherInPlace(std::span(frame).first(row.bytes), row.width, row.height);
        EXPECT_EQ(frame, original);
    }
    EXPECT_FALSE(empty.quantizedImage(QImage(4, 4, QImage::Format_RGB32)).has_value());
}

TEST(GIFColorQuantizerTest, SamplingTakesEveryPixelUpToTheBudgetThenEveryStepth)
{
    const struct {
        int width;
        int height;
        std::size_t samples;
        std::size_t step;
    } cases[] = {{100, 100, 10000, 1}, {200, 100, 20000, 1}, {300, 100, 15000, 2}};
    for (const auto& row : cases) {
        QImage image(row.width, row.height, QImage::Format_RGB32);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                image.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
        const auto samples = GIFColorQuantizer::samplePixels(image, 12000);
        ASSERT_EQ(samples.size(), row.samples) << row.width;
        for (const std::size_t k : {std::size_t{0}, std::size_t{1}, samples.size() - 1}) {
            const auto position = static_cast<int>(k * row.step);
            const QRgb expected = image.pixel(position % row.width, position / row.width);
            EXPECT_EQ(samples[k], expected & 0xFFFFFF) << row.width << " sample " << k;
        }
    }
    EXPECT_TRUE(GIFColorQuantizer::samplePixels(QImage(), 12000).empty());
}

TEST(GIFColorQuantizerTest, QuantizedImageHoldsOnlyPaletteColours)
{
    QImage image(32, 8, QImage::Format_RGB32);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y)
            image.setPixel(x, y, qRgb(x * 8, 255 - x * 8, y * 30));
    const GIFColorQuantizer quantizer(GIFColorQuantizer::samplePixels(image, 12000), 4);
    ASSERT_EQ(quantizer.palette().size(), 4u);
    const auto mapped = quantizer.quantizedImage(image);
    ASSERT_TRUE(mapped.has_value());
    ASSERT_EQ(mapped->size(), image.size());
    const std::set<uint32_t> allowed(quantizer.palette().begin(), quantizer.palette().end());
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y)
            EXPECT_TRUE(allowed.contains(mapped->pixel(x, y) & 0xFFFFFF)) << x << "," << y;
}

} // namespace tulvo::testing
