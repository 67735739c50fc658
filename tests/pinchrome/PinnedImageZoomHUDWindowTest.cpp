#include "pinchrome/PinnedImageZoomHUDWindow.h"

#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"

#include <gtest/gtest.h>

namespace tulvo {

class PinnedImageZoomHUDWindowTest : public ::testing::Test {
protected:
    // The display below is a member: the application must exist before the fixture is made.
    static void SetUpTestSuite() { testing::widgetApplication(); }
    void TearDown() override { clock->close(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    PinnedImageZoomHUDWindow hud{queue};
};

TEST_F(PinnedImageZoomHUDWindowTest, showsThePercentCentredTwelvePointsAboveThePoint)
{
    hud.show(150, QPointF(400.5, 300));

    EXPECT_EQ(hud.hostingView().text(), QStringLiteral("150%"));
    ASSERT_TRUE(hud.panel().isVisible());
    const QSizeF size = hud.renderedSize();
    ASSERT_GT(size.width(), 2 * PinnedZoomHUD::horizontalInset);
    const QRect frame = hud.panel().geometry();
    EXPECT_EQ(frame.size(), size.toSize());
    EXPECT_EQ(frame.bottom() + 1, 300 - 12);
    EXPECT_EQ(frame.left(), static_cast<int>(std::round(400.5 - size.width() / 2)));
}

TEST_F(PinnedImageZoomHUDWindowTest, frameRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(PinnedImageZoomHUDWindow::frame(QSizeF(41, 21), QPointF(100, 50)), QRectF(80, 17, 41, 21));
    EXPECT_EQ(PinnedImageZoomHUDWindow::frame(QSizeF(40, 20.5), QPointF(-10.5, 0)),
              QRectF(-31, -33, 40, 20.5));
}

TEST_F(PinnedImageZoomHUDWindowTest, staysWhileShownAgainAndLeavesOneSecondAfterTheLastShow)
{
    hud.show(100, QPointF(200, 200));
    clock->advance(0.9);
    hud.show(110, QPointF(200, 200));
    clock->advance(0.9);
    EXPECT_TRUE(hud.panel().isVisible()) << "the first show's timer was restarted";
    clock->advance(0.1);
    EXPECT_FALSE(hud.panel().isVisible());
    EXPECT_EQ(clock->pendingWorkCount(), 0);
}

TEST_F(PinnedImageZoomHUDWindowTest, measuresOnlyWhenThePercentChanges)
{
    hud.show(120, QPointF(200, 200));
    const QRect first = hud.panel().geometry();
    hud.show(120, QPointF(260, 230));
    EXPECT_EQ(hud.measureCount(), 1);
    EXPECT_EQ(hud.panel().geometry(), first.translated(60, 30));

    hud.show(1200, QPointF(260, 230));
    EXPECT_EQ(hud.measureCount(), 2);
    EXPECT_EQ(hud.renderedPercent(), 1200);
    EXPECT_GT(hud.renderedSize().width(), first.width());
}

TEST_F(PinnedImageZoomHUDWindowTest, hideCancelsThePendingHideAndIsHarmlessWhenHidden)
{
    hud.hide();
    EXPECT_FALSE(hud.panel().isVisible());

    hud.show(90, QPointF(100, 100));
    hud.hide();
    EXPECT_FALSE(hud.panel().isVisible());
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    // A show after the hide gets its own full second.
    clock->advance(0.5);
    hud.show(90, QPointF(100, 100));
    clock->advance(0.9);
    EXPECT_TRUE(hud.panel().isVisible());
}

TEST_F(PinnedImageZoomHUDWindowTest, neverTakesClicksNorTheKeyboard)
{
    const Qt::WindowFlags flags = hud.panel().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(PinnedImageZoomHUDWindowTest, droppingTheWindowDropsItsPendingHide)
{
    {
        PinnedImageZoomHUDWindow other(queue);
        other.show(100, QPointF(10, 10));
    }
    // The pending hide of the window that went must not run on what is left of it.
    clock->advance(2);
    EXPECT_EQ(clock->pendingWorkCount(), 0);
}

} // namespace tulvo

namespace tulvo {

// The capsule keeps to the same place of the pin it is shown over while that pin moves or is
// resized, without showing itself again or restarting its timer.
TEST_F(PinnedImageZoomHUDWindowTest, followsThePinWindowItWasShownOver)
{
    QWidget pin(nullptr, Qt::FramelessWindowHint);
    pin.setGeometry(100, 100, 200, 100);
    pin.show();
    hud.follow(&pin);
    // A quarter of the way across the pin, halfway down.
    hud.show(130, QPointF(150, 150));
    const QRect shown = hud.panel().geometry();

    pin.move(130, 140);
    EXPECT_EQ(hud.panel().geometry(), shown.translated(30, 40));
    pin.setGeometry(130, 140, 400, 200);
    EXPECT_EQ(hud.panel().geometry(), shown.translated(30 + 50, 40 + 50)) << "the same place of the pin";
    EXPECT_EQ(hud.measureCount(), 1);

    // A hidden capsule stays hidden, and the hide was not put off by the moves.
    clock->advance(1.0);
    ASSERT_FALSE(hud.panel().isVisible());
    pin.move(0, 0);
    EXPECT_FALSE(hud.panel().isVisible());

    // Unfollowed, it stays where it was shown.
    hud.show(130, QPointF(150, 150));
    hud.follow(nullptr);
    pin.move(60, 60);
    EXPECT_EQ(hud.panel().geometry(), shown);
}

} // namespace tulvo
