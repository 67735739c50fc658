#include "shell/PanelShortcutRouter.h"

#include "platform/SyntheticEvents.h"

#include <array>
#include <utility>

namespace tulvo {

namespace {

using Kind = PanelShortcutAction::Kind;

constexpr std::array<std::pair<std::uint16_t, int>, 9> kTopRowDigits{
    {{18, 1}, {19, 2}, {20, 3}, {21, 4}, {23, 5}, {22, 6}, {26, 7}, {28, 8}, {25, 9}}};

constexpr std::array<const char*, 30> kKindNames{"cycleTab",        "moveSelection",     "extendSelection",
                                                 "scrollListPage",  "caretOrSelection",  "caretOrEdge",
                                                 "paste",           "pasteShortcut",     "passThrough",
                                                 "close",           "focusSearch",       "undoDelete",
                                                 "toggleSnippet",   "selectFirst",       "selectLast",
                                                 "scrollListToTop", "startPasteQueue",   "deleteClip",
                                                 "copyClip",        "renameSelected",    "editAbbreviation",
                                                 "quickLook",       "saveToFile",        "togglePreview",
                                                 "openSettings",    "toggleDisplayMode", "toggleAllStickers",
                                                 "modifySelected",  "translateSelected", "quit"};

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
    case Kind::paste: return name + QStringLiteral("(plainText: %1)").arg(payloadBool(flag));
    case Kind::pasteShortcut: return name + QStringLiteral("(%1)").arg(delta);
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

    if (command && is("q")) return A::of(Kind::quit);
    if (command && is("l")) return A::of(Kind::toggleDisplayMode);
    if (context.settingsIsKey) return A::of(Kind::passThrough);
    const bool controlOnly = control && !command;
    if (controlOnly && is("h")) return A::of(Kind::toggleAllStickers);
    if (command && exact && *exact == QLatin1String(",")) return A::of(Kind::openSettings);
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
        if (is("z")) return A::of(plainOrEmpty ? Kind::undoDelete : Kind::passThrough);
        if (is("f")) return A::of(Kind::focusSearch);
        if (is("s")) return A::of(Kind::toggleSnippet);
        if (is("c")) {
            return A::of(context.textInputActive && context.hasTextSelection ? Kind::passThrough
                                                                             : Kind::copyClip);
        }
        if (is("r")) return A::of(Kind::renameSelected);
        if (is("k")) return A::of(Kind::editAbbreviation);
        if (is("e")) return A::of(Kind::modifySelected);
        if (shift && is("t")) return A::of(Kind::translateSelected);
        if (is("i")) return A::of(Kind::quickLook);
        if (is("d")) return A::of(Kind::saveToFile);
        if (is("b")) return A::of(Kind::togglePreview);
        if (const auto digit = commandNumberShortcut(key)) return A::pasteShortcut(*digit);
        if (code == KeyCodes::deleteBackward || code == panel_keys::forwardDelete) {
            return A::of(plainOrEmpty ? Kind::deleteClip : Kind::passThrough);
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
    case KeyCodes::keypadEnter: return shift && !command ? A::of(Kind::startPasteQueue) : A::paste(command);
    case KeyCodes::tab: return A::cycleTab(shift);
    case KeyCodes::escape: return A::of(Kind::close);
    case KeyCodes::home: return A::of(Kind::selectFirst);
    case KeyCodes::end: return A::of(Kind::selectLast);
    case KeyCodes::downArrow: return shift ? A::extendSelection(1) : A::moveSelection(1, true);
    case KeyCodes::upArrow: return shift ? A::extendSelection(-1) : A::moveSelection(-1, true);
    default: return A::of(Kind::passThrough);
    }
}

} // namespace panel_shortcut_router

} // namespace tulvo
