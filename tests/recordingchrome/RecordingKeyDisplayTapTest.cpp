#include "recordingchrome/RecordingKeyDisplayTap.h"

#include "fakes/FakeKeyEventMonitoring.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tulvo {
namespace recording_key_display_tap_test {

ObservedEvent keyDown(std::uint16_t keyCode, std::uint64_t flags, const char* text)
{
    ObservedEvent event;
    event.type = ObservedEvent::Type::keyDown;
    event.keyCode = keyCode;
    event.flags = flags;
    event.text = QString::fromUtf8(text);
    return event;
}

ObservedEvent flagsChanged(std::uint64_t flags)
{
    ObservedEvent event;
    event.type = ObservedEvent::Type::flagsChanged;
    event.flags = flags;
    return event;
}

// ---- Display strings ----

constexpr std::uint64_t ctrl = KeyFlags::command;
constexpr std::uint64_t alt = KeyFlags::option;
constexpr std::uint64_t shift = KeyFlags::shift;
constexpr std::uint64_t super = KeyFlags::control;
// Key codes of the stored bindings' vocabulary.
constexpr std::uint16_t keyA = 0;
constexpr std::uint16_t keyC = 8;
constexpr std::uint16_t key1 = 18;
constexpr std::uint16_t key4 = 21;
constexpr std::uint16_t keyF5 = 96;

struct ComboCase {
    const char* name;
    ObservedEvent event;
    const char* text; // nullptr: nothing shown
    bool plain;
};

class KeyDisplayCombo : public ::testing::TestWithParam<ComboCase> {};

TEST_P(KeyDisplayCombo, NamesTheKeyAsTheDesktopDoes)
{
    const auto combo = RecordingKeyDisplayTap::combo(GetParam().event);
    if (!GetParam().text) {
        EXPECT_FALSE(combo.has_value()) << combo->text.toStdString();
        return;
    }
    ASSERT_TRUE(combo.has_value());
    EXPECT_EQ(combo->text.toStdString(), GetParam().text);
    EXPECT_EQ(combo->isPlain, GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyDisplayCombo,
    ::testing::Values(
        // Ctrl turns the letter into a control character: the key's own character is shown.
        ComboCase{"CtrlC", keyDown(keyC, ctrl, "\x03"), "Ctrl+C", false},
        ComboCase{"CtrlShift4", keyDown(key4, ctrl | shift, "$"), "Ctrl+Shift+4", false},
        ComboCase{"SuperAltCtrlA", keyDown(keyA, ctrl | alt | super, "a"), "Ctrl+Alt+Super+A", false},
        ComboCase{"Letter", keyDown(keyA, 0, "a"), "A", true},
        ComboCase{"ShiftedDigitTypesItsCharacter", keyDown(key1, shift, "!"), "!", true},
        ComboCase{"LayoutCharacterWins", keyDown(keyA, 0, "q"), "Q", true},
        ComboCase{"Space", keyDown(KeyCodes::space, 0, " "), "\u2423", true},
        ComboCase{"ShiftSpace", keyDown(KeyCodes::space, shift, " "), "\u2423", true},
        ComboCase{"CtrlSpace", keyDown(KeyCodes::space, ctrl, " "), "Ctrl+Space", false},
        ComboCase{"Return", keyDown(KeyCodes::returnKey, 0, "\r"), "Return", false},
        ComboCase{"ShiftTab", keyDown(KeyCodes::tab, shift, "\t"), "Shift+Tab", false},
        ComboCase{"CtrlAltLeft", keyDown(KeyCodes::leftArrow, ctrl | alt, ""), "Ctrl+Alt+Left", false},
        ComboCase{"Backspace", keyDown(KeyCodes::deleteBackward, 0, "\b"), "Backspace", false},
        ComboCase{"F5", keyDown(keyF5, 0, ""), "F5", false},
        ComboCase{"DeadKey", keyDown(0xffff, 0, ""), nullptr, false},
        ComboCase{"UnknownKeyWithText", keyDown(0xffff, 0, "é"), "É", true},
        ComboCase{"UnknownKeyWithCtrl", keyDown(0xffff, ctrl, "\x1f"), nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDisplayModifiers, NamesHeldModifiersInTheDesktopsOrder)
{
    EXPECT_EQ(RecordingKeyDisplayTap::modifierNames(0), QString());
    EXPECT_EQ(RecordingKeyDisplayTap::modifierNames(super | shift | alt | ctrl),
              QStringLiteral("Ctrl+Alt+Shift+Super"));
    EXPECT_EQ(RecordingKeyDisplayTap::modifierNames(super | shift), QStringLiteral("Shift+Super"));
}

// ---- The watch ----

class SwitchableProbe final : public PasswordEntryProbing {
public:
    bool passwordMayBeTyped() override
    {
        ++queries;
        return passwordField;
    }
    bool passwordField = false;
    int queries = 0;
};

class RecordingKeyDisplayTapTest : public ::testing::Test {
protected:
    RecordingKeyDisplayTapTest()
    {
        auto owned = std::make_unique<FakeKeyEventMonitoring>();
        monitor = owned.get();
        tap = std::make_unique<RecordingKeyDisplayTap>(std::move(owned), probe);
        tap->onCombo = [this](const QString& text, bool plain) { shown.emplace_back(text, plain); };
    }

    FakeKeyEventMonitoring* monitor = nullptr;
    std::shared_ptr<SwitchableProbe> probe = std::make_shared<SwitchableProbe>();
    std::unique_ptr<RecordingKeyDisplayTap> tap;
    std::vector<std::pair<QString, bool>> shown;
};

TEST_F(RecordingKeyDisplayTapTest, ModifierPressesShowWhatIsHeldAndReleasesShowNothing)
{
    ASSERT_TRUE(tap->start());
    monitor->deliver(flagsChanged(ctrl));
    monitor->deliver(flagsChanged(ctrl | shift));
    monitor->deliver(flagsChanged(ctrl));
    monitor->deliver(flagsChanged(0));
    monitor->deliver(keyDown(keyC, ctrl, "\x03"));
    const std::vector<std::pair<QString, bool>> expected{{QStringLiteral("Ctrl"), false},
                                                         {QStringLiteral("Ctrl+Shift"), false},
                                                         {QStringLiteral("Ctrl+C"), false}};
    EXPECT_EQ(shown, expected);
}

TEST_F(RecordingKeyDisplayTapTest, WhileAPasswordMayBeTypedOnlyShortcutsAndSpecialKeysShow)
{
    ASSERT_TRUE(tap->start());
    probe->passwordField = true;
    monitor->deliver(keyDown(keyA, 0, "s"));
    monitor->deliver(keyDown(key1, shift, "!"));
    monitor->deliver(keyDown(KeyCodes::space, 0, " "));
    monitor->deliver(keyDown(KeyCodes::returnKey, 0, "\r"));
    monitor->deliver(keyDown(keyC, ctrl, "\x03"));
    monitor->deliver(flagsChanged(shift));
    const std::vector<std::pair<QString, bool>> guarded{{QStringLiteral("Return"), false},
                                                        {QStringLiteral("Ctrl+C"), false},
                                                        {QStringLiteral("Shift"), false}};
    EXPECT_EQ(shown, guarded);
    EXPECT_EQ(probe->queries, 3) << "asked for each typed character";

    probe->passwordField = false;
    monitor->deliver(keyDown(keyA, 0, "s"));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown.back(), std::make_pair(QStringLiteral("S"), true));
}

TEST_F(RecordingKeyDisplayTapTest, StartsStopsAndReportsAWatcherThatCannotRun)
{
    EXPECT_TRUE(tap->start());
    EXPECT_TRUE(tap->start());
    EXPECT_EQ(monitor->starts(), 2);
    EXPECT_EQ(monitor->stops(), 1) << "a second start replaces the first watch";
    tap->stop();
    tap->stop();
    EXPECT_EQ(monitor->stops(), 2);
    EXPECT_FALSE(monitor->deliver(keyDown(keyA, 0, "a")));
    EXPECT_TRUE(shown.empty());

    monitor->setStartable(false);
    EXPECT_FALSE(tap->start());
    EXPECT_FALSE(tap->isRunning());
}

// With a clock, a "no" is kept for the rest of a run of typed characters, so the probe (which takes
// the keyboard for a moment) is asked about once per word; anything that ends the run asks again.
class RecordingKeyDisplayTapRunTest : public ::testing::Test {
protected:
    RecordingKeyDisplayTapRunTest()
    {
        auto owned = std::make_unique<FakeKeyEventMonitoring>();
        monitor = owned.get();
        tap = std::make_unique<RecordingKeyDisplayTap>(std::move(owned), probe, clock);
        tap->onCombo = [this](const QString& text, bool) { shown.push_back(text); };
        tap->start();
    }
    ~RecordingKeyDisplayTapRunTest() override { clock->close(); }

    void type(const char* letter, double after = 0.1)
    {
        clock->advance(after);
        monitor->deliver(keyDown(keyA, 0, letter));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeKeyEventMonitoring* monitor = nullptr;
    std::shared_ptr<SwitchableProbe> probe = std::make_shared<SwitchableProbe>();
    std::unique_ptr<RecordingKeyDisplayTap> tap;
    std::vector<QString> shown;
};

TEST_F(RecordingKeyDisplayTapRunTest, ARunOfTypedCharactersAsksTheProbeOnce)
{
    for (const char* letter : {"h", "e", "l", "l", "o"})
        type(letter);
    EXPECT_EQ(probe->queries, 1);
    EXPECT_EQ(shown.size(), 5u);

    // A pause ends the run.
    type("x", RecordingKeyDisplayTap::kRunGapSeconds + 0.1);
    EXPECT_EQ(probe->queries, 2);

    // So does a shortcut, a special key or a modifier press.
    monitor->deliver(keyDown(keyC, ctrl, "\x03"));
    type("y");
    EXPECT_EQ(probe->queries, 3);
    monitor->deliver(keyDown(KeyCodes::returnKey, 0, "\r"));
    type("z");
    EXPECT_EQ(probe->queries, 4);
    monitor->deliver(flagsChanged(shift));
    monitor->deliver(flagsChanged(0));
    type("w");
    EXPECT_EQ(probe->queries, 5);
}

TEST_F(RecordingKeyDisplayTapRunTest, ALongRunIsAskedAgainAndAYesIsNeverKept)
{
    // Typing on without a pause still asks again once the answer is old.
    for (int index = 0; index < 40; ++index)
        type("a", 0.1);
    EXPECT_EQ(probe->queries, 2) << "4 s of typing: asked at the start and after 3 s";

    // A prompt grabs the keyboard during the next pause: the first character after it asks.
    probe->passwordField = true;
    const std::size_t before = shown.size();
    type("s", 1.0);
    type("e");
    type("c");
    EXPECT_EQ(shown.size(), before) << "no typed character shows while a password may be typed";
    EXPECT_EQ(probe->queries, 5) << "a yes is asked again at every character";

    monitor->deliver(keyDown(keyC, ctrl, "\x03"));
    EXPECT_EQ(shown.back(), QStringLiteral("Ctrl+C")) << "shortcuts still show";
}

} // namespace recording_key_display_tap_test
} // namespace tulvo
