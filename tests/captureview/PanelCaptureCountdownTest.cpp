#include "captureview/PanelCaptureCountdown.h"

#include "fakes/FixedCompositing.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "ui/CaptureChromeWindow.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace tulvo::capture_countdown_testing {

class CaptureCountdownTest : public ::testing::Test {
protected:
    CaptureCountdownTest() { testing::widgetApplication(); }
    ~CaptureCountdownTest() override
    {
        countdown.reset();
        clock->close();
    }

    std::function<void()> counting()
    {
        return [this] { ++completions; };
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<PanelCaptureCountdown> countdown =
        std::make_unique<PanelCaptureCountdown>(mainQueue, settings);
    int completions = 0;
};

TEST_F(CaptureCountdownTest, ItShowsTheSecondsLeftCentredAndCompletesWhenTheyRunOut)
{
    countdown->run(3, QRectF(0, 24, 1440, 876), counting());
    QWidget* panel = countdown->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(644, 386, 152, 152));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
    ASSERT_NE(panel->windowHandle(), nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*panel->windowHandle()));
    EXPECT_EQ(CaptureChromeWindow::sharingType(*panel->windowHandle()), CaptureSharingType::none);
    EXPECT_EQ(countdown->remaining(), 3);

    clock->advance(1);
    EXPECT_EQ(countdown->remaining(), 2);
    clock->advance(1);
    EXPECT_EQ(countdown->remaining(), 1);
    clock->advance(0.99);
    EXPECT_EQ(completions, 0);
    EXPECT_NE(countdown->panel(), nullptr);
    clock->advance(0.01);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(countdown->panel(), nullptr);
    clock->advance(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(CaptureCountdownTest, CancellingClosesThePanelAndNeverCompletes)
{
    countdown->run(2, QRectF(0, 0, 800, 600), counting());
    clock->advance(1);
    countdown->cancel();
    EXPECT_EQ(countdown->panel(), nullptr);
    clock->advance(10);
    EXPECT_EQ(completions, 0);
    countdown->cancel(); // nothing left to stop
}

TEST_F(CaptureCountdownTest, ACountdownOfLessThanASecondStillShowsOne)
{
    countdown->run(0, QRectF(), counting());
    EXPECT_EQ(countdown->remaining(), 1);
    clock->advance(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(CaptureCountdownTest, ACompletionMayReleaseTheCountdown)
{
    countdown->run(1, QRectF(), [this] {
        countdown.reset();
        ++completions;
    });
    clock->advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(countdown, nullptr);
}

TEST_F(CaptureCountdownTest, AGoneCountdownTakesItsPanelAndTimerAlong)
{
    countdown->run(2, QRectF(), counting());
    QPointer<QWidget> panel = countdown->panel();
    countdown.reset();
    EXPECT_TRUE(panel.isNull());
    clock->advance(5);
    EXPECT_EQ(completions, 0);
}

TEST_F(CaptureCountdownTest, ThePanelIsARoundDiscWithTheNumber)
{
    countdown->run(3, QRectF(0, 0, 400, 400), counting());
    QWidget* panel = countdown->panel();
    ASSERT_NE(panel, nullptr);
    QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    panel->render(&image, {}, {}, QWidget::DrawChildren);
    if (const QByteArray out = qgetenv("TULVO_RENDER_DIR"); !out.isEmpty())
        for (const auto& [name, desktop] :
             {std::pair{"light", QColor(236, 236, 236)}, std::pair{"dark", QColor(24, 24, 28)}}) {
            QImage over(image.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
            over.fill(desktop);
            QPainter painter(&over);
            painter.drawImage(20, 20, image);
            painter.end();
            over.save(QString::fromLocal8Bit(out) +
                      QStringLiteral("/capture-countdown-%1.png").arg(QLatin1String(name)));
        }
    // Corners stay clear, the middle of the disc is dark and the number is drawn in white.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_GT(qAlpha(image.pixel(36, 76)), 100);
    bool white = false;
    for (int y = 46; y < 106 && !white; ++y)
        for (int x = 46; x < 106 && !white; ++x)
            white = qRed(image.pixel(x, y)) > 200 && qAlpha(image.pixel(x, y)) > 200;
    EXPECT_TRUE(white);
}

// A translucent window shows black where it is clear when nothing composites it: there the badge is
// shaped to its disc and paints it solid, with the number.
TEST_F(CaptureCountdownTest, WithoutACompositorTheWindowIsShapedToASolidDisc)
{
    struct Case {
        const char* name;
        bool composites;
    };
    for (const Case& desktop : {Case{"composited", true}, Case{"not composited", false}}) {
        SCOPED_TRACE(desktop.name);
        testing::FixedCompositing compositing(desktop.composites);
        PanelCaptureCountdown shaped(mainQueue, settings, &compositing);
        shaped.run(3, QRectF(0, 0, 400, 400), counting());
        QWidget* panel = shaped.panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->testAttribute(Qt::WA_TranslucentBackground), desktop.composites);
        const QRegion shape = panel->mask();
        if (desktop.composites) {
            EXPECT_TRUE(shape.isEmpty());
            continue;
        }
        const QPoint middle(PanelCaptureCountdown::kBadgeSide / 2, PanelCaptureCountdown::kBadgeSide / 2);
        const int edge = (PanelCaptureCountdown::kBadgeSide - PanelCaptureCountdown::kDiscDiameter) / 2;
        EXPECT_TRUE(shape.contains(middle));
        EXPECT_TRUE(shape.contains(QPoint(edge + 2, middle.y())));
        EXPECT_FALSE(shape.contains(QPoint(edge - 2, middle.y())));
        EXPECT_FALSE(shape.contains(QPoint(edge + 6, edge + 6))) << "the disc's square corner";

        const QImage image = panel->grab().toImage();
        const QRgb disc = image.pixel(edge + 6, middle.y());
        EXPECT_EQ(qAlpha(disc), 255);
        EXPECT_LT(qRed(disc), 90) << "a dark disc";
        EXPECT_GT(qRed(disc), 20) << "that is not the black of a clear window";
        bool white = false;
        for (int y = edge; y < edge + PanelCaptureCountdown::kDiscDiameter && !white; ++y)
            for (int x = edge; x < edge + PanelCaptureCountdown::kDiscDiameter && !white; ++x)
                white = qRed(image.pixel(x, y)) > 200 && shape.contains(QPoint(x, y));
        EXPECT_TRUE(white) << "the number";
    }
}

} // namespace tulvo::capture_countdown_testing
