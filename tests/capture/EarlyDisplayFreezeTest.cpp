#include "capture/EarlyDisplayFreeze.h"

#include "core/Lifetime.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace tulvo::early_display_freeze_test {

using namespace std::chrono_literals;

class EarlyDisplayFreezeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capturer->setScreens({display});
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(0xff336699);
        capturer->setImage(display.displayID, image, 7.5);
    }

    std::shared_ptr<EarlyDisplayFreeze> begin()
    {
        return EarlyDisplayFreeze::begin(capturer, display, executor, mainQueue);
    }

    // A deadline that has passed already: the wait cannot block.
    static std::chrono::steady_clock::time_point passed() { return std::chrono::steady_clock::now() - 1s; }

    const CaptureScreen display{.displayID = 4,
                                .name = QStringLiteral("DP-2"),
                                .frame = QRect(0, 0, 40, 30),
                                .pixelFrame = QRect(0, 0, 40, 30),
                                .scale = 1.0,
                                .primary = true};
    std::shared_ptr<FakeDisplayCapturer> capturer = std::make_shared<FakeDisplayCapturer>();
    ManualExecutor executor;
    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    Lifetime lifetime;
};

TEST_F(EarlyDisplayFreezeTest, ALateGrabMissesTheDeadlineButStillReachesTheMainThread)
{
    const auto freeze = begin();
    // The grab has not run: the wait gives up at its deadline.
    EXPECT_FALSE(freeze->wait(passed()));
    EXPECT_FALSE(freeze->isDone());
    std::vector<EarlyDisplayFreeze::Result> delivered;
    freeze->onCompletion(lifetime,
                         [&](const EarlyDisplayFreeze::Result& result) { delivered.push_back(result); });

    ASSERT_TRUE(executor.runNext());
    EXPECT_TRUE(freeze->isDone());
    // Handed to the main thread, not called from the grab's thread.
    EXPECT_TRUE(delivered.empty());
    mainQueue->runPending();
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_TRUE(delivered[0]);
    EXPECT_EQ(delivered[0]->screen, display);
    EXPECT_EQ(delivered[0]->image.pixel(0, 0), 0xff336699);
    EXPECT_EQ(capturer->logLines(), std::vector<QString>{QStringLiteral("display grab: 4=7ms")});
}

TEST_F(EarlyDisplayFreezeTest, ADoneFreezeAnswersEveryWaitAndHandlerWithTheSameCapture)
{
    const auto freeze = begin();
    ASSERT_TRUE(executor.runNext());
    const auto first = freeze->wait(passed());
    const auto second = freeze->wait(passed());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->image, second->image);
    EXPECT_EQ(capturer->grabCalls(), 1);

    // A handler registered afterwards runs on a later turn of the main queue, not inside the call.
    int calls = 0;
    freeze->onCompletion(lifetime, [&](const EarlyDisplayFreeze::Result& result) {
        ++calls;
        EXPECT_TRUE(result);
    });
    EXPECT_EQ(calls, 0);
    mainQueue->runPending();
    EXPECT_EQ(calls, 1);
}

TEST_F(EarlyDisplayFreezeTest, AFailedGrabEndsTheFreezeWithNothing)
{
    capturer->setImage(display.displayID, std::nullopt);
    const auto freeze = begin();
    bool called = false;
    freeze->onCompletion(lifetime, [&](const EarlyDisplayFreeze::Result& result) {
        called = true;
        EXPECT_FALSE(result);
    });
    ASSERT_TRUE(executor.runNext());
    EXPECT_TRUE(freeze->isDone());
    EXPECT_FALSE(freeze->wait(passed()));
    mainQueue->runPending();
    EXPECT_TRUE(called);
    EXPECT_EQ(capturer->logLines(), std::vector<QString>{QStringLiteral("display grab: 4=0ms(failed)")});
}

TEST_F(EarlyDisplayFreezeTest, HandlersOfAnOwnerThatWentAwayAreNotCalled)
{
    const auto freeze = begin();
    bool called = false;
    {
        Lifetime session;
        freeze->onCompletion(session, [&](const EarlyDisplayFreeze::Result&) { called = true; });
    }
    ASSERT_TRUE(executor.runNext());
    mainQueue->runPending();
    EXPECT_FALSE(called);
}

TEST_F(EarlyDisplayFreezeTest, AWaitWakesAsSoonAsTheGrabOnAnotherThreadLands)
{
    capturer->holdGrabs(true);
    const auto freeze = begin();
    std::jthread worker([&] { executor.runNext(); });
    capturer->waitForGrabsStarted(1);
    EXPECT_FALSE(freeze->isDone());
    capturer->holdGrabs(false);
    // The deadline is far off; the wait returns when the grab signals, with its capture.
    const auto captured = freeze->wait(std::chrono::steady_clock::now() + 60s);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->image.size(), QSize(40, 30));
}

TEST_F(EarlyDisplayFreezeTest, TheFreezeOutlivesTheSessionThatDroppedIt)
{
    std::weak_ptr<EarlyDisplayFreeze> dropped;
    {
        const auto freeze = begin();
        dropped = freeze;
    }
    // The pending grab still holds it, and runs without it being held elsewhere.
    EXPECT_FALSE(dropped.expired());
    ASSERT_TRUE(executor.runNext());
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(capturer->grabCalls(), 1);
}

// --- The session's pictures --------------------------------------------------------------------

class EarlyDisplayFreezeSessionTest : public EarlyDisplayFreezeTest {
protected:
    void SetUp() override
    {
        EarlyDisplayFreezeTest::SetUp();
        capturer->setScreens({other, display});
        QImage image(20, 30, QImage::Format_RGB32);
        image.fill(0xff112233);
        capturer->setImage(other.displayID, image);
    }

    // Asks for the session's pictures, which land in `pictures`.
    void grabSession(EarlyDisplayFreeze& freeze)
    {
        freeze.grabSession(lifetime, [this](const EarlyDisplayFreeze::SessionPictures& landed) {
            pictures.push_back(landed);
        });
    }

    std::vector<std::uint32_t> landedDisplays() const
    {
        std::vector<std::uint32_t> ids;
        for (const CapturedDisplay& captured : pictures.at(0).displays)
            ids.push_back(captured.screen.displayID);
        return ids;
    }

    const CaptureScreen other{.displayID = 9,
                              .name = QStringLiteral("HDMI-1"),
                              .frame = QRect(-20, 0, 20, 30),
                              .pixelFrame = QRect(-20, 0, 20, 30),
                              .scale = 1.0,
                              .primary = false};
    std::vector<EarlyDisplayFreeze::SessionPictures> pictures;
};

TEST_F(EarlyDisplayFreezeSessionTest, EveryDisplayIsGrabbedOnceWhicheverLandsFirst)
{
    for (const bool freezeFirst : {true, false}) {
        SCOPED_TRACE(freezeFirst ? "the freeze lands first" : "the other displays land first");
        capturer = std::make_shared<FakeDisplayCapturer>();
        SetUp();
        pictures.clear();
        const auto freeze = begin();
        grabSession(*freeze);
        // The executor holds the freeze's grab, then the session's.
        if (freezeFirst) {
            ASSERT_TRUE(executor.runNext());
            ASSERT_TRUE(executor.runNext());
        } else {
            ASSERT_TRUE(executor.runNewest());
            mainQueue->runPending();
            // Nothing comes before the freeze has landed, and nobody grabbed its display meanwhile.
            EXPECT_TRUE(pictures.empty());
            EXPECT_EQ(capturer->grabsOf(display.displayID), 0);
            ASSERT_TRUE(executor.runNext());
        }
        EXPECT_TRUE(pictures.empty()) << "handed to the main thread";
        mainQueue->runPending();

        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].screenCount, 2u);
        EXPECT_EQ(landedDisplays(), (std::vector<std::uint32_t>{other.displayID, display.displayID}));
        EXPECT_EQ(pictures[0].displays[0].image.pixel(0, 0), 0xff112233);
        // The freeze's own picture, not a copy of it.
        EXPECT_EQ(pictures[0].displays[1].image.cacheKey(), freeze->wait(passed())->image.cacheKey());
        EXPECT_EQ(capturer->grabsOf(display.displayID), 1);
        EXPECT_EQ(capturer->grabsOf(other.displayID), 1);
    }
}

TEST_F(EarlyDisplayFreezeSessionTest, AFailedFreezeIsGrabbedOnceMoreAndAFailedDisplayIsLeftOut)
{
    capturer->setImage(display.displayID, std::nullopt);
    capturer->setImage(other.displayID, std::nullopt);
    const auto freeze = begin();
    ASSERT_TRUE(executor.runNext());
    ASSERT_FALSE(freeze->wait(passed()));
    // The display gives a picture again by the time the session asks.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(0xff445566);
    capturer->setImage(display.displayID, image);
    grabSession(*freeze);
    executor.runAll();
    mainQueue->runPending();

    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].screenCount, 2u);
    EXPECT_EQ(landedDisplays(), std::vector<std::uint32_t>{display.displayID});
    EXPECT_EQ(pictures[0].displays[0].image.pixel(0, 0), 0xff445566);
    EXPECT_EQ(capturer->grabsOf(display.displayID), 2);
    EXPECT_EQ(capturer->grabsOf(other.displayID), 1);
}

TEST_F(EarlyDisplayFreezeSessionTest, ADisplayThatMovedSinceTheFreezeIsGrabbedAsItIsNow)
{
    const auto freeze = begin();
    ASSERT_TRUE(executor.runNext());
    CaptureScreen moved = display;
    moved.pixelFrame = QRect(0, 0, 40, 20);
    moved.frame = moved.pixelFrame;
    capturer->setScreens({moved});
    grabSession(*freeze);
    executor.runAll();
    mainQueue->runPending();

    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(pictures[0].displays.size(), 1u);
    EXPECT_EQ(pictures[0].displays[0].screen, moved);
    EXPECT_EQ(capturer->grabsOf(display.displayID), 2);
}

TEST_F(EarlyDisplayFreezeSessionTest, NothingLandsForAnOwnerThatWentAway)
{
    const auto freeze = begin();
    {
        Lifetime session;
        freeze->grabSession(
            session, [&](const EarlyDisplayFreeze::SessionPictures& landed) { pictures.push_back(landed); });
    }
    executor.runAll();
    mainQueue->runPending();
    EXPECT_TRUE(pictures.empty());
}

} // namespace tulvo::early_display_freeze_test
