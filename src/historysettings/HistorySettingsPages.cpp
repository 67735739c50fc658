#include "historysettings/HistorySettingsPages.h"

#include "historysettings/HistorySettingsPage.h"
#include "historysettings/HistorySettingsRequests.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

namespace tulvo {

namespace {

using A = SettingsAnchor;
using T = ClipboardSubTab;

SettingsTarget clip(ClipboardSubTab tab, std::optional<SettingsAnchor> anchor = std::nullopt)
{
    return {SettingsSection::clipboard, tab, std::nullopt, anchor, std::nullopt};
}

std::vector<SettingsSearchRow> historySearchRows()
{
    return {
        {u"history.itemsToKeep",
         {},
         u"retention 保留 条数 数量 limit 上限 100 500 2000 无限",
         clip(T::history, A::historyRetention)},
        {u"history.keepFor",
         {},
         u"retention 保留 时长 天数 duration 7 30 90 永久 forever 过期",
         clip(T::history, A::historyRetention)},
        {u"history.import",
         {u"history.backup.desc"},
         u"backup 备份 导入 import restore 恢复 .tulvo",
         clip(T::history, A::historyBackup)},
        {u"history.export", {}, u"backup 备份 导出 export 保存 .tulvo", clip(T::history, A::historyBackup)},
        {u"privacy.excludedApps",
         {u"privacy.excludedApps.footer"},
         u"exclude 排除 blacklist whitelist 黑名单 白名单 应用 app 忽略 隐私",
         clip(T::history, A::historyExcluded)},
        {u"history.clear",
         {u"history.clear.desc"},
         u"clear delete erase 清除 清空 删除",
         clip(T::history, A::historyCleanup)},
    };
}

} // namespace

bool historyPlaceOffered(const HistorySettingsRequests& requests, const SettingsTarget& target)
{
    using Part = HistorySettingsPart;
    if (target.section != SettingsSection::clipboard || target.clipboardSubTab != ClipboardSubTab::history)
        return true;
    if (target.anchor == SettingsAnchor::historyBackup)
        return requests.offers(Part::historyImport) || requests.offers(Part::historyExport);
    if (target.anchor == SettingsAnchor::historyCleanup) return requests.offers(Part::historyCleanup);
    return true;
}

std::vector<SettingsPageContribution> historySettingsPages(HistorySettingsRequests& requests)
{
    SettingsPageContribution history{
        .section = SettingsSection::clipboard,
        .clipboardSubTab = ClipboardSubTab::history,
        .subPage = [&requests](SettingsRootView& root, QWidget* parent) -> QWidget* {
            SettingsWindowDeps& deps = root.deps();
            return new HistorySettingsPage(
                HistorySettingsPageDeps{
                    .settings = deps.settings,
                    .texts = deps.localization,
                    .navigator = root.navigator(),
                    .mainQueue = deps.mainQueue,
                    .requests = requests,
                },
                parent);
        },
        .searchRows = historySearchRows(),
        .placeOffered =
            [&requests](const SettingsTarget& target) { return historyPlaceOffered(requests, target); },
    };
    std::vector<SettingsPageContribution> pages;
    pages.push_back(std::move(history));
    return pages;
}

} // namespace tulvo
