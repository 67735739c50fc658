#include "ui/FloatingToast.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/SpinUntil.h"
#include "fakes/WidgetTestApplication.h"
#include "settings/SettingsService.h"
#include "ui/CaptureChromeWindow.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <memory>

namespace tulvo::floating_toast_test {

using testing::spinUntil;

class FloatingToastTest : public ::testing::Test {
protected:
    FloatingToastTest() { testing::widgetApplication(); }

    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    settings_testing::SettingsRig settings;
    FloatingToast toast{queue, *settings.service};
};

TEST_F(FloatingToastTest, ANewMessageReplacesTheOldOneAndStaysItsFullTime)
{
    toast.show(QStringLiteral("Copied"), 1.6);
    EXPECT_EQ(toast.visibleText(), QStringLiteral("Copied"));
    queue->clock().advance(0.5);
    toast.show(QStringLiteral("Saved"), 1.6);
    EXPECT_EQ(toast.visibleText(), QStringLiteral("Saved"));

    // The first message's time is up: the second one stays.
    queue->clock().advance(1.2);
    ASSERT_TRUE(spinUntil([this] { return toast.window()->windowOpacity() == 1; }));
    EXPECT_EQ(toast.visibleText(), QStringLiteral("Saved"));

    queue->clock().advance(0.5);
    ASSERT_TRUE(spinUntil([this] { return toast.visibleText().isEmpty(); }));
}

TEST_F(FloatingToastTest, AMessageDuringAFadeOutIsNotTakenAwayByIt)
{
    toast.show(QStringLiteral("Copied"), 1.0);
    ASSERT_TRUE(spinUntil([this] { return toast.window()->windowOpacity() == 1; }));
    queue->clock().advance(1.0);
    // The fade-out is under way; a new message comes before it ends.
    ASSERT_TRUE(spinUntil([this] { return toast.window()->windowOpacity() < 1; }));
    toast.show(QStringLiteral("Saved"), 2.4);
    ASSERT_TRUE(spinUntil([this] { return toast.window()->windowOpacity() == 1; }));
    EXPECT_EQ(toast.visibleText(), QStringLiteral("Saved"));
    EXPECT_EQ(toast.window()->windowOpacity(), 1);
}

TEST_F(FloatingToastTest, ADismissedMessageGoesAtOnceAndItsTimeUpLeavesTheNextAlone)
{
    EXPECT_FALSE(toast.dismiss());
    toast.show(QStringLiteral("Copied"), 1.0);
    EXPECT_TRUE(toast.dismiss());
    EXPECT_TRUE(toast.visibleText().isEmpty());
    EXPECT_FALSE(toast.dismiss());

    // The dismissed message's time runs out while the next one is up: the next one stays.
    toast.show(QStringLiteral("Saved"), 2.0);
    queue->clock().advance(1.0);
    ASSERT_TRUE(spinUntil([this] { return toast.window()->windowOpacity() == 1; }));
    EXPECT_EQ(toast.visibleText(), QStringLiteral("Saved"));
}

TEST_F(FloatingToastTest, TheToastNeverTakesInputAndIsNeverOfferedForCapture)
{
    settings.service->set(&CaptureSharingSettings::visibleToOtherApps, true);
    toast.show(QStringLiteral("Copied"), 1.6);
    QLabel* window = toast.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*window->windowHandle()));
    EXPECT_EQ(CaptureChromeWindow::sharingType(*window->windowHandle()), CaptureSharingType::readOnly);
    EXPECT_NE(QGuiApplication::focusWindow(), window->windowHandle());

    // The setting in effect when a toast is shown decides.
    settings.service->set(&CaptureSharingSettings::visibleToOtherApps, false);
    toast.show(QStringLiteral("Saved"), 1.6);
    EXPECT_EQ(CaptureChromeWindow::sharingType(*toast.window()->windowHandle()), CaptureSharingType::none);
}

TEST_F(FloatingToastTest, ALongMessageIsOneLineCentredAboveTheBottomOfTheScreen)
{
    const QString message(200, QLatin1Char('m'));
    toast.show(message, 1.6);
    QLabel* window = toast.window();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int textWidth = QFontMetrics(window->font()).horizontalAdvance(message);
    EXPECT_GE(window->width(), textWidth + 2 * FloatingToast::kHorizontalPadding);
    EXPECT_LT(window->height(), 3 * QFontMetrics(window->font()).height()) << "not wrapped";
    EXPECT_NEAR(window->geometry().center().x(), area.center().x(), 1);
    EXPECT_EQ(window->geometry().bottom() + 1, area.y() + area.height() - FloatingToast::kBottomOffset);
}

} // namespace tulvo::floating_toast_test
