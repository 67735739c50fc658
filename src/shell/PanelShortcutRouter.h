#pragma once

// What a key press in the clipboard panel means: a pure function of the key and five facts about
// the moment, answering one PanelShortcutAction. It changes nothing; the panel's key filter gathers
// the facts, asks, and carries the action out. Its rules are the whole of the panel's keyboard
// vocabulary: the keys that move the selection, the caret and the tabs are handled as keys; every
// other key it names is a command's shortcut, in the portable text the command is registered with
// ("Ctrl+S"), which the key filter runs through the command registry.
//
// Keys use the vocabulary of stored bindings (SyntheticEvents.h): key codes of physical keys and the
// flags Command (Ctrl on this desktop), Shift, Control (Super) and Option (Alt). Rules look only at
// Command, Shift and Control; Option neither matches nor blocks one.

#include <QString>

#include <cstdint>
#include <optional>

namespace tulvo {

struct PanelKeyPress {
    std::uint16_t keyCode = 0;
    // What the key types without Command, Control and Option (Shift applied); none when it types
    // nothing (a dead key).
    std::optional<QString> characters;
    std::uint64_t flags = 0;
};

struct PanelShortcutAction {
    enum class Kind {
        cycleTab,         // flag: reverse
        moveSelection,    // delta, flag: wrap
        extendSelection,  // delta
        scrollListPage,   // flag: up
        caretOrSelection, // delta
        caretOrEdge,      // flag: toStart
        passThrough,
        focusSearch,
        selectFirst,
        selectLast,
        scrollListToTop,
        command, // shortcut: the panel command's key, e.g. "Ctrl+S"
    };
    Kind kind = Kind::passThrough;
    int delta = 0;
    bool flag = false;
    QString shortcut;

    bool operator==(const PanelShortcutAction&) const = default;

    static PanelShortcutAction of(Kind kind) { return {kind, 0, false, {}}; }
    static PanelShortcutAction cycleTab(bool reverse) { return {Kind::cycleTab, 0, reverse, {}}; }
    static PanelShortcutAction moveSelection(int delta, bool wrap)
    {
        return {Kind::moveSelection, delta, wrap, {}};
    }
    static PanelShortcutAction extendSelection(int delta)
    {
        return {Kind::extendSelection, delta, false, {}};
    }
    static PanelShortcutAction scrollListPage(bool up) { return {Kind::scrollListPage, 0, up, {}}; }
    static PanelShortcutAction caretOrSelection(int delta)
    {
        return {Kind::caretOrSelection, delta, false, {}};
    }
    static PanelShortcutAction caretOrEdge(bool toStart) { return {Kind::caretOrEdge, 0, toStart, {}}; }
    static PanelShortcutAction command(const char* shortcut)
    {
        return {Kind::command, 0, false, QString::fromLatin1(shortcut)};
    }

    // The case name with its payload, as in "command(Ctrl+S)", for the key log.
    QString description() const;
};

// The facts about the moment that the rules look at.
struct PanelKeyContext {
    // The settings window (or a window above it) has the keyboard.
    bool settingsIsKey = false;
    // A text field or text view has the keyboard.
    bool textInputActive = false;
    // The panel's search text, trimmed, is empty.
    bool searchQueryEmpty = true;
    // The focused text view has a non-empty selection.
    bool hasTextSelection = false;
    // The panel is a bar, laid out horizontally.
    bool horizontalNav = false;
};

namespace panel_keys {
// Physical keys the rules name besides those of SyntheticEvents.h.
inline constexpr std::uint16_t forwardDelete = 117;
inline constexpr std::uint16_t leftBracket = 33;
inline constexpr std::uint16_t rightBracket = 30;
} // namespace panel_keys

namespace panel_shortcut_router {

PanelShortcutAction action(const PanelKeyPress& key, const PanelKeyContext& context);
// The digit 1 to 9 of a Command-digit key, by what it types or else by the top-row key it is.
std::optional<int> commandNumberShortcut(const PanelKeyPress& key);

} // namespace panel_shortcut_router

} // namespace tulvo
