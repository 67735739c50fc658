#include "pinchrome/PinnedImageChromeIconButton.h"

#include "fakes/WidgetTestApplication.h"
#include "pinchrome/FakePinWindow.h"
#include "fakes/SpinUntil.h"
#include "pinchrome/PinnedChromeWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace tulvo {

namespace chrome_button_test {

void send(QWidget& target, QEvent::Type type, QPointF local)
{
    QMouseEvent event(type, local, target.mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// The widget alone on a transparent image, without any window background.
QImage render(QWidget& widget)
{
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace chrome_button_test

using namespace chrome_button_test;

TEST(PinnedImageChromeButtonAppearanceTest, backgroundFollowsActiveThenHover)
{
    struct Case {
        bool active, hovered;
        double opacity;
    };
    for (const Case c : {Case{true, true, 0.95}, Case{true, false, 0.95}, Case{false, true, 0.34},
                         Case{false, false, 0.16}}) {
        EXPECT_DOUBLE_EQ(PinnedImageChromeButtonAppearance::backgroundOpacity(c.active, c.hovered), c.opacity)
            << c.active << c.hovered;
        EXPECT_DOUBLE_EQ(PinnedImageChromeButtonAppearance::foregroundOpacity(c.active, c.hovered), 1);
    }
    EXPECT_DOUBLE_EQ(PinnedImageChromeButtonAppearance::toolbarCapsuleHeight, 32);
}

class PinnedImageChromeIconButtonTest : public ::testing::Test {
protected:
    // The application comes before the fixture's widgets.
    static void SetUpTestSuite() { testing::widgetApplication(); }

    void SetUp() override
    {
        button = new PinnedImageChromeIconButton(
            QStringLiteral("xmark"), QStringLiteral("Close"), false, [this] { ++clicks; }, &window);
        window.resize(60, 40);
        button->move(10, 10);
        window.show();
    }

    testing::FakePinWindow window;
    PinnedImageChromeIconButton* button = nullptr;
    int clicks = 0;
};

TEST_F(PinnedImageChromeIconButtonTest, actsOnceOnAReleaseInsideAndNeverOnOneOutside)
{
    EXPECT_EQ(button->size(), QSize(20, 20));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Close"));

    send(*button, QEvent::MouseButtonPress, {10, 10});
    EXPECT_EQ(clicks, 0) << "pressing does not act";
    send(*button, QEvent::MouseButtonRelease, {30, 10});
    EXPECT_EQ(clicks, 0);

    send(*button, QEvent::MouseButtonPress, {10, 10});
    send(*button, QEvent::MouseButtonRelease, {19, 19});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PinnedImageChromeIconButtonTest, pressingLiftsThePinsKeyFocusGate)
{
    ASSERT_TRUE(window.gate.suppressesPassiveKeyRestoration);
    send(*button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_FALSE(window.gate.suppressesPassiveKeyRestoration);
}

TEST_F(PinnedImageChromeIconButtonTest, aHiddenOrTransparentButtonTakesNoClick)
{
    EXPECT_TRUE(button->takesClick({5, 5}));
    EXPECT_FALSE(button->takesClick({25, 5}));

    window.setWindowOpacity(0);
    EXPECT_FALSE(button->takesClick({5, 5}));
    send(*button, QEvent::MouseButtonPress, {5, 5});
    send(*button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(window.gate.suppressesPassiveKeyRestoration) << "a click it did not take changes nothing";

    window.setWindowOpacity(1);
    button->hide();
    EXPECT_FALSE(button->takesClick({5, 5}));
}

TEST_F(PinnedImageChromeIconButtonTest, updateReplacesSymbolHighlightTooltipAndAction)
{
    int other = 0;
    button->update(QStringLiteral("checkmark"), QStringLiteral("Done"), true, [&other] { ++other; });
    EXPECT_EQ(button->systemSymbolName(), QStringLiteral("checkmark"));
    EXPECT_TRUE(button->isActive());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Done"));
    send(*button, QEvent::MouseButtonPress, {5, 5});
    send(*button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(other, 1);
    EXPECT_EQ(clicks, 0);
}

TEST(PinnedImageChromeIconButtonGeometryTest, circleIsASquareOfTheSmallerSideCentred)
{
    EXPECT_EQ(PinnedImageChromeIconButton::circle(QRectF(0, 0, 40, 20)), QRectF(10, 0, 20, 20));
    EXPECT_EQ(PinnedImageChromeIconButton::circle(QRectF(0, 0, 20, 30)), QRectF(0, 5, 20, 20));
}

TEST(PinnedImageChromeIconButtonPaintTest, drawsTheDiscAndGlyphByState)
{
    testing::widgetApplication();
    const auto centreAndEdge = [](const QString& symbol, bool active) {
        PinnedImageChromeIconButton button(symbol, {}, active, {});
        const QImage image = render(button);
        return std::pair{image.pixelColor(10, 10), image.pixelColor(10, 2)};
    };
    // An inactive disc is faint white; an unknown symbol leaves its centre as faint as its rim.
    const auto [unknownCentre, unknownRim] = centreAndEdge(QStringLiteral("no.such.symbol"), false);
    EXPECT_NEAR(unknownRim.alphaF(), 0.16, 0.02);
    EXPECT_NEAR(unknownCentre.alphaF(), 0.16, 0.02);

    // A known glyph draws white over the disc's centre (the plus's crossing).
    const auto [plusCentre, plusRim] = centreAndEdge(QStringLiteral("plus"), false);
    EXPECT_GT(plusCentre.alphaF(), 0.6);

    // An active disc is the accent colour, nearly opaque.
    const auto [activeCentre, activeRim] = centreAndEdge(QStringLiteral("no.such.symbol"), true);
    EXPECT_GT(activeRim.alphaF(), 0.9);
    const QColor accent = PinnedImageChromeButtonAppearance::accentColor();
    EXPECT_NEAR(activeRim.redF(), accent.redF(), 0.05);
    EXPECT_NEAR(activeRim.blueF(), accent.blueF(), 0.05);
}

} // namespace tulvo

namespace tulvo {

// The chrome's windows never take the keyboard, so they are never the active window; their
// buttons tell what they do all the same when the pointer rests on them.
TEST(PinnedImageChromeButtonToolTipTest, ARestingPointerShowsTheButtonsHelp)
{
    testing::widgetApplication();
    QWidget chrome;
    PinnedChromeWindow::prepare(chrome, false);
    auto* button = new PinnedImageChromeIconButton(QStringLiteral("rotate.right"), QStringLiteral("Rotate"),
                                                   false, [] {}, &chrome);
    chrome.resize(button->sizeHint());
    chrome.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chrome));
    // The offscreen platform makes every shown window active; the xcb run has the real case.
    if (chrome.isActiveWindow()) GTEST_SKIP() << "the platform made the chrome the active window";
    QToolTip::hideText();
    QTest::mouseMove(button, button->rect().center());
    EXPECT_TRUE(testing::spinUntil([] { return QToolTip::isVisible() && QToolTip::text() == u"Rotate"_qs; }));
    QToolTip::hideText();
}

} // namespace tulvo
