#include "app/TrayShell.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "tulvo_app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace

TEST(TrayShell, WithoutATrayItKeepsRunningAndSaysWhy)
{
    application();
    QStringList reports;
    tulvo::TrayShell shell(false, [&](const QString& message) { reports << message; });
    EXPECT_FALSE(shell.hasTrayIcon());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(u"no system tray"_qs));
}

TEST(TrayShell, MenuQuitAsksToQuit)
{
    application();
    tulvo::TrayShell shell(false, {});
    QSignalSpy quit(&shell, &tulvo::TrayShell::quitRequested);
    ASSERT_NE(shell.quitAction(), nullptr);
    EXPECT_TRUE(shell.menu()->actions().contains(shell.quitAction()));
    shell.quitAction()->trigger();
    EXPECT_EQ(quit.count(), 1);
}

TEST(TrayShell, IconIsBundled)
{
    application();
    EXPECT_FALSE(tulvo::TrayShell::appIcon().isNull());
}
