#include "hotkeys/GlobalHotkeys.h"

#include "core/CommandRegistry.h"
#include "diagnostics/TulvoLog.h"

#include "fakes/FakeGlobalHotKeyGrabbing.h"
#include "fakes/FakeKeyEventMonitoring.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace tulvo::global_hotkeys_test {

using B = GlobalHotkeyBinding;

class GlobalHotkeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TulvoLog::setSink([this](const QString& line) { lines.push_back(line); });
    }
    void TearDown() override { TulvoLog::setSink({}); }

    // Registers a global command for each of `rows` that records its row's name when it runs.
    Subscription offer(const std::vector<HotkeyAction>& rows)
    {
        std::vector<Command> list;
        for (const HotkeyAction row : rows) {
            Command command;
            command.id = GlobalHotkeys::commandID(row).toString();
            command.scope = CommandScope::global;
            command.run = [this, id = command.id] { ran.push_back(id.toStdString()); };
            list.push_back(std::move(command));
        }
        return commands.add(std::move(list));
    }
    static std::vector<HotkeyAction> everyRow()
    {
        std::vector<HotkeyAction> rows;
        for (std::uint32_t id = 1; id <= 13; ++id)
            rows.push_back(HotkeyAction(id));
        return rows;
    }

    // Settings with every shortcut switched on, each on its own key (key code = id + 100, Ctrl).
    // The shortcuts with the panel's and the pin's off and the others at their defaults.
    static HotkeySettings blank()
    {
        HotkeySettings settings;
        settings.openPanel.reset();
        settings.pinFirstItem.reset();
        return settings;
    }

    static HotkeySettings everyShortcut()
    {
        HotkeySettings settings;
        const auto bind = [](std::uint32_t id) { return B{100 + id, B::kCommand}; };
        settings.openPanel = bind(1);
        settings.pinFirstItem = bind(2);
        settings.screenshot = bind(3);
        settings.captureText = bind(4);
        settings.recording = bind(5);
        settings.audioRecording = bind(6);
        settings.audioRecordingPause = bind(7);
        settings.recordingPause = bind(8);
        settings.presentation = bind(9);
        settings.presentationAnnotate = bind(10);
        settings.translateRegion = bind(11);
        settings.pasteQueue = bind(12);
        settings.delayedScreenshot = bind(13);
        return settings;
    }

    std::vector<std::uint32_t> heldIds() const
    {
        std::vector<std::uint32_t> ids;
        for (const auto& [id, combination] : grabs.held())
            ids.push_back(id);
        return ids;
    }

    FakeGlobalHotKeyGrabbing grabs;
    CommandRegistry commands;
    std::vector<QString> lines;
    std::vector<std::string> ran;
    // Every row's command, until a test lets go of it.
    Subscription offered = offer(everyRow());
};

TEST_F(GlobalHotkeysTest, TheDefaultSettingsRegisterAndLogEachRow)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    HotkeySettings settings = blank();
    settings.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
    hotkeys.registerFromSettings(settings);

    const std::vector<QString> expected{
        "[Tulvo] hotkey Ctrl+Shift+V registered: true",
        "[Tulvo] pin hotkey disabled",
        "[Tulvo] screenshot hotkey Ctrl+Shift+2 registered: true",
        "[Tulvo] capture-text hotkey disabled",
        "[Tulvo] recording hotkey Shift+Super+2 registered: true",
        "[Tulvo] translate-region hotkey Alt+Shift+2 registered: true",
        "[Tulvo] double-tap off monitor active: false",
        "[Tulvo] pin double-tap off monitor active: false",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 3, 5, 11}));
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::registered);
    EXPECT_EQ(hotkeys.status(HotkeyAction::pinFirstItem), HotkeyStatus::off);
}

TEST_F(GlobalHotkeysTest, ARefusedOrUnavailableCombinationIsReportedAndTheOthersStillRegister)
{
    grabs.answer({9, 0x0300}, HotKeyGrabResult::refused);
    grabs.answer({19, 0x0300}, HotKeyGrabResult::unavailable);
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    int announcements = 0;
    QObject::connect(&hotkeys, &GlobalHotkeys::statusChanged, [&] { ++announcements; });
    HotkeySettings settings = blank();
    settings.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
    hotkeys.registerFromSettings(settings);

    EXPECT_EQ(lines[0],
              "[Tulvo] hotkey Ctrl+Shift+V registered: false (refused: another application holds it)");
    EXPECT_EQ(lines[2], "[Tulvo] screenshot hotkey Ctrl+Shift+2 registered: false (unavailable)");
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::refused);
    EXPECT_EQ(hotkeys.status(HotkeyAction::screenshot), HotkeyStatus::unavailable);
    EXPECT_EQ(hotkeys.status(HotkeyAction::recording), HotkeyStatus::registered);
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{5, 11}));
    EXPECT_EQ(announcements, 1);
    EXPECT_FALSE(grabs.press(1));
}

TEST_F(GlobalHotkeysTest, ShiftAloneOrAnAbsentBindingRegistersNothing)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    HotkeySettings settings = blank();
    settings.openPanel = B{3, B::kShift};
    settings.screenshot.reset();
    settings.recording.reset();
    settings.translateRegion.reset();
    settings.presentation = B{9, 0};
    hotkeys.registerFromSettings(settings);
    EXPECT_TRUE(grabs.held().empty());
    EXPECT_EQ(lines[0], "[Tulvo] open panel hotkey disabled");
    EXPECT_EQ(lines[4], "[Tulvo] recording hotkey disabled");
    // Rows past the fifth say nothing when off.
    EXPECT_EQ(lines.size(), 7u);
    for (const auto& call : grabs.calls)
        EXPECT_TRUE(call.startsWith("release")) << call.toStdString();
}

TEST_F(GlobalHotkeysTest, EachPressReachesTheActionOfItsRow)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    hotkeys.registerFromSettings(everyShortcut());
    ASSERT_EQ(grabs.held().size(), 13u);
    for (std::uint32_t id = 1; id <= 13; ++id)
        ASSERT_TRUE(grabs.press(id));
    const std::vector<std::string> expected{
        "panel.toggle",
        "pinning.pinFirstItem",
        "capture.region",
        "capture.text",
        "recording.toggle",
        "audioRecording.toggle",
        "audioRecording.togglePause",
        "recording.togglePause",
        "presentation.toggle",
        "presentation.toggleAnnotate",
        "translation.region",
        "pasteQueue.toggle",
        "capture.regionAfterDelay",
    };
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(hotkeys.presentationExitHotkeyName(), "Ctrl+Key109");
    EXPECT_EQ(hotkeys.presentationDrawModifier(), DoubleTapModifier::control);
    // The presentation annotate row writes no line: twelve registrations and the two double taps.
    EXPECT_EQ(lines.size(), 14u);
}

TEST_F(GlobalHotkeysTest, RegisteringAgainReleasesEveryRowBeforeGrabbingAny)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    hotkeys.registerFromSettings(everyShortcut());
    const auto first = grabs.held();
    grabs.calls.clear();
    hotkeys.registerFromSettings(everyShortcut());
    EXPECT_EQ(grabs.held(), first);
    // Keys moved from one row to another are never let go after the new row took them.
    ASSERT_EQ(grabs.calls.size(), 26u);
    const std::vector<std::uint32_t> order{1, 2, 3, 4, 5, 8, 6, 7, 9, 10, 11, 12, 13};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(grabs.calls[i], QStringLiteral("release %1").arg(order[i]));
        EXPECT_EQ(grabs.calls[order.size() + i], QStringLiteral("grab %1").arg(order[i]));
    }
}

// Settings written elsewhere (by hand, imported) may give two shortcuts the same keys: the first in
// the order keeps them, the other is shown as taken instead of being silently dead.
TEST_F(GlobalHotkeysTest, TheSecondShortcutOnTheSameKeysIsTakenAndNamesTheHolder)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    int announcements = 0;
    QObject::connect(&hotkeys, &GlobalHotkeys::statusChanged, [&] { ++announcements; });
    HotkeySettings settings = everyShortcut();
    // Bits beyond the four modifiers are not part of the keys.
    settings.screenshot = B{101, B::kCommand | 0x0001};
    settings.delayedScreenshot = B{101, B::kCommand};
    hotkeys.registerFromSettings(settings);

    for (const HotkeyAction taken : {HotkeyAction::screenshot, HotkeyAction::delayedScreenshot}) {
        EXPECT_EQ(hotkeys.status(taken), HotkeyStatus::taken);
        EXPECT_EQ(hotkeys.holder(taken), HotkeyAction::openPanel);
    }
    EXPECT_EQ(hotkeys.holder(HotkeyAction::openPanel), std::nullopt);
    EXPECT_FALSE(grabs.held().contains(3) || grabs.held().contains(13));
    EXPECT_EQ(grabs.held().size(), 11u);
    EXPECT_NE(std::ranges::find(lines,
                                u"[Tulvo] screenshot hotkey Ctrl+Key101 registered: false (taken: another "
                                u"shortcut of the program holds it)"_qs),
              lines.end());
    EXPECT_EQ(announcements, 1);
    ASSERT_TRUE(grabs.press(1));
    EXPECT_EQ(ran, std::vector<std::string>{"panel.toggle"});

    // Given keys of its own, the shortcut works again.
    settings.screenshot = B{103, B::kCommand};
    hotkeys.registerFromSettings(settings);
    EXPECT_EQ(hotkeys.status(HotkeyAction::screenshot), HotkeyStatus::registered);
    EXPECT_EQ(hotkeys.holder(HotkeyAction::screenshot), std::nullopt);
    EXPECT_EQ(hotkeys.status(HotkeyAction::delayedScreenshot), HotkeyStatus::taken);
}

TEST_F(GlobalHotkeysTest, ATakenShortcutGetsItsKeysWhenTheHoldersCommandGoes)
{
    offered.cancel();
    Subscription screenshot = offer({HotkeyAction::screenshot});
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    HotkeySettings settings = everyShortcut();
    settings.screenshot = settings.openPanel;
    hotkeys.registerFromSettings(settings);
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{3}));

    // The panel's command comes: the screenshot keeps the keys it holds.
    Subscription panel = offer({HotkeyAction::openPanel});
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::taken);
    EXPECT_EQ(hotkeys.holder(HotkeyAction::openPanel), HotkeyAction::screenshot);
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{3}));

    // The screenshot's command goes: the panel takes the keys over.
    screenshot.cancel();
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::registered);
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1}));
    ASSERT_TRUE(grabs.press(1));
    EXPECT_EQ(ran, std::vector<std::string>{"panel.toggle"});
}

TEST_F(GlobalHotkeysTest, TheDefaultShortcutsAllHoldKeysOfTheirOwn)
{
    const std::pair<std::optional<GlobalHotkeyBinding> HotkeySettings::*, GlobalHotkeyBinding> defaults[] = {
        {&HotkeySettings::openPanel, HotkeySettings::kDefaultOpenPanelHotkey},
        {&HotkeySettings::pinFirstItem, HotkeySettings::kDefaultPinFirstItemHotkey},
        {&HotkeySettings::screenshot, HotkeySettings::kDefaultScreenshotHotkey},
        {&HotkeySettings::recording, HotkeySettings::kDefaultRecordingHotkey},
        {&HotkeySettings::translateRegion, HotkeySettings::kDefaultTranslateRegionHotkey},
    };
    HotkeySettings settings = blank();
    for (const auto& [field, binding] : defaults)
        settings.*field = binding;
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    hotkeys.registerFromSettings(settings);
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 2, 3, 5, 11}));
    for (std::uint32_t id = 1; id <= 13; ++id)
        EXPECT_NE(hotkeys.status(HotkeyAction(id)), HotkeyStatus::taken) << id;
}

TEST_F(GlobalHotkeysTest, CaptureLeftToTheSiblingReleasesTheCaptureRows)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    hotkeys.registerFromSettings(everyShortcut());
    const std::vector<std::uint32_t> every = heldIds();
    hotkeys.setCaptureSharing({.handledBySiblingApp = true});
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 2, 12}));
    EXPECT_EQ(hotkeys.presentationExitHotkeyName(), std::nullopt);
    EXPECT_FALSE(grabs.press(3));

    // Taken back: the capture rows are grabbed again from the last settings.
    hotkeys.setCaptureSharing({});
    EXPECT_EQ(heldIds(), every);
    EXPECT_TRUE(grabs.press(3));
}

TEST_F(GlobalHotkeysTest, CaptureLeftToTheSiblingBeforeTheFirstRegistrationHoldsForIt)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    hotkeys.setCaptureSharing({.handledBySiblingApp = true});
    EXPECT_TRUE(heldIds().empty()) << "nothing is grabbed before the first registration";
    hotkeys.registerFromSettings(everyShortcut());
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 2, 12}));
    EXPECT_EQ(hotkeys.status(HotkeyAction::screenshot), HotkeyStatus::off);
}

TEST_F(GlobalHotkeysTest, AShortcutWithoutItsCommandIsNotGrabbed)
{
    // A program without screen capture, recording, presentation, translation or the paste queue
    // leaves those keys to the other applications.
    offered.cancel();
    offered = offer({HotkeyAction::openPanel, HotkeyAction::pinFirstItem});
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    hotkeys.registerFromSettings(everyShortcut());
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_NE(hotkeys.status(HotkeyAction::screenshot), HotkeyStatus::registered);
    EXPECT_FALSE(grabs.press(3));
    // A command of another scope with a row's id is not a global shortcut.
    Command panelKey;
    panelKey.id = GlobalHotkeys::commandID(HotkeyAction::screenshot).toString();
    panelKey.scope = CommandScope::panel;
    panelKey.run = [this] { ran.push_back("panel key"); };
    const Subscription other = commands.add(std::move(panelKey));
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(ran.empty());
}

TEST_F(GlobalHotkeysTest, ACommandThatComesOrGoesLaterGrabsOrReleasesOnlyItsRow)
{
    offered.cancel();
    offered = offer({HotkeyAction::screenshot});
    auto clock = std::make_shared<ManualClock>();
    auto watcher = std::make_unique<FakeKeyEventMonitoring>();
    GlobalKeyboardMonitor keyboard(std::move(watcher), clock, BuildTarget::tulvoDirect);
    GlobalHotkeys hotkeys(grabs, &keyboard, commands, BuildTarget::tulvoDirect);
    HotkeySettings settings = everyShortcut();
    settings.doubleTapModifier = DoubleTapModifier::command;
    hotkeys.registerFromSettings(settings);
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{3}));
    EXPECT_FALSE(hotkeys.isDoubleTapActive());

    lines.clear();
    grabs.calls.clear();
    Subscription panel = offer({HotkeyAction::openPanel});
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(grabs.calls, (std::vector<QString>{u"release 1"_qs, u"grab 1"_qs}));
    EXPECT_TRUE(hotkeys.isDoubleTapActive());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[Tulvo] hotkey Ctrl+Key101 registered: true");
    ASSERT_TRUE(grabs.press(1));
    EXPECT_EQ(ran, (std::vector<std::string>{"panel.toggle"}));

    panel.cancel();
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{3}));
    EXPECT_FALSE(hotkeys.isDoubleTapActive());
    EXPECT_FALSE(grabs.press(1));
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::off);
}

TEST_F(GlobalHotkeysTest, TheStoreChannelHasNoPasteQueueShortcutNorDrawModifier)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoAppStore);
    hotkeys.registerFromSettings(everyShortcut());
    EXPECT_FALSE(grabs.held().contains(12));
    EXPECT_EQ(hotkeys.presentationDrawModifier(), std::nullopt);
    for (const auto& line : lines)
        EXPECT_FALSE(line.contains("paste-queue")) << line.toStdString();
}

TEST_F(GlobalHotkeysTest, DoubleTapsAreRebuiltFromTheSettings)
{
    auto clock = std::make_shared<ManualClock>();
    auto watcher = std::make_unique<FakeKeyEventMonitoring>();
    FakeKeyEventMonitoring& keys = *watcher;
    GlobalKeyboardMonitor keyboard(std::move(watcher), clock, BuildTarget::tulvoDirect);
    GlobalHotkeys hotkeys(grabs, &keyboard, commands, BuildTarget::tulvoDirect);
    HotkeySettings settings = blank();
    settings.doubleTapModifier = DoubleTapModifier::command;
    settings.pinFirstItemDoubleTapModifier = DoubleTapModifier::command;
    hotkeys.registerFromSettings(settings);
    EXPECT_TRUE(hotkeys.isDoubleTapActive());
    EXPECT_TRUE(hotkeys.isPinDoubleTapActive());
    EXPECT_EQ(lines[lines.size() - 2], "[Tulvo] double-tap command monitor active: true");
    EXPECT_EQ(lines.back(), "[Tulvo] pin double-tap command monitor active: true");

    const auto modifiers = [&](std::uint64_t flags) {
        keys.deliver(ObservedEvent{ObservedEvent::Type::flagsChanged, 0, flags, {}, 0});
    };
    modifiers(KeyFlags::command);
    modifiers(0);
    clock->advance(0.1);
    modifiers(KeyFlags::command);
    // Both settings on one modifier: both fire on one double tap.
    EXPECT_EQ(ran, (std::vector<std::string>{"panel.toggle", "pinning.pinFirstItem"}));

    // A pending first press is dropped by rebuilding.
    ran.clear();
    modifiers(0);
    modifiers(KeyFlags::command);
    settings.pinFirstItemDoubleTapModifier = DoubleTapModifier::off;
    hotkeys.registerFromSettings(settings);
    EXPECT_FALSE(hotkeys.isPinDoubleTapActive());
    modifiers(0);
    modifiers(KeyFlags::command);
    EXPECT_TRUE(ran.empty());
    modifiers(0);
    modifiers(KeyFlags::command);
    EXPECT_EQ(ran, (std::vector<std::string>{"panel.toggle"}));

    settings.doubleTapModifier = DoubleTapModifier::off;
    hotkeys.registerFromSettings(settings);
    EXPECT_FALSE(keys.isWatching());
}

TEST_F(GlobalHotkeysTest, DestroyingTheHotkeysReleasesEveryGrab)
{
    {
        GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
        hotkeys.registerFromSettings(everyShortcut());
        ASSERT_FALSE(grabs.held().empty());
    }
    EXPECT_TRUE(grabs.held().empty());
}

// A refused shortcut is tried again on the queue's clock while it is refused, logged once it is
// taken; one another shortcut of the program holds meanwhile keeps out of its way.
TEST_F(GlobalHotkeysTest, ARefusedShortcutIsTriedAgainUntilItIsTakenAndLoggedOnlyThen)
{
    auto clock = std::make_shared<ManualClock>();
    auto queue = std::make_shared<ManualMainQueue>(clock);
    grabs.answer({9, 0x0300}, HotKeyGrabResult::refused);
    GlobalHotkeys hotkeys(grabs, nullptr, commands, queue, BuildTarget::tulvoDirect);
    int announcements = 0;
    QObject::connect(&hotkeys, &GlobalHotkeys::statusChanged, [&] { ++announcements; });
    HotkeySettings settings = blank();
    settings.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
    hotkeys.registerFromSettings(settings);
    ASSERT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::refused);
    const auto tries = [&] { return std::ranges::count(grabs.calls, u"grab 1"_qs); };

    // Not before its time; then again and again while refused, without a log line each time.
    lines.clear();
    clock->advance(GlobalHotkeys::kRefusedRetrySeconds - 0.5);
    EXPECT_EQ(tries(), 1);
    clock->advance(1);
    EXPECT_EQ(tries(), 2);
    clock->advance(GlobalHotkeys::kRefusedRetrySeconds);
    EXPECT_EQ(tries(), 3);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(announcements, 1);

    grabs.answer({9, 0x0300}, HotKeyGrabResult::grabbed);
    clock->advance(GlobalHotkeys::kRefusedRetrySeconds);
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::registered);
    EXPECT_EQ(lines, (std::vector<QString>{"[Tulvo] hotkey Ctrl+Shift+V registered: true"}));
    EXPECT_EQ(announcements, 2);
    EXPECT_TRUE(grabs.press(1));
    clock->advance(10 * GlobalHotkeys::kRefusedRetrySeconds);
    EXPECT_EQ(tries(), 4);
}

TEST_F(GlobalHotkeysTest, NothingIsTriedAgainWithoutARefusalOrOnceTheHotkeysAreGone)
{
    auto clock = std::make_shared<ManualClock>();
    auto queue = std::make_shared<ManualMainQueue>(clock);
    {
        GlobalHotkeys hotkeys(grabs, nullptr, commands, queue, BuildTarget::tulvoDirect);
        hotkeys.registerFromSettings(everyShortcut());
        grabs.calls.clear();
        clock->advance(10 * GlobalHotkeys::kRefusedRetrySeconds);
        EXPECT_TRUE(grabs.calls.empty());

        grabs.answer({104, GlobalHotkeyBinding::kCommand}, HotKeyGrabResult::refused);
        hotkeys.registerFromSettings(everyShortcut());
        ASSERT_EQ(hotkeys.status(HotkeyAction::captureText), HotkeyStatus::refused);
    }
    grabs.calls.clear();
    clock->advance(10 * GlobalHotkeys::kRefusedRetrySeconds);
    EXPECT_TRUE(grabs.calls.empty());
}

// While a shortcut is recorded the program's own grabs are let go, so the keys reach the recorder;
// a registration asked for meanwhile waits for the end, which registers the last settings.
TEST_F(GlobalHotkeysTest, ASuspensionLetsGoOfEveryGrabAndResumingRegistersTheLastSettings)
{
    GlobalHotkeys hotkeys(grabs, nullptr, commands, BuildTarget::tulvoDirect);
    HotkeySettings settings = blank();
    settings.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
    hotkeys.registerFromSettings(settings);
    ASSERT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 3, 5, 11}));

    hotkeys.suspend();
    EXPECT_TRUE(grabs.held().empty());
    EXPECT_FALSE(grabs.press(1));
    // The rows keep showing what they had.
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::registered);

    settings.captureText = GlobalHotkeyBinding{40, GlobalHotkeyBinding::kCommand};
    hotkeys.registerFromSettings(settings);
    EXPECT_TRUE(grabs.held().empty());

    hotkeys.resume();
    EXPECT_EQ(heldIds(), (std::vector<std::uint32_t>{1, 3, 4, 5, 11}));
    EXPECT_EQ(hotkeys.status(HotkeyAction::captureText), HotkeyStatus::registered);
    EXPECT_TRUE(grabs.press(4));
    EXPECT_EQ(ran.back(), "capture.text");
}

} // namespace tulvo::global_hotkeys_test
