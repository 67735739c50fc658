#include "annotation/MosaicEngine.h"

#include "annotation/GaussianBlur.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace tulvo::annotation {
namespace mosaic_engine_test {

QImage greyRow(const std::vector<int>& levels)
{
    QImage image(static_cast<int>(levels.size()), 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < image.width(); ++x) {
        const int level = levels[size_t(x)];
        image.setPixel(x, 0, qRgba(level, level, level, 255));
    }
    return image;
}

std::vector<int> greyLevels(const QImage& image)
{
    std::vector<int> levels;
    for (int x = 0; x < image.width(); ++x)
        levels.push_back(qRed(image.pixel(x, 0)));
    return levels;
}

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 11) % 256, 90, 255));
    return image;
}

TEST(PixellateTest, EachCellOfAFourByFourImageTakesItsAverage)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    const int levels[4][4] = {{0, 40, 100, 100}, {80, 120, 100, 100}, {10, 10, 0, 255}, {10, 10, 255, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgba(levels[y][x], 0, 255 - levels[y][x], 255));
    const std::optional<QImage> result = pixellated(image, 2);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), QSize(4, 4));
    // Averages 60, 100, 10 and 127.5 (halves round up, in both channels).
    const int red[2][2] = {{60, 100}, {10, 128}};
    const int blue[2][2] = {{195, 155}, {245, 128}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(result->pixel(x, y), qRgba(red[y / 2][x / 2], 0, blue[y / 2][x / 2], 255))
                << x << "," << y;
        }
    }
}

TEST(PixellateTest, TheCellGridIsCentredOnTheImage)
{
    struct Case {
        std::vector<int> levels;
        double blockSize;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Six wide in cells of 4: a grid line through the centre, partial cells on both sides.
        {{0, 10, 20, 30, 40, 50}, 4, {10, 10, 10, 40, 40, 40}},
        // Seven wide in cells of 3: lines at 0.5, 3.5 and 6.5, through pixel centres, which go to the
        // cell on their right.
        {{0, 10, 20, 30, 40, 50, 60}, 3, {10, 10, 10, 40, 40, 40, 60}},
        // Five wide in cells of 2: lines at 2.5 ± 2k; pixel 2's centre lies on one and goes right.
        {{0, 10, 20, 30, 40}, 2, {5, 5, 25, 25, 40}},
        // A block larger than the image: a grid line still runs through the centre, so the image
        // splits into its two halves, at the image's size.
        {{0, 10, 20, 30, 40}, 500, {5, 5, 30, 30, 30}},
        {{0, 10, 20, 30, 40, 50}, 500, {10, 10, 10, 40, 40, 40}},
        // Below one pixel a cell is one pixel.
        {{0, 10, 20}, 0.2, {0, 10, 20}},
        {{0, 10, 20}, std::nan(""), {0, 10, 20}},
    };
    for (const Case& c : cases) {
        const std::optional<QImage> result = pixellated(greyRow(c.levels), c.blockSize);
        ASSERT_TRUE(result);
        EXPECT_EQ(greyLevels(*result), c.expected) << "block " << c.blockSize;
    }
}

TEST(PixellateTest, CellsAverageCoverageWithTheirColour)
{
    // One opaque white and one transparent pixel: half-covered white, not half-covered grey.
    QImage image(4, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    image.setPixel(3, 0, qRgba(255, 255, 255, 255));
    const std::optional<QImage> result = pixellated(image, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(QColor::fromRgba(qUnpremultiply(result->pixel(1, 0))), QColor(255, 255, 255, 128));
    EXPECT_FALSE(pixellated(QImage(), 2));
}

TEST(MosaicEngineTest, SizesRoundToWholePixelKeys)
{
    struct Case {
        double requested;
        double pixelKey;
        double blurKey;
    };
    const double nan = std::nan("");
    for (const Case c : {Case{0.2, 1, 0}, Case{2.5, 3, 3}, Case{3.4, 3, 3}, Case{-4, 1, 0}, Case{0.5, 1, 1},
                         Case{0.49, 1, 0}, Case{-0.5, 1, 0}, Case{nan, 1, 0}, Case{12, 12, 12}}) {
        EXPECT_EQ(MosaicEngine::pixelKey(c.requested), c.pixelKey) << c.requested;
        EXPECT_EQ(MosaicEngine::blurKey(c.requested), c.blurKey) << c.requested;
    }
}

// The standard filters, counted and fed the sizes they are run with; failing ones return nothing.
struct CountingFilters {
    std::vector<double> pixelRuns;
    std::vector<double> blurRuns;
    bool failing = false;

    MosaicFilters filters()
    {
        const MosaicFilters real = MosaicFilters::standard();
        return MosaicFilters{
            .pixellate = [this, real](const QImage& base, double size) -> std::optional<QImage> {
                pixelRuns.push_back(size);
                if (failing) return std::nullopt;
                return real.pixellate(base, size);
            },
            .blur = [this, real](const QImage& base, double size) -> std::optional<QImage> {
                blurRuns.push_back(size);
                if (failing) return std::nullopt;
                return real.blur(base, size);
            },
        };
    }
};

class MosaicCacheTest : public ::testing::Test {
protected:
    CountingFilters counting;
    MosaicEngine engine{gradient(40, 30), counting.filters()};
};

TEST_F(MosaicCacheTest, NearbySizesShareOneFilterRun)
{
    const std::optional<QImage> first = engine.pixelated(2.5);
    const std::optional<QImage> second = engine.pixelated(3.4);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(counting.pixelRuns, std::vector<double>{3});
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(*first, *pixellated(engine.baseImage(), 3));

    ASSERT_TRUE(engine.pixelated(0.2));
    EXPECT_EQ(counting.pixelRuns, (std::vector<double>{3, 1}));

    ASSERT_TRUE(engine.blurred(-4));
    ASSERT_TRUE(engine.blurred(0.3));
    EXPECT_EQ(counting.blurRuns, std::vector<double>{0});
    EXPECT_EQ(*engine.blurred(0), engine.baseImage()) << "radius 0 leaves the image as it is";
    EXPECT_EQ(counting.pixelRuns.size(), 2u) << "the blur cache fills on its own";
}

TEST_F(MosaicCacheTest, ASeventhSizeEmptiesOnlyItsOwnCache)
{
    for (const double size : {4.0, 9.0})
        ASSERT_TRUE(engine.blurred(size));
    for (double size = 1; size <= 6; ++size)
        ASSERT_TRUE(engine.pixelated(size));
    for (double size = 1; size <= 6; ++size)
        ASSERT_TRUE(engine.pixelated(size));
    EXPECT_EQ(counting.pixelRuns.size(), 6u) << "six sizes are all kept";

    ASSERT_TRUE(engine.pixelated(7));
    counting.pixelRuns.clear();
    ASSERT_TRUE(engine.pixelated(7));
    EXPECT_TRUE(counting.pixelRuns.empty()) << "the seventh stands alone in the emptied cache";
    ASSERT_TRUE(engine.pixelated(1));
    ASSERT_TRUE(engine.pixelated(6));
    EXPECT_EQ(counting.pixelRuns, (std::vector<double>{1, 6}));

    for (const double size : {4.0, 9.0})
        ASSERT_TRUE(engine.blurred(size));
    EXPECT_EQ(counting.blurRuns, (std::vector<double>{4, 9})) << "the blur cache is untouched";
}

TEST_F(MosaicCacheTest, AFailedFilterCachesNothingAndIsTriedAgain)
{
    counting.failing = true;
    EXPECT_FALSE(engine.pixelated(5));
    EXPECT_FALSE(engine.blurred(5));
    counting.failing = false;
    EXPECT_TRUE(engine.pixelated(5));
    EXPECT_TRUE(engine.blurred(5));
    EXPECT_EQ(counting.pixelRuns, (std::vector<double>{5, 5}));
    EXPECT_EQ(counting.blurRuns, (std::vector<double>{5, 5}));
}

TEST(MosaicEngineTest, ResultsHaveTheBaseImagesSizeWhateverTheSize)
{
    MosaicEngine engine(gradient(33, 17));
    for (const double size : {1.0, 4.0, 16.0, 200.0, 1e9}) {
        const std::optional<QImage> pixels = engine.pixelated(size);
        const std::optional<QImage> blurred = engine.blurred(size);
        ASSERT_TRUE(pixels && blurred) << size;
        EXPECT_EQ(pixels->size(), QSize(33, 17)) << size;
        EXPECT_EQ(blurred->size(), QSize(33, 17)) << size;
    }
}

TEST(MosaicEngineTest, AnEngineWithoutAnImageDrawsNothingAndRunsNoFilter)
{
    CountingFilters counting;
    MosaicEngine engine(QImage(), counting.filters());
    EXPECT_FALSE(engine.pixelated(8));
    EXPECT_FALSE(engine.blurred(8));
    EXPECT_TRUE(counting.pixelRuns.empty());
    EXPECT_TRUE(counting.blurRuns.empty());
}

TEST(MosaicEngineTest, TheBlurredCopyIsClampedAtTheImagesEdges)
{
    // A flat base keeps its colour to the very border: nothing dark or transparent leaks in.
    QImage base(50, 40, QImage::Format_RGB32);
    base.fill(qRgb(230, 240, 250));
    MosaicEngine engine(base);
    const std::optional<QImage> blurred = engine.blurred(12);
    ASSERT_TRUE(blurred);
    for (const QPoint corner : {QPoint(0, 0), QPoint(49, 0), QPoint(0, 39), QPoint(49, 39), QPoint(25, 0)})
        EXPECT_EQ(blurred->pixel(corner), qRgba(230, 240, 250, 255)) << corner.x() << "," << corner.y();
}

// Regions ask only for the pixels under them; what they get there is the whole filter's result,
// wherever the area lies against the cell grid, the squares the engine keeps and the image's edges.
TEST(MosaicEngineTest, AnAreaHoldsWhatTheWholeFilterGivesThere)
{
    const QImage base = gradient(150, 97);
    const std::vector<QRect> areas = {QRect(10, 10, 30, 20),  QRect(0, 0, 1, 1),      QRect(63, 60, 3, 9),
                                      QRect(120, 80, 40, 40), QRect(-20, 40, 300, 2), QRect(64, 0, 64, 97)};
    for (const double size : {1.0, 3.0, 7.0, 24.0}) {
        const QImage pixelWhole = *pixellated(base, size);
        const QImage blurWhole = gaussianBlurred(base, size, BlurEdges::Clamp);
        // One engine for all areas of a size, so later areas meet squares that are already made.
        MosaicEngine engine(base);
        for (const QRect& area : areas) {
            const std::optional<QImage> pixels = engine.pixelated(size, area);
            const std::optional<QImage> blurred = engine.blurred(size, area);
            ASSERT_TRUE(pixels && blurred);
            ASSERT_EQ(pixels->size(), base.size());
            const QRect inside = area & base.rect();
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    ASSERT_EQ(pixels->pixel(x, y), pixelWhole.pixel(x, y)) << size << " at " << x << "," << y;
                    ASSERT_EQ(blurred->pixel(x, y), blurWhole.pixel(x, y)) << size << " at " << x << "," << y;
                }
        }
        // Asked whole afterwards, the rest is made too.
        EXPECT_EQ(*engine.pixelated(size), pixelWhole) << size;
        EXPECT_EQ(*engine.blurred(size), blurWhole) << size;
    }
}

TEST(MosaicEngineTest, AnAreaLeavesAnEarlierCopyAsItWas)
{
    MosaicEngine engine(gradient(200, 100));
    const QImage first = *engine.blurred(6, QRect(0, 0, 20, 20));
    const QImage kept = first.copy();
    ASSERT_TRUE(engine.blurred(6, QRect(150, 50, 40, 40)));
    EXPECT_EQ(first, kept) << "the copy handed out before is not written to";
}

TEST_F(MosaicCacheTest, FiltersOfTheHolderRunOnTheWholeImageOnceForAnyArea)
{
    const std::optional<QImage> part = engine.pixelated(4, QRect(5, 5, 3, 3));
    const std::optional<QImage> other = engine.pixelated(4, QRect(30, 20, 5, 5));
    ASSERT_TRUE(part && other);
    EXPECT_EQ(counting.pixelRuns, std::vector<double>{4});
    EXPECT_EQ(*part, *pixellated(engine.baseImage(), 4));
    ASSERT_TRUE(engine.blurred(3, QRect(0, 0, 2, 2)));
    EXPECT_EQ(counting.blurRuns, std::vector<double>{3});
}

// An opaque screenshot (RGB32) is filtered where it lies; one whose top bytes are not all set is
// filtered from a copy that makes them opaque. Either way the results are those of the converted image.
TEST(MosaicEngineTest, AnOpaqueScreenshotIsFilteredWithoutACopy)
{
    struct Case {
        const char* what;
        std::uint32_t topByte;
        bool inPlace;
    };
    const std::vector<Case> cases{{"opaque", 0xff, true}, {"top byte unset", 0x00, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage base(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < base.height(); ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(base.scanLine(y));
            for (int x = 0; x < base.width(); ++x)
                line[x] = c.topByte << 24 | std::uint32_t(qRgb((x * 7) % 256, (y * 11) % 256, 90) & 0xffffff);
        }
        base.setDevicePixelRatio(2);
        const uchar* filteredBits = nullptr;
        const MosaicFilters real = MosaicFilters::standard();
        MosaicEngine engine(base, MosaicFilters{
                                      .pixellate =
                                          [&](const QImage& image, double size) {
                                              filteredBits = image.constBits();
                                              EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
                                              EXPECT_EQ(image.devicePixelRatio(), 2);
                                              return real.pixellate(image, size);
                                          },
                                      .blur = real.blur,
                                  });
        const std::optional<QImage> pixels = engine.pixelated(4);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(filteredBits == base.constBits(), c.inPlace);
        const QImage converted = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(*pixels, *pixellated(converted, 4));
        const std::optional<QImage> blurred = engine.blurred(3);
        ASSERT_TRUE(blurred);
        MosaicEngine fromConverted(converted);
        EXPECT_EQ(*blurred, *fromConverted.blurred(3));

        // The holder's later drawing on its picture does not reach the engine's.
        base.fill(Qt::black);
        EXPECT_EQ(*engine.pixelated(1), *pixellated(converted, 1));
    }
}

} // namespace mosaic_engine_test
} // namespace tulvo::annotation
