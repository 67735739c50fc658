#include "panel/PanelShortcutsReference.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace tulvo {

namespace {

struct ShortcutRow {
    const char16_t* id;
    const char16_t* keys;
};

// The rows whose action pastes into the application in front.
constexpr std::array<QStringView, 4> kLandsInAnotherApp{u"paste", u"paste-plain", u"quick", u"list-paste"};

PanelShortcutsReference::Group shortcutGroup(const Localizer& texts, const BuildTarget& target,
                                             const char16_t* id, const std::vector<ShortcutRow>& rows)
{
    PanelShortcutsReference::Group result;
    result.id = QString::fromUtf16(id);
    result.title = texts.text(QStringLiteral("sc.group.") + result.id);
    result.items.reserve(rows.size());
    for (const ShortcutRow& row : rows) {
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

std::vector<PanelShortcutsReference::Group> PanelShortcutsReference::inPanelGroups(const Localizer& texts,
                                                                                   const BuildTarget& target)
{
    return {
        shortcutGroup(texts, target, u"paste", pasteRows(target)),
        shortcutGroup(texts, target, u"clip", clipRows(target)),
        shortcutGroup(texts, target, u"navigation",
                      {{u"move", u"↑ ↓"},
                       {u"jump", u"Ctrl+↑ / Ctrl+↓"},
                       {u"tabs", u"Tab / Shift+Tab"},
                       {u"scroll-page", u"Super+U / Super+D"},
                       {u"scroll-top", u"Super+G"}}),
        shortcutGroup(texts, target, u"search", {{u"focus-search", u"Ctrl+F"}, {u"type-search", u"Type"}}),
        shortcutGroup(texts, target, u"pointer",
                      {{u"list-paste", u"Click"},
                       {u"list-copy", u"Right-click"},
                       {u"preview-copy", u"⋯"},
                       {u"live-text-copy", u"Ctrl+C"},
                       {u"keep-open", u"Toolbar"}}),
        shortcutGroup(texts, target, u"window",
                      {{u"settings", u"Ctrl+,"},
                       {u"toggle-stickers", u"Super+H"},
                       {u"close", u"Esc"},
                       {u"quit", u"Ctrl+Q"}}),
    };
}

} // namespace tulvo
