#include "shell/PanelShortcutRouter.h"
#include "platform/SyntheticEvents.h"
#include "shell/PanelKeyTranslation.h"

#include <gtest/gtest.h>

#include <string>

namespace tulvo::router_testing {

using A = PanelShortcutAction;
using K = PanelShortcutAction::Kind;
constexpr auto cmd = KeyFlags::command;
constexpr auto shift = KeyFlags::shift;
constexpr auto ctl = KeyFlags::control;
constexpr auto opt = KeyFlags::option;

PanelKeyPress chars(const char* text, std::uint64_t flags = 0, std::uint16_t code = 0)
{
    return {code, QString::fromUtf8(text), flags};
}
PanelKeyPress keyCode(std::uint16_t code, std::uint64_t flags = 0)
{
    return {code, std::nullopt, flags};
}

PanelKeyContext plain()
{
    return {};
}
PanelKeyContext settingsKey()
{
    PanelKeyContext c;
    c.settingsIsKey = true;
    return c;
}
// Typing in a search field that holds text.
PanelKeyContext typing(bool selection = false)
{
    PanelKeyContext c;
    c.textInputActive = true;
    c.searchQueryEmpty = false;
    c.hasTextSelection = selection;
    return c;
}
PanelKeyContext bar(bool searchEmpty = true)
{
    PanelKeyContext c;
    c.horizontalNav = true;
    c.searchQueryEmpty = searchEmpty;
    c.textInputActive = !searchEmpty;
    return c;
}

TEST(PanelShortcutRouterTest, EveryRule)
{
    struct Case {
        std::string name;
        PanelKeyPress key;
        PanelKeyContext context;
        PanelShortcutAction expected;
    };
    const std::vector<Case> cases{
        {"Cmd-Q quits", chars("q", cmd), plain(), A::command("Ctrl+Q")},
        {"Cmd-Q with the settings key", chars("q", cmd), settingsKey(), A::command("Ctrl+Q")},
        {"Cmd-L with the settings key", chars("l", cmd), settingsKey(), A::command("Ctrl+L")},
        {"any other key with the settings key", keyCode(KeyCodes::returnKey), settingsKey(),
         A::of(K::passThrough)},
        {"Cmd-F with the settings key", chars("f", cmd), settingsKey(), A::of(K::passThrough)},
        {"Ctrl-H", chars("h", ctl), plain(), A::command("Meta+H")},
        {"Cmd-Ctrl-H is not Ctrl-H", chars("h", cmd | ctl), plain(), A::of(K::passThrough)},
        {"Cmd-comma", chars(",", cmd), plain(), A::command("Ctrl+,")},
        {"Cmd-Shift-comma types <", chars("<", cmd | shift), plain(), A::of(K::passThrough)},
        {"Ctrl-N in a window wraps", chars("n", ctl), plain(), A::moveSelection(1, true)},
        {"Ctrl-N in a bar does not wrap", chars("n", ctl), bar(), A::moveSelection(1, false)},
        {"Ctrl-P", chars("p", ctl), plain(), A::moveSelection(-1, true)},
        {"Ctrl-F", chars("f", ctl), plain(), A::caretOrSelection(1)},
        {"Ctrl-B", chars("b", ctl), plain(), A::caretOrSelection(-1)},
        {"Ctrl-A", chars("a", ctl), plain(), A::caretOrEdge(true)},
        {"Ctrl-E", chars("e", ctl), plain(), A::caretOrEdge(false)},
        {"Ctrl-U", chars("u", ctl), plain(), A::scrollListPage(true)},
        {"Ctrl-D", chars("d", ctl), plain(), A::scrollListPage(false)},
        {"Ctrl-G", chars("g", ctl), plain(), A::of(K::scrollListToTop)},
        {"Cmd-Z with no text input", chars("z", cmd), plain(), A::command("Ctrl+Z")},
        {"Cmd-Z typing in a non-empty search", chars("z", cmd), typing(), A::of(K::passThrough)},
        {"Cmd-F", chars("f", cmd), plain(), A::of(K::focusSearch)},
        {"Cmd-Option-F: Option neither matches nor blocks", chars("f", cmd | opt), plain(),
         A::of(K::focusSearch)},
        {"Cmd-S", chars("s", cmd), plain(), A::command("Ctrl+S")},
        {"Cmd-C with selected text", chars("c", cmd), typing(true), A::of(K::passThrough)},
        {"Cmd-C with nothing selected", chars("c", cmd), typing(false), A::command("Ctrl+C")},
        {"Cmd-R", chars("r", cmd), plain(), A::command("Ctrl+R")},
        {"Cmd-K", chars("k", cmd), plain(), A::command("Ctrl+K")},
        {"Cmd-E", chars("e", cmd), plain(), A::command("Ctrl+E")},
        {"Cmd-Shift-T", chars("T", cmd | shift), plain(), A::command("Ctrl+Shift+T")},
        {"Cmd-T alone", chars("t", cmd), plain(), A::of(K::passThrough)},
        {"Cmd-I", chars("i", cmd), plain(), A::command("Ctrl+I")},
        {"Cmd-D", chars("d", cmd), plain(), A::command("Ctrl+D")},
        {"Cmd-B", chars("b", cmd), plain(), A::command("Ctrl+B")},
        {"Cmd-1", chars("1", cmd, 18), plain(), A::command("Ctrl+1")},
        {"Cmd-Shift-1 types !", chars("!", cmd | shift, 18), plain(), A::command("Ctrl+1")},
        {"Cmd-9 on a layout whose top row types letters", chars("\u00e7", cmd, 25), plain(),
         A::command("Ctrl+9")},
        {"Cmd-0", chars("0", cmd, 29), plain(), A::of(K::passThrough)},
        {"Cmd-Delete", keyCode(KeyCodes::deleteBackward, cmd), plain(), A::command("Ctrl+Backspace")},
        {"Cmd-Forward-Delete", keyCode(panel_keys::forwardDelete, cmd), plain(),
         A::command("Ctrl+Backspace")},
        {"Cmd-Delete while typing", keyCode(KeyCodes::deleteBackward, cmd), typing(), A::of(K::passThrough)},
        {"Cmd-Left", keyCode(KeyCodes::leftArrow, cmd), plain(), A::cycleTab(true)},
        {"Cmd-Right", keyCode(KeyCodes::rightArrow, cmd), plain(), A::cycleTab(false)},
        {"Cmd-Right while typing", keyCode(KeyCodes::rightArrow, cmd), typing(), A::of(K::passThrough)},
        {"Cmd-Down", keyCode(KeyCodes::downArrow, cmd), typing(), A::of(K::selectLast)},
        {"Cmd-Up", keyCode(KeyCodes::upArrow, cmd), plain(), A::of(K::selectFirst)},
        {"Cmd-Shift-[", chars("{", cmd | shift, panel_keys::leftBracket), plain(), A::cycleTab(true)},
        {"Cmd-Shift-]", chars("}", cmd | shift, panel_keys::rightBracket), plain(), A::cycleTab(false)},
        {"Left in a bar", keyCode(KeyCodes::leftArrow), bar(), A::caretOrSelection(-1)},
        {"Shift-Left in a bar, empty search", keyCode(KeyCodes::leftArrow, shift), bar(),
         A::extendSelection(-1)},
        {"Shift-Left in a bar with search text", keyCode(KeyCodes::leftArrow, shift), bar(false),
         A::caretOrSelection(-1)},
        {"Shift-Right in a bar", keyCode(KeyCodes::rightArrow, shift), bar(), A::extendSelection(1)},
        {"Down in a bar", keyCode(KeyCodes::downArrow), bar(), A::moveSelection(1, false)},
        {"Shift-Up in a bar", keyCode(KeyCodes::upArrow, shift), bar(), A::extendSelection(-1)},
        {"Left in a window", keyCode(KeyCodes::leftArrow), plain(), A::of(K::passThrough)},
        {"Return", keyCode(KeyCodes::returnKey), plain(), A::command("Return")},
        {"keypad Enter", keyCode(KeyCodes::keypadEnter), plain(), A::command("Return")},
        {"Cmd-Return", keyCode(KeyCodes::returnKey, cmd), plain(), A::command("Ctrl+Return")},
        {"Shift-Cmd-Return", keyCode(KeyCodes::returnKey, cmd | shift), plain(), A::command("Ctrl+Return")},
        {"Shift-Return", keyCode(KeyCodes::returnKey, shift), plain(), A::command("Shift+Return")},
        {"Tab", keyCode(KeyCodes::tab), plain(), A::cycleTab(false)},
        {"Shift-Tab", keyCode(KeyCodes::tab, shift), plain(), A::cycleTab(true)},
        {"Escape", keyCode(KeyCodes::escape), typing(), A::command("Esc")},
        {"Home", keyCode(KeyCodes::home), plain(), A::of(K::selectFirst)},
        {"End", keyCode(KeyCodes::end), plain(), A::of(K::selectLast)},
        {"Down in a window wraps", keyCode(KeyCodes::downArrow), plain(), A::moveSelection(1, true)},
        {"Option-Down still moves", keyCode(KeyCodes::downArrow, opt), plain(), A::moveSelection(1, true)},
        {"Shift-Down", keyCode(KeyCodes::downArrow, shift), plain(), A::extendSelection(1)},
        {"Up", keyCode(KeyCodes::upArrow), plain(), A::moveSelection(-1, true)},
        {"Page Up", keyCode(KeyCodes::pageUp), plain(), A::of(K::passThrough)},
        {"Page Down", keyCode(KeyCodes::pageDown), plain(), A::of(K::passThrough)},
        {"a letter", chars("x"), plain(), A::of(K::passThrough)},
        {"a dead key with Command", keyCode(0, cmd), plain(), A::of(K::passThrough)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panel_shortcut_router::action(c.key, c.context), c.expected)
            << c.name << ": " << panel_shortcut_router::action(c.key, c.context).description().toStdString();
    }
}

TEST(PanelShortcutRouterTest, DescriptionsNameTheCaseAndPayload)
{
    EXPECT_EQ(A::command("Ctrl+S").description(), QStringLiteral("command(Ctrl+S)"));
    // The Return keys are logged by what they do.
    EXPECT_EQ(A::command("Return").description(), QStringLiteral("paste(plainText: false)"));
    EXPECT_EQ(A::command("Ctrl+Return").description(), QStringLiteral("paste(plainText: true)"));
    EXPECT_EQ(A::command("Shift+Return").description(), QStringLiteral("startPasteQueue"));
    EXPECT_EQ(A::moveSelection(-1, true).description(),
              QStringLiteral("moveSelection(delta: -1, wrap: true)"));
    EXPECT_EQ(A::of(K::selectFirst).description(), QStringLiteral("selectFirst"));
}

TEST(PanelShortcutRouterTest, QtKeysTranslateToTheBindingVocabulary)
{
    using panel_key_translation::translate;
    // Ctrl is Command, Super is Control; Qt names letters in upper case.
    const PanelKeyPress ctrlShiftT = translate(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, 28);
    EXPECT_EQ(ctrlShiftT.flags, cmd | shift);
    EXPECT_EQ(ctrlShiftT.characters, QStringLiteral("T"));
    EXPECT_EQ(panel_shortcut_router::action(ctrlShiftT, plain()), A::command("Ctrl+Shift+T"));
    const PanelKeyPress superN = translate(Qt::Key_N, Qt::MetaModifier, 57);
    EXPECT_EQ(superN.flags, ctl);
    EXPECT_EQ(panel_shortcut_router::action(superN, plain()), A::moveSelection(1, true));
    // Ctrl-Shift-1 types "!" but is the 1 key (X key code 10).
    EXPECT_EQ(panel_shortcut_router::action(
                  translate(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10), plain()),
              A::command("Ctrl+1"));
    EXPECT_EQ(panel_shortcut_router::action(
                  translate(Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier, 34), plain()),
              A::cycleTab(true));
    EXPECT_EQ(translate(Qt::Key_Enter, Qt::KeypadModifier, 104).keyCode, KeyCodes::keypadEnter);
    EXPECT_EQ(translate(Qt::Key_Backtab, Qt::ShiftModifier, 23).keyCode, KeyCodes::tab);
    EXPECT_EQ(translate(Qt::Key_Escape, Qt::NoModifier, 9).characters, std::nullopt);
    EXPECT_EQ(translate(Qt::Key_Comma, Qt::ControlModifier, 59).characters, QStringLiteral(","));
}

} // namespace tulvo::router_testing
