#include "panelsettings/PanelSettingsPages.h"

#include "localization/Localization.h"
#include "localization/Localizer.h"
#include "panel/PanelShortcutsReference.h"
#include "panelsettings/InPanelShortcutList.h"
#include "panelsettings/SettingsClipboardPage.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsSearchIndex.h"
#include "settingswindow/SettingsWindowDeps.h"

namespace tulvo {

namespace {

using A = SettingsAnchor;
using T = ClipboardSubTab;

SettingsTarget clip(ClipboardSubTab tab, std::optional<SettingsAnchor> anchor = std::nullopt)
{
    return {SettingsSection::clipboard, tab, std::nullopt, anchor, std::nullopt};
}

std::vector<SettingsSearchRow> clipboardSearchRows()
{
    return {
        {u"panel.displayMode",
         {u"panel.displayMode.desc"},
         u"window bar dock docked 窗口 贴边 停靠 面板 显示 布局 layout ctrl+l",
         clip(T::panel, A::panelWindow)},
        {u"panel.edge",
         {u"panel.edge.desc"},
         u"edge top bottom 边缘 顶部 底部",
         clip(T::panel, A::panelWindow)},
        {u"window.openPosition",
         {u"window.openPosition.desc"},
         u"position mouse screen 位置 鼠标 屏幕",
         clip(T::panel, A::panelWindow)},
        {u"general.showPreview",
         {u"general.showPreview.desc"},
         u"preview 预览 右侧 ctrl+b 面板",
         clip(T::panel, A::panelWindow)},
        {u"general.returnToTop",
         {u"general.returnToTop.desc"},
         u"top scroll reset 顶部 滚动 回到",
         clip(T::panel, A::panelBehavior)},
        {u"categories.title",
         {u"categories.desc"},
         u"category categories tab 分类 标签",
         clip(T::categories)},
        {u"categories.add", {}, u"category new add 分类 新建 添加", clip(T::categories)},
    };
}

SettingsPageContribution clipboardSection(ClipboardSettingsRequests& requests)
{
    return {
        .section = SettingsSection::clipboard,
        .page = [&requests](SettingsRootView& owner, SettingsSection) -> QWidget* {
            SettingsWindowDeps& deps = owner.deps();
            return new SettingsClipboardPage(SettingsClipboardPageDeps{
                .settings = deps.settings,
                .texts = deps.localization,
                .navigator = owner.navigator(),
                .mainQueue = deps.mainQueue,
                .target = deps.target,
                .requests = requests,
                .root = &owner,
            });
        },
        .searchRows = clipboardSearchRows(),
        .placeOffered =
            [&requests](const SettingsTarget& target) {
                return clipboardPlaceOffered(requests, target.clipboardSubTab);
            },
    };
}

// One entry per key of the panel, found by its title, detail, keys and group.
std::vector<SettingsSearchEntry> inPanelShortcutEntries(const Localizer& texts,
                                                        const SettingsSearchScope& scope)
{
    std::vector<SettingsSearchEntry> entries;
    if (scope.sectionShown && !scope.sectionShown(SettingsSection::shortcuts)) return entries;
    const SettingsTarget inPanel{SettingsSection::shortcuts, std::nullopt, std::nullopt, A::shortcutsInPanel,
                                 std::nullopt};
    for (const auto& group : PanelShortcutsReference::inPanelGroups(texts, scope.target, scope.commands)) {
        for (const auto& item : group.items) {
            const QString keywords = QStringList{item.title, item.detail.value_or(QString()), item.keys,
                                                 group.title, QStringLiteral("shortcut 快捷键")}
                                         .join(u' ');
            entries.push_back(SettingsSearchEntry::plain(item.title, keywords, inPanel));
        }
    }
    return entries;
}

SettingsPageContribution inPanelShortcuts()
{
    return {
        .section = SettingsSection::shortcuts,
        .group =
            [](SettingsRootView& owner, QWidget* parent) {
                const SettingsWindowDeps& deps = owner.deps();
                const Localizer& texts = deps.localization;
                auto* group = new SettingsGroupView(texts.string(QStringLiteral("shortcuts.inPanel.title")),
                                                    texts.string(QStringLiteral("shortcuts.inPanel.desc")),
                                                    A::shortcutsInPanel, &owner.navigator(), parent);
                auto* list = new InPanelShortcutList(
                    PanelShortcutsReference::inPanelGroups(texts, deps.target, deps.commands));
                list->setAccessibleName(texts.string(QStringLiteral("shortcuts.inPanel.title")));
                group->addRow(SettingsRow::content(list));
                return group;
            },
        .searchRows = {{u"shortcuts.inPanel.title",
                        {u"shortcuts.inPanel.desc"},
                        u"shortcut keys panel 快捷键 面板 按键",
                        {SettingsSection::shortcuts, std::nullopt, std::nullopt, A::shortcutsInPanel,
                         std::nullopt}}},
        .moreEntries = &inPanelShortcutEntries,
    };
}

} // namespace

std::vector<SettingsPageContribution> panelSettingsPages(ClipboardSettingsRequests* requests)
{
    std::vector<SettingsPageContribution> pages;
    if (requests) pages.push_back(clipboardSection(*requests));
    pages.push_back(inPanelShortcuts());
    return pages;
}

} // namespace tulvo
