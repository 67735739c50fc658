#include "presentationview/PresentationSurfaceWindow.h"

#include "PresentationViewApplication.h"

#include "livedrawingview/LiveDrawingSurfaceFixture.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlayview/KeyableOverlayPanel.h"
#include "liveoverlayview/LiveAnnotationCanvasView.h"
#include "liveoverlayview/LiveBackdropView.h"
#include "liveoverlayview/LiveSpotlightView.h"
#include "recordingchrome/RecordingEffectsView.h"

#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace tulvo::presentationview_testing {

class PresentationSurfaceWindowTest
    : public livedrawingview_testing::LiveDrawingSurfaceFixture<presentationview::PresentationViewContext> {
protected:
    QApplication* application(QString* failure) override
    {
        return presentationview_testing::application(failure);
    }

    std::unique_ptr<presentationview::PresentationSurfaceWindow> make()
    {
        auto surface = std::make_unique<presentationview::PresentationSurfaceWindow>(context, screen);
        (void)QTest::qWaitForWindowExposed(surface->panel(), 10000);
        return surface;
    }

    PresentationScreen screen{7, QRect(0, 0, kScreenWidth, kScreenHeight),
                              QRect(0, 0, kScreenWidth, kScreenHeight), 1};
};

TEST_F(PresentationSurfaceWindowTest, CoversTheDisplayWithItsLayersAndPassesClicksAtFirst)
{
    auto surface = make();
    EXPECT_EQ(surface->displayID(), 7u);
    EXPECT_EQ(surface->frame(), screen.frame);
    EXPECT_TRUE(surface->ignoresMouseEvents());
    EXPECT_TRUE(surface->panel()->isMouseTransparent());
    EXPECT_TRUE(surface->windowID().has_value());
    // Bottom to top: backdrop, spotlight, effects, canvas; each fills the window.
    const QObjectList layers = surface->canvasView()->parentWidget()->children();
    EXPECT_EQ(layers, (QObjectList{surface->backdropView(), surface->spotlightView(), surface->effectsView(),
                                   surface->canvasView()}));
    EXPECT_EQ(surface->canvasView()->geometry(), QRect(QPoint(0, 0), screen.frame.size()));

    surface->setFrame(QRect(0, 0, 800, 600));
    EXPECT_EQ(surface->canvasView()->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(surface->backdropView()->geometry(), QRect(0, 0, 800, 600));
}

TEST_F(PresentationSurfaceWindowTest, ShapedToTheStrokeUnlessABackdropCoversTheDisplay)
{
    auto surface = make();
    stroke(surface->canvas(), {300, 300}, {500, 300});
    surface->refreshShape();
    EXPECT_TRUE(surface->shape().contains(QPoint(400, 300)));
    EXPECT_FALSE(surface->shape().contains(QPoint(400, 340)));

    // A backdrop covers the whole display: no shape.
    surface->applyBackdrop(LiveAnnotationBackdrop::whiteboard);
    EXPECT_TRUE(surface->shape().isEmpty());
    surface->applyBackdrop(LiveAnnotationBackdrop::none);
    EXPECT_TRUE(surface->shape().contains(QPoint(400, 300)));

    // Drawing, the surface takes the clicks and shows the display as it was behind the ink.
    surface->setIgnoresMouseEvents(false);
    EXPECT_EQ(grabs, std::vector<QRect>{screen.frame});
    EXPECT_TRUE(surface->shape().isEmpty());

    // Closed, the surface's layers are gone with it and a backdrop changes nothing.
    surface->close();
    surface->applyBackdrop(LiveAnnotationBackdrop::blackboard);
    EXPECT_EQ(surface->panel(), nullptr);
}

// Without a compositor the key pill and a click ring are in the shape from the next frame on, the
// ring through its whole growth; what is not drawn stays out of it.
TEST_F(PresentationSurfaceWindowTest, WithoutACompositorTheShapeFollowsTheKeyPillAndTheRings)
{
    auto surface = make();
    ASSERT_EQ(surface->shape(), QRegion(0, 0, 1, 1));
    surface->effects().showKeyCombo(QStringLiteral("Ctrl+C"), false);
    surface->effects().ripple(QPointF(600, 400));
    const QRectF pill = surface->effectsView()->pillFrame();
    const QPoint inPill(int(pill.left()) + 4, int(pill.center().y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface->shape().contains(inPill); }, 10000))
        << "the pill is shaped in without another repaint asking for it";

    clock->advance(0.2);
    ASSERT_EQ(surface->effectsView()->rings().size(), 1u);
    const QPoint onRing(int(std::floor(600 + surface->effectsView()->rings()[0].radius - 0.5)), 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface->shape().contains(onRing); }, 10000))
        << "the ring's line, still in the shape as it grows";
    EXPECT_FALSE(surface->shape().contains(QPoint(600, 400))) << "the live screen inside the ring";
    EXPECT_FALSE(surface->shape().contains(QPoint(900, 200)));

    clock->advance(RecordingEffectsView::ringLifetime);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !surface->shape().contains(onRing); }, 10000));
}

} // namespace tulvo::presentationview_testing
