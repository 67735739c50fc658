#include "app/TrayShell.h"

#include "AppTestApplication.h"
#include "fakes/ShippedLocalization.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(TrayShell, WithoutATrayItKeepsRunningAndSaysWhy)
{
    tulvo::testing::appTestApplication();
    QStringList reports;
    const auto texts = tulvo::testing::shippedLocalization();
    tulvo::TrayShell shell(*texts, false, [&](const QString& message) { reports << message; });
    EXPECT_FALSE(shell.hasTrayIcon());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(u"No system tray"_qs));
}

TEST(TrayShell, MenuQuitAsksToQuit)
{
    tulvo::testing::appTestApplication();
    const auto texts = tulvo::testing::shippedLocalization();
    tulvo::TrayShell shell(*texts, false, {});
    QSignalSpy quit(&shell, &tulvo::TrayShell::quitRequested);
    ASSERT_NE(shell.quitAction(), nullptr);
    EXPECT_EQ(shell.quitAction()->text(),
              u"Quit Tulvo"_qs); // from the language tables, with the product's name
    EXPECT_TRUE(shell.menu()->actions().contains(shell.quitAction()));
    shell.quitAction()->trigger();
    EXPECT_EQ(quit.count(), 1);
}

TEST(TrayShell, IconIsBundled)
{
    tulvo::testing::appTestApplication();
    EXPECT_FALSE(tulvo::TrayShell::appIcon().isNull());
}
