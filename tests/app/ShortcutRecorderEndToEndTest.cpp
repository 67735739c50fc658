// The shortcut recorder of the settings as a user meets it on a real X display, for keyboards of
// several layouts: a combination of Shift and a digit is recorded by the key, as the program's own
// defaults name it (Ctrl+Shift+2), not by the symbol Shift makes of it ("%" for 5, "@" or "\"" for
// 2). A free one is stored and grabbed at once; one that another action holds is refused with the
// message that says so, and what is stored stays.

#include "X11AppTest.h"
#include "fakes/XvfbSession.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace {

// The keyboard layout of the display during one test, and the US one back afterwards (the suite's
// display is shared by its tests).
bool setLayout(const QString& layout)
{
    const ChildRun run = runChild(u"setxkbmap"_qs, {u"-layout"_qs, layout});
    return run.finished && run.exitCode == 0;
}

} // namespace

class ShortcutRecorderEndToEndTest : public X11AppProcessTest,
                                     public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override
    {
        X11AppProcessTest::TearDown();
        setLayout(u"us"_qs);
    }

    static QString xdotoolOutput(const QStringList& arguments)
    {
        const ChildRun run = runChild(u"xdotool"_qs, arguments);
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output).trimmed() : QString();
    }
    static QString activeWindowName() { return xdotoolOutput({u"getactivewindow"_qs, u"getwindowname"_qs}); }
    static QString activeWindowProcess()
    {
        return xdotoolOutput({u"getactivewindow"_qs, u"getwindowpid"_qs});
    }
    static bool eventually(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 20000);
    }

    // The panel's shortcut as the settings file has it now.
    std::optional<GlobalHotkeyBinding> storedPanelShortcut() const
    {
        UserDefaults defaults(home.filePath(u"config/Tulvo/settings.json"_qs));
        return SettingsStore(defaults).load<HotkeySettings>().openPanel;
    }
};

TEST_P(ShortcutRecorderEndToEndTest, ShiftAndADigitAreRecordedByTheKey)
{
    if (HasFatalFailure()) return;
    const QString layout = QString::fromLatin1(GetParam());
    ASSERT_TRUE(setLayout(layout));
    const QString targetWindow = startTarget();
    ASSERT_FALSE(targetWindow.isEmpty());
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();
    const QString ownProcess = QString::number(application.processId());

    // The panel, then its settings; from the sections down to the shortcuts, Tab to the panel's own
    // shortcut, Space to record it.
    ASSERT_TRUE(press(hotkey_binding::displayName(HotkeySettings::kDefaultOpenPanelHotkey).toLower()));
    ASSERT_TRUE(eventually([&] { return activeWindowProcess() == ownProcess; }))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"ctrl+comma"_qs));
    ASSERT_TRUE(eventually([&] { return activeWindowName() == u"Settings"_qs; }))
        << failureContext().toStdString();
    for (int section = 0; section < 8; ++section)
        ASSERT_TRUE(press(u"Down"_qs));
    for (const QString& keys : {u"Tab"_qs, u"space"_qs})
        ASSERT_TRUE(press(keys));

    // A free combination of Shift and a digit: stored as the digit's key, grabbed at once.
    ASSERT_TRUE(press(u"ctrl+shift+5"_qs));
    ASSERT_TRUE(eventually([&] { return output.contains("hotkey Ctrl+Shift+5 registered: true"); }))
        << layout.toStdString() << "\n"
        << failureContext().toStdString();
    constexpr GlobalHotkeyBinding kFive{23, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kShift};
    // The settings file is written a moment later.
    EXPECT_TRUE(eventually([&] { return storedPanelShortcut() == std::optional(kFive); }))
        << "stored: "
        << (storedPanelShortcut() ? hotkey_binding::displayName(*storedPanelShortcut()).toStdString()
                                  : "none");

    // The screenshot's own combination: recorded as its key too, and refused since the screenshot
    // holds it, with the message in a window of its own; the stored shortcut stays.
    ASSERT_TRUE(press(u"space"_qs));
    ASSERT_TRUE(press(u"ctrl+shift+2"_qs));
    EXPECT_TRUE(eventually([&] {
        return activeWindowProcess() == ownProcess && activeWindowName() != u"Settings"_qs &&
               !activeWindowName().isEmpty();
    })) << "no refusal for "
        << layout.toStdString() << "\n"
        << failureContext().toStdString();
    EXPECT_EQ(storedPanelShortcut(), std::optional(kFive));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShortcutRecorderEndToEndTest, ::testing::Values("us", "de", "fr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace tulvo::testing
