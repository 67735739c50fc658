#include "shell/PanelShortcutRouter.h"

#include "platform/SyntheticEvents.h"

#include <array>
#include <utility>

namespace tulvo {

namespace {

using Kind = PanelShortcutAction::Kind;

constexpr std::array<std::pair<std::uint16_t, int>, 9> kTopRowDigits{
    {{18, 1}, {19, 2}, {20, 3}, {21, 4}, {23, 5}, {22, 6}, {26, 7}, {28, 8}, {25, 9}}};

constexpr std::array<const char*, 12> kKindNames{
    "cycleTab",    "moveSelection", "extendSelection", "scrollListPage", "caretOrSelection", "caretOrEdge",
    "passThrough", "focusSearch",   "selectFirst",     "selectLast",     "scrollListToTop",  "command"};

// The shortcuts of Ctrl+1 ... Ctrl+9, by digit.
constexpr std::array<const char*, 10> kDigitShortcuts{"",       "Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4",
                                                      "Ctrl+5", "Ctrl+6", "Ctrl+7", "Ctrl+8", "Ctrl+9"};

QString payloadBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString PanelShortcutAction::description() const
{
    const QString name = QString::fromLatin1(kKindNames[static_cast<std::size_t>(kind)]);
    switch (kind) {
    case Kind::cycleTab: return name + QStringLiteral("(reverse: %1)").arg(payloadBool(flag));
    case Kind::moveSelection:
        return name + QStringLiteral("(delta: %1, wrap: %2)").arg(delta).arg(payloadBool(flag));
    case Kind::extendSelection:
    case Kind::caretOrSelection: return name + QStringLiteral("(delta: %1)").arg(delta);
    case Kind::scrollListPage: return name + QStringLiteral("(up: %1)").arg(payloadBool(flag));
    case Kind::caretOrEdge: return name + QStringLiteral("(toStart: %1)").arg(payloadBool(flag));
    case Kind::command:
        // The Return line of the log keeps naming what Return does, as it always has.
        if (shortcut == u"Return") return QStringLiteral("paste(plainText: false)");
        if (shortcut == u"Ctrl+Return") return QStringLiteral("paste(plainText: true)");
        if (shortcut == u"Shift+Return") return QStringLiteral("startPasteQueue");
        return name + QStringLiteral("(%1)").arg(shortcut);
    default: return name;
    }
}

namespace panel_shortcut_router {

std::optional<int> commandNumberShortcut(const PanelKeyPress& key)
{
    if (key.characters) {
        QString text = *key.characters;
        if (text.startsWith(u'+')) text.remove(0, 1);
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (ok && !text.isEmpty() && text.front() != u'+' && value >= 1 && value <= 9) return value;
    }
    for (const auto& [code, digit] : kTopRowDigits) {
        if (code == key.keyCode) return digit;
    }
    return std::nullopt;
}

PanelShortcutAction action(const PanelKeyPress& key, const PanelKeyContext& context)
{
    const bool command = (key.flags & KeyFlags::command) != 0;
    const bool shift = (key.flags & KeyFlags::shift) != 0;
    const bool control = (key.flags & KeyFlags::control) != 0;
    const std::optional<QString> exact = key.characters;
    const std::optional<QString> lower = exact ? std::optional<QString>(exact->toLower()) : std::nullopt;
    const auto is = [&](const char* text) { return lower && *lower == QLatin1String(text); };
    const bool plainOrEmpty = !context.textInputActive || context.searchQueryEmpty;
    const std::uint16_t code = key.keyCode;
    using A = PanelShortcutAction;

    if (command && is("q")) return A::command("Ctrl+Q");
    if (command && is("l")) return A::command("Ctrl+L");
    if (context.settingsIsKey) return A::of(Kind::passThrough);
    const bool controlOnly = control && !command;
    if (controlOnly && is("h")) return A::command("Meta+H");
    if (command && exact && *exact == QLatin1String(",")) return A::command("Ctrl+,");
    if (controlOnly) {
        const bool wrap = !context.horizontalNav;
        if (is("n")) return A::moveSelection(1, wrap);
        if (is("p")) return A::moveSelection(-1, wrap);
        if (is("f")) return A::caretOrSelection(1);
        if (is("b")) return A::caretOrSelection(-1);
        if (is("a")) return A::caretOrEdge(true);
        if (is("e")) return A::caretOrEdge(false);
        if (is("u")) return A::scrollListPage(true);
        if (is("d")) return A::scrollListPage(false);
        if (is("g")) return A::of(Kind::scrollListToTop);
    }
    if (command) {
        if (is("z")) return plainOrEmpty ? A::command("Ctrl+Z") : A::of(Kind::passThrough);
        if (is("f")) return A::of(Kind::focusSearch);
        if (is("s")) return A::command("Ctrl+S");
        if (is("c")) {
            return context.textInputActive && context.hasTextSelection ? A::of(Kind::passThrough)
                                                                       : A::command("Ctrl+C");
        }
        if (is("r")) return A::command("Ctrl+R");
        if (is("k")) return A::command("Ctrl+K");
        if (is("e")) return A::command("Ctrl+E");
        if (shift && is("t")) return A::command("Ctrl+Shift+T");
        if (is("i")) return A::command("Ctrl+I");
        if (is("d")) return A::command("Ctrl+D");
        if (is("b")) return A::command("Ctrl+B");
        if (const auto digit = commandNumberShortcut(key))
            return A::command(kDigitShortcuts[static_cast<std::size_t>(*digit)]);
        if (code == KeyCodes::deleteBackward || code == panel_keys::forwardDelete) {
            return plainOrEmpty ? A::command("Ctrl+Backspace") : A::of(Kind::passThrough);
        }
        if (code == KeyCodes::leftArrow) return plainOrEmpty ? A::cycleTab(true) : A::of(Kind::passThrough);
        if (code == KeyCodes::rightArrow) return plainOrEmpty ? A::cycleTab(false) : A::of(Kind::passThrough);
        if (code == KeyCodes::downArrow) return A::of(Kind::selectLast);
        if (code == KeyCodes::upArrow) return A::of(Kind::selectFirst);
        if (shift && code == panel_keys::leftBracket) return A::cycleTab(true);
        if (shift && code == panel_keys::rightBracket) return A::cycleTab(false);
    }
    if (context.horizontalNav) {
        switch (code) {
        case KeyCodes::leftArrow:
            return shift && context.searchQueryEmpty ? A::extendSelection(-1) : A::caretOrSelection(-1);
        case KeyCodes::rightArrow:
            return shift && context.searchQueryEmpty ? A::extendSelection(1) : A::caretOrSelection(1);
        case KeyCodes::downArrow: return shift ? A::extendSelection(1) : A::moveSelection(1, false);
        case KeyCodes::upArrow: return shift ? A::extendSelection(-1) : A::moveSelection(-1, false);
        default: break;
        }
    }
    switch (code) {
    case KeyCodes::returnKey:
    case KeyCodes::keypadEnter:
        if (shift && !command) return A::command("Shift+Return");
        return A::command(command ? "Ctrl+Return" : "Return");
    case KeyCodes::tab: return A::cycleTab(shift);
    case KeyCodes::escape: return A::command("Esc");
    case KeyCodes::home: return A::of(Kind::selectFirst);
    case KeyCodes::end: return A::of(Kind::selectLast);
    case KeyCodes::downArrow: return shift ? A::extendSelection(1) : A::moveSelection(1, true);
    case KeyCodes::upArrow: return shift ? A::extendSelection(-1) : A::moveSelection(-1, true);
    default: return A::of(Kind::passThrough);
    }
}

} // namespace panel_shortcut_router

} // namespace tulvo
