#include "ui/CaptureChromeWindow.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"
#include "ui/CaptureChromePanel.h"

#include "fakes/WidgetTestApplication.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace tulvo::testing {

class CaptureChromeWindowTest : public ::testing::Test {
protected:
    void SetUp() override { widgetApplication(); }

    // Shows a window as every capture window does: with the sharing type the setting gives now.
    static void showChrome(CaptureChromePanel& panel, const CaptureSharingSettings& settings)
    {
        panel.show();
        CaptureChromeWindow::applySharingType(*panel.windowHandle(),
                                              CaptureProcessVisibility::settledChromeSharingType(settings));
    }
};

TEST_F(CaptureChromeWindowTest, TheSettingGivesTheSharingTypeOfChromeWindows)
{
    CaptureSharingSettings settings;
    EXPECT_FALSE(CaptureProcessVisibility::isEnabled(settings));
    EXPECT_EQ(CaptureProcessVisibility::settledChromeSharingType(settings), CaptureSharingType::none);
    settings.visibleToOtherApps = true;
    EXPECT_EQ(CaptureProcessVisibility::settledChromeSharingType(settings), CaptureSharingType::readOnly);
}

TEST_F(CaptureChromeWindowTest, AWindowKeepsTheSharingTypeItWasShownWithUntilShownAgain)
{
    CaptureSharingSettings settings;
    CaptureChromePanel hud;
    showChrome(hud, settings);
    EXPECT_EQ(CaptureChromeWindow::sharingType(*hud.windowHandle()), CaptureSharingType::none);

    settings.visibleToOtherApps = true;
    CaptureChromePanel card;
    showChrome(card, settings);
    EXPECT_EQ(CaptureChromeWindow::sharingType(*card.windowHandle()), CaptureSharingType::readOnly);
    EXPECT_EQ(CaptureChromeWindow::sharingType(*hud.windowHandle()), CaptureSharingType::none);

    hud.hide();
    showChrome(hud, settings);
    EXPECT_EQ(CaptureChromeWindow::sharingType(*hud.windowHandle()), CaptureSharingType::readOnly);
}

TEST_F(CaptureChromeWindowTest, PickingOffersOnlyVisibleOwnWindowsThatAreNotCaptureChrome)
{
    CaptureSharingSettings visible;
    visible.visibleToOtherApps = true;

    QWidget panelWindow;
    panelWindow.show();
    QWidget hiddenWindow;
    hiddenWindow.winId();
    // A chrome window is left out even when other programs may see it.
    CaptureChromePanel card;
    showChrome(card, visible);
    // Any own window shown with sharing type none is left out too.
    QWidget unshared;
    unshared.show();
    CaptureChromeWindow::applySharingType(*unshared.windowHandle(), CaptureSharingType::none);

    EXPECT_FALSE(CaptureChromeWindow::isMarked(*panelWindow.windowHandle()));
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*card.windowHandle()));
    EXPECT_EQ(CaptureChromeWindow::sharingType(*panelWindow.windowHandle()), std::nullopt);

    const QWindowList own{panelWindow.windowHandle(), hiddenWindow.windowHandle(), card.windowHandle(),
                          unshared.windowHandle()};
    EXPECT_EQ(CaptureChromeWindow::pickableOwnWindowIDs(own), std::vector<WId>{panelWindow.winId()});
}

TEST_F(CaptureChromeWindowTest, APanelWhoseWindowIsMadeAgainIsMarkedAgainWhenShown)
{
    CaptureChromePanel panel;
    panel.show();
    ASSERT_TRUE(CaptureChromeWindow::isMarked(*panel.windowHandle()));
    // New window flags give the widget a new native window.
    panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    panel.show();
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*panel.windowHandle()));
    EXPECT_TRUE(CaptureChromeWindow::pickableOwnWindowIDs({panel.windowHandle()}).empty());
}

} // namespace tulvo::testing
