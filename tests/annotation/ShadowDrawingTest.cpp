#include "annotation/ShadowDrawing.h"

#include "annotation/GaussianBlur.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo::annotation {
namespace shadow_drawing_test {

QImage opaqueSquare(int side, QRgb colour = qRgba(250, 250, 250, 255))
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(ShadowDrawingTest, ABlurFadesOverTwiceItsDeviation)
{
    struct Case {
        double blur;
        double sigma;
        int spread;
    };
    for (const Case c :
         {Case{16, 8, 24}, Case{32, 16, 48}, Case{2, 1, 3}, Case{3, 1.5, 5}, Case{0, 0, 0}, Case{-5, 0, 0}}) {
        EXPECT_DOUBLE_EQ(shadowSigma(c.blur), c.sigma) << c.blur;
        EXPECT_EQ(shadowSpread(c.blur), c.spread) << c.blur;
    }
}

TEST(ShadowDrawingTest, AnOpaqueSquareCastsASymmetricSoftShadowOfTheShadowColour)
{
    const std::optional<ShadowImage> shadow = castShadow(opaqueSquare(40), 8, QColor(200, 0, 0, 128));
    ASSERT_TRUE(shadow);
    const QImage& image = shadow->image;
    ASSERT_EQ(image.size(), QSize(40 + 2 * 12, 40 + 2 * 12));
    EXPECT_EQ(shadow->origin, QPoint(-12, -12));

    // Full shadow in the middle, about half at the square's edge, nothing left at the margin's rim.
    EXPECT_EQ(qAlpha(image.pixel(32, 32)), 128);
    EXPECT_NEAR(qAlpha(image.pixel(12, 32)), 64 + 5, 5) << "the edge pixel's centre lies inside";
    EXPECT_LE(qAlpha(image.pixel(0, 32)), 1);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(image.pixel(i, 32), image.pixel(63 - i, 32)) << i;
        ASSERT_EQ(image.pixel(32, i), image.pixel(32, 63 - i)) << i;
        ASSERT_EQ(image.pixel(i, 32), image.pixel(32, i)) << i;
    }
    // Tinted with the colour: red at every coverage.
    for (const int x : {8, 12, 20}) {
        const QColor colour = QColor::fromRgba(qUnpremultiply(image.pixel(x, 32)));
        EXPECT_NEAR(colour.red(), 200, 8) << x;
        EXPECT_EQ(colour.green(), 0) << x;
    }
}

TEST(ShadowDrawingTest, TheShadowFollowsTheSourcesCoverage)
{
    QImage source(10, 10, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            source.setPixel(x, y, qRgba(40, 40, 40, 64));
    const std::optional<ShadowImage> hard = castShadow(source, 0, Qt::black);
    ASSERT_TRUE(hard);
    EXPECT_EQ(hard->origin, QPoint(0, 0));
    EXPECT_EQ(qAlpha(hard->image.pixel(2, 5)), 0);
    EXPECT_EQ(hard->image.pixel(7, 5), qRgba(0, 0, 0, 64))
        << "a quarter-covered source casts a quarter shadow";

    QImage clear(10, 10, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const std::optional<ShadowImage> none = castShadow(clear, 6, Qt::black);
    ASSERT_TRUE(none);
    for (int y = 0; y < none->image.height(); ++y)
        for (int x = 0; x < none->image.width(); ++x)
            ASSERT_EQ(none->image.pixel(x, y), 0u);

    EXPECT_FALSE(castShadow(opaqueSquare(4), 4, Qt::transparent)) << "an invisible colour casts nothing";
    EXPECT_FALSE(castShadow(QImage(), 4, Qt::black));
}

TEST(ShadowDrawingTest, AShadowIsDrawnUnderItsSourceMovedByItsOffset)
{
    QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    drawShadow(painter, opaqueSquare(10), QPointF(20, 20), ShadowSpec{.offset = QPointF(3, 10), .blur = 0});
    painter.end();
    // A hard shadow covers exactly the source's square moved by (3, 10).
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool inShadow = x >= 23 && x < 33 && y >= 30 && y < 40;
            ASSERT_EQ(canvas.pixel(x, y), inShadow ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }
    }
}

// The shadow made plainly: the source's coverage in a margin of the shadow's spread, the whole of it
// blurred, every pixel tinted.
QImage plainShadow(const QImage& source, double blur, const QColor& color)
{
    const double sigma = std::min(shadowSigma(blur), double(std::max(source.width(), source.height())));
    const int spread = static_cast<int>(std::ceil(3 * sigma));
    QImage alpha(source.width() + 2 * spread, source.height() + 2 * spread, QImage::Format_Alpha8);
    alpha.fill(0);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            alpha.scanLine(y + spread)[x + spread] = static_cast<std::uint8_t>(qAlpha(source.pixel(x, y)));
    const QImage blurred = gaussianBlurred(alpha, sigma, BlurEdges::Transparent);
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb tint = color.rgba();
    for (int y = 0; y < shadow.height(); ++y)
        for (int x = 0; x < shadow.width(); ++x) {
            const int a = (blurred.constScanLine(y)[x] * qAlpha(tint) + 127) / 255;
            shadow.setPixel(x, y, qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), a)));
        }
    return shadow;
}

// Only the box around what is drawn is blurred; the shadow must be the one the whole image casts,
// for small and large blurs, sources drawn in a corner, at an edge, all over or not at all.
TEST(ShadowDrawingTest, AShadowIsTheOneTheWholeImageCastsWhereverItsSourceIsDrawn)
{
    const auto source = [](const QRect& drawnArea, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(30, 60, 90, 200));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(drawnArea);
        return image;
    };
    const std::vector<QImage> sources = {source(QRect(40, 30, 12, 9), 120, 80),
                                         source(QRect(-4, -4, 20, 10), 120, 80),
                                         source(QRect(100, 10, 30, 60), 120, 80),
                                         source(QRect(-10, -10, 140, 100), 120, 80),
                                         source(QRect(), 60, 40),
                                         opaqueSquare(5)};
    for (const QImage& image : sources)
        for (const double blur : {0.0, 1.0, 4.0, 9.0, 20.0}) {
            const std::optional<ShadowImage> shadow = castShadow(image, blur, QColor(200, 0, 0, 128));
            ASSERT_TRUE(shadow);
            EXPECT_EQ(shadow->image, plainShadow(image, blur, QColor(200, 0, 0, 128)))
                << "blur " << blur << " source " << (&image - sources.data());
        }
}

} // namespace shadow_drawing_test
} // namespace tulvo::annotation
