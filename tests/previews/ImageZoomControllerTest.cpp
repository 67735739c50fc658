#include "previews/ImageZoomController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tulvo {
namespace image_zoom_test {

ImageZoomController controllerFor(QSizeF pixels, QSizeF viewport, double dpr)
{
    ImageZoomController zoom;
    zoom.setViewport(viewport, dpr);
    zoom.setImagePixelSize(pixels);
    return zoom;
}

TEST(ImageZoomFit, FitsWithPaddingNeverEnlargesAndCountsDevicePixels)
{
    struct Case {
        QSizeF pixels;
        QSizeF viewport;
        double dpr;
        QSizeF natural;
        double fit;
    };
    const Case cases[] = {
        // 400 x 200 points in 200 x 236 available: the width decides.
        {{800, 400}, {264, 300}, 2, {400, 200}, 0.5},
        {{800, 400}, {264, 300}, 1, {800, 400}, 0.25},
        // Smaller than the viewport minus the padding: shown at 100%.
        {{100, 50}, {400, 400}, 1, {100, 50}, 1},
        // The height decides.
        {{1000, 2000}, {1064, 564}, 1, {1000, 2000}, 0.25},
        // A size that is not positive is laid out as 1 x 1.
        {{0, 50}, {400, 400}, 1, {1, 1}, 1},
        // A viewport smaller than the padding still fits against one point.
        {{100, 100}, {10, 10}, 1, {100, 100}, 0.01},
    };
    for (const Case& c : cases) {
        const ImageZoomController zoom = controllerFor(c.pixels, c.viewport, c.dpr);
        EXPECT_EQ(zoom.naturalSize(), c.natural);
        EXPECT_DOUBLE_EQ(zoom.fitMagnification(), c.fit);
        EXPECT_DOUBLE_EQ(zoom.magnification(), c.fit);
        EXPECT_DOUBLE_EQ(zoom.minimumMagnification(), c.fit);
        EXPECT_DOUBLE_EQ(zoom.maximumMagnification(), 8);
        // Fitted pictures are centred.
        const QRectF shown = zoom.imageRect();
        EXPECT_NEAR(shown.center().x(), c.viewport.width() / 2, 1e-9);
        EXPECT_NEAR(shown.center().y(), c.viewport.height() / 2, 1e-9);
    }
}

TEST(ImageZoomFit, PercentRoundsHalfAwayFromZero)
{
    ImageZoomController zoom = controllerFor({10000, 10000}, {1000, 1000}, 1);
    struct Case {
        double magnification;
        int percent;
    };
    for (const Case& c :
         {Case{0.125, 13}, Case{0.5, 50}, Case{0.375, 38}, Case{1.0049, 100}, Case{2.994, 299}}) {
        zoom.zoomTo(c.magnification);
        EXPECT_EQ(zoom.percent(), c.percent) << c.magnification;
    }
}

TEST(ImageZoomSteps, WheelAndPinchZoomAroundThePointer)
{
    struct Case {
        const char* name;
        double delta;
        bool precise;
        bool pinch;
        double factor;
    };
    const Case cases[] = {
        {"line up", 1, false, false, std::exp(0.1)},
        {"line down", -1, false, false, std::exp(-0.1)},
        {"precise", 30, true, false, std::exp(0.3)},
        {"pinch", 0.1, false, true, 1.25},
    };
    for (const Case& c : cases) {
        ImageZoomController zoom = controllerFor({4000, 4000}, {1000, 1000}, 1);
        zoom.zoomTo(0.5);
        const QPointF anchor(300, 700);
        const QPointF under = zoom.documentPoint(anchor);
        const bool changed =
            c.pinch ? zoom.applyMagnify(c.delta, anchor) : zoom.wheelZoom(c.delta, c.precise, anchor);
        EXPECT_TRUE(changed) << c.name;
        EXPECT_NEAR(zoom.magnification(), 0.5 * c.factor, 1e-9) << c.name;
        EXPECT_NEAR(zoom.documentPoint(anchor).x(), under.x(), 1e-6) << c.name;
        EXPECT_NEAR(zoom.documentPoint(anchor).y(), under.y(), 1e-6) << c.name;
        EXPECT_TRUE(zoom.didUserZoom()) << c.name;
    }
}

TEST(ImageZoomSteps, StepsStopAtTheLimits)
{
    ImageZoomController zoom = controllerFor({800, 400}, {264, 300}, 2);
    EXPECT_FALSE(zoom.wheelZoom(-1, false, {10, 10})) << "already at fit, the minimum";
    EXPECT_FALSE(zoom.didUserZoom());
    EXPECT_FALSE(zoom.applyMagnify(0, {10, 10}));
    zoom.zoomTo(100);
    EXPECT_DOUBLE_EQ(zoom.magnification(), 8);
    EXPECT_FALSE(zoom.wheelZoom(1, false, {10, 10}));
    zoom.zoomTo(0.01);
    EXPECT_DOUBLE_EQ(zoom.magnification(), 0.5);
}

TEST(ImageZoomToggle, SwitchesBetweenFitAndOneHundredPercent)
{
    ImageZoomController zoom = controllerFor({800, 400}, {264, 300}, 2);
    const QPointF click(50, 100);
    const QPointF under = zoom.documentPoint(click);
    zoom.toggle(click);
    EXPECT_DOUBLE_EQ(zoom.magnification(), 1);
    EXPECT_TRUE(zoom.didUserZoom());
    // Kept under the click as far as the pan limit allows (here it does).
    EXPECT_NEAR(zoom.documentPoint(click).x(), under.x(), 1e-9);
    zoom.pan({-30, 0});
    EXPECT_TRUE(zoom.didUserPan());
    // Within 0.01 of 1 counts as 100%: back to fit, centred, the pan forgotten.
    zoom.zoomTo(1.005);
    zoom.toggle(click);
    EXPECT_DOUBLE_EQ(zoom.magnification(), 0.5);
    EXPECT_FALSE(zoom.didUserPan());
    EXPECT_NEAR(zoom.imageRect().center().x(), 132, 1e-9);

    // A picture that fits at 100% toggles from 100% to 100% and recentres.
    ImageZoomController small = controllerFor({100, 50}, {400, 400}, 1);
    small.pan({40, 40});
    small.toggle(QPointF(10, 10));
    EXPECT_DOUBLE_EQ(small.magnification(), 1);
    EXPECT_EQ(small.imageRect(), QRectF(150, 175, 100, 50));
}

TEST(ImageZoomPan, KeepsTwentyPointsOfThePictureVisible)
{
    ImageZoomController zoom = controllerFor({4000, 2000}, {1000, 600}, 1);
    zoom.zoomTo(1);
    const QSizeF viewport = zoom.viewportSize();
    EXPECT_TRUE(zoom.pan({1e6, 0}));
    EXPECT_NEAR(zoom.imageRect().left(), viewport.width() - 20, 1e-9);
    EXPECT_FALSE(zoom.pan({50, 0})) << "at the limit already";
    EXPECT_TRUE(zoom.pan({-1e7, 0}));
    EXPECT_NEAR(zoom.imageRect().right(), 20, 1e-9);
    EXPECT_TRUE(zoom.pan({0, 1e6}));
    EXPECT_NEAR(zoom.imageRect().top(), viewport.height() - 20, 1e-9);
    EXPECT_TRUE(zoom.pan({0, -1e7}));
    EXPECT_NEAR(zoom.imageRect().bottom(), 20, 1e-9);
    EXPECT_FALSE(zoom.pan({0, 0}));
}

TEST(ImageZoomPan, ConstrainRuleInDocumentPoints)
{
    struct Case {
        QRectF proposed;
        QSizeF document;
        double magnification;
        QPointF expected;
    };
    const Case cases[] = {
        // Inside: unchanged.
        {{100, 100, 200, 200}, {1000, 1000}, 1, {100, 100}},
        // Too far left/up: 20 points of the document stay on the right/bottom of the view.
        {{-500, -500, 200, 200}, {1000, 1000}, 1, {-180, -180}},
        // Too far right/down: 20 points stay on the left/top.
        {{990, 995, 200, 200}, {1000, 1000}, 1, {980, 980}},
        // At 2x the margin is 10 document points.
        {{990, 0, 200, 200}, {1000, 1000}, 2, {990, 0}},
        {{995, 0, 200, 200}, {1000, 1000}, 2, {990, 0}},
        // A document narrower than the margin keeps all of itself in view.
        {{-500, 0, 200, 200}, {5, 1000}, 1, {-195, 0}},
        // A viewport narrower than the margin keeps all of the viewport over the document.
        {{-20, 0, 8, 200}, {1000, 1000}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        const QRectF result = ImageZoomController::constrain(c.proposed, c.document, c.magnification);
        EXPECT_EQ(result.topLeft(), c.expected) << c.proposed.x() << "," << c.proposed.y();
        EXPECT_EQ(result.size(), c.proposed.size());
    }
}

TEST(ImageZoomViewport, RefitsUntilTheUserZoomsThenOnlyClamps)
{
    ImageZoomController zoom = controllerFor({2000, 1000}, {564, 564}, 1);
    EXPECT_DOUBLE_EQ(zoom.magnification(), 0.25);
    zoom.setViewport({1064, 1064}, 1);
    EXPECT_DOUBLE_EQ(zoom.magnification(), 0.5) << "refitted";
    zoom.zoomTo(0.6);
    zoom.setViewport({2064, 2064}, 1);
    EXPECT_DOUBLE_EQ(zoom.fitMagnification(), 1);
    EXPECT_DOUBLE_EQ(zoom.magnification(), 1) << "clamped up to the new minimum";
    // A screen with another device pixel ratio changes the natural size and refits.
    ImageZoomController other = controllerFor({2000, 1000}, {564, 564}, 1);
    other.setViewport({564, 564}, 2);
    EXPECT_EQ(other.naturalSize(), QSizeF(1000, 500));
    EXPECT_DOUBLE_EQ(other.magnification(), 0.5);
    // A new picture forgets the user's zoom.
    zoom.setImagePixelSize({4000, 4000});
    EXPECT_FALSE(zoom.didUserZoom());
    EXPECT_DOUBLE_EQ(zoom.magnification(), 0.5);
}

TEST(SharpCropRule, LoadsTheFullImageOnlyWhenTheZoomNeedsMorePixels)
{
    struct Case {
        double full;
        int maxPixel;
        double magnification;
        bool needs;
    };
    const Case cases[] = {
        {2000, 2560, 8, false}, // the display image is the full image
        {2560, 2560, 8, false}, // exactly as large
        {5120, 2560, 0.5, false}, {5120, 2560, 0.51, true}, {5120, 2560, 4, true}, {0, 2560, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharpCrop::needsFullResolution(c.full, c.maxPixel, c.magnification), c.needs)
            << c.full << " at " << c.magnification;
    EXPECT_DOUBLE_EQ(SharpCrop::threshold(5120, 2560), 0.5);
    EXPECT_DOUBLE_EQ(SharpCrop::threshold(2000, 2560), 1);
    EXPECT_DOUBLE_EQ(SharpCrop::threshold(0, 2560), 0);
    EXPECT_TRUE(SharpCrop::showsAt(0.49, 0.5));
    EXPECT_FALSE(SharpCrop::showsAt(0.489, 0.5));
}

TEST(SharpCropRule, CropsWholePixelsOfTheVisiblePart)
{
    struct Case {
        const char* name;
        QRectF visible;
        QSizeF document;
        QSize bitmap;
        std::optional<SharpCrop::Crop> crop;
    };
    const Case cases[] = {
        {"widened to whole pixels",
         {10.05, 20.01, 100, 50},
         {400, 200},
         {4000, 2000},
         SharpCrop::Crop{{100, 200, 1001, 501}, {10, 20, 100.1, 50.1}}},
        {"exact",
         {0, 0, 40, 20},
         {400, 200},
         {4000, 2000},
         SharpCrop::Crop{{0, 0, 400, 200}, {0, 0, 40, 20}}},
        {"clipped to the bitmap",
         {-5, 190, 20, 30},
         {400, 200},
         {4000, 2000},
         SharpCrop::Crop{{0, 1900, 150, 100}, {0, 190, 15, 10}}},
        {"uneven scales",
         {100, 50, 100, 50},
         {400, 200},
         {1000, 300},
         SharpCrop::Crop{{250, 75, 250, 75}, {100, 50, 100, 50}}},
        {"outside", {500, 0, 10, 10}, {400, 200}, {4000, 2000}, std::nullopt},
        {"empty", {10, 10, 0, 5}, {400, 200}, {4000, 2000}, std::nullopt},
        {"no bitmap", {0, 0, 10, 10}, {400, 200}, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto crop = SharpCrop::cropFor(c.visible, c.document, c.bitmap);
        ASSERT_EQ(crop.has_value(), c.crop.has_value()) << c.name;
        if (!crop) continue;
        EXPECT_EQ(crop->source, c.crop->source) << c.name;
        EXPECT_NEAR(crop->destination.x(), c.crop->destination.x(), 1e-9) << c.name;
        EXPECT_NEAR(crop->destination.y(), c.crop->destination.y(), 1e-9) << c.name;
        EXPECT_NEAR(crop->destination.width(), c.crop->destination.width(), 1e-9) << c.name;
        EXPECT_NEAR(crop->destination.height(), c.crop->destination.height(), 1e-9) << c.name;
    }
}

} // namespace image_zoom_test
} // namespace tulvo
