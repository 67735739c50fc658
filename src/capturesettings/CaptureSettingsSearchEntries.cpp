#include "capturesettings/CaptureSettingsSearchEntries.h"

#include "recordingsession/RecordingEffectsController.h"
#include "settingswindow/SettingsSearchIndex.h"

#include <algorithm>
#include <utility>

namespace tulvo {

namespace {

using S = SettingsSection;
using A = SettingsAnchor;
using Only = SettingsSearchOnly;


SettingsTarget at(SettingsSection section, std::optional<SettingsAnchor> anchor)
{
    return {section, std::nullopt, std::nullopt, anchor, std::nullopt};
}

// The click and keystroke effects: their titles find it, and in builds that show typed keys, words
// for keys too.
SettingsSearchRow effectsRow(const BuildTarget& target)
{
    std::vector<const char16_t*> effectTitles;
    for (RecordingEffectsController::Effect effect : RecordingEffectsController::offered(target))
        // The title keys are whole string literals, so their views end where the literal does.
        effectTitles.push_back(RecordingEffectsController::titleKey(effect).utf16());
    return {u"record.bar.effects", std::move(effectTitles),
            target.channel == BuildChannel::direct
                ? u"鼠标特效 点按 高亮 涟漪 spotlight ripple 录屏 按键 key keystroke"
                : u"鼠标特效 点按 高亮 涟漪 spotlight ripple 录屏",
            at(S::recording, A::captureRecording)};
}

std::vector<SettingsSearchRow> allRows(const BuildTarget& target)
{
    return {
        {u"screenshot.dropShadow",
         {u"screenshot.dropShadow.desc"},
         u"shadow 阴影 投影 截图 贴图 复制 保存 drop shadow screenshot",
         at(S::screenshot, A::captureScreenshot)},
        {u"capture.hintPanel",
         {u"capture.hintPanel.desc"},
         u"hint 提示 快捷键 面板 cheat sheet 截图",
         at(S::screenshot, A::captureScreenshot)},
        {u"ocr.languages",
         {u"ocr.languages.desc"},
         u"ocr 文字识别 识别 语言 text recognition live text 二维码",
         at(S::screenshot, A::captureOCR)},
        {u"shortcuts.translateRegion.title",
         {u"shortcuts.translateRegion.desc", u"translate.section.shortcuts"},
         u"translate translation 翻译 截图翻译 快捷键 shortcut hotkey 键 屏幕 区域 screenshot",
         at(S::translation, A::translationShortcuts)},
        {u"translate.engines",
         {u"translate.engines.desc", u"translate.section"},
         u"translate translation 翻译 引擎 engine apple 本地 on-device deepseek openai claude anthropic "
         u"deepl 添加",
         at(S::translation, A::translationEngines)},
        {u"translate.target",
         {u"translate.target.desc", u"translate.secondary", u"translate.secondary.ask"},
         u"translate translation 翻译 目标语言 语言 language target",
         at(S::translation, A::translationLanguages)},
        {u"translate.history.record",
         {u"translate.history.record.desc", u"translate.history.retention"},
         u"translate translation 翻译 历史 history record 记录 保留 retention 隐私 privacy 删除",
         at(S::translation, A::translationHistory)},
        {u"translate.sub.history",
         {u"translate.history.desc", u"translate.history.clear"},
         u"translate translation 翻译 历史 history 记录 原文 译文 清空 clear 搜索",
         {S::translation, std::nullopt, TranslationSubTab::history, std::nullopt, std::nullopt}},
        {u"translate.cloud.apiKey",
         {u"translate.cloud.apiKey.desc", u"translate.engine.openai", u"translate.engine.deepl"},
         u"translate translation 翻译 api key 密钥 openai deepseek deepl 联网 cloud ai",
         at(S::translation, A::translationEngines),
         Only::tulvo},
        {u"translate.cloud.endpoint",
         {u"translate.cloud.model", u"translate.provider.add", u"translate.kind.anthropic"},
         u"translate translation 翻译 endpoint 地址 model 模型 openai deepseek claude anthropic 测试 test",
         at(S::translation, A::translationEngines),
         Only::tulvo},
        {u"translate.auto",
         {u"translate.auto.desc", u"translate.auto.cloud"},
         u"translate translation 翻译 自动 auto 复制即译 剪贴板 clipboard",
         at(S::translation, A::translationBehavior),
         Only::tulvo},
        {u"scroll.settings.auto",
         {u"scroll.settings.auto.desc"},
         u"scroll 滚动 长截图 自动 auto",
         at(S::screenshot, A::captureScreenshot),
         Only::direct},
        {u"capture.rec.format",
         {u"capture.rec.format.desc"},
         u"mp4 gif 格式 录屏",
         at(S::recording, A::captureRecording)},
        {u"capture.rec.fps", {}, u"fps frame rate 帧率 mp4 录屏", at(S::recording, A::captureRecording)},
        {u"capture.rec.gifFPS", {}, u"gif fps 帧率", at(S::recording, A::captureRecording)},
        {u"capture.rec.scale",
         {u"capture.rec.scale.desc"},
         u"retina resolution 分辨率 清晰度 录屏",
         at(S::recording, A::captureRecording)},
        {u"capture.rec.cursor", {}, u"cursor 光标 鼠标 录屏", at(S::recording, A::captureRecording)},
        {u"capture.rec.countdown", {}, u"countdown 倒计时 录屏", at(S::recording, A::captureRecording)},
        {u"record.bar.systemAudio", {}, u"audio 系统声音 音频 录屏", at(S::recording, A::captureRecording)},
        {u"record.bar.mic", {}, u"microphone 麦克风 旁白 录屏", at(S::recording, A::captureRecording)},
        {u"capture.rec.camera",
         {u"capture.rec.camera.desc"},
         u"camera webcam face 摄像头 头像 人像 主讲人 露脸 facecam 录屏",
         at(S::recording, A::captureCamera)},
        {u"capture.rec.camera.device",
         {u"capture.rec.camera.device.desc"},
         u"camera device webcam 摄像头 设备 外接 continuity 选择",
         at(S::recording, A::captureCamera)},
        {u"capture.rec.camera.shape",
         {u"record.camera.shape.circle", u"record.camera.shape.square", u"record.camera.shape.wide",
          u"record.camera.shape.classic"},
         u"shape circle rounded 形状 圆形 圆角 头像 摄像头",
         at(S::recording, A::captureCamera)},
        {u"capture.rec.camera.size",
         {u"capture.rec.camera.size.desc", u"record.camera.size.small", u"record.camera.size.medium",
          u"record.camera.size.large"},
         u"size 大小 尺寸 头像 摄像头 小 中 大 缩放 scroll 滚轮",
         at(S::recording, A::captureCamera)},
        {u"capture.rec.camera.mirror",
         {u"capture.rec.camera.mirror.desc"},
         u"mirror flip 镜像 翻转 左右 摄像头 头像",
         at(S::recording, A::captureCamera)},
        {u"capture.rec.camera.background",
         {u"capture.rec.camera.background.desc", u"record.camera.background.none",
          u"record.camera.background.blur", u"record.camera.background.remove"},
         u"background blur remove 背景 虚化 模糊 移除 抠图 虚拟背景 人像",
         at(S::recording, A::captureCamera)},
        {u"capture.rec.camera.quality",
         {u"capture.rec.camera.quality.desc", u"record.camera.quality.hd720",
          u"record.camera.quality.hd1080"},
         u"quality resolution 画质 分辨率 清晰度 720 1080 摄像头",
         at(S::recording, A::captureCamera)},
        {u"capture.audio.input",
         {u"capture.audio.input.desc"},
         u"microphone mic 麦克风 输入 设备 录音 audio input device",
         at(S::audio, A::captureAudio)},
        {u"capture.audio.quality",
         {},
         u"quality bitrate 音质 码率 录音 audio voice m4a aac",
         at(S::audio, A::captureAudio)},
        {u"capture.audio.systemAudio",
         {u"capture.audio.systemAudio.desc"},
         u"system audio 系统声音 内录 录音 audio",
         at(S::audio, A::captureAudio)},
        {u"capture.audio.maxLength",
         {u"capture.audio.maxLength.desc"},
         u"limit duration 时长 自动停止 上限 录音 audio",
         at(S::audio, A::captureAudio)},
        {u"capture.rec.effects.color",
         {u"capture.rec.effects.color.desc"},
         u"color colour 颜色 特效 高亮 涟漪 spotlight ripple 黄 红 绿 蓝 白",
         at(S::recording, A::captureRecording)},
        effectsRow(target),
        {u"shortcuts.annotateModifier.title",
         {u"shortcuts.annotateModifier.desc"},
         u"标注 临时 录屏 annotate",
         at(S::recording, A::captureRecording),
         Only::direct},
        {u"capture.pin.opacity",
         {u"capture.pin.opacity.desc"},
         u"sticker 贴图 钉图 不透明度 透明度 opacity",
         at(S::pin, A::capturePin)},
        {u"capture.pin.shadow",
         {u"capture.pin.shadow.desc"},
         u"sticker 贴图 钉图 阴影 shadow",
         at(S::pin, A::capturePin)},
        {u"screenshot.elementSnap",
         {u"screenshot.elementSnap.desc"},
         u"snap 吸附 对齐 元素 边缘 截图",
         at(S::screenshot, A::captureScreenshot),
         Only::direct},
        {u"capture.delay",
         {u"capture.delay.desc"},
         u"delay timer countdown 延时 延迟 倒计时 定时 菜单 hover",
         at(S::screenshot, A::captureDelay)},
        {u"capture.saveFolder",
         {u"capture.saveFolder.desc"},
         u"folder save location directory 保存 目录 文件夹 位置 路径 录屏 录音 audio recording movies "
         u"pictures",
         at(S::screenshot, A::captureSaveFolder)},
        {u"library.limit",
         {u"library.limit.desc"},
         u"limit retention keep count 保留 数量 上限 清理 自动删除",
         at(S::screenshot, A::captureSaveFolder),
         Only::zembra},
        {u"card.enabled",
         {u"card.enabled.desc"},
         u"card thumbnail preview overlay disable turn off hide 卡片 缩略图 预览 提示 悬浮 关闭 关掉 不显示 "
         u"角落 录屏 录音 "
         u"recording audio screenshot",
         at(S::screenshot, A::captureCard)},
        {u"card.corner",
         {},
         u"corner position 位置 角落 右下 左下 右上 左上",
         at(S::screenshot, A::captureCard)},
        {u"card.dismiss",
         {u"card.dismiss.desc"},
         u"dismiss timeout duration 自动消失 停留 时长 秒",
         at(S::screenshot, A::captureCard)},
    };
}

} // namespace

std::vector<SettingsSearchRow> captureSettingsSearchRows(const BuildTarget& target)
{
    std::vector<SettingsSearchRow> rows = allRows(target);
    std::erase_if(rows, [&target](const SettingsSearchRow& row) { return !offeredIn(row.only, target); });
    // A row belongs to the feature of its page: without it, the search does not lead there.
    for (SettingsSearchRow& row : rows)
        row.feature = requiredFeature(row.target.section);
    return rows;
}

} // namespace tulvo
