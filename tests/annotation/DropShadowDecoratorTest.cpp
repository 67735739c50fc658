#include "annotation/DropShadowDecorator.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace tulvo::annotation {
namespace drop_shadow_decorator_test {

namespace shadow = DropShadowDecorator;

// A window-like screenshot: a title bar, a light body and a few dark lines of "text".
QImage screenshotLike(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(248, 248, 250));
    QPainter painter(&image);
    painter.fillRect(0, 0, width, std::max(4, height / 8), QColor(60, 90, 160));
    for (int line = 0; line < 5; ++line)
        painter.fillRect(width / 10, height / 4 + line * height / 8, width * (6 - line) / 8,
                         std::max(1, height / 30), QColor(40, 40, 40));
    painter.end();
    return image;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return data;
}

TEST(DropShadowStyleTest, InsetsComeFromTheWidestSpreadAndTheLongestDrop)
{
    struct Case {
        shadow::Style style;
        shadow::Insets insets;
    };
    const Case cases[] = {
        {shadow::Style::screenshot(), {.top = 18, .left = 24, .bottom = 30, .right = 24}},
        {shadow::Style{}, {}},
        // The drop passes the spread: nothing on top.
        {shadow::Style{{{.blurRadius = 2, .offsetY = 10, .opacity = 0.5}}},
         {.top = 0, .left = 3, .bottom = 13, .right = 3}},
        {shadow::Style{{{.blurRadius = 1.1, .offsetY = 0, .opacity = 1},
                        {.blurRadius = 0.5, .offsetY = 2, .opacity = 1}}},
         {.top = 0, .left = 2, .bottom = 4, .right = 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.style.insets(), c.insets) << c.style.layers.size() << " layers";
    EXPECT_EQ(shadow::Style::screenshot().layers,
              (std::vector<shadow::Layer>{{.blurRadius = 16, .offsetY = 6, .opacity = 0.22},
                                          {.blurRadius = 2, .offsetY = 1, .opacity = 0.18}}));
}

TEST(DropShadowDecoratorTest, TheMarginGrowsWithTheScaleButNeverBelowOne)
{
    struct Case {
        double scale;
        QSize size;
        QPoint imageAt; // the left and top margins
    };
    const QImage image = screenshotLike(100, 50);
    const QByteArray png = pngOf(image);
    for (const Case c :
         {Case{2, {196, 146}, {48, 36}}, Case{0.5, {148, 98}, {24, 18}}, Case{1, {148, 98}, {24, 18}},
          Case{std::nan(""), {148, 98}, {24, 18}}, Case{1.5, {172, 122}, {36, 27}}}) {
        const std::optional<QByteArray> decorated =
            shadow::decoratePNG(png, c.scale, shadow::Style::screenshot());
        ASSERT_TRUE(decorated) << c.scale;
        QImage result;
        ASSERT_TRUE(result.loadFromData(*decorated, "PNG")) << "PNG out, scale " << c.scale;
        EXPECT_EQ(result.size(), c.size) << c.scale;
        result = result.convertToFormat(QImage::Format_ARGB32);
        // The image keeps its pixels at its place: opaque pixels are not changed by the shadows.
        for (const QPoint p : {QPoint(0, 0), QPoint(99, 49), QPoint(50, 25), QPoint(0, 49), QPoint(10, 13)})
            EXPECT_EQ(result.pixel(c.imageAt + p), image.pixel(p))
                << c.scale << " at " << p.x() << "," << p.y();
        EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0) << "the margin's corner is clear";
        EXPECT_TRUE(shadow::looksDecorated(result)) << c.scale;
    }
}

TEST(DropShadowDecoratorTest, TheShadowFallsBelowTheImage)
{
    const std::optional<QImage> decorated =
        shadow::decorate(screenshotLike(200, 120), 1, shadow::Style::screenshot());
    ASSERT_TRUE(decorated);
    const int middle = 24 + 100;
    for (const int distance : {2, 6, 12}) {
        const int above = qAlpha(decorated->pixel(middle, 18 - distance));
        const int below = qAlpha(decorated->pixel(middle, 18 + 120 - 1 + distance));
        const int beside = qAlpha(decorated->pixel(24 - distance, 18 + 60));
        EXPECT_GT(below, above) << distance;
        EXPECT_GT(below, beside) << distance;
        EXPECT_GT(beside, 0) << distance;
    }
    // The darkest shadow is at most both layers' opacity together.
    EXPECT_LE(qAlpha(decorated->pixel(middle, 18 + 120)), static_cast<int>(255 * (0.22 + 0.18)));
}

TEST(DropShadowDecoratorTest, NoLayersRedrawTheImageAsItIs)
{
    QImage image = screenshotLike(30, 20);
    image.setPixel(3, 3, qRgba(50, 20, 10, 128));
    const std::optional<QImage> decorated = shadow::decorate(image, 2, shadow::Style{});
    ASSERT_TRUE(decorated);
    EXPECT_EQ(*decorated, image);
}

TEST(DropShadowDecoratorTest, AScreenshotOfAScaledDisplayIsDrawnPixelForPixel)
{
    QImage scaled = screenshotLike(100, 50);
    scaled.setDevicePixelRatio(2);
    const std::optional<QImage> margined = shadow::decorate(scaled, 2, shadow::Style::screenshot());
    ASSERT_TRUE(margined);
    EXPECT_EQ(margined->size(), QSize(196, 146));
    EXPECT_EQ(margined->pixel(48 + 99, 36 + 49), scaled.pixel(99, 49));
    EXPECT_EQ(margined->copy(48, 36, 100, 50), scaled);
}

TEST(DropShadowDecoratorTest, WhatIsNotAnImageGivesNothing)
{
    EXPECT_FALSE(shadow::decoratePNG(QByteArray("not an image at all"), 2, shadow::Style::screenshot()));
    EXPECT_FALSE(shadow::decoratePNG(QByteArray(), 2, shadow::Style::screenshot()));
    EXPECT_FALSE(shadow::decorate(QImage(), 2, shadow::Style::screenshot()));
    EXPECT_FALSE(shadow::decorate(screenshotLike(10, 10), std::numeric_limits<double>::infinity(),
                                  shadow::Style::screenshot()))
        << "an infinite margin has no canvas";
}

// A transparent image with an opaque block and runs of partly transparent pixels leading into it
// along the middle column (from below) and the middle row (from both sides).
struct Margin {
    int width = 60;
    int height = 60;
    int bottomRun = 4;
    int leftRun = 4;
    int rightRun = 4;
    int blockAlpha = 255;
    int runAlpha = 100;
};

QImage withMargin(const Margin& m)
{
    QImage image(m.width, m.height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRect block(m.width / 4 + 5, m.height / 6, m.width / 2 - 10, m.height * 2 / 3);
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            image.setPixel(x, y, qRgba(200, 200, 200, m.blockAlpha));
    const int midX = m.width / 2;
    const int midY = m.height / 2;
    for (int i = 1; i <= m.bottomRun; ++i)
        image.setPixel(midX, block.bottom() + i, qRgba(0, 0, 0, m.runAlpha));
    for (int i = 1; i <= m.leftRun; ++i)
        image.setPixel(block.left() - i, midY, qRgba(0, 0, 0, m.runAlpha));
    for (int i = 1; i <= m.rightRun; ++i)
        image.setPixel(block.right() + i, midY, qRgba(0, 0, 0, m.runAlpha));
    return image;
}

TEST(LooksDecoratedTest, TwoOfThreeEdgesMustShowAGradientIntoTheImage)
{
    struct Case {
        const char* name;
        Margin margin;
        bool decorated;
    };
    const Case cases[] = {
        {"every edge with four", {}, true},
        {"every edge with three", {.bottomRun = 3, .leftRun = 3, .rightRun = 3}, false},
        {"bottom and left, not right", {.rightRun = 3}, true},
        {"only the bottom", {.leftRun = 0, .rightRun = 3}, false},
        {"left and right only", {.bottomRun = 0}, true},
        {"a faint run is passed over", {.runAlpha = 16}, false},
        {"the image never gets opaque", {.blockAlpha = 239}, false},
        {"the image at the opaque threshold", {.blockAlpha = 240}, true},
        // Long runs beside the block: the side walks stop after 400 pixels without meeting it.
        {"gradients longer than the walk",
         {.width = 2000, .height = 100, .leftRun = 450, .rightRun = 450, .runAlpha = 120},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shadow::looksDecorated(withMargin(c.margin)), c.decorated) << c.name;

    // The same long runs with a shorter image are found within the walk (half the larger side).
    QImage reachable = withMargin({.width = 700, .height = 100, .leftRun = 150, .rightRun = 150});
    EXPECT_TRUE(shadow::looksDecorated(reachable));
}

TEST(LooksDecoratedTest, ABorderThatIsNotClearOrTooSmallAnImageIsNotDecorated)
{
    QImage image = withMargin({});
    ASSERT_TRUE(shadow::looksDecorated(image));
    image.setPixel(0, 0, qRgba(0, 0, 0, 16));
    EXPECT_TRUE(shadow::looksDecorated(image)) << "alpha 16 still counts as clear";
    image.setPixel(0, 0, qRgba(0, 0, 0, 17));
    EXPECT_FALSE(shadow::looksDecorated(image)) << "the top-left corner";
    image = withMargin({});
    image.setPixel(59, 30, qRgba(0, 0, 0, 17));
    EXPECT_FALSE(shadow::looksDecorated(image)) << "the middle row's right end";

    EXPECT_FALSE(shadow::looksDecorated(withMargin({}).convertToFormat(QImage::Format_RGB32))) << "no alpha";
    EXPECT_FALSE(shadow::looksDecorated(withMargin({.width = 23, .height = 500})));
    EXPECT_FALSE(shadow::looksDecorated(QImage()));
    EXPECT_FALSE(shadow::looksDecorated(screenshotLike(200, 100))) << "a plain opaque screenshot";
}

TEST(DropShadowDecoratorTest, AScreenshotWithItsShadowOnLightAndDarkBackgrounds)
{
    const std::optional<QImage> decorated =
        shadow::decorate(screenshotLike(480, 300), 2, shadow::Style::screenshot());
    ASSERT_TRUE(decorated);
    for (const bool dark : {false, true}) {
        const QColor background = dark ? QColor(30, 30, 32) : QColor(236, 236, 238);
        QImage scene(decorated->size() + QSize(80, 80), QImage::Format_ARGB32_Premultiplied);
        scene.fill(background);
        QPainter painter(&scene);
        painter.drawImage(40, 40, *decorated);
        painter.end();
        // Just below the image's bottom edge the shadow darkens the background (barely, on a dark
        // one); its rim does not.
        const QColor underEdge = scene.pixelColor(40 + decorated->width() / 2, 40 + 36 + 300 + 4);
        EXPECT_LT(underEdge.lightness(), background.lightness() - (dark ? 0 : 30))
            << (dark ? "dark" : "light");
        EXPECT_EQ(scene.pixelColor(41, 41), background);
        const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            EXPECT_TRUE(
                scene.save(QDir(folder).filePath(dark ? "drop-shadow-dark.png" : "drop-shadow-light.png")));
        }
    }
}

} // namespace drop_shadow_decorator_test
} // namespace tulvo::annotation
