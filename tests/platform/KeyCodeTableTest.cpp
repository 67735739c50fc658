#include "platform/x11/KeyCodeTable.h"
#include "platform/SyntheticEvents.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11EventPoster.h"

#include <gtest/gtest.h>

namespace tulvo::key_code_table_test {

using namespace key_code_table;

TEST(KeyCodeTable, NamedKeysMapToTheirKeysymsAndBack)
{
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> cases{
        {KeyCodes::v, 'v'},
        {KeyCodes::returnKey, 0xff0d},
        {KeyCodes::tab, 0xff09},
        {KeyCodes::space, ' '},
        {KeyCodes::deleteBackward, 0xff08},
        {KeyCodes::escape, 0xff1b},
        {KeyCodes::keypadEnter, 0xff8d},
        {KeyCodes::home, 0xff50},
        {KeyCodes::pageUp, 0xff55},
        {KeyCodes::end, 0xff57},
        {KeyCodes::pageDown, 0xff56},
        {KeyCodes::leftArrow, 0xff51},
        {KeyCodes::rightArrow, 0xff53},
        {KeyCodes::downArrow, 0xff54},
        {KeyCodes::upArrow, 0xff52},
        {0, 'a'},
        {8, 'c'},
        {29, '0'},
        {50, '`'},
        {122, 0xffbe}, // F1
    };
    for (const auto& [keyCode, keysym] : cases) {
        EXPECT_EQ(keysymForKeyCode(keyCode), keysym) << keyCode;
        EXPECT_EQ(keyCodeForKeysym(keysym), keyCode) << keyCode;
    }
    // Shifted letters come from the same key; keys outside the table have no code.
    EXPECT_EQ(keyCodeForKeysym('V'), KeyCodes::v);
    EXPECT_EQ(keyCodeForKeysym(0x01002192), std::nullopt); // →
    EXPECT_EQ(keysymForKeyCode(10), std::nullopt);
}

TEST(KeyCodeTable, EveryCodeHasOneKeysymAndEveryKeysymOneCode)
{
    for (std::uint16_t code = 0; code < 200; ++code) {
        const auto keysym = keysymForKeyCode(code);
        if (keysym) {
            EXPECT_EQ(keyCodeForKeysym(*keysym), code) << code;
        }
    }
}

TEST(KeyCodeTable, ModifierFlagsFollowTheDesktopMapping)
{
    EXPECT_EQ(xModifierMaskForFlags(KeyFlags::command), xControlMask);
    EXPECT_EQ(xModifierMaskForFlags(KeyFlags::control), xMod4Mask);
    EXPECT_EQ(xModifierMaskForFlags(KeyFlags::option), xMod1Mask);
    EXPECT_EQ(xModifierMaskForFlags(KeyFlags::shift), xShiftMask);
    const std::uint64_t all = KeyFlags::command | KeyFlags::control | KeyFlags::option | KeyFlags::shift;
    EXPECT_EQ(flagsForXModifierMask(xModifierMaskForFlags(all)), all);
    // Caps Lock, Num Lock (Mod2) and the like are no flags.
    EXPECT_EQ(flagsForXModifierMask(0x02 | 0x10), 0u);

    const auto keys = modifierKeysForFlags(KeyFlags::shift | KeyFlags::command);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].leftKeysym, 0xffe3u); // Control_L first
    EXPECT_EQ(keys[1].leftKeysym, 0xffe1u); // then Shift_L
    EXPECT_TRUE(modifierKeysForFlags(0).empty());
}

TEST(KeyCodeTable, CharactersBecomeKeysyms)
{
    const std::vector<std::pair<char32_t, std::optional<std::uint32_t>>> cases{
        {U'a', 'a'},
        {U' ', ' '},
        {U'é', 0xe9},
        {U'ÿ', 0xff},
        {U'→', 0x01002192},
        {U'✓', 0x01002713},
        {U'😀', 0x0101f600},
        {U'\n', 0xff0d},
        {U'\r', 0xff0d},
        {U'\t', 0xff09},
        {U'\b', 0xff08},
        {char32_t(0x01), std::nullopt},
        {char32_t(0x7f), std::nullopt},
        {char32_t(0x85), std::nullopt},
        {char32_t(0xd800), std::nullopt},
        {char32_t(0x110000), std::nullopt},
    };
    for (const auto& [character, keysym] : cases)
        EXPECT_EQ(keysymForCharacter(character), keysym) << std::uint32_t(character);
}

TEST(KeyCodeTable, ModifierKeysAreRecognised)
{
    for (const std::uint32_t keysym : {0xffe1u, 0xffe4u, 0xffe5u, 0xffe9u, 0xffebu, 0xfe03u, 0xff7eu})
        EXPECT_TRUE(isModifierKeysym(keysym)) << keysym;
    for (const std::uint32_t keysym : {std::uint32_t('v'), 0xff08u, 0xff0du, 0xffbeu, 0u})
        EXPECT_FALSE(isModifierKeysym(keysym)) << keysym;
}

TEST(OwnKeyEvents, EveryWatcherRecognisesEachPostOnce)
{
    OwnKeyEvents registry;
    const auto first = registry.subscribe();
    const auto second = registry.subscribe();
    registry.notePosted(55, true, {EventTags::expansion, true}, 10.0);
    registry.notePosted(55, false, {EventTags::expansion, true}, 10.0);
    registry.notePosted(55, true, {EventTags::routing, false}, 10.0);

    // Matched by key code and direction, oldest first.
    EXPECT_EQ(registry.take(first, 56, true, 10.1), std::nullopt);
    EXPECT_EQ(registry.take(first, 55, false, 10.1), (OwnKeyEvents::Note{EventTags::expansion, true}));
    EXPECT_EQ(registry.take(first, 55, true, 10.1), (OwnKeyEvents::Note{EventTags::expansion, true}));
    EXPECT_EQ(registry.take(first, 55, true, 10.1), (OwnKeyEvents::Note{EventTags::routing, false}));
    EXPECT_EQ(registry.take(first, 55, true, 10.1), std::nullopt);
    // The other watcher still has its own notes.
    EXPECT_EQ(registry.take(second, 55, true, 10.1), (OwnKeyEvents::Note{EventTags::expansion, true}));

    registry.unsubscribe(second);
    EXPECT_EQ(registry.take(second, 55, true, 10.1), std::nullopt);
}

TEST(OwnKeyEvents, NotesExpireAndAreNotKeptWithoutWatchers)
{
    OwnKeyEvents registry;
    registry.notePosted(30, true, {EventTags::pasteQueue, true}, 5.0);
    const auto watcher = registry.subscribe();
    // Posted before the watcher listened.
    EXPECT_EQ(registry.take(watcher, 30, true, 5.0), std::nullopt);

    registry.notePosted(30, true, {EventTags::pasteQueue, true}, 5.0);
    registry.notePosted(31, true, {EventTags::pasteQueue, true}, 6.0);
    // A lost event's note no longer hides a real key once it has expired.
    EXPECT_EQ(registry.take(watcher, 30, true, 5.0 + OwnKeyEvents::kLifetimeSeconds), std::nullopt);
    EXPECT_TRUE(registry.take(watcher, 31, true, 5.0 + OwnKeyEvents::kLifetimeSeconds));
}

// A key in a shortcut is named by what it gives without Shift in its group, whatever is held;
// where that has no key code, by what it gives with Shift. The keysyms are those of the core
// keyboard mapping: two levels per group.
TEST(KeyCodeTable, AShortcutNamesAKeyByWhatItGivesWithoutShift)
{
    constexpr std::uint32_t kPercent = '%', kQuotedbl = '"', kEacute = 0xe9, kParenleft = '(';
    constexpr std::uint32_t kUdiaeresis = 0xfc, kUpperUdiaeresis = 0xdc, kCyrillicA = 0x6c1;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> keysyms;
        unsigned group;
        std::optional<std::uint16_t> keyCode;
    };
    const std::vector<Case> cases{
        {"us 5, with or without Shift", {'5', kPercent}, 0, 23},
        {"de 2", {'2', kQuotedbl}, 0, 19},
        {"fr 2: é without Shift", {kEacute, '2'}, 0, 19},
        {"fr 5: ( without Shift", {kParenleft, '5'}, 0, 23},
        {"fr 6: - without Shift", {'-', '6'}, 0, 27},
        {"a letter", {'v', 'V'}, 0, KeyCodes::v},
        {"ü has no key code", {kUdiaeresis, kUpperUdiaeresis}, 0, std::nullopt},
        {"the second group's letter", {kCyrillicA, 0x6e1, 'f', 'F'}, 1, 3},
        {"a Cyrillic second group: the first group's letter", {'f', 'F', kCyrillicA, 0x6e1}, 1, 3},
        {"a group the key lacks: the first", {'q', 'Q'}, 2, 12},
        {"no symbols", {0, 0}, 0, std::nullopt},
        {"nothing", {}, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_code_table::shortcutKeyCodeForKeysyms(c.keysyms, c.group), c.keyCode) << c.name;
}

TEST(X11EventPoster, AnInputMethodIsConfiguredThroughTheEnvironment)
{
    struct Case {
        QString xmodifiers;
        QString gtk;
        QString qt;
        bool inputMethod;
    };
    const std::vector<Case> cases{
        {{}, {}, {}, false},         {"@im=none", "none", "", false},    {"@im=", {}, {}, false},
        {"@im=fcitx", {}, {}, true}, {"@im=ibus@other=x", {}, {}, true}, {{}, "ibus", {}, true},
        {{}, {}, "fcitx", true},     {{}, " NONE ", {}, false},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        if (!c.xmodifiers.isNull()) environment.insert("XMODIFIERS", c.xmodifiers);
        if (!c.gtk.isNull()) environment.insert("GTK_IM_MODULE", c.gtk);
        if (!c.qt.isNull()) environment.insert("QT_IM_MODULE", c.qt);
        EXPECT_EQ(X11EventPoster::inputMethodConfigured(environment), c.inputMethod)
            << c.xmodifiers.toStdString() << "|" << c.gtk.toStdString() << "|" << c.qt.toStdString();
    }
}

} // namespace tulvo::key_code_table_test
