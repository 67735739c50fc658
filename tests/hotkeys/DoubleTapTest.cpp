#include "hotkeys/DoubleTapMonitor.h"

#include "fakes/FakeKeyEventMonitoring.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

namespace tulvo::double_tap_test {

constexpr std::uint64_t kCmd = KeyFlags::command;
constexpr std::uint64_t kShift = KeyFlags::shift;
constexpr std::uint64_t kOpt = KeyFlags::option;
constexpr std::uint64_t kCapsLock = 0x10000;

// One step of a scripted sequence: wait, then a modifier change (or a key press).
struct Step {
    double wait = 0;
    std::optional<std::uint64_t> flags; // none: a key press
};
Step flags(std::uint64_t held, double wait = 0)
{
    return {wait, held};
}
Step key(double wait = 0)
{
    return {wait, std::nullopt};
}

class DoubleTapTest : public ::testing::Test {
protected:
    DoubleTapTest()
    {
        auto owned = std::make_unique<FakeKeyEventMonitoring>();
        watcher = owned.get();
        keyboard = std::make_unique<GlobalKeyboardMonitor>(std::move(owned), clock, BuildTarget::tulvoDirect);
    }

    // Plays the steps on the manual clock; how often the monitor fired.
    int play(DoubleTapModifier modifier, const std::vector<Step>& steps)
    {
        int fired = 0;
        const auto monitor = DoubleTapMonitor::make(
            modifier, *keyboard, [&] { ++fired; }, BuildTarget::tulvoDirect);
        EXPECT_TRUE(monitor);
        for (const auto& step : steps) {
            clock->advance(step.wait);
            if (step.flags)
                watcher->deliver(ObservedEvent{ObservedEvent::Type::flagsChanged, 0, *step.flags, {}, 0});
            else
                watcher->deliver(ObservedEvent{ObservedEvent::Type::keyDown, 40, 0, "k", 0});
        }
        return fired;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeKeyEventMonitoring* watcher = nullptr;
    std::unique_ptr<GlobalKeyboardMonitor> keyboard;
};

TEST_F(DoubleTapTest, TimingAndInterruptions)
{
    struct Case {
        const char* name;
        DoubleTapModifier modifier;
        std::vector<Step> steps;
        int fired;
    };
    const std::vector<Case> cases{
        {"two presses 0.29 s apart",
         DoubleTapModifier::command,
         {flags(kCmd), flags(0, 0.1), flags(kCmd, 0.19)},
         1},
        {"two presses 0.31 s apart",
         DoubleTapModifier::command,
         {flags(kCmd), flags(0, 0.1), flags(kCmd, 0.21)},
         0},
        {"a late press restarts: the third fires",
         DoubleTapModifier::command,
         {flags(kCmd), flags(0), flags(kCmd, 0.31), flags(0), flags(kCmd, 0.25)},
         1},
        {"three quick presses fire once",
         DoubleTapModifier::command,
         {flags(kCmd), flags(0), flags(kCmd, 0.1), flags(0), flags(kCmd, 0.1)},
         1},
        {"four quick presses fire twice",
         DoubleTapModifier::command,
         {flags(kCmd), flags(0), flags(kCmd, 0.1), flags(0), flags(kCmd, 0.1), flags(0), flags(kCmd, 0.1)},
         2},
        {"how long the key is held does not matter",
         DoubleTapModifier::command,
         {flags(kCmd), flags(0, 0.27), flags(kCmd, 0.02)},
         1},
        {"another modifier in between cancels",
         DoubleTapModifier::command,
         {flags(kCmd), flags(kCmd | kShift, 0.05), flags(kShift, 0.05), flags(0), flags(kCmd, 0.05)},
         0},
        {"the target again after the other is released counts as a press",
         DoubleTapModifier::command,
         {flags(kCmd), flags(0), flags(kCmd, 0.1), flags(kCmd | kShift, 0.05), flags(kCmd, 0.05)},
         1},
        {"a key press in between cancels",
         DoubleTapModifier::command,
         {flags(kCmd), flags(0), key(0.05), flags(kCmd, 0.05)},
         0},
        {"Caps Lock takes no part",
         DoubleTapModifier::option,
         {flags(kOpt | kCapsLock), flags(kCapsLock), flags(kOpt | kCapsLock, 0.2)},
         1},
        {"another modifier's double tap is not the target's",
         DoubleTapModifier::option,
         {flags(kCmd), flags(0), flags(kCmd, 0.1)},
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(play(c.modifier, c.steps), c.fired) << c.name;
}

TEST_F(DoubleTapTest, NoMonitorWhenOffOrInTheStoreChannel)
{
    EXPECT_EQ(DoubleTapMonitor::make(
                  DoubleTapModifier::off, *keyboard, [] {}, BuildTarget::tulvoDirect),
              nullptr);
    EXPECT_EQ(DoubleTapMonitor::make(
                  DoubleTapModifier::command, *keyboard, [] {}, BuildTarget::tulvoAppStore),
              nullptr);
    EXPECT_FALSE(watcher->isWatching());

    // A keyboard monitor of the store channel installs nothing at all.
    auto storeWatcher = std::make_unique<FakeKeyEventMonitoring>();
    const auto* store = storeWatcher.get();
    GlobalKeyboardMonitor storeKeyboard(std::move(storeWatcher), clock, BuildTarget::tulvoAppStore);
    EXPECT_EQ(storeKeyboard.install(GlobalKeyboardMonitor::keyDown, [](const auto&) {}), std::nullopt);
    EXPECT_EQ(store->starts(), 0);
}

TEST_F(DoubleTapTest, AWatcherThatCannotStartGivesNoMonitor)
{
    watcher->setStartable(false);
    EXPECT_EQ(DoubleTapMonitor::make(
                  DoubleTapModifier::command, *keyboard, [] {}, BuildTarget::tulvoDirect),
              nullptr);
}

TEST_F(DoubleTapTest, TheWatcherRunsWhileAnyHandlerIsInstalled)
{
    std::vector<std::uint64_t> seen;
    const auto first =
        keyboard->install(GlobalKeyboardMonitor::keyDown,
                          [&](const GlobalKeyboardMonitor::Event& e) { seen.push_back(e.keyCode); });
    const auto second =
        keyboard->install(GlobalKeyboardMonitor::flagsChanged,
                          [&](const GlobalKeyboardMonitor::Event& e) { seen.push_back(e.flags); });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(watcher->starts(), 1);
    watcher->deliver(ObservedEvent{ObservedEvent::Type::keyDown, 40, 0, "k", 0});
    watcher->deliver(ObservedEvent{ObservedEvent::Type::flagsChanged, 0, kCmd, {}, 0});
    watcher->deliver(ObservedEvent{ObservedEvent::Type::mouseDown, 0, 0, {}, 0});
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{40, kCmd}));
    keyboard->remove(*first);
    EXPECT_TRUE(watcher->isWatching());
    keyboard->remove(*second);
    EXPECT_FALSE(watcher->isWatching());
}

TEST_F(DoubleTapTest, AFiringMayStopItsOwnMonitor)
{
    std::unique_ptr<DoubleTapMonitor> monitor;
    int fired = 0;
    monitor = DoubleTapMonitor::make(
        DoubleTapModifier::control, *keyboard,
        [&] {
            ++fired;
            monitor.reset();
        },
        BuildTarget::tulvoDirect);
    ASSERT_TRUE(monitor);
    for (int i = 0; i < 4; ++i)
        watcher->deliver(ObservedEvent{ObservedEvent::Type::flagsChanged, 0, KeyFlags::control, {}, 0});
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(watcher->isWatching());
}

} // namespace tulvo::double_tap_test
