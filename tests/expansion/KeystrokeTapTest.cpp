#include "expansion/KeystrokeTap.h"

#include "fakes/FakeKeyEventMonitoring.h"
#include "fakes/FakeSyntheticEvents.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace keystroke_tap_test {

using Report = KeystrokeTap::Report;

ObservedEvent keyDown(std::uint16_t keyCode, const QString& text = {}, std::uint64_t flags = 0,
                      std::int64_t tag = 0)
{
    ObservedEvent event;
    event.type = ObservedEvent::Type::keyDown;
    event.keyCode = keyCode;
    event.flags = flags;
    event.text = text;
    event.userData = tag;
    return event;
}

ObservedEvent ofType(ObservedEvent::Type type, std::int64_t tag = 0)
{
    ObservedEvent event;
    event.type = type;
    event.userData = tag;
    return event;
}

struct ClassifyCase {
    const char* name;
    ObservedEvent event;
    Report expected;
};

} // namespace keystroke_tap_test

TEST(KeystrokeTapClassifyTest, EachEventGetsItsReport)
{
    using namespace keystroke_tap_test;
    const std::uint16_t letterA = 0;
    const ClassifyCase cases[] = {
        {"plain letter", keyDown(letterA, u"a"_qs), Report::typed(u"a"_qs)},
        {"shifted letter", keyDown(letterA, u"A"_qs, KeyFlags::shift), Report::typed(u"A"_qs)},
        {"option-composed", keyDown(letterA, u"å"_qs, KeyFlags::option), Report::typed(u"å"_qs)},
        {"dead key gives one composed character", keyDown(14, u"e\u0301"_qs), Report::typed(u"e\u0301"_qs)},
        {"astral character", keyDown(letterA, u"😀"_qs), Report::typed(u"😀"_qs)},
        {"prefix character", keyDown(41, u";"_qs), Report::typed(u";"_qs)},
        {"two characters", keyDown(letterA, u"ab"_qs), Report::nothing()},
        {"no text", keyDown(letterA), Report::nothing()},
        {"text longer than is read", keyDown(letterA, u"aaaaaaaaa"_qs), Report::nothing()},
        {"line break outside the table", keyDown(99, u"\n"_qs), Report::nothing()},
        {"carriage return and line feed", keyDown(99, u"\r\n"_qs), Report::nothing()},
        {"line separator", keyDown(99, u"\u2028"_qs), Report::nothing()},
        {"next line", keyDown(99, u"\u0085"_qs), Report::nothing()},
        {"backspace", keyDown(KeyCodes::deleteBackward, u"\b"_qs), Report::backspace()},
        {"command-C", keyDown(8, u"c"_qs, KeyFlags::command), Report::reset()},
        {"control-A", keyDown(letterA, u"a"_qs, KeyFlags::control), Report::reset()},
        {"command-backspace", keyDown(KeyCodes::deleteBackward, {}, KeyFlags::command), Report::reset()},
        {"mouse down", ofType(ObservedEvent::Type::mouseDown), Report::reset()},
        {"watcher was interrupted", ofType(ObservedEvent::Type::tapDisabled), Report::reset()},
        {"interruption with a tag still resets",
         ofType(ObservedEvent::Type::tapDisabled, EventTags::expansion), Report::reset()},
        {"expansion tag", keyDown(letterA, u"a"_qs, 0, EventTags::expansion), Report::nothing()},
        {"routing tag", keyDown(KeyCodes::returnKey, {}, 0, EventTags::routing), Report::nothing()},
        {"paste queue tag", keyDown(KeyCodes::v, u"v"_qs, KeyFlags::command, EventTags::pasteQueue),
         Report::nothing()},
        {"tagged backspace", keyDown(KeyCodes::deleteBackward, {}, 0, EventTags::expansion),
         Report::nothing()},
        {"foreign tag", keyDown(letterA, u"a"_qs, 0, 0x1234), Report::typed(u"a"_qs)},
    };
    for (const ClassifyCase& c : cases)
        EXPECT_EQ(KeystrokeTap::classify(c.event, [] { return false; }), c.expected) << c.name;
}

TEST(KeystrokeTapClassifyTest, ContextBreakingKeysReset)
{
    using namespace keystroke_tap_test;
    const std::uint16_t codes[] = {KeyCodes::returnKey, KeyCodes::tab,         KeyCodes::space,
                                   KeyCodes::escape,    KeyCodes::keypadEnter, KeyCodes::home,
                                   KeyCodes::pageUp,    KeyCodes::end,         KeyCodes::pageDown,
                                   KeyCodes::leftArrow, KeyCodes::rightArrow,  KeyCodes::downArrow,
                                   KeyCodes::upArrow};
    for (const std::uint16_t code : codes) {
        // Space and Tab type a character, which the table overrides.
        EXPECT_EQ(KeystrokeTap::classify(keyDown(code, u" "_qs), [] { return false; }), Report::reset())
            << code;
    }
}

TEST(KeystrokeTapClassifyTest, SecureInputResetsEveryKeyPressButLeavesOwnEventsAlone)
{
    using namespace keystroke_tap_test;
    int queries = 0;
    const auto secure = [&] {
        ++queries;
        return true;
    };
    EXPECT_EQ(KeystrokeTap::classify(keyDown(0, u"a"_qs), secure), Report::reset());
    EXPECT_EQ(KeystrokeTap::classify(keyDown(KeyCodes::deleteBackward), secure), Report::reset());
    EXPECT_EQ(queries, 2);
    // Own events and clicks are decided before secure input is asked.
    EXPECT_EQ(KeystrokeTap::classify(keyDown(0, u"a"_qs, 0, EventTags::expansion), secure),
              Report::nothing());
    EXPECT_EQ(KeystrokeTap::classify(ofType(ObservedEvent::Type::mouseDown), secure), Report::reset());
    EXPECT_EQ(queries, 2);
}

class KeystrokeTapTest : public ::testing::Test {
protected:
    KeystrokeTapTest()
    {
        tap.onCharacter = [this](const QString& c) { log << u"char:"_qs + c; };
        tap.onBackspace = [this] { log << u"backspace"_qs; };
        tap.onReset = [this] { log << u"reset"_qs; };
    }

    FakeKeyEventMonitoring monitor;
    FakeApplicationControl applications;
    KeystrokeTap tap{monitor, applications};
    QStringList log;
};

TEST_F(KeystrokeTapTest, RunningTapReportsThroughTheCallbacks)
{
    using namespace keystroke_tap_test;
    ASSERT_TRUE(tap.start());
    EXPECT_TRUE(tap.isRunning());

    monitor.typeText(u";sig"_qs);
    monitor.typeKey({}, KeyCodes::deleteBackward);
    monitor.deliver(ofType(ObservedEvent::Type::mouseDown));
    monitor.typeKey(u"x"_qs, 0, 0);
    monitor.deliver(keyDown(0, u"y"_qs, 0, EventTags::expansion));

    EXPECT_EQ(log, (QStringList{u"char:;"_qs, u"char:s"_qs, u"char:i"_qs, u"char:g"_qs, u"backspace"_qs,
                                u"reset"_qs, u"char:x"_qs}));
}

TEST_F(KeystrokeTapTest, SecureInputComesFromTheWatcher)
{
    using namespace keystroke_tap_test;
    ASSERT_TRUE(tap.start());
    monitor.setSecureEventInput(true);
    monitor.typeText(u"pw"_qs);
    monitor.setSecureEventInput(false);
    monitor.typeText(u"a"_qs);
    EXPECT_EQ(log, (QStringList{u"reset"_qs, u"reset"_qs, u"char:a"_qs}));
}

TEST_F(KeystrokeTapTest, UnsetCallbacksDropTheirReports)
{
    using namespace keystroke_tap_test;
    tap.onCharacter = nullptr;
    tap.onReset = nullptr;
    ASSERT_TRUE(tap.start());
    monitor.typeText(u"a"_qs);
    monitor.deliver(ofType(ObservedEvent::Type::mouseDown));
    monitor.typeKey({}, KeyCodes::deleteBackward);
    EXPECT_EQ(log, QStringList{u"backspace"_qs});
}

TEST_F(KeystrokeTapTest, StartNeedsAccessibilityTrustAndAWorkingWatcher)
{
    using namespace keystroke_tap_test;
    applications.setAccessibilityTrusted(false);
    EXPECT_FALSE(tap.start());
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(monitor.starts(), 0);
    EXPECT_FALSE(monitor.isWatching());

    applications.setAccessibilityTrusted(true);
    monitor.setStartable(false);
    EXPECT_FALSE(tap.start());
    EXPECT_FALSE(tap.isRunning());

    monitor.setStartable(true);
    EXPECT_TRUE(tap.start());
    EXPECT_TRUE(monitor.isWatching());
}

TEST_F(KeystrokeTapTest, RestartLeavesOneWatcherAndStopEndsIt)
{
    using namespace keystroke_tap_test;
    ASSERT_TRUE(tap.start());
    ASSERT_TRUE(tap.start());
    EXPECT_EQ(monitor.starts(), 2);
    EXPECT_EQ(monitor.stops(), 1);

    monitor.typeText(u"a"_qs);
    EXPECT_EQ(log, QStringList{u"char:a"_qs});

    tap.stop();
    tap.stop();
    EXPECT_FALSE(tap.isRunning());
    EXPECT_FALSE(monitor.deliver(keyDown(0, u"b"_qs)));
    EXPECT_EQ(log, QStringList{u"char:a"_qs});
}

TEST(KeystrokeTapLifetimeTest, ATapThatGoesAwayStopsWatching)
{
    using namespace keystroke_tap_test;
    FakeKeyEventMonitoring monitor;
    FakeApplicationControl applications;
    {
        KeystrokeTap tap(monitor, applications);
        tap.onCharacter = [](const QString&) { FAIL() << "no report after the tap is gone"; };
        ASSERT_TRUE(tap.start());
        EXPECT_TRUE(monitor.isWatching());
    }
    EXPECT_FALSE(monitor.isWatching());
    EXPECT_EQ(monitor.stops(), 1);
}

TEST_F(KeystrokeTapTest, EveryKeyPressIsSeenBeforeItsReportOwnOnesIncluded)
{
    using namespace keystroke_tap_test;
    tap.onKeyDown = [this](const ObservedEvent& event) { log << u"key:"_qs + event.text; };
    ASSERT_TRUE(tap.start());
    monitor.typeText(u"a "_qs);
    monitor.deliver(ofType(ObservedEvent::Type::mouseDown));
    monitor.deliver(keyDown(0, u"y"_qs, 0, EventTags::expansion));
    EXPECT_EQ(log,
              (QStringList{u"key:a"_qs, u"char:a"_qs, u"key: "_qs, u"reset"_qs, u"reset"_qs, u"key:y"_qs}));
}

} // namespace tulvo::testing
