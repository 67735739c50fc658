#include "pinwindow/PinnedImageWindowController.h"
#include "pinwindow/PinWindowRig.h"

#include "fakes/SpinUntil.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

namespace pin_over_desktop_test {

// What the screen shows at `point`, as another program's grab of the display would see it.
QColor onScreen(QPoint point)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

} // namespace pin_over_desktop_test

using namespace pin_over_desktop_test;

// On an X display without a compositing manager: a pin faded to nothing shows what lies beneath
// it (and lets clicks through to it); held Ctrl and any other opacity draw the pin again.
TEST(PinnedPinOverDesktopTest, AFullyTransparentPinShowsWhatLiesBeneathWithoutACompositor)
{
    testing::PinWindowRig rig;
    if (QGuiApplication::platformName() != u"xcb"_qs) GTEST_SKIP() << "needs an X display (the xcb run)";
    rig.compositing.composites = false;
    QWidget beneath;
    beneath.setWindowFlag(Qt::FramelessWindowHint);
    QPalette green = beneath.palette();
    green.setColor(QPalette::Window, QColor(0, 200, 0));
    beneath.setPalette(green);
    beneath.setAutoFillBackground(true);
    beneath.setGeometry(100, 100, 400, 300);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));

    const QColor blue(0, 0, 220);
    auto pin = rig.make(testing::PinWindowRig::image(QSize(200, 150), blue), std::nullopt,
                        QRectF(150, 150, 200, 150));
    pin->show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pin->panel()));
    const QPoint middle = pin->panel().geometry().center();
    const auto shows = [&](QColor colour) {
        return testing::spinUntil([&] { return onScreen(middle) == colour; });
    };
    ASSERT_TRUE(shows(blue)) << "the pin is drawn";

    PinnedImageSessionController& session = pin->sessionController();
    session.setOpacity(0);
    EXPECT_TRUE(pin->panel().isTransparentForInput());
    EXPECT_TRUE(shows(QColor(0, 200, 0))) << "the window beneath shows; the screen has "
                                          << onScreen(middle).name().toStdString();

    // Held Ctrl finds the pin again, and a pin that is not fully transparent is drawn.
    ASSERT_TRUE(rig.revealInput.control) << "a transparent pin watches Ctrl";
    rig.controlHeld = true;
    rig.revealInput.control(true);
    EXPECT_TRUE(testing::spinUntil([&] { return onScreen(middle) != QColor(0, 200, 0); }));
    rig.controlHeld = false;
    rig.revealInput.control(false);
    EXPECT_TRUE(shows(QColor(0, 200, 0)));
    session.setOpacity(0.6);
    EXPECT_FALSE(pin->panel().isTransparentForInput());
    EXPECT_TRUE(testing::spinUntil([&] { return onScreen(middle) != QColor(0, 200, 0); }));

}

} // namespace tulvo
