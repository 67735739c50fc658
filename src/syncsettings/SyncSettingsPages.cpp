#include "syncsettings/SyncSettingsPages.h"

#include <utility>

namespace tulvo {

namespace {

using A = SettingsAnchor;
using Only = SettingsSearchOnly;

SettingsTarget sync(SettingsAnchor anchor)
{
    return {SettingsSection::clipboard, ClipboardSubTab::sync, std::nullopt, anchor, std::nullopt};
}

std::vector<SettingsSearchRow> syncSearchRows()
{
    return {
        {u"sync.toggle.title",
         {u"sync.toggle.desc"},
         u"sync 同步 云 cloud 多台 端到端 加密",
         sync(A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.status.state",
         {},
         u"sync status 同步 状态",
         sync(A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.details.title",
         {u"sync.details.open"},
         u"sync details 同步 详情",
         sync(A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.section.devices",
         {u"sync.devices.desc"},
         u"devices computers 设备",
         sync(A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.action.eraseCloud",
         {u"sync.erase.desc"},
         u"erase delete cloud 删除 清除 云端",
         sync(A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.assets.uploadLimit",
         {u"sync.assets.desc"},
         u"upload limit size 上传 大小 限制",
         sync(A::historySyncAssets),
         Only::always,
         Feature::sync},
        {u"sync.assets.prefetch",
         {},
         u"prefetch download 预取 下载",
         sync(A::historySyncAssets),
         Only::always,
         Feature::sync},
        {u"sync.assets.fileContent",
         {u"sync.assets.fileContent.desc"},
         u"file content 文件 内容",
         sync(A::historySyncAssets),
         Only::always,
         Feature::sync},
    };
}

} // namespace

std::vector<SettingsPageContribution> syncSettingsPages(std::function<bool()> offered,
                                                        SettingsPageContribution::SubPageBuilder subPage)
{
    SettingsPageContribution sync{
        .section = SettingsSection::clipboard,
        .clipboardSubTab = ClipboardSubTab::sync,
        .subPage = std::move(subPage),
        .searchRows = syncSearchRows(),
        .placeOffered =
            [offered = std::move(offered)](const SettingsTarget& target) {
                return target.section != SettingsSection::clipboard ||
                       target.clipboardSubTab != ClipboardSubTab::sync || offered();
            },
    };
    std::vector<SettingsPageContribution> pages;
    pages.push_back(std::move(sync));
    return pages;
}

} // namespace tulvo
