#include "settingswindow/SettingsPages.h"

#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsShortcutsPage.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <algorithm>

namespace tulvo {

namespace {

using S = SettingsSection;
using A = SettingsAnchor;
using Only = SettingsSearchOnly;

SettingsTarget at(SettingsSection section, std::optional<SettingsAnchor> anchor = std::nullopt)
{
    return {section, std::nullopt, std::nullopt, anchor, std::nullopt};
}

SettingsTarget shortcut(std::optional<QString> id = std::nullopt)
{
    return {SettingsSection::shortcuts, std::nullopt, std::nullopt, SettingsAnchor::shortcutsGlobal,
            std::move(id)};
}

std::vector<SettingsSearchRow> generalSearchRows()
{
    return {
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
        {u"general.autoUpdate",
         {u"general.autoUpdate.desc"},
         u"update automatic 更新 自动",
         at(S::general, A::generalBehavior),
         Only::updater},
    };
}

std::vector<SettingsSearchRow> shortcutsSearchRows()
{
    return {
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
        {u"shortcuts.delayedScreenshot.title",
         {u"shortcuts.delayedScreenshot.desc"},
         u"shortcut hotkey screenshot delay timer countdown 快捷键 延时 截图",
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
    };
}

std::vector<SettingsSearchRow> aboutSearchRows()
{
    return {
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
}

} // namespace

std::vector<SettingsPageContribution> settingsWindowPages()
{
    std::vector<SettingsPageContribution> pages;
    pages.push_back({
        .section = SettingsSection::general,
        .page = [](SettingsRootView& owner, SettingsSection) { return new SettingsGeneralPage(owner); },
        .searchRows = generalSearchRows(),
    });
    pages.push_back({
        .section = SettingsSection::shortcuts,
        .page = [](SettingsRootView& owner, SettingsSection) { return new SettingsShortcutsPage(owner); },
        .searchRows = shortcutsSearchRows(),
    });
    // The privacy section shows the about page without the double-tap line.
    pages.push_back({
        .section = SettingsSection::about,
        .page =
            [](SettingsRootView& owner, SettingsSection section) {
                return new SettingsAboutPage(owner, section == SettingsSection::about);
            },
        .searchRows = aboutSearchRows(),
    });
    return pages;
}

void registerSettingsPages(SettingsRootView& root)
{
    for (SettingsPageContribution& page : settingsWindowPages())
        root.addContribution(std::move(page));
    for (const SettingsPageContribution& page : root.deps().pages)
        root.addContribution(page);
}

bool settingsPageRegistered(SettingsSection section, const SettingsWindowDeps& deps)
{
    // The privacy section shows the about page.
    const SettingsSection shown = section == SettingsSection::privacy ? SettingsSection::about : section;
    auto hasPage = [shown](const SettingsPageContribution& page) {
        return page.page && page.section == shown;
    };
    return std::ranges::any_of(settingsWindowPages(), hasPage) || std::ranges::any_of(deps.pages, hasPage);
}

} // namespace tulvo
