// Every command the running program registers, triggered over the whole application graph with
// fake platform services, with the effect it must have. A command registered without a check here
// fails the test, and so does a check whose command is not registered: adding a command means adding
// its row below (its id and a check that triggers it and asserts what the user would see happen).

#include "AppGraphFixture.h"

#include "app/FloatingToast.h"
#include "app/PasteQueueModule.h"
#include "app/SettingsWindowModule.h"
#include "app/StatusMenu.h"
#include "core/CommandRegistry.h"
#include "pastequeueui/PasteQueueController.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsWindowController.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <map>

namespace tulvo::testing {

class CommandWiringTest : public AppGraphTest {
protected:
    using Check = std::function<void(CommandWiringTest&, const Command&)>;

    void SetUp() override
    {
        AppGraphTest::SetUp();
        const CaptureScreen screen = app_graph_test::oneDisplay();
        platform->displays->setScreens({screen});
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        platform->displays->setImage(screen.displayID, picture);
        // Every global shortcut on a key of its own, so each command's row can be pressed.
        SettingsStore settingsStore(defaults);
        AppSettings settings = settingsStore.load();
        settings.openPanelHotkey = GlobalHotkeyBinding{101, GlobalHotkeyBinding::kCommand};
        settings.screenshotHotkey = GlobalHotkeyBinding{103, GlobalHotkeyBinding::kCommand};
        settings.pasteQueueHotkey = GlobalHotkeyBinding{112, GlobalHotkeyBinding::kCommand};
        settingsStore.save(settings);
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    }

    // Runs `command` the way a user reaches it: a tray row through the tray's menu, a global
    // shortcut through the desktop's key grab.
    void trigger(const Command& command)
    {
        switch (command.scope) {
        case CommandScope::tray: {
            delegate->rebuildTray();
            QAction* row = trayRow(command.id);
            ASSERT_NE(row, nullptr) << "no tray row";
            ASSERT_TRUE(row->isEnabled());
            row->trigger();
            return;
        }
        case CommandScope::global: {
            const std::vector<QStringView> ids = GlobalHotkeys::commandIDs();
            const auto found = std::ranges::find(ids, QStringView(command.id));
            ASSERT_NE(found, ids.end()) << "no global shortcut row";
            const auto grab = static_cast<std::uint32_t>(found - ids.begin()) + 1;
            ASSERT_TRUE(platform->hotKeys->held().contains(grab)) << "its key is not grabbed";
            ASSERT_TRUE(platform->hotKeys->press(grab));
            return;
        }
        default: ASSERT_TRUE(delegate->commands().trigger(command.id)) << "not enabled";
        }
    }

    // The tray menu's action that triggers `id` (submenus included).
    QAction* trayRow(const QString& id)
    {
        const StatusMenuState state{delegate->settings(), BuildTarget::current()};
        std::vector<StatusMenuEntry> entries =
            StatusMenu::entries(state, delegate->commands(), delegate->localization());
        const QList<QAction*> actions = delegate->shell()->menu()->actions();
        for (const StatusMenuEntry& entry : entries) {
            const auto action = std::ranges::find_if(actions, [&](QAction* candidate) {
                return candidate->text().section(u'\t', 0, 0) == entry.title;
            });
            if (action == actions.end()) continue;
            if (entry.command == id) return *action;
            QMenu* submenu = (*action)->menu();
            if (!submenu) continue;
            for (const StatusMenuEntry& inner : entry.submenu) {
                if (inner.command != id) continue;
                for (QAction* candidate : submenu->actions())
                    if (candidate->text() == inner.title) return candidate;
            }
        }
        return nullptr;
    }

    PanelWindowController& window() { return *delegate->panelWindow(); }

    // The panel opens, then closes on the second trigger.
    static void togglesThePanel(CommandWiringTest& test, const Command& command)
    {
        ASSERT_FALSE(test.window().isPanelVisible());
        test.trigger(command);
        ASSERT_TRUE(test.comesOnScreen(test.window()));
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil(
            [&] { return !test.window().isPanelVisible() && !test.window().panelIsHiding(); }));
    }

    // The paste queue is asked to start collecting: the fake desktop offers no catch of the paste
    // key, so the queue does not run and the toast says what it needs.
    static void togglesThePasteQueue(CommandWiringTest& test, const Command& command)
    {
        PasteQueueModule& queue = *test.delegate->pasteQueue();
        FloatingToast& toast = *test.delegate->floatingToast();
        const QString needsAccess =
            test.delegate->localization().text(QStringLiteral("pasteQueue.toast.needsAccessibility"));
        // A sentinel on screen: the command's toast takes its place.
        toast.show(u"sentinel"_qs, 60);
        ASSERT_EQ(toast.visibleText(), u"sentinel"_qs);
        test.trigger(command);
        EXPECT_EQ(toast.visibleText(), needsAccess);
        EXPECT_FALSE(queue.existing() && queue.existing()->isRunning());
        if (command.scope == CommandScope::tray) {
            EXPECT_EQ(test.trayRow(command.id)->text().section(u'\t', 0, 0), u"Start Paste Queue"_qs);
        }
    }

    // A region capture session freezes the display: its grab is the sentinel that it started.
    static void startsARegionCapture(CommandWiringTest& test, const Command& command)
    {
        const int grabsBefore = test.platform->displays->grabCalls();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.platform->displays->grabCalls() > grabsBefore; }));
        // The session ends with its module, so the next check starts from a quiet desktop; the
        // module comes back with its commands.
        FakeGlobalHotKeyGrabbing* shortcuts = test.platform->hotKeys;
        test.delegate->screenCapture()->stop();
        test.delegate->screenCapture()->start();
        // The module's own Escape grab is not the global shortcuts' grab.
        test.platform->hotKeys = shortcuts;
    }

    // The settings window comes up on `place` (its section, and the clipboard section's tab).
    static Check opensSettingsOn(NavLocation place)
    {
        return [place](CommandWiringTest& test, const Command& command) {
            SettingsWindowController& settings = *test.delegate->settingsWindow()->controller();
            ASSERT_FALSE(settings.isVisible());
            test.trigger(command);
            ASSERT_TRUE(test.driveUntil([&] { return settings.isVisible(); }));
            const NavLocation shown = settings.navigator()->currentLocation();
            EXPECT_EQ(shown.section, place.section);
            if (place.section == SettingsSection::clipboard) {
                EXPECT_EQ(shown.clipboard, place.clipboard);
            }
            settings.hide();
        };
    }

    // Pausing for `minutes` (none: until resumed) writes the capture group; resuming restores it.
    static Check pauses(std::optional<std::int64_t> minutes)
    {
        return [minutes](CommandWiringTest& test, const Command& command) {
            ASSERT_FALSE(test.delegate->settings().paused);
            test.trigger(command);
            EXPECT_TRUE(test.delegate->settings().paused);
            EXPECT_TRUE(test.delegate->shell()->showsPause());
            const std::optional<double> until =
                minutes ? std::optional<double>(test.clock->now() + double(*minutes) * 60) : std::nullopt;
            EXPECT_EQ(test.delegate->settings().pausedUntil, until);
            EXPECT_EQ(SettingsStore(test.defaults).load().pausedUntil, until);
            test.delegate->capturePause()->resume();
        };
    }

    // The surfaces whose commands joined the registry before their rows here: the panel's menus, bars
    // and keys, the editor's bar and keys, the capture card and the overlay's mode keys. Their effects
    // are asserted by the panel, editor, card and overlay tests over the same commands; a row here
    // replaces the prefix once every command of the surface has one. Nothing else may go without.
    static bool awaitsItsRow(const QString& id)
    {
        static const QStringList prefixes{u"panel."_qs, u"editor."_qs, u"captureCard."_qs, u"overlay."_qs};
        return std::ranges::any_of(prefixes, [&](const QString& prefix) {
            return id.startsWith(prefix) && id != u"panel.toggle"_qs;
        });
    }

    // Every command after launch, and its check.
    static const std::map<QString, Check>& checks()
    {
        static const std::map<QString, Check> table{
            {u"panel.toggle"_qs, &togglesThePanel},
            {u"tray.togglePanel"_qs, &togglesThePanel},
            {u"pasteQueue.toggle"_qs, &togglesThePasteQueue},
            {u"tray.togglePasteQueue"_qs, &togglesThePasteQueue},
            {u"capture.region"_qs, &startsARegionCapture},
            {u"tray.captureRegion"_qs, &startsARegionCapture},
            {u"tray.captureFullScreen"_qs,
             [](CommandWiringTest& test, const Command& command) {
                 const std::int64_t before = test.clipCount();
                 test.trigger(command);
                 ASSERT_TRUE(test.driveUntil([&] { return test.clipCount() == before + 1; }));
             }},
            {u"tray.openSettings"_qs, opensSettingsOn({SettingsSection::general})},
            {u"panel.openSettings"_qs, opensSettingsOn({SettingsSection::general})},
            {u"panel.manageCategories"_qs,
             opensSettingsOn({SettingsSection::clipboard, ClipboardSubTab::categories})},
            {u"tray.pauseIndefinitely"_qs, pauses(std::nullopt)},
            {u"tray.pauseFor1Minute"_qs, pauses(1)},
            {u"tray.pauseFor2Minutes"_qs, pauses(2)},
            {u"tray.pauseFor5Minutes"_qs, pauses(5)},
            {u"tray.pauseFor15Minutes"_qs, pauses(15)},
            {u"tray.pauseFor30Minutes"_qs, pauses(30)},
            {u"tray.pauseFor1Hour"_qs, pauses(60)},
            {u"tray.pauseFor3Hours"_qs, pauses(180)},
            {u"tray.pauseFor8Hours"_qs, pauses(480)},
            {u"tray.pauseCustom"_qs,
             [](CommandWiringTest& test, const Command& command) {
                 test.delegate->askCustomPauseMinutes = [] { return std::optional<QString>(u"7"_qs); };
                 pauses(7)(test, command);
             }},
            {u"tray.resume"_qs,
             [](CommandWiringTest& test, const Command& command) {
                 test.delegate->capturePause()->pause(std::nullopt);
                 ASSERT_FALSE(test.copyIsRecorded(u"paused"_qs));
                 test.trigger(command);
                 EXPECT_FALSE(test.delegate->settings().paused);
                 EXPECT_FALSE(test.delegate->shell()->showsPause());
                 EXPECT_TRUE(test.copyIsRecorded(u"resumed"_qs));
             }},
            {u"tray.quit"_qs,
             [](CommandWiringTest& test, const Command& command) {
                 QSignalSpy quit(test.delegate.get(), &AppDelegate::quitRequested);
                 test.trigger(command);
                 EXPECT_EQ(quit.count(), 1);
             }},
        };
        return table;
    }
};

TEST_F(CommandWiringTest, EveryRegisteredCommandHasItsEffect)
{
    // By id: a check may restart a module, which registers its commands anew.
    QStringList registered;
    for (const Command* command : delegate->commands().all())
        registered << command->id;
    ASSERT_FALSE(registered.isEmpty());
    for (const QString& id : registered) {
        SCOPED_TRACE(id.toStdString());
        const auto check = checks().find(id);
        if (check == checks().end() && awaitsItsRow(id)) continue;
        ASSERT_NE(check, checks().end()) << "command " << id.toStdString() << " has no effect check";
        const Command* command = delegate->commands().find(id);
        ASSERT_NE(command, nullptr);
        check->second(*this, *command);
        if (HasFatalFailure()) return;
    }
}

TEST_F(CommandWiringTest, EveryCheckHasItsCommandAndEveryCommandItsPlace)
{
    const CommandRegistry& commands = delegate->commands();
    for (const auto& [id, check] : checks())
        EXPECT_TRUE(commands.contains(id)) << "stale check: " << id.toStdString() << " is not registered";
    // A tray or global command that no layout or shortcut row names could never be reached.
    const std::vector<QStringView> trayRows = StatusMenu::commandIDs();
    const std::vector<QStringView> shortcutRows = GlobalHotkeys::commandIDs();
    for (const Command* command : commands.all()) {
        if (command->scope == CommandScope::tray) {
            EXPECT_NE(std::ranges::find(trayRows, QStringView(command->id)), trayRows.end())
                << command->id.toStdString();
        }
        if (command->scope == CommandScope::global) {
            EXPECT_NE(std::ranges::find(shortcutRows, QStringView(command->id)), shortcutRows.end())
                << command->id.toStdString();
        }
    }
}

// The features are those of the modules that run, and only their controls exist: no row, key or
// grab of a feature that is not built.
TEST_F(CommandWiringTest, TheFeaturesAreThoseOfTheRunningModules)
{
    const FeatureSet features = delegate->commands().features();
    for (const Feature built :
         {Feature::history, Feature::clipboardPanel, Feature::quickLook, Feature::settingsWindow,
          Feature::clipboardSettings, Feature::screenCapture, Feature::annotation})
        EXPECT_TRUE(features.has(built)) << rawName(built).toStdString();
    EXPECT_EQ(features.has(Feature::pasteQueue), BuildTarget::current().pasteQueueEnabled());
    EXPECT_EQ(features.has(Feature::textExpansion), BuildTarget::current().textExpansionEnabled());
    for (const Feature absent : {Feature::pinning, Feature::sync, Feature::translation, Feature::textCapture,
                                 Feature::scrollingCapture, Feature::screenRecording, Feature::audioRecording,
                                 Feature::presentation})
        EXPECT_FALSE(features.has(absent)) << rawName(absent).toStdString();
    for (const Command* command : delegate->commands().all())
        EXPECT_TRUE(features.has(command->feature)) << command->id.toStdString();
    const auto pin = static_cast<std::uint32_t>(HotkeyAction::pinFirstItem);
    EXPECT_FALSE(platform->hotKeys->held().contains(pin)) << "Ctrl+Shift+P stays with other applications";
    EXPECT_FALSE(delegate->hotkeys()->isPinDoubleTapActive());

    // The modules stop: their commands and features go, and their keys are let go.
    delegate->applicationWillTerminate();
    EXPECT_TRUE(delegate->commands().all().empty());
    EXPECT_EQ(delegate->commands().features(), FeatureSet{});
}

} // namespace tulvo::testing
