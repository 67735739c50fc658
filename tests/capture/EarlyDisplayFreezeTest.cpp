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

} // namespace tulvo::early_display_freeze_test
