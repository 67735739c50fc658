#include "settingswindow/SettingsSearchIndex.h"

#include "localization/Localizer.h"
#include "panel/PanelShortcutsReference.h"

#include <optional>

namespace tulvo {

namespace {

enum class Only { always, tulvo, direct, pasteQueue, updater };

struct Row {
    const char16_t* titleKey;
    std::vector<const char16_t*> extraKeys;
    const char16_t* keywords;
    SettingsTarget target;
    Only only = Only::always;
    std::optional<Feature> feature = std::nullopt;
};

SettingsTarget at(SettingsSection section, std::optional<SettingsAnchor> anchor = std::nullopt)
{
    return {section, std::nullopt, std::nullopt, anchor, std::nullopt};
}

SettingsTarget clip(ClipboardSubTab tab, std::optional<SettingsAnchor> anchor = std::nullopt)
{
    return {SettingsSection::clipboard, tab, std::nullopt, anchor, std::nullopt};
}

SettingsTarget shortcut(std::optional<QString> id = std::nullopt)
{
    return {SettingsSection::shortcuts, std::nullopt, std::nullopt, SettingsAnchor::shortcutsGlobal,
            std::move(id)};
}

const std::vector<Row>& ownRowsBeforeReference()
{
    using S = SettingsSection;
    using A = SettingsAnchor;
    using T = ClipboardSubTab;
    static const std::vector<Row> rows{
        {u"general.launchAtLogin",
         {u"general.launchAtLogin.desc"},
         u"login 登录 开机 启动 自启 autostart startup",
         at(S::general, A::generalBehavior)},
        {u"general.showAtStartup",
         {u"general.showAtStartup.desc"},
         u"startup launch open panel 启动 打开 面板",
         at(S::general, A::generalBehavior),
         Only::tulvo},
        {u"general.playSound",
         {u"general.playSound.desc"},
         u"sound audio copy 声音 音效 复制",
         at(S::general, A::generalBehavior),
         Only::tulvo},
        {u"general.theme",
         {u"general.appearance.desc"},
         u"theme dark light 主题 深色 浅色 暗黑 外观 appearance 跟随系统 system",
         at(S::general, A::generalAppearance)},
        {u"general.language",
         {u"general.language.desc"},
         u"language 语言 界面 locale translation",
         at(S::general, A::generalAppearance)},
        {u"general.accent",
         {u"general.accent.desc"},
         u"accent colour color 强调色 颜色 主题色",
         at(S::general, A::generalAppearance),
         Only::tulvo},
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
        {u"tab.snippets", {}, u"snippet favorite 收藏 片段", clip(T::favorites)},
        {u"snippets.folders.searchTitle",
         {},
         u"snippet folder group organize 收藏 文件夹 分组 整理 归类 ordner dossier carpeta フォルダ 폴더",
         clip(T::favorites)},
        {u"history.itemsToKeep",
         {},
         u"retention 保留 条数 数量 limit 上限 100 500 2000 无限",
         clip(T::history, A::historyRetention)},
        {u"history.keepFor",
         {},
         u"retention 保留 时长 天数 duration 7 30 90 永久 forever 过期",
         clip(T::history, A::historyRetention)},
        {u"sync.toggle.title",
         {u"sync.toggle.desc"},
         u"sync 同步 云 cloud 多台 端到端 加密",
         clip(T::sync, A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.status.state",
         {},
         u"sync status 同步 状态",
         clip(T::sync, A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.details.title",
         {u"sync.details.open"},
         u"sync details 同步 详情",
         clip(T::sync, A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.section.devices",
         {u"sync.devices.desc"},
         u"devices computers 设备",
         clip(T::sync, A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.action.eraseCloud",
         {u"sync.erase.desc"},
         u"erase delete cloud 删除 清除 云端",
         clip(T::sync, A::historySync),
         Only::always,
         Feature::sync},
        {u"sync.assets.uploadLimit",
         {u"sync.assets.desc"},
         u"upload limit size 上传 大小 限制",
         clip(T::sync, A::historySyncAssets),
         Only::always,
         Feature::sync},
        {u"sync.assets.prefetch",
         {},
         u"prefetch download 预取 下载",
         clip(T::sync, A::historySyncAssets),
         Only::always,
         Feature::sync},
        {u"sync.assets.fileContent",
         {u"sync.assets.fileContent.desc"},
         u"file content 文件 内容",
         clip(T::sync, A::historySyncAssets),
         Only::always,
         Feature::sync},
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
        {u"general.autoUpdate",
         {u"general.autoUpdate.desc"},
         u"update automatic 更新 自动",
         at(S::general, A::generalBehavior),
         Only::updater},
        {u"shortcuts.pasteQueue.title",
         {u"shortcuts.pasteQueue.desc"},
         u"paste queue stack one by one sequential 逐条粘贴 粘贴队列 依次 收集 collect",
         shortcut(QStringLiteral("pasteQueue")),
         Only::pasteQueue,
         Feature::pasteQueue},
        {u"shortcuts.doubleTapOpen.title",
         {},
         u"double tap 双击 修饰键 ctrl alt super shift",
         shortcut(),
         Only::direct},
        {u"shortcuts.openPanel.title",
         {u"shortcuts.openPanel.desc"},
         u"shortcut hotkey open panel 快捷键 打开 面板",
         shortcut()},
        {u"shortcuts.pin.title",
         {u"shortcuts.pin.desc"},
         u"shortcut hotkey pin 快捷键 置顶 钉",
         shortcut(),
         Only::always,
         Feature::pinning},
        {u"shortcuts.screenshot.title",
         {u"shortcuts.screenshot.desc"},
         u"shortcut hotkey screenshot capture 快捷键 截图",
         shortcut(),
         Only::always,
         Feature::screenCapture},
        {u"shortcuts.captureText.title",
         {u"shortcuts.captureText.desc"},
         u"shortcut hotkey ocr text 快捷键 文字 识别",
         shortcut(),
         Only::always,
         Feature::textCapture},
        {u"shortcuts.translateRegion.title",
         {u"shortcuts.translateRegion.desc"},
         u"shortcut hotkey translate 快捷键 翻译",
         shortcut(QStringLiteral("translateRegion")),
         Only::always,
         Feature::translation},
        {u"shortcuts.recording.title",
         {u"shortcuts.recording.desc"},
         u"shortcut hotkey record video 快捷键 录屏",
         shortcut(),
         Only::always,
         Feature::screenRecording},
        {u"shortcut.recordingPause",
         {u"shortcuts.recordingPause.desc"},
         u"shortcut hotkey pause record 快捷键 暂停 录屏",
         shortcut(),
         Only::always,
         Feature::screenRecording},
        {u"menu.recordAudio",
         {u"shortcuts.audioRecording.desc"},
         u"shortcut hotkey audio microphone 快捷键 录音",
         shortcut(),
         Only::always,
         Feature::audioRecording},
        {u"shortcut.audioRecordingPause",
         {u"shortcuts.audioRecordingPause.desc"},
         u"shortcut hotkey pause audio 快捷键 暂停 录音",
         shortcut(),
         Only::always,
         Feature::audioRecording},
        {u"shortcuts.presentation.title",
         {u"shortcuts.presentation.desc"},
         u"shortcut hotkey presentation 快捷键 演示",
         shortcut(QStringLiteral("presentation")),
         Only::always,
         Feature::presentation},
        {u"shortcuts.presentationAnnotate.title",
         {u"shortcuts.presentationAnnotate.desc"},
         u"shortcut hotkey draw annotate 快捷键 标注 画笔",
         shortcut(QStringLiteral("presentationAnnotate")),
         Only::always,
         Feature::presentation},
        {u"shortcuts.inPanel.title",
         {u"shortcuts.inPanel.desc"},
         u"shortcut keys panel 快捷键 面板 按键",
         at(S::shortcuts, A::shortcutsInPanel)},
    };
    return rows;
}

const std::vector<Row>& ownRowsAfterReference()
{
    using S = SettingsSection;
    using A = SettingsAnchor;
    static const std::vector<Row> rows{
        {u"about.name",
         {u"about.version"},
         u"version 版本 关于 about tulvo 号",
         at(S::about, A::aboutUpdates)},
        {u"privacy.permissions",
         {u"privacy.permissions.intro"},
         u"permission 权限 授权 辅助功能 accessibility 屏幕录制 screen recording 麦克风 microphone camera "
         u"摄像头 隐私 privacy",
         at(S::about, A::aboutPermissions)},
        {u"general.quit", {}, u"quit 退出 关闭应用 exit", at(S::about, A::aboutUpdates)},
        {u"update.autoCheck",
         {},
         u"update automatic check 更新 自动 检查",
         at(S::about, A::aboutUpdates),
         Only::updater},
        {u"update.checkNow", {}, u"update check now 更新 检查", at(S::about, A::aboutUpdates), Only::updater},
        {u"about.privacy",
         {u"about.privacy.desc"},
         u"privacy policy 隐私 政策",
         at(S::about, A::aboutUpdates)},
        {u"about.website",
         {u"about.website.desc"},
         u"website web site homepage 网站 官网",
         at(S::about, A::aboutUpdates),
         Only::direct},
    };
    return rows;
}

bool present(const Row& row, const SettingsSearchScope& scope)
{
    switch (row.only) {
    case Only::always: break;
    case Only::tulvo:
        if (scope.target.product != BuildProduct::tulvo) return false;
        break;
    case Only::direct:
        if (scope.target.channel != BuildChannel::direct) return false;
        break;
    case Only::pasteQueue:
        if (!scope.target.pasteQueueEnabled()) return false;
        break;
    case Only::updater:
        if (!scope.hasUpdater || scope.target.channel != BuildChannel::direct) return false;
        break;
    }
    if (row.feature && !scope.features.has(*row.feature)) return false;
    if (scope.targetShown && !scope.targetShown(row.target)) return false;
    return !scope.sectionShown || scope.sectionShown(row.target.section);
}

void append(std::vector<SettingsSearchEntry>& entries, const std::vector<Row>& rows, const Localizer& texts,
            const SettingsSearchScope& scope)
{
    for (const Row& row : rows) {
        if (!present(row, scope)) continue;
        QStringList extraKeys;
        for (const char16_t* key : row.extraKeys)
            extraKeys << QString::fromUtf16(key);
        entries.push_back(SettingsSearchEntry::localized(texts, QString::fromUtf16(row.titleKey), extraKeys,
                                                         QString::fromUtf16(row.keywords), row.target));
    }
}

} // namespace

std::vector<SettingsSearchEntry> settingsSearchEntries(const Localizer& texts,
                                                       const SettingsSearchScope& scope)
{
    std::vector<SettingsSearchEntry> entries;
    append(entries, ownRowsBeforeReference(), texts, scope);
    const SettingsTarget inPanel = at(SettingsSection::shortcuts, SettingsAnchor::shortcutsInPanel);
    if (!scope.sectionShown || scope.sectionShown(SettingsSection::shortcuts)) {
        for (const auto& group : PanelShortcutsReference::inPanelGroups(texts, scope.target, scope.commands)) {
            for (const auto& item : group.items) {
                const QString keywords = QStringList{item.title, item.detail.value_or(QString()), item.keys,
                                                     group.title, QStringLiteral("shortcut 快捷键")}
                                             .join(u' ');
                entries.push_back(SettingsSearchEntry::plain(item.title, keywords, inPanel));
            }
        }
    }
    append(entries, ownRowsAfterReference(), texts, scope);
    return entries;
}

} // namespace tulvo
