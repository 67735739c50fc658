#include "presentation/PresentationSearchEntries.h"

#include "presentation/PresentationEffect.h"

namespace tulvo {

namespace {

SettingsTarget at(SettingsAnchor anchor)
{
    return {SettingsSection::presentation, std::nullopt, std::nullopt, anchor, std::nullopt};
}

} // namespace

std::vector<PresentationSearchEntry> presentationSearchEntries(const BuildTarget& target)
{
    QStringList effectTitles;
    for (const PresentationEffect effect : PresentationEffects::offered(target))
        effectTitles << PresentationEffects::titleKey(effect).toString();

    std::vector<PresentationSearchEntry> entries{
        {u"shortcuts.presentation.title"_qs,
         {u"shortcuts.presentation.desc"_qs},
         u"present presentation annotate 演示 屏幕演示 讲解 白板 标注 draw on screen"_qs,
         at(SettingsAnchor::presentationShortcuts)},
        {u"shortcuts.presentationAnnotate.title"_qs,
         {u"shortcuts.presentationAnnotate.desc"_qs},
         u"annotate passthrough click-through 穿透 点击穿透 标注 切换 演示"_qs,
         at(SettingsAnchor::presentationShortcuts)},
        {u"present.settings.startAnnotating"_qs,
         {u"present.settings.startAnnotating.desc"_qs},
         u"start annotate 默认 进入 标注 穿透 演示"_qs,
         at(SettingsAnchor::presentationGeneral)},
        {u"present.settings.scope"_qs,
         {u"present.settings.scope.desc"_qs, u"present.scope.current"_qs, u"present.scope.all"_qs},
         u"screen display monitor current all 屏幕 显示器 当前 所有 多屏 范围 演示"_qs,
         at(SettingsAnchor::presentationGeneral)},
        {u"present.settings.lifetime"_qs,
         {u"present.settings.lifetime.desc"_qs},
         u"fade auto erase 自动消失 淡出 墨迹 演示 timer"_qs,
         at(SettingsAnchor::presentationInk)},
        {u"present.settings.backdrop"_qs,
         {u"present.settings.backdrop.desc"_qs},
         u"whiteboard blackboard dim 白板 黑板 背景 变暗 演示"_qs,
         at(SettingsAnchor::presentationInk)},
        {u"present.settings.zoom"_qs,
         {u"present.settings.zoom.desc"_qs},
         u"magnifier zoom loupe 放大镜 放大 倍数 演示"_qs,
         at(SettingsAnchor::presentationInk)},
        {u"present.settings.effects"_qs, effectTitles,
         u"spotlight cursor ripple 聚光灯 光标 高亮 涟漪 特效 演示"_qs,
         at(SettingsAnchor::presentationEffects)},
        {u"present.settings.spotlightRadius"_qs,
         {u"present.settings.spotlightRadius.desc"_qs},
         u"spotlight radius size 聚光灯 半径 大小 演示"_qs,
         at(SettingsAnchor::presentationEffects)},
    };
    if (target.channel == BuildChannel::direct) {
        entries.push_back({u"present.settings.holdModifier"_qs,
                           {u"present.settings.holdModifier.desc"_qs},
                           u"hold modifier control 按住 修饰键 临时 标注 演示"_qs,
                           at(SettingsAnchor::presentationGeneral)});
    }
    return entries;
}

} // namespace tulvo
