#include "app/TrayShell.h"

#include "AppTestApplication.h"
#include "core/CommandRegistry.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "history/CapturePause.h"
#include "history/ClipboardCaptureSettings.h"
#include "traymenu/StatusMenu.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace tulvo::status_menu_testing {

// The titles of a menu, "-" for a separator.
QStringList titles(const std::vector<StatusMenuEntry>& entries)
{
    QStringList list;
    for (const StatusMenuEntry& entry : entries)
        list << (entry.isSeparator ? u"-"_qs : entry.title);
    return list;
}

const StatusMenuEntry* entryFor(const std::vector<StatusMenuEntry>& entries, QStringView command)
{
    const auto found = std::ranges::find(entries, command.toString(), &StatusMenuEntry::command);
    return found == entries.end() ? nullptr : &*found;
}

class StatusMenuTest : public ::testing::Test {
protected:
    // A tray command that records its id when it runs.
    Command command(QStringView id, const char* labelKey)
    {
        Command made;
        made.id = id.toString();
        made.scope = CommandScope::tray;
        made.labelKey = QString::fromLatin1(labelKey);
        made.run = [this, id = made.id] { ran << id; };
        return made;
    }

    // What the application registers, and the rows of the features it does not have yet (all but
    // translation).
    std::vector<Command> everyCommand()
    {
        std::vector<Command> list{
            command(tray_command::togglePanel, "menu.open"),
            command(tray_command::togglePasteQueue, "menu.pasteQueueCollect"),
            command(tray_command::captureRegion, "menu.screenshot"),
            command(tray_command::captureRegionAfterDelay, "menu.captureRegionAfterDelay"),
            command(tray_command::captureFullScreen, "menu.captureFullScreen"),
            command(tray_command::scrollCapture, "menu.scrollCapture"),
            command(tray_command::captureText, "menu.captureText"),
            command(tray_command::toggleRecording, "menu.record"),
            command(tray_command::toggleAudioRecording, "menu.recordAudio"),
            command(tray_command::togglePresentation, "menu.present"),
            command(tray_command::toggleAllStickers, "menu.hideStickers"),
            command(tray_command::checkForUpdates, "menu.checkForUpdates"),
            command(tray_command::openSettings, "menu.settings"),
            command(tray_command::quit, "menu.quit"),
        };
        std::ranges::move(pauseCommands(), std::back_inserter(list));
        return list;
    }

    std::vector<Command> pauseCommands()
    {
        std::vector<Command> list{command(tray_command::pauseIndefinitely, "menu.pause.indefinitely")};
        for (const tray_command::PauseDuration& duration : tray_command::pauseDurations)
            list.push_back(command(duration.command, "menu.pause.custom"));
        list.push_back(command(tray_command::pauseCustom, "menu.pause.custom"));
        Command resume = command(tray_command::resume, "menu.resume");
        resume.enabled = [this] { return paused; };
        list.push_back(std::move(resume));
        return list;
    }

    std::vector<StatusMenuEntry> menu() const { return StatusMenu::entries(state, commands, *texts); }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    CommandRegistry commands;
    StatusMenuState state{BuildTarget::tulvoDirect, HotkeySettings{}, {}};
    QStringList ran;
    bool paused = false;
};

TEST_F(StatusMenuTest, EveryRowInItsPlaceWithTheKeysBesideIt)
{
    std::vector<Command> every = everyCommand();
    every[0].defaultShortcut = u"Ctrl+Alt+O"_qs; // a command's own key does not replace the setting's
    const Subscription registered = commands.add(std::move(every));
    const std::vector<StatusMenuEntry> entries = menu();
    EXPECT_EQ(
        titles(entries),
        (QStringList{u"Open Clipboard"_qs, u"Start Paste Queue"_qs, u"-"_qs, u"Capture Region"_qs,
                     u"Capture Region After Delay"_qs, u"Capture Full Screen"_qs, u"Scrolling Capture"_qs,
                     u"Capture Text"_qs, u"Record Screen"_qs, u"Record Audio"_qs, u"Presentation Mode"_qs,
                     u"-"_qs, u"Hide All Stickers"_qs, u"-"_qs, u"Check for Updates…"_qs, u"Settings…"_qs,
                     u"-"_qs, u"Pause Recording Copies"_qs, u"Quit Tulvo"_qs}));
    const StatusMenuEntry& pause = entries.at(entries.size() - 2);
    EXPECT_TRUE(pause.command.isEmpty());
    ASSERT_EQ(pause.submenu.size(), 12u);
    EXPECT_EQ(pause.submenu.front().command, tray_command::pauseIndefinitely.toString());
    EXPECT_TRUE(pause.submenu.at(1).isSeparator);
    for (std::size_t index = 0; index < std::size(tray_command::pauseDurations); ++index)
        EXPECT_EQ(pause.submenu.at(2 + index).command,
                  tray_command::pauseDurations[index].command.toString());
    EXPECT_TRUE(pause.submenu.at(10).isSeparator);
    EXPECT_EQ(pause.submenu.back().command, tray_command::pauseCustom.toString());

    EXPECT_EQ(entryFor(entries, tray_command::quit)->shortcut, StatusMenu::kQuitShortcut);
    EXPECT_EQ(entryFor(entries, tray_command::openSettings)->shortcut, StatusMenu::kSettingsShortcut);
    EXPECT_EQ(entryFor(entries, tray_command::toggleAllStickers)->shortcut,
              StatusMenu::kHideStickersShortcut);
    EXPECT_EQ(entryFor(entries, tray_command::togglePanel)->shortcut, state.shortcuts.openPanel);
    EXPECT_EQ(entryFor(entries, tray_command::captureRegion)->shortcut, state.shortcuts.screenshot);
    // An absent binding leaves the row without a key combination.
    EXPECT_FALSE(entryFor(entries, tray_command::captureText)->shortcut);
    EXPECT_FALSE(entryFor(entries, tray_command::captureRegionAfterDelay)->shortcut);
    EXPECT_FALSE(entryFor(entries, tray_command::captureFullScreen)->shortcut);
}

TEST_F(StatusMenuTest, ARowTakesItsTitleCheckedAndEnabledStatesFromItsCommand)
{
    struct Case {
        const char* name;
        std::function<void(Command&)> change;
        QString title;
        bool checked = false;
        bool enabled = true;
    };
    const Case cases[] = {
        {"as labelled", [](Command&) {}, u"Presentation Mode"_qs},
        {"titled by its state", [](Command& c) { c.title = [] { return u"Stop Presentation Mode"_qs; }; },
         u"Stop Presentation Mode"_qs},
        {"checked", [](Command& c) { c.checked = [] { return true; }; }, u"Presentation Mode"_qs, true},
        {"checkable, not checked", [](Command& c) { c.checked = [] { return false; }; },
         u"Presentation Mode"_qs},
        {"disabled", [](Command& c) { c.enabled = [] { return false; }; }, u"Presentation Mode"_qs, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Command presentation = command(tray_command::togglePresentation, "menu.present");
        c.change(presentation);
        const Subscription registered = commands.add(std::move(presentation));
        const std::vector<StatusMenuEntry> entries = menu();
        const StatusMenuEntry* entry = entryFor(entries, tray_command::togglePresentation);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->title, c.title);
        EXPECT_EQ(entry->checked, c.checked);
        EXPECT_EQ(entry->enabled, c.enabled);
    }
}

TEST_F(StatusMenuTest, WhilePausedTheResumeRowTakesThePlaceOfThePauseSubmenu)
{
    std::vector<Command> pausing = pauseCommands();
    pausing.back().title = [] { return u"Resume Recording Copies (15 min left)"_qs; };
    const Subscription registered = commands.add(std::move(pausing));
    EXPECT_EQ(titles(menu()), (QStringList{u"Pause Recording Copies"_qs}));
    paused = true;
    const std::vector<StatusMenuEntry> entries = menu();
    EXPECT_EQ(titles(entries), (QStringList{u"Resume Recording Copies (15 min left)"_qs}));
    EXPECT_TRUE(entries.front().submenu.empty());
}

TEST_F(StatusMenuTest, RowsWithoutACommandAreLeftOutWithTheirSeparators)
{
    // The smallest program: the panel, pausing and Quit.
    std::vector<Command> few{command(tray_command::togglePanel, "menu.open"),
                             command(tray_command::quit, "menu.quit")};
    std::ranges::move(pauseCommands(), std::back_inserter(few));
    const Subscription registered = commands.add(std::move(few));
    EXPECT_EQ(titles(menu()),
              (QStringList{u"Open Clipboard"_qs, u"-"_qs, u"Pause Recording Copies"_qs, u"Quit Tulvo"_qs}));

    // A command of another scope under a tray id is not a tray row.
    Command global = command(tray_command::captureRegion, "menu.screenshot");
    global.scope = CommandScope::global;
    const Subscription other = commands.add(std::move(global));
    EXPECT_EQ(entryFor(menu(), tray_command::captureRegion), nullptr);

    // Only the durations: the pause submenu holds them alone, without separators.
    CommandRegistry durations;
    std::vector<Command> list;
    for (const tray_command::PauseDuration& duration : tray_command::pauseDurations)
        list.push_back(command(duration.command, "menu.pause.custom"));
    const Subscription durationRows = durations.add(std::move(list));
    const std::vector<StatusMenuEntry> entries = StatusMenu::entries(state, durations, *texts);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().submenu.size(), std::size(tray_command::pauseDurations));
}

TEST_F(StatusMenuTest, CaptureHandedToTheSiblingLeavesOutTheCaptureRowsInTheMainProductOnly)
{
    const Subscription registered = commands.add(everyCommand());
    const auto has = [&](QStringView id) { return entryFor(menu(), id) != nullptr; };
    state.captureSharing.handledBySiblingApp = true;
    EXPECT_FALSE(has(tray_command::captureRegion));
    EXPECT_FALSE(has(tray_command::captureFullScreen));
    EXPECT_FALSE(has(tray_command::togglePresentation));
    EXPECT_TRUE(has(tray_command::toggleAllStickers));
    EXPECT_EQ(titles(menu()).count(u"-"_qs), 3);
    state.target = BuildTarget::zembraDirect;
    EXPECT_TRUE(has(tray_command::captureRegion));
}

TEST_F(StatusMenuTest, TheTrayDrawsTheEntriesAndTriggersTheChosenCommand)
{
    testing::appTestApplication();
    std::vector<Command> every = everyCommand();
    for (Command& command : every)
        if (command.id == tray_command::toggleAllStickers) command.checked = [] { return true; };
    const Subscription registered = commands.add(std::move(every));
    TrayShell shell(*texts, commands, false, {});
    int quits = 0;
    QObject::connect(&shell, &TrayShell::quitRequested, [&] { ++quits; });
    shell.showMenu(menu());

    const QList<QAction*> actions = shell.menu()->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(menu().size()));
    EXPECT_EQ(shell.quitAction(), actions.back());
    EXPECT_EQ(shell.quitAction()->text(), u"Quit Tulvo\tCtrl+Q"_qs);
    QAction* stickers = actions.at(12);
    EXPECT_EQ(stickers->text(), u"Hide All Stickers\tSuper+H"_qs);
    EXPECT_TRUE(stickers->isChecked());

    QMenu* pauseMenu = actions.at(actions.size() - 2)->menu();
    ASSERT_NE(pauseMenu, nullptr);
    pauseMenu->actions().at(5)->trigger(); // 15 minutes
    shell.quitAction()->trigger();
    EXPECT_EQ(ran, (QStringList{u"tray.pauseFor15Minutes"_qs, tray_command::quit.toString()}));
    // Quitting is the command's: the tray asks only through its first Quit, before it has rows.
    EXPECT_EQ(quits, 0);
}

TEST_F(StatusMenuTest, ThePauseShowsInTheTooltipAndIconUnlessTheHistoryFails)
{
    testing::appTestApplication();
    TrayShell shell(*texts, commands, false, {});
    shell.showPauseState(u"Tulvo: copies are not recorded (paused)"_qs);
    EXPECT_TRUE(shell.showsPause());
    EXPECT_EQ(shell.toolTip(), u"Tulvo: copies are not recorded (paused)"_qs);
    shell.showIngestState(IngestState::refusing(StoreFailureCause::diskFull));
    EXPECT_EQ(shell.toolTip(), u"Tulvo: the history can't be saved: the disk is full"_qs);
    shell.showIngestState(IngestState::writable());
    EXPECT_EQ(shell.toolTip(), u"Tulvo: copies are not recorded (paused)"_qs);
    shell.showPauseState(std::nullopt);
    EXPECT_EQ(shell.toolTip(), u"Tulvo: recording copies"_qs);

    const QImage plain = TrayShell::appIcon().pixmap(64, 64).toImage();
    const QImage paused = TrayShell::pausedIcon().pixmap(64, 64).toImage();
    EXPECT_NE(paused, plain);
    EXPECT_NE(paused, TrayShell::problemIcon().pixmap(64, 64).toImage());
    EXPECT_EQ(paused.convertToFormat(plain.format()).copy(0, 0, 32, 32), plain.copy(0, 0, 32, 32));
}

// The tray's pause rows over a real pause: the settings it writes and the clock its end follows.
class StatusMenuPauseTest : public ::testing::Test {
protected:
    ClipboardCaptureSettings savedCapture() { return settings.reloaded<ClipboardCaptureSettings>(); }

    settings_testing::SettingsRig settings;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    CapturePause pause{*settings.service, clock, mainQueue};
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
};

TEST_F(StatusMenuPauseTest, TheMenuAndTooltipFollowThePauseAsTimePasses)
{
    CommandRegistry commands;
    struct Cancelling final : PauseMinutesAsking {
        std::optional<QString> askPauseMinutes() override { return std::nullopt; }
    } cancelling;
    pause.offerCommands(commands, *texts, cancelling);
    // The pause's rows alone: the pause submenu, or the resume row.
    const auto pauseEntry = [&] {
        const StatusMenuState state{BuildTarget::tulvoDirect, HotkeySettings{}, {}};
        return StatusMenu::entries(state, commands, *texts).front();
    };
    EXPECT_EQ(StatusMenu::pauseSummary(savedCapture(), clock->now(), *texts), std::nullopt);
    pause.pauseForMinutes(15);
    EXPECT_EQ(pauseEntry().title, u"Resume Recording Copies (15 min left)"_qs);
    EXPECT_EQ(pauseEntry().command, tray_command::resume.toString());
    EXPECT_EQ(StatusMenu::pauseSummary(savedCapture(), clock->now(), *texts),
              u"Tulvo: copies are not recorded (paused, 15 min left)"_qs);
    clock->advance(14 * 60 + 30);
    EXPECT_EQ(pauseEntry().title, u"Resume Recording Copies (1 min left)"_qs);
    clock->advance(30);
    // Ended: the pause entry and its submenu are back.
    EXPECT_EQ(pauseEntry().title, u"Pause Recording Copies"_qs);
    EXPECT_TRUE(pauseEntry().command.isEmpty());
    EXPECT_EQ(pauseEntry().submenu.size(), 12u);
    pause.pause(std::nullopt);
    EXPECT_EQ(pauseEntry().title, u"Resume Recording Copies"_qs);
    EXPECT_EQ(StatusMenu::pauseSummary(savedCapture(), clock->now(), *texts),
              u"Tulvo: copies are not recorded (paused)"_qs);
}

} // namespace tulvo::status_menu_testing
