#pragma once

// One thing a user can ask the program to do, as one object: the tray row, the menu item, the button
// and the key that offer it all show and run this same object, the way a QAction is shared by the
// menus and toolbars that hold it.
//
// A command belongs to the feature of the module that registered it (CommandRegistry): when that
// module is not built or not started, the command does not exist, so no menu, bar, key filter or
// global shortcut can offer it. What a command acts on (the selected clips, the capture on screen)
// is its owner's state at the moment it runs, as with QAction::triggered.
//
// Main thread.

#include "core/Features.h"
#include "core/NameTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo {

// Where a command's keys are heard. A key means one command in one scope; the same key may mean
// another command in another scope (Ctrl+C copies a clip in the panel and a capture in the editor).
enum class CommandScope : std::uint8_t {
    // Grabbed from the desktop: the key works whatever application is in front.
    global,
    // The tray menu (no keys of its own: the global ones are shown beside its rows).
    tray,
    // The floating panel and its list of clips.
    panel,
    // The selection overlay of a screen capture.
    overlay,
    // The annotation editor.
    editor,
    // The card a capture leaves on screen.
    captureCard,
};

inline constexpr auto kCommandScopeNames = makeNameTable<CommandScope>({
    {CommandScope::global, u"global"},
    {CommandScope::tray, u"tray"},
    {CommandScope::panel, u"panel"},
    {CommandScope::overlay, u"overlay"},
    {CommandScope::editor, u"editor"},
    {CommandScope::captureCard, u"captureCard"},
});
constexpr const auto& nameTable(std::type_identity<CommandScope>)
{
    return kCommandScopeNames;
}

struct Command {
    // Unique among the registered commands: "<area>.<verb>", e.g. "panel.copyClip", "capture.region".
    QString id;
    CommandScope scope = CommandScope::panel;
    // The feature whose module answers it.
    Feature feature = Feature::quickLook;
    // The text key of its label (localization), and a symbol name of the program's symbol set (empty:
    // no image).
    QString labelKey;
    QString symbol;
    // The text key of its label on a bar's button, where shorter than the menu's (as QAction's
    // iconText); empty: the label key.
    QString buttonLabelKey;
    // For a toggling command whose image shows the state instead of a check mark (a filled star):
    // the symbol while checked(); empty: the symbol, with a check mark while checked.
    QString checkedSymbol;
    // The key it answers to unless the user picked another, in QKeySequence's portable text
    // ("Ctrl+Shift+C"); empty: none. Global shortcuts the user sets are kept by the settings; this is
    // the one shown and used for the others.
    QString defaultShortcut;

    // Runs it. Required: a command nobody answers is not registered.
    std::function<void()> run;
    // Whether it can run now (a greyed menu item, a key that passes through); empty: always.
    std::function<bool()> enabled;
    // For a command that toggles a state (pausing, collecting a queue): whether the state is on now;
    // empty: the command does not toggle.
    std::function<bool()> checked;
    // The label with its arguments filled in, where it changes with the state ("Paste Queue (3)");
    // empty: the label key's text as it stands.
    std::function<QString()> title;

    bool isEnabled() const { return !enabled || enabled(); }
    bool isCheckable() const { return static_cast<bool>(checked); }
    bool isChecked() const { return checked && checked(); }
};

} // namespace tulvo
