#include "presentationview/PresentationFrameIndicatorWindow.h"

#include "PresentationViewApplication.h"

#include "ui/DesktopCompositing.h"

#include <QPainter>

#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::presentationview_testing {

class FixedCompositing final : public DesktopCompositing {
public:
    explicit FixedCompositing(bool composites) : composites(composites) {}
    bool desktopComposites() override { return composites; }
    bool composites;
};

class PresentationFrameIndicatorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString failure;
        if (!application(&failure)) GTEST_SKIP() << failure.toStdString();
        context.compositing = &compositing;
    }

    FixedCompositing compositing{false};
    presentationview::PresentationViewContext context;
    const QRect display{0, 0, kScreenWidth, kScreenHeight};
};

TEST_F(PresentationFrameIndicatorWindowTest, StartsHiddenAndFadesInAndOut)
{
    presentationview::PresentationFrameIndicatorWindow indicator(context, display);
    EXPECT_FALSE(indicator.panel()->isVisible());
    EXPECT_EQ(indicator.opacity(), 0);
    EXPECT_EQ(indicator.frame(), display);

    indicator.setVisible(true);
    EXPECT_TRUE(indicator.panel()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.opacity() == 1; }, 5000));
    EXPECT_TRUE(indicator.panel()->windowFlags().testFlag(Qt::WindowTransparentForInput));

    indicator.setVisible(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !indicator.panel()->isVisible(); }, 5000));
}

TEST_F(PresentationFrameIndicatorWindowTest, ShownAgainDuringTheFadeOutStaysOnScreen)
{
    presentationview::PresentationFrameIndicatorWindow indicator(context, display);
    indicator.setVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.opacity() == 1; }, 5000));
    indicator.setVisible(false);
    indicator.setVisible(true);
    // The fade-in ends at full opacity; the stopped fade-out never hides the window afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.panel()->windowOpacity() == 1; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(indicator.panel()->isVisible());
}

TEST_F(PresentationFrameIndicatorWindowTest, HiddenForAGrabComesBackAsItWas)
{
    presentationview::PresentationFrameIndicatorWindow indicator(context, display);
    indicator.setVisible(true);
    indicator.setHiddenForCapture(true);
    EXPECT_FALSE(indicator.panel()->isVisible());
    EXPECT_TRUE(indicator.isVisible());
    indicator.setHiddenForCapture(false);
    EXPECT_TRUE(indicator.panel()->isVisible());
    EXPECT_EQ(indicator.panel()->windowOpacity(), 1);

    // Switched off during the grab, it stays off afterwards.
    indicator.setHiddenForCapture(true);
    indicator.setVisible(false);
    indicator.setHiddenForCapture(false);
    EXPECT_FALSE(indicator.isVisible());
    EXPECT_FALSE(indicator.panel()->isVisible());
}

TEST_F(PresentationFrameIndicatorWindowTest, WithoutCompositingOnlyTheBandIsShaped)
{
    presentationview::PresentationFrameIndicatorWindow indicator(context, display);
    indicator.setVisible(true);
    const QRegion mask = indicator.panel()->mask();
    EXPECT_TRUE(mask.contains(QPoint(2, 2)));
    EXPECT_TRUE(mask.contains(QPoint(kScreenWidth - 3, kScreenHeight / 2)));
    EXPECT_FALSE(mask.contains(QPoint(kScreenWidth / 2, kScreenHeight / 2)));
    EXPECT_FALSE(mask.contains(QPoint(40, 40)));

    // Resized to another display, the band follows.
    indicator.setFrame(QRect(0, 0, 800, 600));
    EXPECT_TRUE(indicator.panel()->mask().contains(QPoint(797, 300)));
    EXPECT_FALSE(indicator.panel()->mask().contains(QPoint(400, 300)));

    compositing.composites = true;
    indicator.setVisible(true);
    EXPECT_TRUE(indicator.panel()->mask().isEmpty());
}

TEST_F(PresentationFrameIndicatorWindowTest, OutlineIsAccentBorderWithFadingGlow)
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    presentationview::PresentationFrameView::paintOutline(painter, QRectF(image.rect()), QColor(0, 0, 255));
    painter.end();
    // The border, inset 1.5 with width 3, is nearly opaque; the glow fades inwards; the middle is clear.
    EXPECT_GT(qAlpha(image.pixel(1, 50)), 200);
    EXPECT_GT(qAlpha(image.pixel(5, 50)), qAlpha(image.pixel(13, 50)));
    EXPECT_GT(qAlpha(image.pixel(13, 50)), 0);
    EXPECT_EQ(qAlpha(image.pixel(100, 50)), 0);
    EXPECT_EQ(qBlue(image.pixel(1, 50)), qAlpha(image.pixel(1, 50)));
}

} // namespace tulvo::presentationview_testing
