#include "traymenu/StatusMenu.h"

#include "core/CommandRegistry.h"
#include "history/CapturePause.h"
#include "localization/Localizer.h"
#include "system/SiblingApp.h"

#include <iterator>

namespace tulvo {

namespace {

// One row of the layout: its command and the key combination shown beside it, from a setting or
// fixed.
struct Row {
    QStringView command;
    std::optional<GlobalHotkeyBinding> HotkeySettings::*setting = nullptr;
    std::optional<GlobalHotkeyBinding> fixed = std::nullopt;
};

using Group = std::vector<Row>;

const Group& openingRows()
{
    static const Group rows{
        {tray_command::togglePanel, &HotkeySettings::openPanel},
        {tray_command::togglePasteQueue, &HotkeySettings::pasteQueue},
    };
    return rows;
}

// The screen-capture rows: left out while another program of the family captures the screen.
const Group& captureRows()
{
    static const Group rows{
        {tray_command::captureRegion, &HotkeySettings::screenshot},
        {tray_command::captureRegionAfterDelay, &HotkeySettings::delayedScreenshot},
        {tray_command::captureFullScreen},
        {tray_command::scrollCapture, &HotkeySettings::scrollCapture},
        {tray_command::captureText, &HotkeySettings::captureText},
        {tray_command::translateRegion, &HotkeySettings::translateRegion},
        {tray_command::toggleRecording, &HotkeySettings::recording},
        {tray_command::recordFullScreen},
        {tray_command::toggleAudioRecording, &HotkeySettings::audioRecording},
        {tray_command::togglePresentation, &HotkeySettings::presentation},
    };
    return rows;
}

const Group& stickerRows()
{
    static const Group rows{{tray_command::toggleAllStickers, nullptr, StatusMenu::kHideStickersShortcut}};
    return rows;
}

const Group& applicationRows()
{
    static const Group rows{
        {tray_command::checkForUpdates},
        {tray_command::openSettings, nullptr, StatusMenu::kSettingsShortcut},
    };
    return rows;
}

// The pause submenu's groups.
std::vector<Group> pauseGroups()
{
    Group durations;
    for (const tray_command::PauseDuration& duration : tray_command::pauseDurations)
        durations.push_back({duration.command});
    return {{{tray_command::pauseIndefinitely}}, durations, {{tray_command::pauseCustom}}};
}

const Row kResume{tray_command::resume};
const Row kQuit{tray_command::quit, nullptr, StatusMenu::kQuitShortcut};

std::optional<StatusMenuEntry> entryOf(const Row& row, const StatusMenuState& state,
                                       const CommandRegistry& commands, const Localizer& texts)
{
    const Command* command = commands.find(row.command);
    if (!command || command->scope != CommandScope::tray) return std::nullopt;
    StatusMenuEntry entry;
    entry.command = command->id;
    entry.title = command->title ? command->title() : texts.text(command->labelKey);
    entry.shortcut = row.setting ? state.shortcuts.*row.setting : row.fixed;
    entry.checked = command->isChecked();
    entry.enabled = command->isEnabled();
    return entry;
}

std::vector<StatusMenuEntry> entriesOf(const Group& group, const StatusMenuState& state,
                                       const CommandRegistry& commands, const Localizer& texts)
{
    std::vector<StatusMenuEntry> entries;
    for (const Row& row : group)
        if (std::optional<StatusMenuEntry> entry = entryOf(row, state, commands, texts))
            entries.push_back(std::move(*entry));
    return entries;
}

// The groups that have rows, one separator between each two.
std::vector<StatusMenuEntry> joined(std::vector<std::vector<StatusMenuEntry>> groups)
{
    std::vector<StatusMenuEntry> menu;
    for (std::vector<StatusMenuEntry>& group : groups) {
        if (group.empty()) continue;
        if (!menu.empty()) menu.push_back(StatusMenuEntry::separator());
        std::ranges::move(group, std::back_inserter(menu));
    }
    return menu;
}

} // namespace

std::vector<StatusMenuEntry> StatusMenu::entries(const StatusMenuState& state,
                                                 const CommandRegistry& commands, const Localizer& texts)
{
    const auto rows = [&](const Group& group) { return entriesOf(group, state, commands, texts); };
    std::vector<StatusMenuEntry> capture;
    if (!SiblingApp::shouldYieldCapture(state.captureSharing, state.target)) capture = rows(captureRows());

    // While paused the menu offers resuming; else the pause submenu.
    std::vector<StatusMenuEntry> closing;
    const std::optional<StatusMenuEntry> resume = entryOf(kResume, state, commands, texts);
    if (resume && resume->enabled) {
        closing.push_back(*resume);
    } else {
        std::vector<std::vector<StatusMenuEntry>> pause;
        for (const Group& group : pauseGroups())
            pause.push_back(rows(group));
        StatusMenuEntry submenu;
        submenu.title = texts.text(QStringLiteral("menu.pause"));
        submenu.submenu = joined(std::move(pause));
        if (!submenu.submenu.empty()) closing.push_back(std::move(submenu));
    }
    if (std::optional<StatusMenuEntry> quit = entryOf(kQuit, state, commands, texts))
        closing.push_back(std::move(*quit));

    return joined({rows(openingRows()), std::move(capture), rows(stickerRows()), rows(applicationRows()),
                   std::move(closing)});
}

std::vector<QStringView> StatusMenu::commandIDs()
{
    std::vector<QStringView> ids;
    for (const Group* group : {&openingRows(), &captureRows(), &stickerRows(), &applicationRows()})
        for (const Row& row : *group)
            ids.push_back(row.command);
    for (const Group& group : pauseGroups())
        for (const Row& row : group)
            ids.push_back(row.command);
    ids.push_back(kResume.command);
    ids.push_back(kQuit.command);
    return ids;
}

std::optional<QString> StatusMenu::pauseSummary(const ClipboardCaptureSettings& settings, double now,
                                                const Localizer& texts)
{
    if (!settings.paused) return std::nullopt;
    if (!settings.pausedUntil) return texts.text(QStringLiteral("tray.paused"));
    return texts.text(QStringLiteral("tray.pausedRemaining"),
                      CapturePause::remainingText(texts, *settings.pausedUntil - now));
}

} // namespace tulvo
