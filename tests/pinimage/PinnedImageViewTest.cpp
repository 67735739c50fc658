#include "pinimage/PinnedImageView.h"

#include "fakes/FakePinnedImageZoomHUDPresenting.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinsession/PinnedImageTransformAnimating.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::pinned_image_view_testing {

// A view of a red 40 x 20 image over its session, in a frameless window.
class PinnedImageViewTest : public ::testing::Test {
protected:
    PinnedImageViewTest()
    {
        testing::widgetApplication();
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 40, 20);
        view = new PinnedImageView(
            image, nullptr, true, session, {texts},
            {.onClose = [this] { ++closes; }, .onHoverChanged = {}, .onPointerMoved = {}, .onRightClick = {}},
            &window);
        view->setGeometry(0, 0, 40, 20);
    }

    QImage rendered()
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image);
        return image;
    }

    void send(QEvent::Type type, QPointF local)
    {
        QMouseEvent event(type, local, local, local + QPointF(window.pos()), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view->hostView(), &event);
    }

    KeyLocalizer texts;
    std::shared_ptr<FakePinnedImageZoomHUDPresenting::Record> hud =
        std::make_shared<FakePinnedImageZoomHUDPresenting::Record>();
    PinnedImageSessionController session{QSizeF(40, 20), 1.0,
                                         std::make_unique<FakePinnedImageZoomHUDPresenting>(hud)};
    QWidget window;
    PinnedImageView* view = nullptr;
    int closes = 0;
};

TEST_F(PinnedImageViewTest, TheViewIsTheSessionsAnimationHostForAsLongAsItLives)
{
    EXPECT_EQ(session.animationHost(), view->hostView().animator());
    delete view;
    EXPECT_EQ(session.animationHost(), nullptr);
}

TEST_F(PinnedImageViewTest, AFullyTransparentPinShowsOnlyItsOutlineWhileRevealed)
{
    session.setOpacity(0.0001);
    session.setCommandRevealingTransparentSticker(true);
    ASSERT_TRUE(session.isCommandRevealingTransparentSticker());
    EXPECT_TRUE(view->isRevealingTransparent());
    EXPECT_TRUE(view->hostView().contentHiddenForTransparentReveal());
    QImage shown = rendered();
    EXPECT_EQ(qAlpha(shown.pixel(20, 10)), 0);
    EXPECT_GT(qAlpha(shown.pixel(20, 0)), 100); // the outline at full strength

    // Changes below 0.0001 are not published: come from full opacity.
    session.setOpacity(1);
    session.setOpacity(0.00011);
    session.setCommandRevealingTransparentSticker(true);
    EXPECT_FALSE(view->isRevealingTransparent());
    EXPECT_FALSE(view->hostView().contentHiddenForTransparentReveal());
    EXPECT_DOUBLE_EQ(view->hostView().contentOpacity(), 0.00011);

    session.setOpacity(1);
    shown = rendered();
    EXPECT_EQ(shown.pixelColor(20, 10), QColor(Qt::red));
}

TEST_F(PinnedImageViewTest, SessionChangesReachThePicture)
{
    session.beginImageTextSelection();
    EXPECT_TRUE(view->hostView().isSelectingImageText());
    session.finishImageTextSelection();
    EXPECT_FALSE(view->hostView().isSelectingImageText());
    session.setOpacity(0.5);
    EXPECT_DOUBLE_EQ(view->hostView().contentOpacity(), 0.5);
    EXPECT_FALSE(view->toolTip().isEmpty());
    EXPECT_TRUE(view->toolTip().startsWith(QStringLiteral("sticker.hint.image1")));
    EXPECT_TRUE(view->toolTip().endsWith(QStringLiteral("sticker.hint.imageClose")));
}

TEST_F(PinnedImageViewTest, ADragHidesTheZoomDisplayAndADoubleClickCloses)
{
    send(QEvent::MouseButtonPress, {20, 10});
    send(QEvent::MouseButtonRelease, {20, 10});
    EXPECT_EQ(hud->hides, 1);
    EXPECT_EQ(closes, 0);
    send(QEvent::MouseButtonDblClick, {20, 10});
    EXPECT_EQ(closes, 1);
}

} // namespace tulvo::pinned_image_view_testing
