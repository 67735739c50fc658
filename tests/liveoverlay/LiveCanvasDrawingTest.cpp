#include "LiveCanvasRig.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <gtest/gtest.h>

namespace tulvo {
namespace {

using annotation::Rect;
using live_canvas_rig::LiveCanvasRig;

TEST(LiveCanvasDrawingTest, InkImageIsTheCanvasTimesTheScaleWithTheInkWhereDrawn)
{
    LiveCanvasRig rig({800, 600});
    annotation::AnnotationElement box = LiveCanvasRig::rectangle(Rect(84, 84, 200, 100)); // lands at (100, 100)
    box.style.fillColor = annotation::colors::green;
    rig.paste({box});
    // Chrome and the laser never reach the ink image.
    rig.canvas->appendLaserSample({600, 500});

    const std::optional<QImage> ink = rig.canvas->renderInk(2);
    ASSERT_TRUE(ink.has_value());
    EXPECT_EQ(ink->size(), QSize(1600, 1200));
    const QColor inside = ink->pixelColor(400, 300); // (200, 150) in points
    EXPECT_EQ(inside.alpha(), 255);
    EXPECT_NEAR(inside.greenF(), 0.78, 0.02);
    EXPECT_EQ(ink->pixelColor(1200, 1000).alpha(), 0); // under the laser
    EXPECT_EQ(ink->pixelColor(20, 20).alpha(), 0);
    EXPECT_EQ(ink->colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST(LiveCanvasDrawingTest, InkImageSizes)
{
    struct Case {
        annotation::Size canvas;
        double scale;
        std::optional<QSize> image;
    };
    for (const Case& c : {Case{{800, 600}, 1, QSize(800, 600)}, Case{{0.4, 0.4}, 1, QSize(1, 1)},
                          Case{{101, 51}, 1.5, QSize(152, 77)}, Case{{800, 600}, 0, std::nullopt},
                          Case{{800, 600}, std::nan(""), std::nullopt}}) {
        SCOPED_TRACE(c.scale);
        LiveCanvasRig rig(c.canvas);
        const std::optional<QImage> ink = rig.canvas->renderInk(c.scale);
        ASSERT_EQ(ink.has_value(), c.image.has_value());
        if (ink) {
            EXPECT_EQ(ink->size(), *c.image);
        }
    }
}

TEST(LiveCanvasDrawingTest, SelectionChromeFramesARectangleAndDotsAStrokesEnds)
{
    LiveCanvasRig rig({300, 300});
    rig.paste({LiveCanvasRig::rectangle(Rect(34, 34, 100, 60))}); // at (50, 50), selected alone
    rig.canvas->chromeAccent = QColor(0, 0, 255);
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        rig.canvas->draw(painter, std::nullopt);
    }
    // The dashed frame lies 3 points outside the rectangle; its first dash starts at the corner.
    const QColor frame = image.pixelColor(47, 70);
    EXPECT_GT(frame.blue(), 150);
    EXPECT_LT(frame.red(), 100);
    // A handle dot sits on the corner: white inside.
    const QColor handle = image.pixelColor(50, 50);
    EXPECT_GT(handle.green(), 200);

    // A repaint of a clipped area leaves everything else untouched.
    QImage clipped(300, 300, QImage::Format_ARGB32_Premultiplied);
    clipped.fill(Qt::transparent);
    {
        QPainter painter(&clipped);
        rig.canvas->draw(painter, Rect(200, 200, 50, 50));
    }
    EXPECT_EQ(clipped.pixelColor(50, 50).alpha(), 0);
}

} // namespace
} // namespace tulvo
