#include "annotation/GaussianBlur.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tulvo::annotation {
namespace gaussian_blur_test {

// Deviations on both sides of the switch from a sampled kernel to box passes.
const std::vector<double> kSigmas = {0.6, 1, 2.5, kBoxPassesFromSigma - 0.5, kBoxPassesFromSigma, 7, 15};

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(GaussianBlurTest, AFlatImageStaysFlatToItsEdges)
{
    const QRgb colour = qRgba(40, 120, 200, 255);
    for (const double sigma : kSigmas) {
        const QImage blurred = gaussianBlurred(filled(37, 23, colour), sigma, BlurEdges::Clamp);
        ASSERT_EQ(blurred.size(), QSize(37, 23));
        ASSERT_EQ(blurred.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < blurred.height(); ++y) {
            for (int x = 0; x < blurred.width(); ++x) {
                ASSERT_EQ(blurred.pixel(x, y), colour) << "sigma " << sigma << " at " << x << "," << y;
            }
        }
    }
}

TEST(GaussianBlurTest, TransparentEdgesFadeTheBorderWhereClampedEdgesDoNot)
{
    QImage alpha(40, 40, QImage::Format_Alpha8);
    alpha.fill(255);
    const QImage faded = gaussianBlurred(alpha, 4, BlurEdges::Transparent);
    const QImage kept = gaussianBlurred(alpha, 4, BlurEdges::Clamp);
    ASSERT_EQ(faded.format(), QImage::Format_Alpha8);
    // An edge pixel's centre lies half a pixel inside: along one axis it keeps the normal
    // distribution's share below 0.5 / sigma; a corner pixel keeps that share along both.
    const double inside = 0.5 * std::erfc(-0.5 / (4 * std::sqrt(2.0)));
    EXPECT_NEAR(qAlpha(faded.pixel(0, 0)), 255 * inside * inside, 3);
    EXPECT_NEAR(qAlpha(faded.pixel(0, 20)), 255 * inside, 3);
    EXPECT_EQ(qAlpha(faded.pixel(39, 20)), qAlpha(faded.pixel(0, 20)));
    EXPECT_EQ(qAlpha(faded.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(kept.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(kept.pixel(0, 20)), 255);
}

// A bright vertical line: the blurred rows are the blur's own kernel, scaled.
QImage blurredLine(double sigma, int width, int lineX)
{
    QImage image = filled(width, 9, qRgba(0, 0, 0, 255));
    for (int y = 0; y < image.height(); ++y)
        image.setPixel(lineX, y, qRgba(255, 255, 255, 255));
    return gaussianBlurred(image, sigma, BlurEdges::Clamp);
}

TEST(GaussianBlurTest, ABrightLineSpreadsSymmetricallyWithTheRequestedDeviation)
{
    for (const double sigma : kSigmas) {
        const int width = 2 * static_cast<int>(std::ceil(5 * sigma)) + 21;
        const int centre = width / 2;
        const QImage blurred = blurredLine(sigma, width, centre);
        double total = 0;
        double moment = 0;
        for (int offset = 1; centre + offset < width; ++offset) {
            const int right = qRed(blurred.pixel(centre + offset, 4));
            ASSERT_EQ(right, qRed(blurred.pixel(centre - offset, 4)))
                << "sigma " << sigma << " offset " << offset;
            ASSERT_LE(right, qRed(blurred.pixel(centre + offset - 1, 4))) << "falls off from the line";
            total += 2 * right;
            moment += 2.0 * right * offset * offset;
        }
        total += qRed(blurred.pixel(centre, 4));
        EXPECT_NEAR(total, 255, 255 * 0.05) << "sigma " << sigma << ": the line's light is kept";
        // The variance of the spread light is the kernel's: sigma squared (rows are unaffected,
        // the line runs the image's whole height).
        const double measured = std::sqrt(moment / total);
        EXPECT_NEAR(measured, sigma, sigma * 0.08 + 0.1) << "sigma " << sigma;
        for (int y = 0; y < blurred.height(); ++y)
            ASSERT_EQ(blurred.pixel(centre + 1, y), blurred.pixel(centre + 1, 4)) << "columns stay flat";
    }
}

TEST(GaussianBlurTest, PartlyTransparentNeighboursBringNoForeignColour)
{
    // Transparent pixels stored as transparent black next to opaque red: the fringe is red at a lower
    // coverage, never darkened toward black.
    QImage image(30, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 15; x < 30; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QImage blurred = gaussianBlurred(image, 3, BlurEdges::Clamp);
    int fringe = 0;
    for (int x = 0; x < 30; ++x) {
        const QColor colour = QColor::fromRgba(qUnpremultiply(blurred.pixel(x, 5)));
        if (colour.alpha() < 40) continue;
        if (colour.alpha() < 250) ++fringe;
        EXPECT_GE(colour.red(), 245) << x;
        EXPECT_LE(colour.green(), 6) << x;
        EXPECT_LE(colour.blue(), 6) << x;
    }
    EXPECT_GE(fringe, 4) << "the edge is softened";
}

TEST(GaussianBlurTest, NoDeviationCopiesAndNoImageGivesNoImage)
{
    QImage image = filled(3, 3, qRgba(10, 20, 30, 255));
    image.setPixel(1, 1, qRgba(200, 100, 0, 255));
    for (const double sigma : {0.0, -2.0, std::nan("")}) {
        EXPECT_EQ(gaussianBlurred(image, sigma, BlurEdges::Clamp), image) << sigma;
    }
    EXPECT_TRUE(gaussianBlurred(QImage(), 3, BlurEdges::Clamp).isNull());
}

TEST(GaussianBlurTest, AnEnormousDeviationStaysBoundedAndFlat)
{
    // Far wider than the image: the result is finished, keeps its size and keeps a flat image flat.
    const QRgb colour = qRgba(90, 90, 90, 255);
    const QImage blurred = gaussianBlurred(filled(16, 8, colour), 1e12, BlurEdges::Clamp);
    ASSERT_EQ(blurred.size(), QSize(16, 8));
    EXPECT_EQ(blurred.pixel(0, 0), colour);
    EXPECT_EQ(blurred.pixel(15, 7), colour);
}

TEST(GaussianBlurTest, ALargeImageFilteredInBandsMatchesItsRowsFilteredAlone)
{
    // Rows are filtered in bands and columns in strips, the last of each partial: every row of a
    // row-constant image blurs the same way, and a horizontal ramp blurs identically on every row.
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x % 256, (x / 5) % 256, 0, 255));
    const QImage blurred = gaussianBlurred(image, 6, BlurEdges::Clamp);
    QImage strip = image.copy(0, 0, 1200, 1);
    const QImage stripBlurred = gaussianBlurred(strip, 6, BlurEdges::Clamp);
    for (const int y : {0, 1, 224, 225, 449, 450, 675, 899}) {
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(blurred.pixel(x, y), stripBlurred.pixel(x, 0)) << x << "," << y;
    }
}

} // namespace gaussian_blur_test
} // namespace tulvo::annotation
