// The application itself on a real X display with a window manager: its open-panel shortcut, pressed
// as a user would, opens the panel with the keyboard; Escape hides it and hands the keyboard back to
// the window the user was in; a clip chosen with Return is pasted there; the panel's save dialog
// gives the keyboard back to the panel.

#include "X11AppTest.h"
#include "core/Clock.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "hotkeys/HotkeyBinding.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "storage/ClipStoreSQLite.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

// Each test runs the application in a home of its own, beside the text window it starts first.
class AppShellEndToEndTest : public X11AppProcessTest {
protected:
    static QString xdotool(const QStringList& arguments)
    {
        const ChildRun run = runChild(u"xdotool"_qs, arguments);
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output).trimmed() : QString();
    }

    static QString activeWindow() { return xdotool({u"getactivewindow"_qs}); }
    static QString activeWindowProcess() { return xdotool({u"getactivewindow"_qs, u"getwindowpid"_qs}); }

    // The default open-panel shortcut of the settings, as xdotool names it.
    static QString openPanelKeys()
    {
        return hotkey_binding::displayName(HotkeySettings::kDefaultOpenPanelHotkey).toLower();
    }

    // Waits (running the event loop) until `condition` holds.
    static bool eventually(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 20000);
    }

    // The number of clips in the application's history.
    std::int64_t historyCount() const
    {
        auto history =
            CaptureServices::openHistory(home.filePath(u"data/Tulvo"_qs), std::make_shared<SystemClock>());
        if (!history) return -1;
        const auto count = history->store->count(std::nullopt);
        return count ? *count : -1;
    }
};

TEST_F(AppShellEndToEndTest, TheShortcutOpensThePanelWithTheKeyboardAndEscapeGivesItBack)
{
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    ASSERT_TRUE(output.contains(
        "hotkey " + hotkey_binding::displayName(HotkeySettings::kDefaultOpenPanelHotkey).toUtf8() +
        " registered: true"))
        << failureContext().toStdString();
    ASSERT_EQ(activeWindow(), targetWindow);

    ASSERT_TRUE(press(openPanelKeys()));
    const QString ownProcess = QString::number(application.processId());
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }))
        << failureContext().toStdString();
    const QString panelWindow = activeWindow();
    EXPECT_NE(panelWindow, targetWindow);
    // The keyboard is the panel's: the X focus is on it.
    EXPECT_EQ(xdotool({u"getwindowfocus"_qs, u"getwindowpid"_qs}), ownProcess);

    ASSERT_TRUE(press(u"Escape"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindow() == targetWindow; })) << failureContext().toStdString();
    EXPECT_NE(xdotool({u"search"_qs, u"--onlyvisible"_qs, u"--pid"_qs, ownProcess}), panelWindow)
        << "the panel is hidden";

    // The same shortcut opens it again, and pressed once more closes it.
    ASSERT_TRUE(press(openPanelKeys()));
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }));
    ASSERT_TRUE(press(openPanelKeys()));
    ASSERT_TRUE(eventually([&] { return activeWindow() == targetWindow; })) << failureContext().toStdString();

    // Asked to end, it takes everything down in order.
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(20000));
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << failureContext().toStdString();
    EXPECT_EQ(application.exitCode(), 0) << failureContext().toStdString();
}

TEST_F(AppShellEndToEndTest, AClipChosenWithReturnIsPastedIntoTheWindowThePanelWasOpenedOver)
{
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    // Another application copies a text: it becomes the newest clip.
    const QByteArray text = "pasted from the panel";
    const ChildRun copy =
        runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"UTF8_STRING"_qs, u"-i"_qs},
                 text, 20.0, ChildOutput::discard);
    ASSERT_TRUE(copy.finished && copy.exitCode == 0);
    ASSERT_TRUE(eventually([&] { return historyCount() == 1; })) << failureContext().toStdString();
    ASSERT_TRUE(activateWindow(targetWindow));

    ASSERT_TRUE(press(openPanelKeys()));
    const QString ownProcess = QString::number(application.processId());
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Return"_qs));
    ASSERT_TRUE(eventually([&] { return typed() == QString::fromUtf8(text); }))
        << typed().toStdString() << "\n"
        << failureContext().toStdString();
    EXPECT_EQ(activeWindow(), targetWindow);
}

// The settings window as a user meets it: Ctrl+, in the open panel shows it on the general page; a
// new panel shortcut recorded there from the keyboard works at once, the old one no longer does, and
// the new one is still in force after a restart.
TEST_F(AppShellEndToEndTest, APanelShortcutRecordedInTheSettingsWindowWorksAtOnceAndAfterARestart)
{
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    const QString ownProcess = QString::number(application.processId());
    const auto panelOpenings = [&] { return output.count("[panel] toggle open"); };

    ASSERT_TRUE(press(openPanelKeys()));
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"ctrl+comma"_qs));
    ASSERT_TRUE(eventually([&] { return output.contains("[settings] window shown on general"); }))
        << failureContext().toStdString();
    ASSERT_TRUE(eventually([&] {
        return xdotool({u"getactivewindow"_qs, u"getwindowname"_qs}) == u"Settings"_qs;
    })) << failureContext().toStdString();

    // From the sections: Down past the clipboard, screenshot, recording, audio, presentation, pin and
    // translation sections to the shortcuts, Tab to the panel's shortcut, Space to record, then the
    // new combination.
    for (int section = 0; section < 8; ++section)
        ASSERT_TRUE(press(u"Down"_qs));
    for (const QString& keys : {u"Tab"_qs, u"space"_qs})
        ASSERT_TRUE(press(keys));
    ASSERT_TRUE(press(u"ctrl+alt+b"_qs));
    ASSERT_TRUE(eventually([&] { return output.contains("hotkey Ctrl+Alt+B registered: true"); }))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Escape"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindow() == targetWindow; })) << failureContext().toStdString();

    // The old combination does nothing now: the letter typed after it reaches the text window, and
    // the opening that follows is the only one since.
    const auto openingsBefore = panelOpenings();
    ASSERT_TRUE(press(openPanelKeys()));
    ASSERT_TRUE(press(u"x"_qs));
    ASSERT_TRUE(eventually([&] { return typed() == u"x"_qs; })) << typed().toStdString();
    ASSERT_TRUE(press(u"ctrl+alt+b"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }))
        << failureContext().toStdString();
    ASSERT_TRUE(eventually([&] { return panelOpenings() == openingsBefore + 1; }))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Escape"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindow() == targetWindow; })) << failureContext().toStdString();

    // After a restart the new combination still opens the panel.
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(20000));
    output.clear();
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    EXPECT_TRUE(output.contains("hotkey Ctrl+Alt+B registered: true")) << failureContext().toStdString();
    const QString restartedProcess = QString::number(application.processId());
    ASSERT_TRUE(activateWindow(targetWindow));
    ASSERT_TRUE(press(u"ctrl+alt+b"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == restartedProcess; }))
        << failureContext().toStdString();
}

// The panel's save dialog closed: the panel, still on screen, has the keyboard again, also when
// another window of the program (the settings) is open and the panel was opened over another
// application.
TEST_F(AppShellEndToEndTest, ThePanelHasTheKeyboardBackWhenItsSaveDialogIsCancelled)
{
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    const QString ownProcess = QString::number(application.processId());
    const QString openPanel = openPanelKeys();
    const auto activeWindowName = [] { return xdotool({u"getactivewindow"_qs, u"getwindowname"_qs}); };
    const auto focusedProcess = [] { return xdotool({u"getwindowfocus"_qs, u"getwindowpid"_qs}); };

    const ChildRun copy =
        runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"UTF8_STRING"_qs, u"-i"_qs},
                 "a clip to keep", 20.0, ChildOutput::discard);
    ASSERT_TRUE(copy.finished && copy.exitCode == 0);
    ASSERT_TRUE(eventually([&] { return historyCount() == 1; })) << failureContext().toStdString();

    // The settings window open, then back in the other application.
    ASSERT_TRUE(activateWindow(targetWindow));
    ASSERT_TRUE(press(openPanel));
    ASSERT_TRUE(eventually([&] { return focusedProcess() == ownProcess; })) << failureContext().toStdString();
    ASSERT_TRUE(press(u"ctrl+comma"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindowName() == u"Settings"_qs; }))
        << failureContext().toStdString();
    ASSERT_TRUE(activateWindow(targetWindow));

    // The panel over it, a search typed, the clip's save dialog opened and cancelled.
    // The panel itself, by its title: on a slow machine the settings window may still be the active
    // one for a moment.
    ASSERT_TRUE(press(openPanel));
    ASSERT_TRUE(eventually([&] {
        return focusedProcess() == ownProcess && activeWindowName() == u"Tulvo"_qs;
    })) << failureContext().toStdString();
    const QString panelWindow = activeWindow();
    ASSERT_TRUE(press(u"c"_qs));
    ASSERT_TRUE(press(u"ctrl+d"_qs));
    ASSERT_TRUE(eventually([&] {
        const QString active = activeWindow();
        return !active.isEmpty() && active != panelWindow && focusedProcess() == ownProcess &&
               activeWindowName() != u"Settings"_qs;
    })) << "no save dialog came up\n"
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Escape"_qs));
    EXPECT_TRUE(eventually([&] { return activeWindow() == panelWindow && focusedProcess() == ownProcess; }))
        << "active " << activeWindowName().toStdString() << "\n"
        << failureContext().toStdString();

    // What is typed now is the panel's: nothing reaches the other application until Escape has
    // handed the keyboard back, and then only what follows.
    ASSERT_TRUE(press(u"l"_qs));
    // Escape clears the search first, then hides the panel.
    const auto handedBack = [&] {
        return QTest::qWaitFor([&] { return activeWindow() == targetWindow; }, 3000);
    };
    ASSERT_TRUE(press(u"Escape"_qs));
    if (!handedBack()) {
        ASSERT_TRUE(press(u"Escape"_qs));
    }
    ASSERT_TRUE(eventually([&] { return activeWindow() == targetWindow; })) << failureContext().toStdString();
    ASSERT_TRUE(press(u"z"_qs));
    ASSERT_TRUE(eventually([&] { return !typed().isEmpty(); }));
    EXPECT_EQ(typed(), u"z"_qs);
}

} // namespace tulvo::testing
