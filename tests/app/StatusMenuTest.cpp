#include "app/StatusMenu.h"
#include "app/TrayShell.h"

#include "AppTestApplication.h"
#include "fakes/ShippedLocalization.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace tulvo::status_menu_testing {

using Action = StatusMenuAction;

// The titles of a menu, "-" for a separator.
QStringList titles(const std::vector<StatusMenuEntry>& entries)
{
    QStringList list;
    for (const StatusMenuEntry& entry : entries)
        list << (entry.isSeparator ? u"-"_qs : entry.title);
    return list;
}

const StatusMenuEntry& entryFor(const std::vector<StatusMenuEntry>& entries, Action action)
{
    const auto found = std::ranges::find(entries, std::optional<Action>(action), &StatusMenuEntry::action);
    EXPECT_NE(found, entries.end());
    return *found;
}

class StatusMenuTest : public ::testing::Test {
protected:
    // Every feature with a tray row.
    static constexpr FeatureSet kAllFeatures{
        Feature::pasteQueue,  Feature::screenCapture,   Feature::scrollingCapture, Feature::textCapture,
        Feature::translation, Feature::screenRecording, Feature::audioRecording,   Feature::presentation,
        Feature::pinning,     Feature::settingsWindow};

    StatusMenuTest()
    {
        state.settings = AppSettings::defaults();
        state.features = kAllFeatures;
    }
    std::vector<StatusMenuEntry> menu() const { return StatusMenu::entries(state, *texts); }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    StatusMenuState state;
};

TEST_F(StatusMenuTest, TheIdleMenuOfTheMainProduct)
{
    state.target = BuildTarget::tulvoDirect;
    state.updates = StatusMenuState::Updates{};
    EXPECT_EQ(titles(menu()),
              (QStringList{u"Open Clipboard"_qs, u"Start Paste Queue"_qs, u"-"_qs, u"Capture Region"_qs,
                           u"Capture Full Screen"_qs, u"Scrolling Capture"_qs, u"Capture Text"_qs, u"Record Screen"_qs,
                           u"Record Audio"_qs, u"Presentation Mode"_qs, u"-"_qs, u"Hide All Stickers"_qs,
                           u"-"_qs, u"Check for Updates…"_qs, u"Settings…"_qs, u"-"_qs,
                           u"Pause Recording Copies"_qs, u"Quit Tulvo"_qs}));
    const auto entries = menu();
    const StatusMenuEntry& pause = entries.at(entries.size() - 2);
    EXPECT_EQ(titles(pause.submenu),
              (QStringList{u"Until Resumed"_qs, u"-"_qs, u"1 Minute"_qs, u"2 Minutes"_qs, u"5 Minutes"_qs,
                           u"15 Minutes"_qs, u"30 Minutes"_qs, u"1 Hour"_qs, u"3 Hours"_qs, u"8 Hours"_qs,
                           u"-"_qs, u"Custom…"_qs}));
    std::vector<std::int64_t> minutes;
    for (const StatusMenuEntry& entry : pause.submenu)
        if (entry.action == Action::pauseForDuration) minutes.push_back(entry.minutes);
    EXPECT_EQ(minutes, (std::vector<std::int64_t>{1, 2, 5, 15, 30, 60, 180, 480}));
    EXPECT_EQ(entryFor(entries, Action::quit).shortcut, StatusMenu::kQuitShortcut);
    EXPECT_EQ(entryFor(entries, Action::togglePanel).shortcut, state.settings.openPanelHotkey);
    // An absent binding leaves the row without a key combination.
    EXPECT_FALSE(entryFor(entries, Action::captureText).shortcut);
}

TEST_F(StatusMenuTest, RowsFollowTheState)
{
    struct Case {
        const char* name;
        std::function<void(StatusMenuState&)> change;
        Action action;
        QString title;
        bool checked = false;
        bool enabled = true;
    };
    using S = StatusMenuState;
    const Case cases[] = {
        {"queue running",
         [](S& s) {
             s.pasteQueue = S::PasteQueue{true, 3};
         },
         Action::togglePasteQueue, u"End Paste Queue (3 left)"_qs},
        {"queue idle",
         [](S& s) {
             s.pasteQueue = S::PasteQueue{false, 0};
         },
         Action::togglePasteQueue, u"Start Paste Queue"_qs},
        {"recording", [](S& s) { s.recording = S::Recording::countingDown; }, Action::toggleRecording,
         u"Stop Recording"_qs},
        {"audio", [](S& s) { s.audioRecording = S::AudioRecording::paused; }, Action::toggleAudioRecording,
         u"Stop Audio Recording"_qs},
        {"presenting", [](S& s) { s.presentationActive = true; }, Action::togglePresentation,
         u"Stop Presentation Mode"_qs, true},
        {"no stickers", [](S& s) { s.stickers = S::Stickers::none; }, Action::toggleAllStickers,
         u"Hide All Stickers"_qs, false, false},
        {"some stickers", [](S& s) { s.stickers = S::Stickers::someVisible; }, Action::toggleAllStickers,
         u"Hide All Stickers"_qs},
        {"stickers hidden", [](S& s) { s.stickers = S::Stickers::allHidden; }, Action::toggleAllStickers,
         u"Hide All Stickers"_qs, true},
        {"update found",
         [](S& s) {
             s.updates = S::Updates{u"2.1"_qs, false};
         },
         Action::checkForUpdates, u"New Version 2.1 Available…"_qs},
        {"update ready",
         [](S& s) {
             s.updates = S::Updates{u"2.1"_qs, true};
         },
         Action::checkForUpdates, u"Install Update 2.1…"_qs},
        {"translation", [](S& s) { s.translationAvailable = true; }, Action::translateRegion,
         u"Translate Region"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = StatusMenuState{};
        state.target = BuildTarget::tulvoDirect;
        state.features = kAllFeatures;
        c.change(state);
        const auto entries = menu();
        const StatusMenuEntry& entry = entryFor(entries, c.action);
        EXPECT_EQ(entry.title, c.title);
        EXPECT_EQ(entry.checked, c.checked);
        EXPECT_EQ(entry.enabled, c.enabled);
    }
}

TEST_F(StatusMenuTest, RowsThatSomeBuildsAndStatesLeaveOut)
{
    const auto has = [&](Action action) {
        const auto entries = menu();
        return std::ranges::any_of(entries,
                                   [&](const StatusMenuEntry& entry) { return entry.action == action; });
    };
    state.target = BuildTarget::tulvoDirect;
    EXPECT_FALSE(has(Action::checkForUpdates)); // no updater in this build
    EXPECT_FALSE(has(Action::translateRegion));
    state.features.remove(Feature::pasteQueue);
    EXPECT_FALSE(has(Action::togglePasteQueue));
    state.features = kAllFeatures;

    // Capture handed to the sibling: the capture rows go, in the main product only.
    state.settings.captureHandledBySiblingApp = true;
    state.target = BuildTarget::tulvoDirect;
    EXPECT_FALSE(has(Action::captureScreenshot));
    EXPECT_FALSE(has(Action::captureFullScreen));
    EXPECT_FALSE(has(Action::togglePresentation));
    EXPECT_EQ(titles(menu()).count(u"-"_qs), 3);
    state.target = BuildTarget::zembraDirect;
    EXPECT_TRUE(has(Action::captureScreenshot));
}

TEST_F(StatusMenuTest, ABuildWithoutTheCaptureSuitePinsAndSettingsShowsNoneOfTheirRows)
{
    state.target = BuildTarget::tulvoDirect;
    state.features = FeatureSet{Feature::pasteQueue};
    EXPECT_EQ(titles(menu()), (QStringList{u"Open Clipboard"_qs, u"Start Paste Queue"_qs, u"-"_qs,
                                           u"Pause Recording Copies"_qs, u"Quit Tulvo"_qs}));
    state.features = {};
    EXPECT_EQ(titles(menu()),
              (QStringList{u"Open Clipboard"_qs, u"-"_qs, u"Pause Recording Copies"_qs, u"Quit Tulvo"_qs}));
}

TEST_F(StatusMenuTest, TheTrayDrawsTheEntriesAndReportsTheChosenOne)
{
    testing::appTestApplication();
    TrayShell shell(*texts, false, {});
    std::vector<std::pair<Action, std::int64_t>> chosen;
    shell.onMenuAction = [&](Action action, std::int64_t minutes) { chosen.emplace_back(action, minutes); };
    shell.shortcutLabel = [](const GlobalHotkeyBinding& binding) {
        return binding == StatusMenu::kQuitShortcut ? u"Ctrl+Q"_qs : QString();
    };
    int quits = 0;
    QObject::connect(&shell, &TrayShell::quitRequested, [&] { ++quits; });
    state.target = BuildTarget::tulvoDirect;
    state.stickers = StatusMenuState::Stickers::allHidden;
    shell.showMenu(menu());

    const QList<QAction*> actions = shell.menu()->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(menu().size()));
    EXPECT_EQ(shell.quitAction(), actions.back());
    EXPECT_EQ(shell.quitAction()->text(), u"Quit Tulvo\tCtrl+Q"_qs);
    QAction* stickers = actions.at(11);
    EXPECT_EQ(stickers->text(), u"Hide All Stickers"_qs);
    EXPECT_TRUE(stickers->isChecked());

    QMenu* pauseMenu = actions.at(actions.size() - 2)->menu();
    ASSERT_NE(pauseMenu, nullptr);
    pauseMenu->actions().at(5)->trigger(); // 15 minutes
    shell.quitAction()->trigger();
    EXPECT_EQ(chosen, (std::vector<std::pair<Action, std::int64_t>>{{Action::pauseForDuration, 15},
                                                                    {Action::quit, 0}}));
    EXPECT_EQ(quits, 1);
}

TEST_F(StatusMenuTest, ThePauseShowsInTheTooltipAndIconUnlessTheHistoryFails)
{
    testing::appTestApplication();
    TrayShell shell(*texts, false, {});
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

} // namespace tulvo::status_menu_testing
