#include "RecordingWindowsTestSupport.h"
#include "capture/CaptureCountdown.h"
#include "captureview/PanelCaptureCountdown.h"
#include "recordingchrome/QtRecordingBorderWindow.h"
#include "recordingchrome/QtRecordingHUDPanel.h"
#include "recordingchrome/QtRecordingProgressHUD.h"
#include "recordingchrome/QtRecordingWindowFactory.h"
#include "ui/CaptureChromeWindow.h"

#include <QLabel>
#include <QPointer>
#include <QWindow>

#include <limits>

namespace tulvo::recording_windows_testing {

// ---- The border ----

TEST_F(RecordingWindowsTest, BorderSurroundsTheRegionTakesNoInputAndFollowsIt)
{
    QtRecordingBorderWindow border(deps(), QRectF(100, 100, 400, 300));
    QWidget* window = border.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(88, 88, 424, 324));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*window->windowHandle()));
    // Only the brackets cover the screen: the middle of a side and the inside are cut away.
    EXPECT_FALSE(window->mask().isEmpty());
    EXPECT_TRUE(window->mask().contains(QPoint(6, 6)));
    EXPECT_FALSE(window->mask().contains(QPoint(212, 6)));
    EXPECT_FALSE(window->mask().contains(QPoint(212, 162)));

    border.move(QRectF(300, 200, 100, 80));
    EXPECT_EQ(window->geometry(), QRect(288, 188, 124, 104));
    // Arms of a quarter of the shorter side (92 × 0.25 = 23): the mask follows the new size.
    EXPECT_TRUE(window->mask().contains(QPoint(6, 6 + 20)));
    EXPECT_FALSE(window->mask().contains(QPoint(6, 6 + 30)));

    border.close();
    EXPECT_EQ(border.window(), nullptr);
    border.move(QRectF(0, 0, 10, 10));
    border.setPaused(true);
    border.close();
}

TEST_F(RecordingWindowsTest, BorderBreathesRedWhileRecordingAndStaysOrangeWhilePaused)
{
    QtRecordingBorderWindow border(deps(), QRectF(100, 100, 400, 300));
    EXPECT_EQ(border.strokeColor(), QtRecordingBorderWindow::recordingColor(false));
    EXPECT_TRUE(border.isBreathing());
    border.setPaused(true);
    EXPECT_FALSE(border.isBreathing());
    EXPECT_EQ(border.strokeColor(), QtRecordingBorderWindow::pausedColor(false));
    EXPECT_DOUBLE_EQ(border.opacity(), 0.9);
    border.setPaused(false);
    EXPECT_TRUE(border.isBreathing());
    EXPECT_EQ(border.strokeColor(), QtRecordingBorderWindow::recordingColor(false));
    EXPECT_DOUBLE_EQ(border.opacity(), 1.0);
}

TEST_F(RecordingWindowsTest, WithoutCompositingTheBorderDoesNotFade)
{
    compositing->composites = false;
    QtRecordingBorderWindow border(deps(), QRectF(100, 100, 400, 300));
    EXPECT_FALSE(border.isBreathing());
    EXPECT_DOUBLE_EQ(border.opacity(), 1.0);
    border.setPaused(false);
    EXPECT_FALSE(border.isBreathing());
}

TEST(RecordingBorderBreathTest, FadesToFortyFivePercentHalfwayAndBack)
{
    struct Case {
        double progress, opacity;
    };
    for (const Case c : {Case{0, 1}, Case{0.5, 0.45}, Case{1, 1}, Case{0.25, 0.725}, Case{0.75, 0.725}})
        EXPECT_NEAR(QtRecordingBorderWindow::breathOpacity(c.progress), c.opacity, 1e-9) << c.progress;
    EXPECT_LT(QtRecordingBorderWindow::breathOpacity(0.1), 1);
    EXPECT_GT(QtRecordingBorderWindow::breathOpacity(0.1), QtRecordingBorderWindow::breathOpacity(0.2));
}

TEST_F(RecordingWindowsTest, BorderLooksRightInLightAndDark)
{
    for (const bool dark : {false, true}) {
        appearance.dark = dark;
        QtRecordingBorderWindow border(deps(), QRectF(100, 100, 200, 120));
        for (const bool paused : {false, true}) {
            border.setPaused(paused);
            const QImage image = render(*border.window(), paused ? QStringLiteral("recording-border-paused")
                                                                 : QStringLiteral("recording-border"));
            // The corner's stroke is drawn in the look's colour; the middle stays clear.
            const QColor corner = image.pixelColor(6, 20);
            const QColor expected = paused ? QtRecordingBorderWindow::pausedColor(dark)
                                           : QtRecordingBorderWindow::recordingColor(dark);
            EXPECT_NEAR(corner.red(), expected.red(), 2);
            EXPECT_NEAR(corner.green(), expected.green(), 30);
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0);
        }
    }
}

// ---- The export progress ----

TEST_F(RecordingWindowsTest, ProgressShowsAWholePercentOnTheScreenUnderThePointer)
{
    screens->pointerAt = QPointF(2000, 500);
    QtRecordingProgressHUD hud(deps(), QStringLiteral("Making GIF"));
    hud.close();
    EXPECT_EQ(hud.fades(), 0);
    hud.show();
    QWidget* window = hud.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(hud.text(), QStringLiteral("Making GIF 0%"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // Centred on the second screen's free area, 120 above its bottom.
    EXPECT_NEAR(window->geometry().center().x(), 2400, 1);
    EXPECT_EQ(window->geometry().bottom() + 1, 1040 - 120);
    const QSize size = window->size();

    struct Case {
        double fraction;
        const char* text;
    };
    for (const Case c :
         {Case{0.5, "Making GIF 50%"}, Case{0.125, "Making GIF 13%"}, Case{1.0, "Making GIF 100%"},
          Case{1.7, "Making GIF 100%"}, Case{-0.2, "Making GIF 0%"},
          Case{std::numeric_limits<double>::quiet_NaN(), "Making GIF 0%"}}) {
        hud.update(c.fraction);
        EXPECT_EQ(hud.text().toStdString(), c.text) << c.fraction;
    }
    // The line at 100 % fits the size it was given at the start; the window never grew.
    EXPECT_EQ(window->size(), size);
    EXPECT_LE(window->findChild<QLabel*>()->sizeHint().width(), size.width() - 36);

    // The pointer moving on does not move the display.
    screens->pointerAt = QPointF(100, 100);
    hud.update(0.3);
    EXPECT_NEAR(window->geometry().center().x(), 2400, 1);

    hud.close();
    hud.close();
    EXPECT_EQ(hud.fades(), 1);
}

TEST_F(RecordingWindowsTest, ProgressLooksRightInLightAndDark)
{
    for (const bool dark : {false, true}) {
        appearance.dark = dark;
        QtRecordingProgressHUD hud(deps(), texts->text(QStringLiteral("record.bar.effects")));
        hud.show();
        hud.update(0.42);
        const QImage image = render(*hud.window(), QStringLiteral("recording-progress"));
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, 2)), 100);
        // The text is drawn: some pixel of the line differs from the plate.
        const QColor plate = image.pixelColor(4, image.height() / 2);
        bool text = false;
        for (int x = 18; x < image.width() - 18 && !text; ++x)
            text = image.pixelColor(x, image.height() / 2) != plate;
        EXPECT_TRUE(text) << dark;
    }
}

// ---- The factory and the countdown ----

TEST_F(RecordingWindowsTest, FactoryMakesEachWindow)
{
    QtRecordingWindowFactory factory(deps());
    EXPECT_NE(dynamic_cast<QtRecordingBorderWindow*>(factory.makeBorderWindow(QRectF(0, 0, 50, 50)).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<QtRecordingHUDPanel*>(factory.makeHUDPanel().get()), nullptr);
    EXPECT_NE(dynamic_cast<QtRecordingProgressHUD*>(factory.makeProgressHUD(QStringLiteral("x")).get()),
              nullptr);
}

TEST_F(RecordingWindowsTest, CountdownBadgeIsCentredAndCountsThreeTwoOne)
{
    QtRecordingWindowFactory factory(deps());
    const std::shared_ptr<CaptureCountdown> made = factory.makeCountdown();
    auto* countdown = dynamic_cast<PanelCaptureCountdown*>(made.get());
    ASSERT_NE(countdown, nullptr);
    int completions = 0;
    countdown->run(3, QRectF(100, 200, 400, 300), [&completions] { ++completions; });
    QPointer<QWidget> badge = countdown->panel();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->size(), QSize(152, 152));
    EXPECT_EQ(badge->geometry().center() + QPoint(1, 1), QPoint(300, 350));
    EXPECT_TRUE(badge->windowFlags().testFlag(Qt::WindowTransparentForInput));
    std::vector<int> shown{countdown->remaining()};
    for (int second = 0; second < 2; ++second) {
        clock->advance(1);
        shown.push_back(countdown->remaining());
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(completions, 0);
    clock->advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(badge.isNull());
}

TEST_F(RecordingWindowsTest, CountdownOfOneOrLessShowsOneForASecond)
{
    QtRecordingWindowFactory factory(deps());
    for (const int seconds : {1, 0, -5}) {
        const std::shared_ptr<CaptureCountdown> made = factory.makeCountdown();
        auto* countdown = dynamic_cast<PanelCaptureCountdown*>(made.get());
        ASSERT_NE(countdown, nullptr);
        int completions = 0;
        countdown->run(seconds, QRectF(0, 0, 400, 400), [&completions] { ++completions; });
        EXPECT_EQ(countdown->remaining(), 1) << seconds;
        clock->advance(0.99);
        EXPECT_EQ(completions, 0) << seconds;
        clock->advance(0.01);
        EXPECT_EQ(completions, 1) << seconds;
        EXPECT_EQ(countdown->panel(), nullptr) << seconds;
    }
}

TEST_F(RecordingWindowsTest, CountdownBadgeLooksRight)
{
    QtRecordingWindowFactory factory(deps());
    const std::shared_ptr<CaptureCountdown> made = factory.makeCountdown();
    auto* countdown = dynamic_cast<PanelCaptureCountdown*>(made.get());
    ASSERT_NE(countdown, nullptr);
    countdown->run(3, QRectF(0, 0, 400, 400), [] {});
    for (const bool dark : {false, true}) {
        appearance.dark = dark;
        const QImage image = render(*countdown->panel(), QStringLiteral("recording-countdown"));
        // Clear corners, the disc of 96 in the middle, the shadow just under its bottom edge.
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
        EXPECT_GT(qAlpha(image.pixel(76, 30)), 100);
        EXPECT_EQ(qAlpha(image.pixel(76, 20)), 0);
        EXPECT_GT(qAlpha(image.pixel(76, 126)), 0);
    }
}

} // namespace tulvo::recording_windows_testing
