#include "pinimage/PinnedImageView.h"

#include "fakes/FakeMediaPlayer.h"
#include "fakes/FakePinnedImageZoomHUDPresenting.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"
#include "pinimage/PinnedImagePicture.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinsession/PinnedImageTransformAnimating.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/MediaPlayback.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::pinned_image_view_testing {

// A view of a red 40 x 20 image over its session, in a frameless window.
class PinnedImageViewTest : public ::testing::Test {
protected:
    // The window below is a member: the application must exist before the fixture is made.
    static void SetUpTestSuite() { testing::widgetApplication(); }

    PinnedImageViewTest()
    {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 40, 20);
        view = new PinnedImageView(
            PinnedImagePicture::holding(image), nullptr, true, session, {texts},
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
    // Dismissing the highlight of the image's text ends the selection mode of the pin.
    session.beginImageTextSelection();
    ASSERT_TRUE(view->hostView().onLiveTextHighlightDismissed);
    view->hostView().onLiveTextHighlightDismissed();
    EXPECT_FALSE(session.isSelectingImageText());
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

namespace tulvo::pinned_image_view_testing {

// A video pin over a scripted player that starts playing on its own.
class PinnedVideoViewTest : public ::testing::Test {
protected:
    PinnedVideoViewTest()
    {
        auto made = std::make_unique<testing::FakeMediaPlayer>();
        player = made.get();
        playback = std::make_unique<MediaPlayback>(QStringLiteral("/tmp/tulvo-test/clip.mov"), true, true,
                                                   true, true, std::move(made), access);
        QImage still(40, 20, QImage::Format_ARGB32_Premultiplied);
        still.fill(Qt::red);
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 40, 20);
        view = new PinnedImageView(
            PinnedImagePicture::holding(still), playback.get(), true, session, {texts},
            {.onClose = {}, .onHoverChanged = {}, .onPointerMoved = {}, .onRightClick = {}}, &window);
        view->setGeometry(0, 0, 40, 20);
    }

    void click()
    {
        const QPointF local(20, 10);
        const QPointF global = local + QPointF(window.pos());
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&view->hostView(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&view->hostView(), &release);
    }

    QApplication* application = testing::widgetApplication();
    KeyLocalizer texts;
    SecurityScopedFileAccess access;
    testing::FakeMediaPlayer* player = nullptr;
    std::unique_ptr<MediaPlayback> playback;
    std::shared_ptr<FakePinnedImageZoomHUDPresenting::Record> hud =
        std::make_shared<FakePinnedImageZoomHUDPresenting::Record>();
    PinnedImageSessionController session{QSizeF(40, 20), 1.0,
                                         std::make_unique<FakePinnedImageZoomHUDPresenting>(hud)};
    QWidget window;
    PinnedImageView* view = nullptr;
};

TEST_F(PinnedVideoViewTest, AHiddenOrMinimisedPinPausesAndResumesWhatWasRequested)
{
    window.show();
    EXPECT_TRUE(player->running);
    window.hide();
    EXPECT_FALSE(player->running);
    EXPECT_TRUE(playback->isPlaying());
    window.show();
    EXPECT_TRUE(player->running);
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(player->running);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(player->running);

    // Paused by a click, it stays paused when shown again.
    click();
    EXPECT_FALSE(playback->isPlaying());
    window.hide();
    window.show();
    EXPECT_FALSE(player->running);
    click();
    EXPECT_TRUE(player->running);
}

TEST_F(PinnedVideoViewTest, FramesCoverTheStillUntilThePlaybackGoes)
{
    ASSERT_TRUE(player->frameReceiver);
    QImage frame(40, 20, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::green);
    player->frameReceiver(frame);
    QImage shown(40, 20, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    view->hostView().render(&shown);
    EXPECT_EQ(shown.pixelColor(20, 10), QColor(Qt::green));

    view->hostView().setVideoPlayback(playback.get());
    EXPECT_TRUE(player->frameReceiver);
    view->hostView().setVideoPlayback(nullptr);
    EXPECT_FALSE(player->frameReceiver);
    shown.fill(Qt::transparent);
    view->hostView().render(&shown);
    EXPECT_EQ(shown.pixelColor(20, 10), QColor(Qt::red));
}

} // namespace tulvo::pinned_image_view_testing
