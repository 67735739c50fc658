#include "PresentationControllerFixture.h"

#include "presentation/PresentationPreferences.h"

#include <QImage>

namespace tulvo::presentation_testing {

class PresentationSnapshotsTest : public PresentationControllerFixture {
public:
    PresentationSnapshotsTest()
    {
        PresentationPreferences::setScope(service(), PresentationScope::allScreens);
        displays.setScreens({
            CaptureScreen{11, u"DP-1"_qs, kLeftDisplay.frame, QRect(0, 0, 2880, 1800), 2.0, true},
            CaptureScreen{12, u"DP-2"_qs, kRightDisplay.frame, kRightDisplay.frame, 1.0, false},
        });
    }

    // Runs the settle delay, the grab and the hop back.
    void finishGrab()
    {
        clock->advance(PresentationController::kCaptureSettleDelay);
        executor.runAll();
        mainQueue->runPending();
    }

    static QImage solid(QSize size, QColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    static QImage decoded(const QByteArray& png)
    {
        QImage image;
        EXPECT_TRUE(image.loadFromData(png, "PNG"));
        return image;
    }
};

TEST_F(PresentationSnapshotsTest, AnInkOnlySnapshotHasTheInkOnATransparentImageAtTheDisplaysScale)
{
    controller().start(true);
    controller().selectColor(annotation::colors::blue);
    surface(1).drawStroke({20, 20}, {220, 20});
    controller().saveSnapshot(false);

    ASSERT_EQ(snapshots.size(), 1u);
    const QImage image = decoded(snapshots.front());
    EXPECT_EQ(image.size(), QSize(2880, 1800));
    const QColor ink = image.pixelColor(2 * 120, 2 * 20);
    EXPECT_EQ(ink.alpha(), 255);
    EXPECT_GT(ink.blue(), 200);
    EXPECT_LT(ink.red(), 50);
    EXPECT_EQ(image.pixelColor(2 * 120, 2 * 200).alpha(), 0);
    EXPECT_EQ(toasts.toasts, (std::vector<FakeToasts::Toast>{{u"present.toast.snapshotSaved"_qs, 1.6}}));
    EXPECT_EQ(displays.grabCalls(), 0);
}

TEST_F(PresentationSnapshotsTest, ABackgroundSnapshotHidesTheChromeForTheGrabOfTheDisplayUnderThePointer)
{
    controller().start(true);
    displays.setImage(12, solid(kRightDisplay.frame.size(), Qt::darkGreen));
    desktop.pointer = QPoint(2000, 300);
    controller().saveSnapshot(true);

    EXPECT_TRUE(windows.toolbar->hiddenForCapture);
    EXPECT_TRUE(windows.frame(1)->hiddenForCapture && windows.frame(2)->hiddenForCapture);
    EXPECT_TRUE(snapshots.empty());
    finishGrab();

    EXPECT_EQ(displays.grabsOf(12), 1);
    EXPECT_EQ(displays.grabsOf(11), 0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(decoded(snapshots.front()).pixelColor(5, 5), QColor(Qt::darkGreen));
    EXPECT_FALSE(windows.toolbar->hiddenForCapture);
    EXPECT_FALSE(windows.frame(1)->hiddenForCapture || windows.frame(2)->hiddenForCapture);
    EXPECT_EQ(toasts.toasts.back().text, u"present.toast.snapshotSaved");
}

TEST_F(PresentationSnapshotsTest, AFailedGrabPutsTheChromeBackAndSaysSo)
{
    controller().start(true);
    controller().saveSnapshot(true);
    finishGrab();
    EXPECT_EQ(displays.grabsOf(11), 1);
    EXPECT_TRUE(snapshots.empty());
    EXPECT_FALSE(windows.toolbar->hiddenForCapture);
    EXPECT_FALSE(windows.frame(1)->hiddenForCapture);
    EXPECT_EQ(toasts.toasts, (std::vector<FakeToasts::Toast>{{u"present.toast.snapshotFailed"_qs, 1.6}}));
}

TEST_F(PresentationSnapshotsTest, ASnapshotFinishingAfterTheModeEndedIsStillDelivered)
{
    controller().start(true);
    displays.setImage(11, solid(kLeftDisplay.frame.size(), Qt::white));
    controller().saveSnapshot(true);
    controller().stop();
    finishGrab();
    EXPECT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(toasts.toasts.size(), 1u);
}

TEST_F(PresentationSnapshotsTest, NothingIsTakenWhileInactiveOrWithoutTheDisplay)
{
    controller().saveSnapshot(false);
    controller().start(true);
    // The presented display disappeared from the desktop's list without a notice yet.
    desktop.displays.clear();
    controller().saveSnapshot(false);
    controller().saveSnapshot(true);
    finishGrab();
    EXPECT_TRUE(snapshots.empty());
    EXPECT_TRUE(toasts.toasts.empty());
    EXPECT_EQ(displays.grabCalls(), 0);
    EXPECT_FALSE(windows.toolbar->hiddenForCapture);
}

TEST_F(PresentationSnapshotsTest, TheSnapshotMenuOffersBothKinds)
{
    controller().start(true);
    windows.toolbar->actions.presentSnapshotMenu(QRect(200, 40, 30, 30));
    ASSERT_EQ(menus.plain.size(), 1u);
    const std::vector<PresentationMenuItem> expected{
        {u"present.snapshot.withBackground"_qs, u"s"_qs, KeyFlags::command, 1, false},
        {u"present.snapshot.inkOnly"_qs, u"s"_qs, KeyFlags::command | KeyFlags::shift, 0, false},
    };
    EXPECT_EQ(menus.plain.front().items, expected);
    menus.plain.front().chosen(0);
    EXPECT_EQ(snapshots.size(), 1u);
    menus.plain.front().chosen(1);
    EXPECT_TRUE(windows.toolbar->hiddenForCapture);
}

} // namespace tulvo::presentation_testing
