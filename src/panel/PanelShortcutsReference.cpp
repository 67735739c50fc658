#include "panel/PanelShortcutsReference.h"

#include "core/CommandRegistry.h"
#include "panel/PanelCommands.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace tulvo {

namespace {

struct ShortcutRow {
    const char16_t* id;
    const char16_t* keys;
};

// The command each row's key runs; rows of navigation, searching and the pointer have none.
QStringView rowCommand(QStringView row)
{
    static const std::pair<QStringView, QStringView> commands[] = {
        {u"paste", panel_command::paste},
        {u"paste-plain", panel_command::pasteAsText},
        {u"paste-queue", panel_command::startPasteQueue},
        {u"quick", u"panel.pasteItem1"},
        {u"quick-look", panel_command::quickLook},
        {u"snippet", panel_command::toggleSnippet},
        {u"rename", panel_command::rename},
        {u"abbreviation", panel_command::editAbbreviation},
        {u"save", panel_command::save},
        {u"translate", panel_command::translate},
        {u"delete", panel_command::deleteClips},
        {u"undo", panel_command::undoDelete},
        {u"settings", panel_command::openSettings},
        {u"toggle-stickers", panel_command::toggleAllPins},
        {u"close", panel_command::close},
        {u"quit", panel_command::quit},
    };
    for (const auto& [id, command] : commands)
        if (id == row) return command;
    return {};
}

// The rows whose action pastes into the application in front.
constexpr std::array<QStringView, 4> kLandsInAnotherApp{u"paste", u"paste-plain", u"quick", u"list-paste"};

PanelShortcutsReference::Group shortcutGroup(const Localizer& texts, const BuildTarget& target,
                                             const CommandRegistry* commands, const char16_t* id,
                                             const std::vector<ShortcutRow>& rows)
{
    PanelShortcutsReference::Group result;
    result.id = QString::fromUtf16(id);
    result.title = texts.text(QStringLiteral("sc.group.") + result.id);
    result.items.reserve(rows.size());
    for (const ShortcutRow& row : rows) {
        if (!PanelShortcutsReference::offersRow(row.id, commands)) continue;
        PanelShortcutsReference::Item item;
        item.id = QString::fromUtf16(row.id);
        item.title = texts.text(QStringLiteral("sc.%1.title").arg(item.id));
        item.keys = QString::fromUtf16(row.keys);
        item.detail = texts.text(PanelShortcutsReference::detailKey(item.id, target));
        result.items.push_back(std::move(item));
    }
    return result;
}

std::vector<ShortcutRow> pasteRows(const BuildTarget& target)
{
    std::vector<ShortcutRow> rows{{u"paste", u"Return"}, {u"paste-plain", u"Ctrl+Return"}};
    if (target.pasteQueueEnabled()) rows.push_back({u"paste-queue", u"Shift+Return"});
    rows.push_back({u"quick", u"Ctrl+1 – Ctrl+9"});
    return rows;
}

std::vector<ShortcutRow> clipRows(const BuildTarget& target)
{
    std::vector<ShortcutRow> rows{
        {u"quick-look", u"Ctrl+I"}, {u"snippet", u"Ctrl+S"}, {u"rename", u"Ctrl+R"}};
    if (target.textExpansionEnabled()) rows.push_back({u"abbreviation", u"Ctrl+K"});
    rows.insert(rows.end(), {{u"save", u"Ctrl+D"},
                             {u"translate", u"Ctrl+Shift+T"},
                             {u"delete", u"Ctrl+Backspace / Ctrl+Delete"},
                             {u"undo", u"Ctrl+Z"}});
    return rows;
}

} // namespace

QString PanelShortcutsReference::detailKey(QStringView id, const BuildTarget& target)
{
    const bool manual = !target.postEventPasteEnabled() &&
                        std::ranges::find(kLandsInAnotherApp, id) != kLandsInAnotherApp.end();
    return QStringLiteral("sc.") + id.toString() +
           (manual ? QStringLiteral(".detail.manual") : QStringLiteral(".detail"));
}

bool PanelShortcutsReference::offersRow(QStringView id, const CommandRegistry* commands)
{
    const QStringView command = rowCommand(id);
    return !commands || command.isEmpty() || commands->contains(command);
}

std::vector<PanelShortcutsReference::Group>
PanelShortcutsReference::inPanelGroups(const Localizer& texts, const BuildTarget& target,
                                       const CommandRegistry* commands)
{
    return {
        shortcutGroup(texts, target, commands, u"paste", pasteRows(target)),
        shortcutGroup(texts, target, commands, u"clip", clipRows(target)),
        shortcutGroup(texts, target, commands, u"navigation",
                      {{u"move", u"↑ ↓"},
                       {u"jump", u"Ctrl+↑ / Ctrl+↓"},
                       {u"tabs", u"Tab / Shift+Tab"},
                       {u"scroll-page", u"Super+U / Super+D"},
                       {u"scroll-top", u"Super+G"}}),
        shortcutGroup(texts, target, commands, u"search",
                      {{u"focus-search", u"Ctrl+F"}, {u"type-search", u"Type"}}),
        shortcutGroup(texts, target, commands, u"pointer",
                      {{u"list-paste", u"Click"},
                       {u"list-copy", u"Right-click"},
                       {u"preview-copy", u"⋯"},
                       {u"live-text-copy", u"Ctrl+C"},
                       {u"keep-open", u"Toolbar"}}),
        shortcutGroup(texts, target, commands, u"window",
                      {{u"settings", u"Ctrl+,"},
                       {u"toggle-stickers", u"Super+H"},
                       {u"close", u"Esc"},
                       {u"quit", u"Ctrl+Q"}}),
    };
}

} // namespace tulvo
