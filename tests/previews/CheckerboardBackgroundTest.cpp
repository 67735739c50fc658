#include "previews/CheckerboardBackground.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo {
namespace checkerboard_test {

TEST(Checkerboard, FillsEvenCellsFromTheTopLeftAndLeavesOddCellsClear)
{
    QImage image(25, 25, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Checkerboard::paint(painter, QRectF(0, 0, 25, 25), 10, 0.5);
    }
    struct Case {
        QPoint point;
        bool filled;
    };
    // (0,0) even, (1,0) odd, (0,1) odd, (1,1) even; the partly covered third row and column too.
    for (const Case& c :
         {Case{{5, 5}, true}, Case{{15, 5}, false}, Case{{5, 15}, false}, Case{{15, 15}, true},
          Case{{22, 22}, true}, Case{{22, 5}, true}, Case{{22, 15}, false}}) {
        const QColor pixel = image.pixelColor(c.point);
        if (c.filled) {
            EXPECT_NEAR(pixel.alphaF(), 0.5, 0.01) << c.point.x() << "," << c.point.y();
            EXPECT_EQ(pixel.red(), pixel.blue());
        } else {
            EXPECT_EQ(pixel.alpha(), 0) << c.point.x() << "," << c.point.y();
        }
    }
}

TEST(Checkerboard, StaysInsideItsRectAndIgnoresAnEmptyCell)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Checkerboard::paint(painter, QRectF(10, 10, 15, 15), 10, 1.0);
        Checkerboard::paint(painter, QRectF(0, 30, 40, 10), 0, 1.0);
    }
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(12, 12).alpha(), 255);
    EXPECT_EQ(image.pixelColor(30, 30).alpha(), 0);
    EXPECT_EQ(image.pixelColor(5, 35).alpha(), 0);
}

} // namespace checkerboard_test
} // namespace tulvo
