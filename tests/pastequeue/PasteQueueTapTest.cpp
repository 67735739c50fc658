#include "pastequeue/PasteQueueTap.h"

#include "fakes/FakePasteKeyGrabbing.h"
#include "fakes/ManualMainQueue.h"
#include "platform/SyntheticEvents.h"

#include <gtest/gtest.h>

using namespace tulvo;

TEST(PasteQueueTap, IsPasteKey)
{
    constexpr std::uint64_t ctrl = KeyFlags::command;
    struct Case {
        const char* name;
        std::uint64_t flags;
        std::optional<QString> characters;
        std::uint16_t keyCode;
        bool expected;
    };
    const Case cases[] = {
        {"Ctrl+V", ctrl, u"v"_qs, 9, true},
        {"Ctrl+Shift+V", ctrl | KeyFlags::shift, u"V"_qs, 9, true},
        {"Ctrl+Alt+V", ctrl | KeyFlags::option, u"v"_qs, 9, false},
        {"Ctrl+Super+V", ctrl | KeyFlags::control, u"v"_qs, 9, false},
        {"plain V", 0, u"v"_qs, 9, false},
        {"Super+V", KeyFlags::control, u"v"_qs, 9, false},
        {"no characters", ctrl, std::nullopt, 9, false},
        {"empty characters", ctrl, u""_qs, 9, false},
        {"Cyrillic layout, V position", ctrl, u"м"_qs, 9, true},
        {"Cyrillic layout, other key", ctrl, u"и"_qs, 11, false},
        {"Latin layout with v elsewhere", ctrl, u"v"_qs, 47, true},
        {"Latin layout, V position gives k", ctrl, u"k"_qs, 9, false},
        {"two characters", ctrl, u"vv"_qs, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteQueueTap::isPasteKey(c.flags, c.characters, c.keyCode), c.expected) << c.name;
}

class PasteQueueTapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tap.onPasteKey = [this](PasteQueue::Key key) { taken.push_back(key); };
        tap.keystrokeIsTulvos = [this] { return ownWindowsInFront; };
        tap.wantsPasteKey = [this] { return wants; };
        tap.onLost = [this] { ++lost; };
        ASSERT_TRUE(tap.start());
    }

    static PasteKeyPress ctrlV() { return PasteKeyPress{KeyCodes::v, KeyFlags::command, u"v"_qs, false, 0}; }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    FakePasteKeyGrabbing grabbing;
    PasteQueueTap tap{grabbing, mainQueue};
    std::vector<PasteQueue::Key> taken;
    bool ownWindowsInFront = false;
    bool wants = true;
    int lost = 0;
};

TEST_F(PasteQueueTapTest, SwallowsThePasteKeyAndHandsItOnAfterwards)
{
    PasteKeyPress press = ctrlV();
    press.flags |= KeyFlags::shift;
    EXPECT_EQ(grabbing.press(press), PasteKeyVerdict::swallow);
    EXPECT_TRUE(taken.empty()); // not from inside the decision
    mainQueue->runPending();
    EXPECT_EQ(taken, (std::vector{PasteQueue::Key{KeyCodes::v, KeyFlags::command | KeyFlags::shift}}));
}

TEST_F(PasteQueueTapTest, LetsThroughWhatTheQueueMustNotTake)
{
    struct Case {
        const char* name;
        PasteKeyPress press;
        bool ownWindowsInFront;
        bool wants;
    };
    PasteKeyPress own = ctrlV();
    own.userData = EventTags::pasteQueue;
    PasteKeyPress routed = ctrlV();
    routed.userData = EventTags::routing;
    PasteKeyPress altV = ctrlV();
    altV.flags |= KeyFlags::option;
    const Case cases[] = {
        {"the queue's own post", own, false, true},
        {"a routed keystroke", routed, false, true},
        {"own windows in front", ctrlV(), true, true},
        {"not the paste key", altV, false, true},
        {"the queue does not want it", ctrlV(), false, false},
    };
    for (const Case& c : cases) {
        ownWindowsInFront = c.ownWindowsInFront;
        wants = c.wants;
        EXPECT_EQ(grabbing.press(c.press), PasteKeyVerdict::pass) << c.name;
    }
    mainQueue->runPending();
    EXPECT_TRUE(taken.empty());
}

TEST_F(PasteQueueTapTest, HeldKeyPastesOnce)
{
    EXPECT_EQ(grabbing.press(ctrlV()), PasteKeyVerdict::swallow);
    PasteKeyPress repeat = ctrlV();
    repeat.isRepeat = true;
    EXPECT_EQ(grabbing.press(repeat), PasteKeyVerdict::swallow);
    EXPECT_EQ(grabbing.press(repeat), PasteKeyVerdict::swallow);
    mainQueue->runPending();
    EXPECT_EQ(taken.size(), 1u);
}

TEST_F(PasteQueueTapTest, LossIsReportedOnTheMainQueueAndStopEndsCatching)
{
    grabbing.lose();
    EXPECT_EQ(lost, 0);
    mainQueue->runPending();
    EXPECT_EQ(lost, 1);

    EXPECT_EQ(grabbing.press(ctrlV()), PasteKeyVerdict::swallow);
    tap.stop();
    EXPECT_FALSE(grabbing.isStarted());
    // A key taken just before the stop is still handed on; none after it is caught.
    EXPECT_FALSE(grabbing.press(ctrlV()).has_value());
    mainQueue->runPending();
    EXPECT_EQ(taken.size(), 1u);

    grabbing.startSucceeds = false;
    EXPECT_FALSE(tap.start());
}
