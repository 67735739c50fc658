#include "hotkeys/HotkeyBinding.h"

#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo::hotkey_binding_test {

using namespace hotkey_binding;
using B = GlobalHotkeyBinding;

TEST(HotkeyBindingTest, LabelsUseTheDesktopsKeyNames)
{
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        const char* label;
    };
    const Case cases[] = {
        {9, B::kCommand | B::kShift, "Ctrl+Shift+V"},
        {35, B::kCommand | B::kShift, "Ctrl+Shift+P"},
        {19, B::kShift | B::kControl, "Shift+Super+2"},
        {19, B::kShift | B::kOption, "Alt+Shift+2"},
        {49, B::kControl | B::kOption, "Alt+Super+Space"},
        {9, B::kCommand | B::kShift | B::kOption | B::kControl, "Ctrl+Alt+Shift+Super+V"},
        {36, B::kCommand, "Ctrl+Return"},
        {76, B::kCommand, "Ctrl+Return"},
        {48, B::kOption, "Alt+Tab"},
        {53, B::kCommand, "Ctrl+Esc"},
        {29, B::kCommand, "Ctrl+0"},
        {22, B::kCommand, "Ctrl+6"},
        {23, B::kCommand, "Ctrl+5"},
        {46, 0, "M"},
        {122, B::kCommand, "Ctrl+Key122"},
        {10, B::kCommand, "Ctrl+Key10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayName(B{c.keyCode, c.modifiers}), QString::fromUtf8(c.label)) << c.label;
}

TEST(HotkeyBindingTest, OnlyCtrlAltOrSuperMakeABindingValid)
{
    EXPECT_TRUE(isValid(B{9, B::kCommand}));
    EXPECT_TRUE(isValid(B{9, B::kOption}));
    EXPECT_TRUE(isValid(B{9, B::kControl}));
    EXPECT_FALSE(isValid(B{3, B::kShift}));
    EXPECT_FALSE(isValid(B{3, 0}));
    // A stray bit outside the four modifiers is no modifier.
    EXPECT_FALSE(isValid(B{3, 0x0400}));
}

TEST(HotkeyBindingTest, KeyPressesBecomeBindingsOnlyWithAModifierAndARealKey)
{
    EXPECT_EQ(bindingForKeyDown(40, KeyFlags::command | KeyFlags::shift), (B{40, 0x0300}));
    EXPECT_EQ(bindingForKeyDown(19, KeyFlags::control | KeyFlags::shift), (B{19, 0x1200}));
    // Caps Lock and the like are dropped from the mask.
    EXPECT_EQ(bindingForKeyDown(9, KeyFlags::option | 0x10000), (B{9, B::kOption}));
    EXPECT_EQ(bindingForKeyDown(40, 0), std::nullopt);
    EXPECT_EQ(bindingForKeyDown(40, KeyFlags::shift), std::nullopt);
    for (std::uint16_t modifierKey = 54; modifierKey <= 63; ++modifierKey)
        EXPECT_EQ(bindingForKeyDown(modifierKey, KeyFlags::command), std::nullopt) << modifierKey;
    EXPECT_EQ(bindingForKeyDown(64, KeyFlags::command), (B{64, B::kCommand}));
}

TEST(HotkeyBindingTest, FlagsAndMasksConvertBothWays)
{
    EXPECT_EQ(modifiersFromFlags(KeyFlags::command | KeyFlags::shift | KeyFlags::option | KeyFlags::control),
              0x1B00u);
    EXPECT_EQ(flagsFromModifiers(B::kControl | B::kShift), KeyFlags::control | KeyFlags::shift);
    EXPECT_EQ(flagsFromModifiers(modifiersFromFlags(KeyFlags::option)), KeyFlags::option);
}

TEST(HotkeyBindingTest, MenusShowTheKeyWithQtsModifiers)
{
    EXPECT_EQ(menuKeyEquivalent(B{9, 0x0300}), "v");
    EXPECT_EQ(menuKeyEquivalent(B{36, B::kCommand}), "\r");
    EXPECT_EQ(menuKeyEquivalent(B{49, B::kCommand}), " ");
    EXPECT_EQ(menuKeyEquivalent(B{122, B::kCommand}), "");
    EXPECT_EQ(menuKeySequence(B{9, 0x0300}), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    EXPECT_EQ(menuKeySequence(B{19, B::kControl | B::kOption}), QKeySequence(Qt::META | Qt::ALT | Qt::Key_2));
    EXPECT_TRUE(menuKeySequence(B{122, B::kCommand}).isEmpty());
}

TEST(HotkeyBindingTest, SpacingKeepsWordsTogetherAndSeparatesSymbols)
{
    EXPECT_EQ(spaced("Ctrl+Shift+V"), "Ctrl+Shift+V");
    EXPECT_EQ(spaced("Key122"), "Key122");
    EXPECT_EQ(spaced(QString::fromUtf8("⌘⇧V")), QString::fromUtf8("⌘\u2009⇧\u2009V"));
    EXPECT_EQ(spaced(QString::fromUtf8("a b")), "a b");
    EXPECT_EQ(spaced(""), "");
}

TEST(HotkeyBindingTest, AnAbsentBindingShowsAsNotSet)
{
    const auto texts = testing::shippedLocalization();
    EXPECT_EQ(settingsDisplayName(std::nullopt, *texts), texts->string("hotkey.notSet"));
    EXPECT_NE(texts->string("hotkey.notSet"), "hotkey.notSet");
    EXPECT_EQ(settingsDisplayName(B{9, 0x0300}, *texts), "Ctrl+Shift+V");
}

} // namespace tulvo::hotkey_binding_test
