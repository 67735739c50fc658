#include "LiveCanvasRig.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo {
namespace {

using annotation::Point;
using live_canvas_rig::LiveCanvasRig;

std::size_t sampleCount(const LiveAnnotationCanvas& canvas)
{
    std::size_t count = 0;
    for (const auto& stroke : canvas.state().laserStrokes) count += stroke.size();
    return count;
}

TEST(LiveCanvasLaserTest, TrailAgesOutAfterItsLifeAndTheTimerStops)
{
    LiveCanvasRig rig;
    rig.canvas->appendLaserSample({100, 100});
    rig.clock->advance(0.2);
    rig.canvas->appendLaserSample({140, 100});
    EXPECT_EQ(sampleCount(*rig.canvas), 2u);

    // The first sample goes 0.55 s after it was taken, the second 0.2 s later.
    rig.clock->advance(0.34);
    EXPECT_EQ(sampleCount(*rig.canvas), 2u);
    rig.clock->advance(0.03);
    EXPECT_EQ(sampleCount(*rig.canvas), 1u);
    rig.clock->advance(0.2);
    EXPECT_TRUE(rig.canvas->state().laserStrokes.empty());
    EXPECT_FALSE(rig.canvas->state().laserTimer.has_value());
    EXPECT_EQ(rig.clock->pendingWorkCount(), 0);

    // Nothing redraws once the trail is gone.
    const std::size_t displays = rig.displays.size();
    rig.clock->advance(1);
    EXPECT_EQ(rig.displays.size(), displays);
}

TEST(LiveCanvasLaserTest, SmallMovesRefreshTheHeadInsteadOfLengtheningTheTrail)
{
    LiveCanvasRig rig;
    rig.canvas->appendLaserSample({100, 100});
    rig.clock->advance(0.4);
    rig.canvas->appendLaserSample({101.4, 100}); // closer than 1.5
    ASSERT_EQ(sampleCount(*rig.canvas), 1u);
    EXPECT_EQ(rig.canvas->state().laserStrokes.back().back().point, (Point{100, 100}));

    // The refreshed sample lives 0.55 s from the refresh, not from when it was first taken.
    rig.clock->advance(0.5);
    EXPECT_EQ(sampleCount(*rig.canvas), 1u);
    rig.clock->advance(0.1);
    EXPECT_EQ(sampleCount(*rig.canvas), 0u);

    rig.canvas->appendLaserSample({100, 100});
    rig.canvas->appendLaserSample({101.5, 100}); // exactly 1.5 away: a new sample
    EXPECT_EQ(sampleCount(*rig.canvas), 2u);
}

TEST(LiveCanvasLaserTest, ClearingDropsTheTrailAndItsTimerWithoutRedrawing)
{
    LiveCanvasRig rig;
    rig.canvas->appendLaserSample({10, 10});
    rig.canvas->appendLaserSample({50, 10});
    const std::size_t displays = rig.displays.size();
    rig.canvas->clearLaser();
    EXPECT_TRUE(rig.canvas->state().laserStrokes.empty());
    EXPECT_FALSE(rig.canvas->state().laserTimer.has_value());
    EXPECT_EQ(rig.displays.size(), displays);
    rig.clock->advance(1);
    EXPECT_EQ(rig.displays.size(), displays);
}

TEST(LiveCanvasLaserTest, RepaintsOnlyTheTrailsNeighbourhood)
{
    LiveCanvasRig rig;
    rig.canvas->appendLaserSample({100, 100});
    rig.canvas->appendLaserSample({200, 120});
    ASSERT_FALSE(rig.displays.empty());
    ASSERT_TRUE(rig.displays.back().has_value());
    const annotation::Rect dirty = *rig.displays.back();
    // The head's halo (radius 9) fits inside; the rest of the 800 x 600 canvas is left alone.
    EXPECT_LE(dirty.minX(), 91);
    EXPECT_GE(dirty.maxX(), 209);
    EXPECT_LE(dirty.minY(), 91);
    EXPECT_GE(dirty.maxY(), 129);
    EXPECT_LT(dirty.width() * dirty.height(), 800.0 * 600.0 / 10);
}

TEST(LiveCanvasLaserTest, HalfWidthShrinksWithAge)
{
    struct Case {
        double age;
        double halfWidth;
    };
    for (const Case& c : {Case{0, 4}, Case{-0.1, 4}, Case{0.275, 2.75}, Case{0.55, 1.5}, Case{0.9, 1.5}}) {
        SCOPED_TRACE(c.age);
        EXPECT_DOUBLE_EQ(LiveAnnotationCanvas::laserHalfWidth(c.age), c.halfWidth);
    }
}

TEST(LiveCanvasLaserTest, SmoothingPassesThroughEverySampleAndInterpolatesTimes)
{
    const std::vector<LaserSample> two{{{0, 0}, 1}, {{10, 0}, 2}};
    EXPECT_EQ(LiveAnnotationCanvas::laserSmoothed(two, 4), two);

    const std::vector<LaserSample> three{{{0, 0}, 1}, {{10, 10}, 2}, {{20, 0}, 3}};
    EXPECT_EQ(LiveAnnotationCanvas::laserSmoothed(three, 1), three);
    const std::vector<LaserSample> smooth = LiveAnnotationCanvas::laserSmoothed(three, 4);
    ASSERT_EQ(smooth.size(), 9u);
    EXPECT_EQ(smooth[0], three[0]);
    EXPECT_EQ(smooth[4], three[1]);
    EXPECT_EQ(smooth[8], three[2]);
    EXPECT_DOUBLE_EQ(smooth[2].at, 1.5);
    // Between the first two samples the curve bends up towards the peak rather than running straight.
    EXPECT_GT(smooth[2].point.y, 5);
}

TEST(LiveCanvasLaserTest, RibbonWidthFollowsAgeAndDegenerateTangentsPointUp)
{
    // A straight, fresh stroke: a band 8 wide around the line.
    const QPainterPath band = LiveAnnotationCanvas::laserRibbon({{{0, 50}, 10}, {{100, 50}, 10}}, 10);
    EXPECT_EQ(band.boundingRect(), QRectF(0, 46, 100, 8));
    // Old at its start (half width 1.5), new at its end (4).
    const QPainterPath tapered = LiveAnnotationCanvas::laserRibbon({{{0, 50}, 9.45}, {{100, 50}, 10}}, 10);
    EXPECT_TRUE(tapered.contains(QPointF(99, 53)));
    EXPECT_FALSE(tapered.contains(QPointF(1, 53)));
    // One point repeated: no direction, so the normal is (0, 1).
    const QPainterPath dot = LiveAnnotationCanvas::laserRibbon({{{20, 20}, 10}, {{20, 20}, 10}}, 10);
    EXPECT_EQ(dot.boundingRect(), QRectF(20, 16, 0, 8));
    EXPECT_TRUE(LiveAnnotationCanvas::laserRibbon({}, 0).isEmpty());
}

TEST(LiveCanvasLaserTest, TrailIsPaintedOnceAtItsAlphaWithAWhiteHead)
{
    LiveCanvasRig rig({200, 200});
    // A stroke that crosses itself at (100, 100): the crossing must not be darker than the rest.
    for (const Point p : {Point{40, 100}, Point{160, 100}, Point{160, 40}, Point{100, 40}, Point{100, 160}})
        rig.canvas->appendLaserSample(p);

    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        rig.canvas->drawLaserTrail(painter);
    }
    const QColor onTrail = image.pixelColor(70, 100);
    EXPECT_NEAR(onTrail.alphaF(), 0.72, 0.02);
    EXPECT_NEAR(onTrail.redF(), 1.0, 0.02);
    const QColor crossing = image.pixelColor(96, 100);
    EXPECT_NEAR(crossing.alphaF(), 0.72, 0.02);
    // The head, at the newest sample: a white core.
    const QColor core = image.pixelColor(100, 160);
    EXPECT_GT(core.greenF(), 0.8);
    EXPECT_GT(core.blueF(), 0.8);
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
}

} // namespace
} // namespace tulvo
