#include "liveoverlayview/KeyableOverlayPanel.h"
#include "liveoverlayview/LiveBackdropView.h"
#include "liveoverlayview/LiveSpotlightView.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace tulvo::liveoverlayview {
namespace {

// The view alone on a transparent image.
QImage renderedLayer(QWidget& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(LiveBackdropViewTest, EachBackdropCoversTheViewInItsColour)
{
    struct Case {
        LiveAnnotationBackdrop backdrop;
        double grey;
        double alpha;
    };
    LiveBackdropView view;
    view.resize(120, 80);
    for (const Case& c :
         {Case{LiveAnnotationBackdrop::dim, 0, 0.45}, Case{LiveAnnotationBackdrop::whiteboard, 0.97, 1},
          Case{LiveAnnotationBackdrop::blackboard, 0.11, 1}, Case{LiveAnnotationBackdrop::none, 0, 0}}) {
        SCOPED_TRACE(int(c.backdrop));
        view.apply(c.backdrop);
        EXPECT_EQ(view.backdrop(), c.backdrop);
        const QImage image = renderedLayer(view);
        for (const QPoint p : {QPoint(0, 0), QPoint(60, 40), QPoint(119, 79)}) {
            const QColor colour = image.pixelColor(p);
            EXPECT_NEAR(colour.alphaF(), c.alpha, 0.01);
            if (c.alpha > 0) {
                EXPECT_NEAR(colour.redF(), c.grey, 0.01);
                EXPECT_NEAR(colour.blueF(), c.grey, 0.01);
            }
        }
    }
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(LiveSpotlightViewTest, TheWashDarkensAllButACircleAroundThePoint)
{
    LiveSpotlightView view;
    view.resize(400, 300);
    view.radius = 50;

    // Off: the wash stays hidden whatever the point.
    view.update(QPointF(200, 150), true);
    EXPECT_FALSE(view.isWashVisible());
    EXPECT_EQ(renderedLayer(view).pixelColor(10, 10).alpha(), 0);

    view.isOn = true;
    view.update(QPointF(200, 150), true);
    ASSERT_TRUE(view.isWashVisible());
    const QImage image = renderedLayer(view);
    EXPECT_NEAR(image.pixelColor(10, 10).alphaF(), 0.55, 0.01);
    EXPECT_EQ(image.pixelColor(10, 10).red(), 0);
    EXPECT_EQ(image.pixelColor(200, 150).alpha(), 0);
    EXPECT_EQ(image.pixelColor(235, 150).alpha(), 0);   // inside the radius
    EXPECT_GT(image.pixelColor(255, 150).alpha(), 100); // outside it

    // Hidden: no wash, but the hole stays for next time.
    const QPainterPath hole = view.holePath();
    view.update(QPointF(10, 10), false);
    EXPECT_FALSE(view.isWashVisible());
    EXPECT_EQ(renderedLayer(view).pixelColor(10, 10).alpha(), 0);
    EXPECT_EQ(view.holePath(), hole);
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(KeyableOverlayPanelTest, AllowingKeyAndPassingClicksChangeTheWindowInPlace)
{
    KeyableOverlayPanel panel;
    panel.resize(200, 100);
    panel.show();
    ASSERT_TRUE(panel.windowHandle() != nullptr);
    EXPECT_TRUE(panel.canBecomeKey());

    panel.setAllowsKey(false);
    EXPECT_FALSE(panel.canBecomeKey());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    panel.setMouseTransparent(true);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isMouseTransparent());
    EXPECT_TRUE(panel.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    panel.setMouseTransparent(false);
    panel.setAllowsKey(true);
    EXPECT_FALSE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(panel.isMouseTransparent());
    EXPECT_TRUE(panel.isVisible());
}

TEST(KeyableOverlayPanelTest, ResigningKeyTakesTheKeyboardAwayWithoutHiding)
{
    KeyableOverlayPanel panel;
    auto* field = new QLineEdit(&panel);
    (new QVBoxLayout(&panel))->addWidget(field);
    panel.resize(200, 100);
    panel.show();
    panel.activateWindow();
    // A window manager activates it in its own time.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    panel.resignKeyWithoutHiding();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(panel.isVisible());
}

TEST(KeyableOverlayPanelTest, ResigningKeyOfAnInactivePanelDoesNothing)
{
    KeyableOverlayPanel panel;
    auto* field = new QLineEdit(&panel);
    (new QVBoxLayout(&panel))->addWidget(field);
    panel.resize(200, 100);
    field->setFocus(); // remembered as the panel's focus widget while it is not active
    ASSERT_FALSE(panel.isActiveWindow());
    panel.resignKeyWithoutHiding();
    EXPECT_EQ(panel.focusWidget(), field);
}

} // namespace
} // namespace tulvo::liveoverlayview
