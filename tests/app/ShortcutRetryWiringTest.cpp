// A global shortcut another program holds at launch (an instance still quitting, say) is not given
// up: the program keeps trying, and the shortcut works once the keys are free.

#include "AppGraphFixture.h"
#include "AppModules.h"

#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/HotkeySettings.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST_F(AppGraphTest, AShortcutRefusedAtLaunchIsTriedAgainUntilTheKeysAreFree)
{
    const GlobalHotkeyBinding standard = HotkeySettings::kDefaultOpenPanelHotkey;
    const FakeGlobalHotKeyGrabbing::Combination keys{standard.keyCode, standard.carbonModifiers};
    platform->hotKeyAnswers[keys] = HotKeyGrabResult::refused;
    launch();
    ASSERT_NE(platform->hotKeys, nullptr);
    GlobalHotkeys* hotkeys = hotkeysOf(*delegate);
    ASSERT_NE(hotkeys, nullptr);
    const auto openPanel = static_cast<std::uint32_t>(HotkeyAction::openPanel);
    ASSERT_EQ(hotkeys->status(HotkeyAction::openPanel), HotkeyStatus::refused);
    const auto tries = [&] {
        return std::ranges::count(platform->hotKeys->calls, u"grab %1"_qs.arg(openPanel));
    };

    // Still held elsewhere: each later try is refused again and the shortcut stays shown as refused.
    const auto triesAtLaunch = tries();
    clock->advance(30);
    EXPECT_GT(tries(), triesAtLaunch);
    EXPECT_EQ(hotkeys->status(HotkeyAction::openPanel), HotkeyStatus::refused);
    EXPECT_FALSE(platform->hotKeys->press(openPanel));

    // The other program lets go: the next try takes the keys, and they open the panel.
    platform->hotKeys->answer(keys, HotKeyGrabResult::grabbed);
    clock->advance(30);
    ASSERT_EQ(hotkeys->status(HotkeyAction::openPanel), HotkeyStatus::registered);
    PanelWindowController* window = panelWindowOf(*delegate);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(platform->hotKeys->press(openPanel));
    EXPECT_TRUE(comesOnScreen(*window));

    // Taken, it is not tried any more.
    const auto triesWhenTaken = tries();
    clock->advance(60);
    EXPECT_EQ(tries(), triesWhenTaken);
}

} // namespace tulvo::testing
