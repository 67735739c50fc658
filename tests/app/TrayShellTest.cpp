#include "app/TrayShell.h"

#include "AppTestApplication.h"
#include "core/CommandRegistry.h"
#include "fakes/ShippedLocalization.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

TEST(TrayShell, WithoutATrayItKeepsRunningAndSaysWhy)
{
    tulvo::testing::appTestApplication();
    QStringList reports;
    const auto texts = tulvo::testing::shippedLocalization();
    const tulvo::CommandRegistry commands;
    tulvo::TrayShell shell(*texts, commands, false, [&](const QString& message) { reports << message; });
    EXPECT_FALSE(shell.hasTrayIcon());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(u"No system tray"_qs));
}

TEST(TrayShell, MenuQuitAsksToQuit)
{
    tulvo::testing::appTestApplication();
    const auto texts = tulvo::testing::shippedLocalization();
    const tulvo::CommandRegistry commands;
    tulvo::TrayShell shell(*texts, commands, false, {});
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

TEST(TrayShell, TheTooltipAndIconSayWhetherCopiesReachTheHistory)
{
    tulvo::testing::appTestApplication();
    using tulvo::IngestState;
    using tulvo::StoreFailureCause;
    const auto texts = tulvo::testing::shippedLocalization();
    const tulvo::CommandRegistry commands;
    tulvo::TrayShell shell(*texts, commands, false, {});
    EXPECT_EQ(shell.toolTip(), u"Tulvo: recording copies"_qs);
    EXPECT_FALSE(shell.showsProblem());

    struct Case {
        StoreFailureCause cause;
        QString reason;
    };
    const Case cases[] = {
        {StoreFailureCause::diskFull, u"the disk is full"_qs},
        {StoreFailureCause::damaged, u"the history database is damaged"_qs},
        {StoreFailureCause::readOnly, u"the history file or folder cannot be written"_qs},
        {StoreFailureCause::newerVersion, u"it belongs to a newer version of Tulvo"_qs},
        {StoreFailureCause::other, u"the history database reported an error"_qs},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.reason.toStdString());
        shell.showIngestState(IngestState::refusing(entry.cause));
        EXPECT_TRUE(shell.showsProblem());
        EXPECT_EQ(shell.toolTip(), u"Tulvo: the history can't be saved: "_qs + entry.reason);
        EXPECT_EQ(shell.toolTip(), tulvo::TrayShell::toolTipText(*texts, IngestState::refusing(entry.cause)));
    }
    shell.showIngestState(IngestState::writable());
    EXPECT_FALSE(shell.showsProblem());
    EXPECT_EQ(shell.toolTip(), u"Tulvo: recording copies"_qs);
}

TEST(TrayShell, TheProblemIconIsTheAppIconWithABadge)
{
    tulvo::testing::appTestApplication();
    const QImage plain = tulvo::TrayShell::appIcon().pixmap(64, 64).toImage();
    const QImage problem = tulvo::TrayShell::problemIcon().pixmap(64, 64).toImage();
    ASSERT_FALSE(problem.isNull());
    ASSERT_EQ(problem.size(), plain.size());
    EXPECT_NE(problem, plain);
    // The top left quarter, away from the badge, is the application's icon unchanged.
    EXPECT_EQ(problem.convertToFormat(plain.format()).copy(0, 0, 32, 32), plain.copy(0, 0, 32, 32));
}

TEST(TrayShell, UntilTheTrayIsKnownItKeepsWhatToShowAndTheFirstAnswerCounts)
{
    tulvo::testing::appTestApplication();
    using tulvo::IngestState;
    const auto texts = tulvo::testing::shippedLocalization();
    const tulvo::CommandRegistry commands;

    struct Case {
        const char* name;
        bool available;
        bool icon;
        qsizetype reports;
    };
    const Case cases[] = {
        {"a tray", true, true, 0},
        {"no tray", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList reports;
        tulvo::TrayShell shell(*texts, commands, std::nullopt,
                               [&](const QString& message) { reports << message; });
        // Told while the tray is not known yet: nothing is shown and nothing is said.
        shell.showIngestState(IngestState::refusing(tulvo::StoreFailureCause::diskFull));
        EXPECT_FALSE(shell.hasTrayIcon());
        EXPECT_TRUE(reports.isEmpty());

        shell.setTrayAvailable(c.available);
        EXPECT_EQ(shell.hasTrayIcon(), c.icon);
        EXPECT_EQ(reports.size(), c.reports);
        if (c.icon) {
            // The icon comes up with what it was told meanwhile.
            const auto* icon = shell.findChild<QSystemTrayIcon*>();
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->toolTip(), u"Tulvo: the history can't be saved: the disk is full"_qs);
            EXPECT_TRUE(icon->contextMenu() == shell.menu());
        }
        // A later answer changes nothing.
        shell.setTrayAvailable(!c.available);
        EXPECT_EQ(shell.hasTrayIcon(), c.icon);
        EXPECT_EQ(reports.size(), c.reports);
    }
}
