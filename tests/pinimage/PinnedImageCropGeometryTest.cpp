#include "pinimage/PinnedImageCropGeometry.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tulvo::pinned_image_crop_geometry_testing {

// A 3 x 2 grid of 10-pixel blocks, each its own colour, read row by row:
//   A B C
//   D E F
constexpr int kBlock = 10;
const std::string kLetters = "ABCDEF";

QColor colourOf(char letter)
{
    return QColor::fromHsv((letter - 'A') * 60, 255, 255);
}

QImage blocks()
{
    QImage image(3 * kBlock, 2 * kBlock, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int i = 0; i < 6; ++i)
        painter.fillRect((i % 3) * kBlock, (i / 3) * kBlock, kBlock, kBlock, colourOf(kLetters[size_t(i)]));
    return image;
}

// The letters of the blocks a view shows, row by row ("?" for anything else).
std::vector<std::string> readBlocks(const QImage& view)
{
    std::vector<std::string> rows;
    for (int y = kBlock / 2; y < view.height(); y += kBlock) {
        std::string row;
        for (int x = kBlock / 2; x < view.width(); x += kBlock) {
            const QColor found = view.pixelColor(x, y);
            char letter = '?';
            for (char candidate : kLetters)
                if (found.rgba() == colourOf(candidate).rgba()) letter = candidate;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

struct DrawCase {
    const char* name;
    int quarterTurns;
    bool flipHorizontal;
    bool flipVertical;
    QRectF unitRect;
    // The blocks the view shows at 1:1, row by row.
    std::vector<std::string> expected;
};

class PinnedImageCropDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(PinnedImageCropDrawTest, TheViewShowsTheTurnedMirroredPartPixelForPixel)
{
    const DrawCase& c = GetParam();
    const int columns = int(c.expected.front().size());
    const int rows = int(c.expected.size());
    QImage view(columns * kBlock, rows * kBlock, QImage::Format_ARGB32_Premultiplied);
    view.fill(Qt::transparent);
    {
        QPainter painter(&view);
        PinnedImageCropGeometry::drawVisiblePart(painter, blocks(), c.quarterTurns, c.flipHorizontal,
                                                 c.flipVertical, c.unitRect, QRectF(view.rect()));
    }
    EXPECT_EQ(readBlocks(view), c.expected);
}

const QRectF kWhole(0, 0, 1, 1);

INSTANTIATE_TEST_SUITE_P(
    TurnsMirrorsAndViewports, PinnedImageCropDrawTest,
    ::testing::Values(
        DrawCase{"plain", 0, false, false, kWhole, {"ABC", "DEF"}},
        DrawCase{"oneTurnIsClockwise", 1, false, false, kWhole, {"DA", "EB", "FC"}},
        DrawCase{"twoTurns", 2, false, false, kWhole, {"FED", "CBA"}},
        DrawCase{"threeTurns", 3, false, false, kWhole, {"CF", "BE", "AD"}},
        DrawCase{"fiveTurnsAreOne", 5, false, false, kWhole, {"DA", "EB", "FC"}},
        DrawCase{"minusOneTurnIsThree", -1, false, false, kWhole, {"CF", "BE", "AD"}},
        DrawCase{"mirroredLeftRight", 0, true, false, kWhole, {"CBA", "FED"}},
        DrawCase{"mirroredTopBottom", 0, false, true, kWhole, {"DEF", "ABC"}},
        DrawCase{"bothMirrorsAreTwoTurns", 0, true, true, kWhole, {"FED", "CBA"}},
        // The mirror acts on the turned picture, not on the image before turning.
        DrawCase{"turnedThenMirroredLeftRight", 1, true, false, kWhole, {"AD", "BE", "CF"}},
        DrawCase{"turnedThenMirroredTopBottom", 1, false, true, kWhole, {"FC", "EB", "DA"}},
        DrawCase{"viewportOfThePlainImage", 0, false, false, QRectF(1.0 / 3, 0.5, 2.0 / 3, 0.5), {"EF"}},
        // The viewport is measured in the turned picture, from its top-left corner.
        DrawCase{"viewportOfTheTurnedImage", 1, false, false, QRectF(0, 0, 0.5, 1.0 / 3), {"D"}},
        DrawCase{"viewportOfTheTurnedMirroredImage",
                 1,
                 true,
                 false,
                 QRectF(0.5, 1.0 / 3, 0.5, 2.0 / 3),
                 {"E", "F"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PinnedImageCropSourceRectTest, OnlyTheVisiblePartOfTheImageIsDrawn)
{
    const QSizeF image(30, 20);
    // The right two blocks of the lower row.
    EXPECT_EQ(PinnedImageCropGeometry::visibleSourceRect(
                  image, 0, false, false, QRectF(1.0 / 3, 0.5, 2.0 / 3, 0.5), QRectF(0, 0, 200, 50)),
              QRectF(10, 10, 20, 10));
    // Block D, which the turned picture shows in its top-left corner.
    const QRectF turned = PinnedImageCropGeometry::visibleSourceRect(
        image, 1, false, false, QRectF(0, 0, 0.5, 1.0 / 3), QRectF(0, 0, 80, 80));
    EXPECT_NEAR(turned.x(), 0, 1e-9);
    EXPECT_NEAR(turned.y(), 10, 1e-9);
    EXPECT_NEAR(turned.width(), 10, 1e-9);
    EXPECT_NEAR(turned.height(), 10, 1e-9);
    // Nothing to draw for an empty unit rectangle, image or view.
    EXPECT_TRUE(PinnedImageCropGeometry::visibleSourceRect(image, 0, false, false, QRectF(0, 0, 0, 1),
                                                           QRectF(0, 0, 10, 10))
                    .isEmpty());
    EXPECT_TRUE(PinnedImageCropGeometry::visibleSourceRect(QSizeF(0, 20), 0, false, false, kWhole,
                                                           QRectF(0, 0, 10, 10))
                    .isEmpty());
    EXPECT_TRUE(
        PinnedImageCropGeometry::visibleSourceRect(image, 0, false, false, kWhole, QRectF()).isEmpty());
}

TEST(PinnedImageCropDisplayTest, OnlyAViewportATurnModuloFourOrAMirrorNeedsTheCropDisplay)
{
    EXPECT_FALSE(PinnedImageCropGeometry::needsCropDisplay(std::nullopt, 0, false, false));
    EXPECT_FALSE(PinnedImageCropGeometry::needsCropDisplay(std::nullopt, 4, false, false));
    EXPECT_FALSE(PinnedImageCropGeometry::needsCropDisplay(std::nullopt, -8, false, false));
    EXPECT_TRUE(PinnedImageCropGeometry::needsCropDisplay(std::nullopt, 1, false, false));
    EXPECT_TRUE(PinnedImageCropGeometry::needsCropDisplay(std::nullopt, 0, true, false));
    EXPECT_TRUE(PinnedImageCropGeometry::needsCropDisplay(std::nullopt, 0, false, true));
    EXPECT_TRUE(PinnedImageCropGeometry::needsCropDisplay(QRectF(0, 0, 1, 1), 0, false, false));
}

} // namespace tulvo::pinned_image_crop_geometry_testing
