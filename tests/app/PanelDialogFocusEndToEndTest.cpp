// The panel's save dialog on a real display with a window manager: closing it leaves the panel on
// screen with the keyboard, also when another window of the program (the settings) is open and the
// panel was opened over another application.

#include "X11AppTest.h"
#include "fakes/XvfbSession.h"
#include "hotkeys/HotkeyBinding.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

class PanelDialogFocusEndToEndTest : public X11AppProcessTest {
protected:
    static QString xdotoolOutput(const QStringList& arguments)
    {
        const ChildRun run = runChild(u"xdotool"_qs, arguments);
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output).trimmed() : QString();
    }
    static QString activeWindow() { return xdotoolOutput({u"getactivewindow"_qs}); }
    static QString activeWindowName() { return xdotoolOutput({u"getactivewindow"_qs, u"getwindowname"_qs}); }
    static QString focusedProcess() { return xdotoolOutput({u"getwindowfocus"_qs, u"getwindowpid"_qs}); }
    static bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }
};

TEST_F(PanelDialogFocusEndToEndTest, ThePanelHasTheKeyboardBackWhenItsSaveDialogIsCancelled)
{
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    const QString ownProcess = QString::number(application.processId());
    const QString openPanel = hotkey_binding::displayName(HotkeySettings::kDefaultOpenPanelHotkey).toLower();

    const ChildRun copy =
        runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"UTF8_STRING"_qs, u"-i"_qs},
                 "a clip to keep", 20.0, ChildOutput::discard);
    ASSERT_TRUE(copy.finished && copy.exitCode == 0);
    ASSERT_TRUE(eventually([&] { return history().size() == 1; })) << failureContext().toStdString();

    // The settings window open, then back in the other application.
    ASSERT_TRUE(activateWindow(targetWindow));
    ASSERT_TRUE(press(openPanel));
    ASSERT_TRUE(eventually([&] { return focusedProcess() == ownProcess; })) << failureContext().toStdString();
    ASSERT_TRUE(press(u"ctrl+comma"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindowName() == u"Settings"_qs; }))
        << failureContext().toStdString();
    ASSERT_TRUE(activateWindow(targetWindow));

    // The panel over it, a search typed, the clip's save dialog opened and cancelled.
    ASSERT_TRUE(press(openPanel));
    ASSERT_TRUE(eventually([&] { return focusedProcess() == ownProcess && activeWindow() != targetWindow; }))
        << failureContext().toStdString();
    const QString panelWindow = activeWindow();
    ASSERT_TRUE(press(u"c"_qs));
    ASSERT_TRUE(press(u"ctrl+d"_qs));
    ASSERT_TRUE(eventually([&] {
        const QString active = activeWindow();
        return !active.isEmpty() && active != panelWindow && focusedProcess() == ownProcess;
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
    const auto handedBack = [&] { return QTest::qWaitFor([&] { return activeWindow() == targetWindow; }, 3000); };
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
