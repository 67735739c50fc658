#include "screenshotoverlay/RegionSelectionChrome.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>

namespace tulvo::region_selection_chrome_test {

namespace chrome = RegionSelectionChrome;
using annotation::RectHandle;

const QColor accent(0, 122, 255);

QImage painted(const std::function<void(QPainter&)>& draw)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

bool isAccent(QRgb pixel)
{
    return qAlpha(pixel) > 200 && qBlue(pixel) > 200 && qRed(pixel) < 60;
}

// White, however much of the pixel the stroke covers.
bool isWhite(QRgb pixel)
{
    return qAlpha(pixel) > 0 && qRed(pixel) == qAlpha(pixel) && qGreen(pixel) == qAlpha(pixel) &&
           qBlue(pixel) == qAlpha(pixel);
}

// How much paint column x holds from y0 to y1: the width of a stroke across it.
int paintedCoverage(const QImage& image, int x, int y0, int y1)
{
    int sum = 0;
    for (int y = y0; y <= y1; ++y) sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST(RegionSelectionChrome, HandlesAreAnchoredAtTheCornersAndEdgeMiddlesInHandleOrder)
{
    const auto entries = chrome::handleEntries(QRectF(10, 20, 100, 50));
    const std::array<std::pair<RectHandle, QPointF>, 8> expected{{
        {RectHandle::topLeft, {10, 20}},
        {RectHandle::top, {60, 20}},
        {RectHandle::topRight, {110, 20}},
        {RectHandle::right, {110, 45}},
        {RectHandle::bottomRight, {110, 70}},
        {RectHandle::bottom, {60, 70}},
        {RectHandle::bottomLeft, {10, 70}},
        {RectHandle::left, {10, 45}},
    }};
    EXPECT_EQ(entries, expected);
}

TEST(RegionSelectionChrome, CornerBracketsRunAlongBothEdgesAndEdgeBarsAcrossTheMiddle)
{
    const QRectF rect(10, 20, 100, 50);
    EXPECT_EQ(chrome::handleShape(rect, RectHandle::topLeft).boundingRect(), QRectF(10, 20, 20, 20));
    EXPECT_EQ(chrome::handleShape(rect, RectHandle::bottomRight).boundingRect(), QRectF(90, 50, 20, 20));
    EXPECT_EQ(chrome::handleShape(rect, RectHandle::top).boundingRect(), QRectF(47, 20, 26, 0));
    EXPECT_EQ(chrome::handleShape(rect, RectHandle::left).boundingRect(), QRectF(10, 32, 0, 26));
}

TEST(RegionSelectionChrome, TheBorderRadiusIsAtMostHalfTheShorterSide)
{
    EXPECT_EQ(chrome::borderRadius(QRectF(0, 0, 40, 10), 12), 5);
    EXPECT_EQ(chrome::borderRadius(QRectF(0, 0, 40, 30), 12), 12);
    EXPECT_EQ(chrome::borderRadius(QRectF(0, 0, 40, 30), 0), 0);
    EXPECT_EQ(chrome::borderRadius(QRectF(0, 0, 40, 30), -3), 0);
    EXPECT_EQ(chrome::borderRadius(QRectF(5, 5, 0, 0), 12), 0);
}

TEST(RegionSelectionChrome, ARoundedBorderLeavesItsCornerEmptyAndASquareOneFillsIt)
{
    const QRectF rect(20.5, 20.5, 120, 80);
    const QImage rounded = painted([&](QPainter& p) { chrome::strokeBorder(p, rect, 16, accent); });
    const QImage square = painted([&](QPainter& p) { chrome::strokeBorder(p, rect, 0, accent); });
    // The exact corner and the middle of the left edge.
    EXPECT_EQ(qAlpha(rounded.pixel(20, 20)), 0);
    EXPECT_TRUE(isAccent(square.pixel(20, 20)));
    EXPECT_TRUE(isAccent(rounded.pixel(20, 60)));
    // Stroked only: the inside stays clear.
    EXPECT_EQ(qAlpha(square.pixel(80, 60)), 0);
}

TEST(RegionSelectionChrome, TheHighlightedHandleIsDrawnWiderOverTheOthers)
{
    const QRectF rect(40, 40, 120, 120);
    const QImage plain = painted([&](QPainter& p) { chrome::drawHandles(p, rect, std::nullopt, accent); });
    const QImage highlighted = painted([&](QPainter& p) { chrome::drawHandles(p, rect, RectHandle::top, accent); });

    // Across the top bar (x 100, the edge at y 40): an accent core with white on both sides.
    EXPECT_TRUE(isAccent(plain.pixel(100, 40)));
    EXPECT_TRUE(isWhite(plain.pixel(100, 37)));
    EXPECT_TRUE(isWhite(plain.pixel(100, 42)));
    // 5.5 points of paint, 7 when highlighted.
    EXPECT_NEAR(paintedCoverage(plain, 100, 30, 50), 5.5 * 255, 255);
    EXPECT_NEAR(paintedCoverage(highlighted, 100, 30, 50), 7 * 255, 255);
    EXPECT_TRUE(isAccent(highlighted.pixel(100, 38)));
    // The others keep their width.
    EXPECT_EQ(paintedCoverage(highlighted, 100, 150, 170), paintedCoverage(plain, 100, 150, 170));
    // Every handle is there: the four brackets' corners and the side bars.
    for (const auto& [handle, anchor] : chrome::handleEntries(rect))
        EXPECT_TRUE(isAccent(plain.pixel(anchor.toPoint()))) << static_cast<int>(handle);
    // Nothing between the handles.
    EXPECT_EQ(qAlpha(plain.pixel(70, 40)), 0);
}

TEST(RegionSelectionChrome, EachHandleShowsTheResizeCursorOfItsDirection)
{
    const std::array<std::pair<RectHandle, Qt::CursorShape>, 8> cases{{
        {RectHandle::topLeft, Qt::SizeFDiagCursor},
        {RectHandle::top, Qt::SizeVerCursor},
        {RectHandle::topRight, Qt::SizeBDiagCursor},
        {RectHandle::right, Qt::SizeHorCursor},
        {RectHandle::bottomRight, Qt::SizeFDiagCursor},
        {RectHandle::bottom, Qt::SizeVerCursor},
        {RectHandle::bottomLeft, Qt::SizeBDiagCursor},
        {RectHandle::left, Qt::SizeHorCursor},
    }};
    for (const auto& [handle, shape] : cases) EXPECT_EQ(chrome::cursorShape(handle), shape) << static_cast<int>(handle);
}

} // namespace tulvo::region_selection_chrome_test
