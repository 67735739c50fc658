#include "StatusMenu.h"

#include "app/CapturePause.h"
#include "localization/Localizer.h"
#include "system/SiblingApp.h"

#include <algorithm>
#include <iterator>

namespace tulvo {

namespace {

struct PauseDuration {
    std::int64_t minutes;
    const char* key;
};
constexpr PauseDuration kPauseDurations[] = {
    {1, "menu.pause.1m"},   {2, "menu.pause.2m"},  {5, "menu.pause.5m"},   {15, "menu.pause.15m"},
    {30, "menu.pause.30m"}, {60, "menu.pause.1h"}, {180, "menu.pause.3h"}, {480, "menu.pause.8h"},
};
static_assert(std::size(kPauseDurations) == std::size(CapturePause::kDurations));

StatusMenuEntry item(QString title, StatusMenuAction action,
                     std::optional<GlobalHotkeyBinding> shortcut = std::nullopt)
{
    StatusMenuEntry entry;
    entry.title = std::move(title);
    entry.action = action;
    entry.shortcut = shortcut;
    return entry;
}

std::vector<StatusMenuEntry> pauseSubmenu(const Localizer& texts)
{
    std::vector<StatusMenuEntry> entries;
    entries.push_back(
        item(texts.text(QStringLiteral("menu.pause.indefinitely")), StatusMenuAction::pauseIndefinitely));
    entries.push_back(StatusMenuEntry::separator());
    for (const PauseDuration& duration : kPauseDurations) {
        StatusMenuEntry entry =
            item(texts.text(QString::fromLatin1(duration.key)), StatusMenuAction::pauseForDuration);
        entry.minutes = duration.minutes;
        entries.push_back(std::move(entry));
    }
    entries.push_back(StatusMenuEntry::separator());
    entries.push_back(item(texts.text(QStringLiteral("menu.pause.custom")), StatusMenuAction::pauseCustom));
    return entries;
}

} // namespace

std::vector<StatusMenuEntry> StatusMenu::entries(const StatusMenuState& state, const Localizer& texts)
{
    const AppSettings& settings = state.settings;
    const FeatureSet& features = state.features;
    std::vector<StatusMenuEntry> menu;
    menu.push_back(item(texts.text(QStringLiteral("menu.open")), StatusMenuAction::togglePanel,
                        settings.openPanelHotkey));
    if (features.has(Feature::pasteQueue)) {
        const bool running = state.pasteQueue && state.pasteQueue->isRunning;
        menu.push_back(
            item(running ? texts.text(QStringLiteral("menu.pasteQueueEnd"), state.pasteQueue->remaining)
                         : texts.text(QStringLiteral("menu.pasteQueueCollect")),
                 StatusMenuAction::togglePasteQueue, settings.pasteQueueHotkey));
    }
    // The rows of the screen-capture features this build has.
    std::vector<StatusMenuEntry> capture;
    if (!SiblingApp::shouldYieldCapture(settings, state.target)) {
        using Recording = StatusMenuState::Recording;
        using Audio = StatusMenuState::AudioRecording;
        if (features.has(Feature::screenCapture))
            capture.push_back(item(texts.text(QStringLiteral("menu.screenshot")),
                                   StatusMenuAction::captureScreenshot, settings.screenshotHotkey));
        if (features.has(Feature::screenCapture))
            capture.push_back(item(texts.text(QStringLiteral("menu.captureFullScreen")),
                                   StatusMenuAction::captureFullScreen));
        if (features.has(Feature::scrollingCapture))
            capture.push_back(item(texts.text(QStringLiteral("menu.scrollCapture")),
                                   StatusMenuAction::scrollCapture, settings.scrollCaptureHotkey));
        if (features.has(Feature::textCapture))
            capture.push_back(item(texts.text(QStringLiteral("menu.captureText")),
                                   StatusMenuAction::captureText, settings.captureTextHotkey));
        if (features.has(Feature::translation) && state.translationAvailable)
            capture.push_back(item(texts.text(QStringLiteral("menu.translateRegion")),
                                   StatusMenuAction::translateRegion, settings.translateRegionHotkey));
        if (features.has(Feature::screenRecording))
            capture.push_back(
                item(texts.text(state.recording == Recording::idle ? QStringLiteral("menu.record")
                                                                   : QStringLiteral("menu.recordStop")),
                     StatusMenuAction::toggleRecording, settings.recordingHotkey));
        if (features.has(Feature::audioRecording))
            capture.push_back(
                item(texts.text(state.audioRecording == Audio::idle ? QStringLiteral("menu.recordAudio")
                                                                    : QStringLiteral("menu.recordAudioStop")),
                     StatusMenuAction::toggleAudioRecording, settings.audioRecordingHotkey));
        if (features.has(Feature::presentation)) {
            StatusMenuEntry presentation =
                item(texts.text(state.presentationActive ? QStringLiteral("menu.presentStop")
                                                         : QStringLiteral("menu.present")),
                     StatusMenuAction::togglePresentation, settings.presentationHotkey);
            presentation.checked = state.presentationActive;
            capture.push_back(std::move(presentation));
        }
    }
    if (!capture.empty()) {
        menu.push_back(StatusMenuEntry::separator());
        std::ranges::move(capture, std::back_inserter(menu));
    }
    if (features.has(Feature::pinning)) {
        menu.push_back(StatusMenuEntry::separator());
        StatusMenuEntry stickers =
            item(texts.text(QStringLiteral("menu.hideStickers")), StatusMenuAction::toggleAllStickers,
                 StatusMenu::kHideStickersShortcut);
        stickers.checked = state.stickers == StatusMenuState::Stickers::allHidden;
        stickers.enabled = state.stickers != StatusMenuState::Stickers::none;
        menu.push_back(std::move(stickers));
    }
    menu.push_back(StatusMenuEntry::separator());
    if (state.updates) {
        const auto& version = state.updates->availableVersion;
        const QString title = !version ? texts.text(QStringLiteral("menu.checkForUpdates"))
                              : state.updates->readyToInstall
                                  ? texts.text(QStringLiteral("menu.installUpdate"), *version)
                                  : texts.text(QStringLiteral("menu.newVersion"), *version);
        menu.push_back(item(title, StatusMenuAction::checkForUpdates));
    }
    if (features.has(Feature::settingsWindow)) {
        menu.push_back(item(texts.text(QStringLiteral("menu.settings")), StatusMenuAction::openSettings,
                            StatusMenu::kSettingsShortcut));
        menu.push_back(StatusMenuEntry::separator());
    }
    if (settings.paused) {
        const QString title =
            settings.pausedUntil
                ? texts.text(QStringLiteral("menu.resume.remaining"),
                             CapturePause::remainingText(texts, *settings.pausedUntil - state.now))
                : texts.text(QStringLiteral("menu.resume"));
        menu.push_back(item(title, StatusMenuAction::resume));
    } else {
        StatusMenuEntry pause;
        pause.title = texts.text(QStringLiteral("menu.pause"));
        pause.submenu = pauseSubmenu(texts);
        menu.push_back(std::move(pause));
    }
    menu.push_back(
        item(texts.text(QStringLiteral("menu.quit")), StatusMenuAction::quit, StatusMenu::kQuitShortcut));
    return menu;
}

std::optional<QString> StatusMenu::pauseSummary(const AppSettings& settings, double now,
                                                const Localizer& texts)
{
    if (!settings.paused) return std::nullopt;
    if (!settings.pausedUntil) return texts.text(QStringLiteral("tray.paused"));
    return texts.text(QStringLiteral("tray.pausedRemaining"),
                      CapturePause::remainingText(texts, *settings.pausedUntil - now));
}

} // namespace tulvo
