// Backdrop sampling: the grid a block is read from, the backdrop and text colours found in it, the
// fallbacks when the text does not read or cannot be seen, and backdrops evened out across blocks.

#include "translationpipeline/BackdropSampling.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo {

namespace backdrop_sampling_test {

using annotation::RGBAColor;

// The centre of a colour bucket whose four top bits are `bits` in every channel.
RGBAColor bucket(int bits)
{
    const double channel = (bits * 16 + 8) / 255.0;
    return {channel, channel, channel, 1};
}

QImage page(QColor background, int width = 800, int height = 600)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

void paint(QImage& image, const QRect& area, QColor color)
{
    QPainter painter(&image);
    painter.fillRect(area, color);
}

BackdropSampler::Colors entry(RGBAColor backdrop, RGBAColor foreground)
{
    return {backdrop, foreground};
}

} // namespace backdrop_sampling_test

using namespace backdrop_sampling_test;

TEST(BackdropSampling, RendersRegionsIntoASmallGrid)
{
    const QImage image = page(Qt::white, 2000, 1000);
    const auto wide = BackdropSampler::Pixels::make(image, QRectF(197, 97, 106, 26));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 48);
    EXPECT_EQ(wide->height, 11);
    EXPECT_EQ(wide->bytesPerRow, 192);
    EXPECT_EQ(wide->bytes.size(), 192 * 11);
    EXPECT_EQ(static_cast<unsigned char>(wide->bytes.at(0)), 255u);

    // A small region keeps its size; a very flat one keeps at least one row.
    const auto small = BackdropSampler::Pixels::make(image, QRectF(10, 10, 30, 20));
    ASSERT_TRUE(small);
    EXPECT_EQ(QSize(small->width, small->height), QSize(30, 20));
    const auto flat = BackdropSampler::Pixels::make(image, QRectF(0, 0, 1000, 10));
    ASSERT_TRUE(flat);
    EXPECT_EQ(QSize(flat->width, flat->height), QSize(48, 1));

    EXPECT_FALSE(BackdropSampler::Pixels::make(image, QRectF(1990, 10, 30, 20)));
    EXPECT_FALSE(BackdropSampler::Pixels::make(QImage(), QRectF(0, 0, 10, 10)));
}

TEST(BackdropSampling, DarkTextOnAPage)
{
    QImage image = page(Qt::white);
    const QRectF box(200, 100, 100, 20);
    paint(image, QRect(220, 105, 60, 10), Qt::black);
    EXPECT_EQ(BackdropSampler::colors(image, box), BackdropSampler::Colors({bucket(0xF), bucket(0x0)}));

    // Text in a colour of its own on a dark page.
    QImage dark = page(QColor(20, 20, 20));
    paint(dark, QRect(220, 105, 60, 10), QColor(255, 200, 0));
    const auto colors = BackdropSampler::colors(dark, box);
    EXPECT_EQ(colors.backdrop, bucket(0x1));
    EXPECT_EQ(colors.foreground, (RGBAColor{(15 * 16 + 8) / 255.0, (12 * 16 + 8) / 255.0, 8 / 255.0, 1}));
}

TEST(BackdropSampling, FaintTextFallsBackToBlackOrWhite)
{
    QImage image = page(Qt::white);
    const QRectF box(200, 100, 100, 20);
    paint(image, QRect(220, 105, 60, 10), QColor(0xBB, 0xBB, 0xBB));
    EXPECT_NEAR(BackdropSampler::contrastRatio(bucket(0xB), bucket(0xF)), 1.9, 0.05);
    EXPECT_EQ(BackdropSampler::colors(image, box),
              BackdropSampler::Colors({bucket(0xF), annotation::colors::black}));

    QImage dark = page(QColor(40, 40, 40));
    paint(dark, QRect(220, 105, 60, 10), QColor(60, 60, 60));
    EXPECT_EQ(BackdropSampler::colors(dark, box),
              BackdropSampler::Colors({bucket(0x2), annotation::colors::white}));
}

TEST(BackdropSampling, TextColourNeedsEnoughInsidePixels)
{
    // A 30 x 20 box is read unscaled: its region is 36 x 26, its inside 28 x 18 = 504 pixels, and a
    // text colour needs 15 of them.
    const QRectF box(50, 50, 30, 20);
    for (const int count : {14, 15}) {
        QImage image = page(Qt::white);
        for (int i = 0; i < count; ++i)
            image.setPixelColor(56 + i, 60, Qt::blue);
        const auto colors = BackdropSampler::colors(image, box);
        EXPECT_EQ(colors.backdrop, bucket(0xF)) << count;
        EXPECT_EQ(colors.foreground,
                  count == 15 ? (RGBAColor{8 / 255.0, 8 / 255.0, 248 / 255.0, 1}) : annotation::colors::black)
            << count;
    }
}

TEST(BackdropSampling, TooLittleImageGivesTheDefaults)
{
    QImage image = page(Qt::black);
    const BackdropSampler::Colors defaults;
    EXPECT_EQ(defaults, BackdropSampler::Colors({annotation::colors::white, annotation::colors::black}));
    // Beyond the right edge: the grown region keeps one column of the image.
    EXPECT_EQ(BackdropSampler::colors(image, QRectF(802, 100, 50, 20)), defaults);
    EXPECT_EQ(BackdropSampler::colors(image, QRectF(-100, -100, 20, 20)), defaults);
    EXPECT_EQ(BackdropSampler::colors(QImage(), QRectF(0, 0, 20, 20)), defaults);
}

TEST(BackdropSampling, BoxTooSmallForAnInsideReadsOnlyTheBackdrop)
{
    // A 1 x 1 box has no inside once shrunk: every pixel is backdrop, and on black the text is white
    // even where the box itself is bright.
    QImage image = page(Qt::black);
    image.setPixelColor(100, 100, Qt::yellow);
    EXPECT_EQ(BackdropSampler::colors(image, QRectF(100, 100, 1, 1)),
              BackdropSampler::Colors({bucket(0x0), annotation::colors::white}));
}

TEST(BackdropSampling, UnifiesBackdropsOfOneBackground)
{
    const RGBAColor white = annotation::colors::white;
    const RGBAColor nearWhite{0.9, 1, 1, 1};
    const RGBAColor dark{0.1, 0.1, 0.1, 1};
    const std::vector<BackdropSampler::Colors> list{
        entry(white, annotation::colors::black), entry(white, RGBAColor{0, 0, 1, 1}),
        entry(nearWhite, RGBAColor{1, 0, 0, 1}), entry(dark, annotation::colors::white)};
    const auto result = BackdropSampler::unified(list, BackdropSampler::sameBackgroundTolerance);
    EXPECT_EQ(result, (std::vector<BackdropSampler::Colors>{list[0], list[0], list[0], list[3]}));

    // The entry most others lie near wins, not the first.
    const std::vector<BackdropSampler::Colors> darkMajority{entry(white, annotation::colors::black),
                                                            entry(dark, annotation::colors::white),
                                                            entry(RGBAColor{0.15, 0.1, 0.1, 1}, white)};
    EXPECT_EQ(BackdropSampler::unified(darkMajority, 0.12),
              (std::vector<BackdropSampler::Colors>{darkMajority[0], darkMajority[1], darkMajority[1]}));

    const std::vector<BackdropSampler::Colors> single{entry(nearWhite, dark)};
    EXPECT_EQ(BackdropSampler::unified(single, 0.12), single);
    EXPECT_TRUE(BackdropSampler::unified({}, 0.12).empty());
}

TEST(BackdropSampling, LuminanceAndContrast)
{
    EXPECT_DOUBLE_EQ(BackdropSampler::luminance(annotation::colors::white), 1.0);
    EXPECT_DOUBLE_EQ(BackdropSampler::luminance(annotation::colors::black), 0.0);
    EXPECT_NEAR(BackdropSampler::luminance(RGBAColor{1, 0, 0, 0}), 0.2126, 1e-12);
    EXPECT_DOUBLE_EQ(BackdropSampler::contrastRatio(annotation::colors::white, annotation::colors::black),
                     21.0);
    EXPECT_DOUBLE_EQ(BackdropSampler::contrastRatio(annotation::colors::black, annotation::colors::white),
                     21.0);
    EXPECT_DOUBLE_EQ(BackdropSampler::contrastRatio(bucket(0x7), bucket(0x7)), 1.0);
}

} // namespace tulvo
