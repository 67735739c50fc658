#include "pinsession/PinnedImageSessionController.h"

#include "fakes/FakePinWindowHandle.h"
#include "fakes/FakePinnedImageTransformAnimating.h"
#include "fakes/FakePinnedImageZoomHUDPresenting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace tulvo;

namespace pin_geometry_test {

// A session whose window starts at `frame` (its size is the base size at scale 1).
struct GeometryRig {
    explicit GeometryRig(QRectF frame = QRectF(100, 100, 400, 200))
        : hud(std::make_shared<FakePinnedImageZoomHUDPresenting::Record>()),
          window(std::make_shared<FakePinWindowHandle>(frame)),
          session(frame.size(), 1.0, std::make_unique<FakePinnedImageZoomHUDPresenting>(hud))
    {
        session.setWindow(window);
        session.onFrameDidChange = [this] { ++frameChanges; };
    }

    std::shared_ptr<FakePinnedImageZoomHUDPresenting::Record> hud;
    std::shared_ptr<FakePinWindowHandle> window;
    PinnedImageSessionController session;
    int frameChanges = 0;
};

const PinnedStickerScreenBounds kScreen{QRectF(0, 0, 1280, 720), QRectF(0, 25, 1280, 695)};

} // namespace pin_geometry_test

using namespace pin_geometry_test;

TEST(PinnedImageSessionZoom, StepsAndLimitsOfTheScale)
{
    struct Case {
        QSizeF base;
        qreal backing;
        double start;
        double request;
        double expected;
    };
    const Case cases[] = {
        {{1000, 500}, 2, 1, 10, 5},                                   // 12000 / 2000 = 6, then at most 5
        {{4000, 1000}, 2, 1, 10, 1.5},                                // the texture limit wins
        {{300000, 10}, 2, 1, 10, 0.05},                               // never below the smallest scale
        {{1000, 500}, 1, 1, 0.01, 0.05}, {{1000, 500}, 3, 1, 4.5, 4}, // 12000 / 3000
    };
    for (const Case& c : cases) {
        GeometryRig rig(QRectF(QPointF(0, 0), c.base));
        rig.window->backingFactor = c.backing;
        rig.session.setScale(c.request, QPointF(0, 0), PinnedStickerScaleAnimation::immediate);
        EXPECT_NEAR(rig.session.scale(), c.expected, 1e-9) << c.base.width() << " @" << c.backing;
    }

    GeometryRig rig;
    rig.session.zoomIn();
    EXPECT_NEAR(rig.session.scale(), 1.1, 1e-9);
    EXPECT_EQ(rig.session.percent(), 110);
    rig.session.resetZoomTo100();
    rig.session.zoomOut();
    EXPECT_NEAR(rig.session.scale(), 1 / 1.1, 1e-9);
    EXPECT_EQ(rig.session.percent(), 91);
}

TEST(PinnedImageSessionZoom, TinyChangesAndZeroPinchDoNothing)
{
    GeometryRig rig;
    QSignalSpy scale(&rig.session, &PinnedImageSessionController::scaleChanged);
    rig.session.setScale(1.00005, QPointF(300, 200), PinnedStickerScaleAnimation::immediate);
    rig.session.applyMagnify(0, QPointF(300, 200));
    EXPECT_EQ(scale.count(), 0);
    EXPECT_TRUE(rig.hud->shows.empty());
    EXPECT_TRUE(rig.window->frameChanges.empty());
    EXPECT_EQ(rig.frameChanges, 0);

    rig.session.setScale(5, QPointF(300, 200), PinnedStickerScaleAnimation::immediate);
    rig.session.applyMagnify(-0.6, QPointF(300, 200)); // 5 x 0.01
    EXPECT_NEAR(rig.session.scale(), 0.05, 1e-9);
    rig.session.applyMagnify(0.5, QPointF(300, 200)); // x 2
    EXPECT_NEAR(rig.session.scale(), 0.1, 1e-9);
    rig.session.applyScroll(10, false, QPointF(300, 200)); // x e
    EXPECT_NEAR(rig.session.scale(), 0.1 * std::exp(1.0), 1e-9);
}

TEST(PinnedImageSessionZoom, KeepsTheContentUnderTheAnchorAndShowsThePercent)
{
    GeometryRig rig; // 400 x 200 at (100, 100), no screens
    rig.session.setScale(2, QPointF(200, 150), PinnedStickerScaleAnimation::immediate);
    EXPECT_EQ(rig.window->frame(), QRectF(0, 50, 800, 400));
    ASSERT_EQ(rig.hud->shows.size(), 1u);
    EXPECT_EQ(rig.hud->shows.back().percent, 200);
    EXPECT_EQ(rig.hud->shows.back().anchor, QPointF(200, 150));
    EXPECT_EQ(rig.session.lastZoomHUDAnchor(), QPointF(200, 150));

    // An anchor outside the window keeps the window's centre.
    GeometryRig outside;
    outside.session.zoomIn(QPointF(5000, 5000));
    EXPECT_EQ(outside.window->frame(), QRectF(80, 90, 440, 220));
    // Without an anchor: the pointer when it is over the window.
    GeometryRig pointer;
    pointer.window->cursor = QPointF(150, 120);
    pointer.session.zoomIn();
    EXPECT_EQ(pointer.hud->shows.back().anchor, QPointF(150, 120));
    EXPECT_EQ(pointer.window->frame(), QRectF(95, 98, 440, 220));
}

TEST(PinnedImageSessionZoom, StaysOnTheScreenAndAnimatesDiscreteSteps)
{
    GeometryRig rig(QRectF(1000, 500, 200, 100));
    rig.window->attachedScreens = {kScreen};
    rig.session.zoomIn(QPointF(1150, 550));
    EXPECT_EQ(rig.window->frame(), QRectF(985, 495, 220, 110)); // fits: nothing moves back
    rig.window->finishAnimations();
    rig.session.setScale(3, QPointF(1150, 550), PinnedStickerScaleAnimation::discrete);
    const QRectF frame = rig.window->frame();
    EXPECT_EQ(frame.size(), QSizeF(600, 300));
    EXPECT_EQ(frame.right(), 1280);
    EXPECT_LE(frame.bottom(), 720);
    EXPECT_EQ(rig.window->frameChanges.back().animation, PinnedStickerScaleAnimation::discrete);
    // Reported as the animation starts and again as it ends.
    const int beforeEnd = rig.frameChanges;
    rig.window->finishAnimations();
    EXPECT_EQ(rig.frameChanges, beforeEnd + 1);

    // A screen larger than the window is covered by it on the axes it is larger.
    GeometryRig big(QRectF(0, 0, 1000, 500));
    big.window->backingFactor = 1;
    big.window->attachedScreens = {kScreen};
    big.session.setScale(2, QPointF(999, 499), PinnedStickerScaleAnimation::immediate);
    EXPECT_EQ(big.window->frame(), QRectF(-720, -280, 2000, 1000));
}

TEST(PinnedImageSessionZoom, ViewportZoomShowsTheOnScreenPartBeyondTheTextureLimit)
{
    GeometryRig rig(QRectF(-260, -90, 1800, 900)); // backing 2: the limit is 6000 points
    rig.window->attachedScreens = {kScreen};
    rig.window->cursor = QPointF(640, 360);
    auto host = std::make_shared<FakePinnedImageTransformAnimating>();
    rig.session.setAnimationHost(host);
    rig.session.setSupportsViewportZoom(true);

    rig.session.setScale(10, QPointF(640, 360), PinnedStickerScaleAnimation::discrete);
    EXPECT_NEAR(rig.session.scale(), 5, 1e-9); // 9000 x 4500 virtual
    EXPECT_EQ(rig.window->frame(), kScreen.frame);
    EXPECT_EQ(rig.window->frameChanges.back().animation, PinnedStickerScaleAnimation::immediate);
    const auto viewport = rig.session.viewportUnitRect();
    ASSERT_TRUE(viewport);
    EXPECT_NEAR(viewport->width(), 1280.0 / 9000, 1e-9);
    EXPECT_NEAR(viewport->height(), 720.0 / 4500, 1e-9);
    // The anchor keeps its content point: the viewport is centred on the middle of the image.
    EXPECT_NEAR(viewport->center().x(), 0.5, 0.001);
    EXPECT_NEAR(viewport->center().y(), 0.5, 0.001);
    ASSERT_FALSE(host->viewports.empty());
    EXPECT_EQ(host->viewports.back(), viewport);

    // Panning moves the part shown; the window stays on the screen.
    rig.session.dragViewport(QPointF(90, 0));
    ASSERT_TRUE(rig.session.viewportUnitRect());
    EXPECT_NEAR(rig.session.viewportUnitRect()->x(), viewport->x() - 90.0 / 9000, 1e-9);
    EXPECT_EQ(rig.window->frame(), kScreen.frame);

    // Resizing from an edge is off while zoomed inside.
    const auto changesBefore = rig.window->frameChanges.size();
    rig.session.resizeFromEdge(rig.window->frame(), PinnedImageResizeEdge::right, {0, 0}, {-500, 0});
    EXPECT_EQ(rig.window->frameChanges.size(), changesBefore);

    // Back within 6000 points the viewport ends and the window holds the whole image again.
    rig.session.setScale(6000.0 / 1800, QPointF(640, 360), PinnedStickerScaleAnimation::immediate);
    EXPECT_FALSE(rig.session.viewportUnitRect());
    EXPECT_EQ(rig.window->frame().size(), QSizeF(6000, 3000));
    EXPECT_EQ(host->viewports.back(), std::nullopt);

    // Without viewport support the same pin stops at the texture limit.
    GeometryRig plain(QRectF(-260, -90, 1800, 900));
    plain.window->attachedScreens = {kScreen};
    plain.session.setScale(10, QPointF(640, 360), PinnedStickerScaleAnimation::immediate);
    EXPECT_NEAR(plain.session.scale(), 6000.0 / 1800, 1e-9);
    EXPECT_FALSE(plain.session.viewportUnitRect());
}

TEST(PinnedImageSessionTransform, RotatesAboutTheCentre)
{
    GeometryRig rig(QRectF(300, 400, 400, 200)); // centred at (500, 500)
    rig.session.rotate90DegreesClockwise();
    EXPECT_EQ(rig.session.rotationQuarterTurns(), 1);
    EXPECT_EQ(rig.window->frame(), QRectF(400, 300, 200, 400));
    EXPECT_EQ(rig.frameChanges, 1);

    // With a view that animates, the turn lands when the spin ends; a second turn meanwhile is
    // refused.
    GeometryRig animated(QRectF(300, 400, 400, 200));
    auto host = std::make_shared<FakePinnedImageTransformAnimating>();
    int willStart = 0, didFinish = 0;
    animated.session.onTransformAnimationWillStart = [&] { ++willStart; };
    animated.session.onTransformAnimationDidFinish = [&] { ++didFinish; };
    animated.session.resolveAnimationHost = [&] { return host; };
    animated.session.rotate90DegreesClockwise();
    animated.session.rotate90DegreesClockwise();
    ASSERT_EQ(host->rotationTargets.size(), 1u);
    EXPECT_EQ(host->rotationTargets[0], QRectF(400, 300, 200, 400));
    EXPECT_EQ(animated.session.rotationQuarterTurns(), 0);
    EXPECT_TRUE(animated.session.isAnimatingTransform());
    EXPECT_EQ(willStart, 1);
    host->finishAnimation();
    EXPECT_EQ(animated.session.rotationQuarterTurns(), 1);
    EXPECT_FALSE(animated.session.isAnimatingTransform());
    EXPECT_EQ(didFinish, 1);
    ASSERT_EQ(host->commits.size(), 1u);
    EXPECT_EQ(host->commits[0], (FakePinnedImageTransformAnimating::Transform{1, false, false}));

    // No window, no turn.
    GeometryRig windowless;
    windowless.session.setWindow({});
    windowless.session.rotate90DegreesClockwise();
    EXPECT_EQ(windowless.session.rotationQuarterTurns(), 0);
}

TEST(PinnedImageSessionTransform, FlipsWithOrWithoutAnAnimatingView)
{
    GeometryRig rig;
    rig.session.flipHorizontally();
    rig.session.flipVertically();
    EXPECT_TRUE(rig.session.flipHorizontal());
    EXPECT_TRUE(rig.session.flipVertical());
    EXPECT_TRUE(rig.window->frameChanges.empty());

    GeometryRig animated;
    auto host = std::make_shared<FakePinnedImageTransformAnimating>();
    animated.session.setAnimationHost(host);
    animated.session.flipVertically();
    animated.session.flipHorizontally(); // refused while the first runs
    EXPECT_FALSE(animated.session.flipVertical());
    host->finishAnimation();
    EXPECT_TRUE(animated.session.flipVertical());
    EXPECT_FALSE(animated.session.flipHorizontal());
    EXPECT_EQ(host->horizontalFlips, 0);
    ASSERT_EQ(host->commits.size(), 1u);
    EXPECT_EQ(host->commits[0], (FakePinnedImageTransformAnimating::Transform{0, false, true}));

    // A view that is gone before the flip ends leaves the flip to happen at once next time.
    host.reset();
    animated.session.flipHorizontally();
    EXPECT_TRUE(animated.session.flipHorizontal());
}

TEST(PinnedImageSessionResize, ImageEdgesKeepTheAspectAndTheOppositeSide)
{
    struct Case {
        PinnedImageResizeEdge edge;
        QPointF delta; // y grows downward
        double scale;
        QRectF frame;
    };
    // 200 x 100 window on a 200 x 100 base at (1000, 1000).
    const Case cases[] = {
        {PinnedImageResizeEdge::topLeft, {-50, -30}, 1.3, {940, 970, 260, 130}},
        {PinnedImageResizeEdge::top, {0, -50}, 1.5, {950, 950, 300, 150}},
        {PinnedImageResizeEdge::bottom, {0, 50}, 1.5, {950, 1000, 300, 150}},
        {PinnedImageResizeEdge::left, {-100, 0}, 1.5, {900, 975, 300, 150}},
        {PinnedImageResizeEdge::right, {100, 7}, 1.5, {1000, 975, 300, 150}},
        {PinnedImageResizeEdge::bottomRight, {20, 50}, 1.5, {1000, 1000, 300, 150}},
        {PinnedImageResizeEdge::right, {-5000, 0}, 0.05, {1000, 1048, 10, 5}},
    };
    for (const Case& c : cases) {
        GeometryRig rig(QRectF(1000, 1000, 200, 100));
        const QRectF start = rig.window->frame();
        rig.session.resizeFromEdge(start, c.edge, QPointF(10, 10), QPointF(10, 10) + c.delta);
        EXPECT_NEAR(rig.session.scale(), c.scale, 1e-9) << int(c.edge);
        EXPECT_EQ(rig.window->frame(), c.frame) << int(c.edge);
        EXPECT_EQ(rig.session.percent(), int(std::round(c.scale * 100)));
        ASSERT_FALSE(rig.hud->shows.empty());
        EXPECT_EQ(rig.hud->shows.back().anchor, c.frame.center());
    }
}

TEST(PinnedImageSessionResize, FreeResizeFoldsATextZoomIntoTheFontSize)
{
    GeometryRig rig(QRectF(100, 100, 300, 200));
    rig.session.setInitialText(u"note"_qs, false);
    rig.session.setTextFontSize(20);
    rig.session.setScale(1.5, QPointF(250, 200), PinnedStickerScaleAnimation::immediate);
    const QRectF start = rig.window->frame();
    rig.session.resizeFrameFromEdge(start, PinnedImageResizeEdge::right, QPointF(0, 0), QPointF(40, 0));
    EXPECT_EQ(rig.window->frame(), QRectF(start.x(), start.y(), start.width() + 40, start.height()));
    EXPECT_EQ(rig.session.textFontSize(), 30.0);
    EXPECT_EQ(rig.session.scale(), 1.0);
    EXPECT_EQ(rig.session.percent(), 100);
    EXPECT_EQ(rig.session.initialSize(), rig.window->frame().size());

    // Never below the smallest size.
    rig.session.resizeFrameFromEdge(rig.window->frame(), PinnedImageResizeEdge::bottom, {0, 0}, {0, -1000});
    EXPECT_EQ(rig.window->frame().height(), 90);
}

TEST(PinnedImageSessionRestore, AppliesASavedTransformKeepingTheTopLeftCorner)
{
    struct Case {
        int turns;
        int stored;
    };
    for (const Case& c : {Case{5, 1}, Case{-1, 3}, Case{4, 0}, Case{-6, 2}}) {
        GeometryRig rig(QRectF(100, 100, 400, 200));
        PinnedStickerRestoreState state;
        state.rotationQuarterTurns = c.turns;
        rig.session.restore(state);
        EXPECT_EQ(rig.session.rotationQuarterTurns(), c.stored) << c.turns;
    }

    GeometryRig image(QRectF(100, 100, 400, 200));
    image.session.setImageGeometry(true);
    PinnedStickerRestoreState state;
    state.baseSize = QSizeF(1000, 500);
    state.scale = 50; // beyond every limit: 12000 / 2000 = 6, then 5
    state.rotationQuarterTurns = 1;
    state.flipVertical = true;
    state.frameSize = QSizeF(10, 10);
    image.session.restore(state);
    EXPECT_EQ(image.session.initialSize(), QSizeF(1000, 500));
    EXPECT_EQ(image.session.scale(), 5.0);
    EXPECT_EQ(image.session.percent(), 500);
    EXPECT_TRUE(image.session.flipVertical());
    EXPECT_EQ(image.window->frame(), QRectF(100, 100, 2500, 5000));

    // A text pin's bad saved frame size falls back to base times scale.
    GeometryRig text(QRectF(100, 100, 400, 200));
    text.session.setInitialText(u"t"_qs, false);
    PinnedStickerRestoreState saved;
    saved.baseSize = QSizeF(300, 150);
    saved.scale = 2;
    saved.frameSize = QSizeF(0.5, 300);
    saved.textFontSize = 40;
    saved.textIsCode = true;
    text.session.restore(saved);
    EXPECT_EQ(text.window->frame(), QRectF(100, 100, 600, 300));
    EXPECT_EQ(text.session.textFontSize(), 40.0);
    EXPECT_TRUE(text.session.isCodeText());
    saved.frameSize = QSizeF(500, 120);
    text.session.restore(saved);
    EXPECT_EQ(text.window->frame(), QRectF(100, 100, 500, 120));
}

TEST(PinnedImageSessionRestore, AdoptingABaseSizeResetsTheTransformButNotTheWindow)
{
    GeometryRig rig;
    rig.session.rotate90DegreesClockwise();
    rig.session.flipHorizontally();
    rig.session.setScale(2, rig.window->frame().center(), PinnedStickerScaleAnimation::immediate);
    const QRectF frame = rig.window->frame();
    rig.session.adoptBaseSize(QSizeF(50, 60));
    EXPECT_EQ(rig.session.initialSize(), QSizeF(50, 60));
    EXPECT_EQ(rig.session.rotationQuarterTurns(), 0);
    EXPECT_FALSE(rig.session.flipHorizontal());
    EXPECT_EQ(rig.session.scale(), 2.0);
    EXPECT_EQ(rig.window->frame(), frame);
}

TEST(PinnedImageSessionTransform, TurningWhileZoomedInsideKeepsTheMiddleInView)
{
    GeometryRig rig(QRectF(-260, -90, 1800, 900));
    rig.window->attachedScreens = {kScreen};
    rig.session.setSupportsViewportZoom(true);
    rig.session.setScale(5, QPointF(640, 360), PinnedStickerScaleAnimation::immediate); // 9000 x 4500
    ASSERT_EQ(rig.window->frame(), kScreen.frame);

    rig.session.rotate90DegreesClockwise();
    // 4500 x 9000 turned, the window capped at 6000 points a side and turned about its centre.
    EXPECT_EQ(rig.window->frame(), QRectF(-1610, -2640, 4500, 6000));
    const auto viewport = rig.session.viewportUnitRect();
    ASSERT_TRUE(viewport);
    EXPECT_NEAR(viewport->x(), 0, 1e-9);
    EXPECT_NEAR(viewport->y(), 1.0 / 6, 1e-9);
    EXPECT_NEAR(viewport->width(), 1, 1e-9);
    EXPECT_NEAR(viewport->height(), 2.0 / 3, 1e-9);

    // A restore never starts inside the viewport.
    rig.session.restore(rig.session.restoreState());
    EXPECT_FALSE(rig.session.viewportUnitRect());
    EXPECT_NEAR(rig.session.scale(), 6000.0 / 1800, 1e-9);
}
