#include "captureview/CaptureGlyphButton.h"

#include "fakes/WidgetTestApplication.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

class CaptureGlyphButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host.resize(200, 200);
        m_button = new CaptureGlyphButton(QStringLiteral("pin"), QStringLiteral("Pin"), 24, 45, [this] { ++clicks; },
                                          &m_host);
        m_button->move(80, 120);
        m_host.show();
    }

    void hover(bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(12, 12), QPointF(92, 132), m_button->mapToGlobal(QPointF(12, 12)));
            QCoreApplication::sendEvent(m_button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(m_button, &leave);
        }
    }

    int clicks = 0;
    // The application is made before the first widget.
    struct Application {
        Application() { testing::widgetApplication(); }
    } m_application;
    QWidget m_host;
    CaptureGlyphButton* m_button = nullptr;
};

TEST_F(CaptureGlyphButtonTest, OnlyTheDiscTakesClicks)
{
    EXPECT_EQ(m_button->size(), QSize(24, 24));
    for (const QPoint corner : {QPoint(1, 1), QPoint(22, 1), QPoint(1, 22), QPoint(22, 22)})
        QTest::mouseClick(m_button, Qt::LeftButton, {}, corner);
    EXPECT_EQ(clicks, 0);
    for (const QPoint inside : {QPoint(12, 12), QPoint(1, 12), QPoint(12, 22)})
        QTest::mouseClick(m_button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks, 3);
}

TEST_F(CaptureGlyphButtonTest, HoverShowsThePointingHandAndTheHelpTextAndDarkensTheDisc)
{
    EXPECT_EQ(m_button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(m_button->isHovered());
    hover(true);
    EXPECT_TRUE(m_button->isHovered());
    ASSERT_NE(m_button->tooltipBubble(), nullptr);
    EXPECT_TRUE(m_button->tooltipBubble()->isShown());
    EXPECT_GT(CaptureGlyphButton::discColor(true).alphaF(), 0.6);
    hover(false);
    EXPECT_FALSE(m_button->tooltipBubble()->isShown());
}

TEST_F(CaptureGlyphButtonTest, TheDesktopTooltipOfTheWidgetBelowDoesNotShowOverTheButton)
{
    m_host.setToolTip(QStringLiteral("Caption"));
    QHelpEvent help(QEvent::ToolTip, QPoint(12, 12), m_button->mapToGlobal(QPoint(12, 12)));
    EXPECT_TRUE(QCoreApplication::sendEvent(m_button, &help));
    EXPECT_TRUE(help.isAccepted());
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(CaptureGlyphButtonTest, AnEmptyHelpTextShowsNoBubble)
{
    auto* quiet = new CaptureGlyphButton(QStringLiteral("xmark"), QString(), 22, 0, {}, &m_host);
    quiet->show();
    QEnterEvent enter(QPointF(11, 11), QPointF(11, 11), quiet->mapToGlobal(QPointF(11, 11)));
    QCoreApplication::sendEvent(quiet, &enter);
    EXPECT_EQ(quiet->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(quiet->tooltipBubble() == nullptr || !quiet->tooltipBubble()->isShown());
}

TEST_F(CaptureGlyphButtonTest, PressingShrinksTheButtonUntilReleaseAndCancellingLetsGoWithoutAClick)
{
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_button->pressAmount() >= 1; }, 5000));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_button->pressAmount() <= 0; }, 5000));

    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(12, 12));
    m_button->cancelPress();
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_button->pressAmount() <= 0; }, 5000));
}

} // namespace tulvo
