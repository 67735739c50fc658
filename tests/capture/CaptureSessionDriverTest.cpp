#include "capture/CaptureSessionDriver.h"

#include "capture/CaptureChrome.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "fakes/FakeCaptureChrome.h"
#include "fakes/FakeCaptureFeedback.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tulvo::capture_session_driver_testing {

using Kind = CaptureSession::Kind;
using Source = CaptureSession::Source;
using State = CaptureSession::State;
using Log = std::vector<std::string>;

class CaptureSessionDriverTest : public ::testing::Test {
protected:
    ~CaptureSessionDriverTest() override
    {
        driver.reset();
        clock->close();
    }

    // A grab that writes itself into the log when it runs.
    std::function<void()> grabbing(const std::string& name)
    {
        return [this, name] { log.push_back("grab " + name); };
    }
    // Runs the grabs whose chrome has had its time to leave the screen.
    void settle() { clock->advance(CaptureSessionDriver::kChromeSettleSeconds); }
    QString busyText() const { return texts->string(QStringLiteral("screenshot.busy")); }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::vector<QByteArray> echoed;
    ScreenshotDiagnostics diagnostics{folder.filePath(QStringLiteral("logs")), clock,
                                      [this](const QByteArray& bytes) { echoed.push_back(bytes); }};
    FakeCaptureFeedback feedback;
    Log log;
    FakeCaptureChrome card{"card", log};
    FakeCaptureChrome hud{"hud", log};
    CaptureChromeSet chrome;
    Subscription cardPart = chrome.add(card);
    Subscription hudPart = chrome.add(hud);
    std::unique_ptr<CaptureSessionDriver> driver = std::make_unique<CaptureSessionDriver>(
        CaptureSessionDriver::Deps{chrome, feedback, diagnostics, *texts, mainQueue});
};

TEST_F(CaptureSessionDriverTest, AGrabFollowsTheChromesLeavingByOneRepaintAndWaitsNoLongerThanTheSettling)
{
    // Both windows tell when they are gone: the card at once, the bar only after 20 ms.
    card.tellsGone = true;
    ASSERT_TRUE(driver->start(Kind::still, Source::region));
    ASSERT_TRUE(driver->grab(grabbing("picture")));
    clock->advance(0.02);
    EXPECT_EQ(log.size(), 2u) << "the bar has not told yet";
    hud.tellsGone = true;
    clock->advance(CaptureSessionDriver::kOffScreenPollSeconds + CaptureSessionDriver::kRepaintSeconds);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "grab picture");
    // The settling time's end runs nothing more.
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds);
    EXPECT_EQ(log.size(), 3u);
    ASSERT_TRUE(driver->finish());
    driver->complete();

    // A window that never tells: the grab comes at the end of the settling time, once.
    log.clear();
    hud.tellsGone = false;
    ASSERT_TRUE(driver->start(Kind::still, Source::region));
    ASSERT_TRUE(driver->grab(grabbing("late")));
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds - 0.001);
    EXPECT_EQ(log.size(), 2u);
    clock->advance(0.001);
    EXPECT_EQ(log, (Log{"hide card", "hide hud", "grab late"}));
    hud.tellsGone = true;
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(CaptureSessionDriverTest, ALastingSessionHidesItsChromeAroundEachFrameAndAnswersBusyWhileItRuns)
{
    ASSERT_TRUE(driver->start(Kind::scrolling, Source::region));
    // The picture the user selects in: the chrome leaves first and the grab waits for it to be gone.
    ASSERT_TRUE(driver->grab(grabbing("selection")));
    EXPECT_EQ(log, (Log{"hide card", "hide hud"}));
    clock->advance(CaptureSessionDriver::kChromeSettleSeconds - 0.001);
    EXPECT_EQ(log.size(), 2u);
    clock->advance(0.001);
    EXPECT_EQ(log.back(), "grab selection");
    EXPECT_TRUE(driver->grabbed());
    EXPECT_FALSE(card.onScreen);

    // Scrolling: the chrome is back while it runs, and away for each frame.
    ASSERT_TRUE(driver->record());
    EXPECT_TRUE(card.onScreen);
    EXPECT_TRUE(hud.onScreen);
    log.clear();
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(driver->grab(grabbing("frame")));
        settle();
        EXPECT_FALSE(card.onScreen);
        ASSERT_TRUE(driver->grabbed());
        EXPECT_TRUE(card.onScreen);
    }
    EXPECT_EQ(log, (Log{"hide card", "hide hud", "grab frame", "show card", "show hud", "hide card",
                        "hide hud", "grab frame", "show card", "show hud"}));
    EXPECT_EQ(driver->session().frames(), 2);

    // A second request is answered, not dropped, and leaves the running session alone.
    EXPECT_FALSE(driver->start(Kind::still, Source::region));
    ASSERT_EQ(feedback.toasts, (std::vector<FakeCaptureFeedback::Toast>{
                                   {busyText(), CaptureSessionDriver::kBusyToastSeconds}}));
    EXPECT_NE(feedback.toasts[0].text, QStringLiteral("screenshot.busy"));
    EXPECT_EQ(echoed.size(), 1u);
    EXPECT_EQ(driver->session().kind(), Kind::scrolling);

    // Paused, no frame is taken; resumed, frames come again.
    log.clear();
    ASSERT_TRUE(driver->pause());
    EXPECT_EQ(driver->session().state(), State::paused);
    EXPECT_FALSE(driver->grab(grabbing("paused")));
    settle();
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(driver->resume());
    ASSERT_TRUE(driver->grab(grabbing("resumed")));
    settle();
    ASSERT_TRUE(driver->grabbed());
    EXPECT_EQ(driver->session().frames(), 3);

    ASSERT_TRUE(driver->stop());
    EXPECT_FALSE(driver->start(Kind::still, Source::display));
    ASSERT_TRUE(driver->complete());
    EXPECT_EQ(driver->session().state(), State::done);
    EXPECT_TRUE(driver->start(Kind::still, Source::display));
    EXPECT_EQ(feedback.toasts.size(), 2u);
}

TEST_F(CaptureSessionDriverTest, WithNothingOnScreenTheGrabRunsAtOnce)
{
    card.onScreen = false;
    hud.onScreen = false;
    ASSERT_TRUE(driver->start(Kind::still, Source::display));
    ASSERT_TRUE(driver->grab(grabbing("display")));
    EXPECT_EQ(log, (Log{"hide card", "hide hud", "grab display"}));
}

struct EndCase {
    const char* name;
    bool (CaptureSessionDriver::*end)();
    State state;
};

class CaptureSessionDriverEndTest : public CaptureSessionDriverTest,
                                    public ::testing::WithParamInterface<EndCase> {};

TEST_P(CaptureSessionDriverEndTest, TheChromeComesBackHoweverAStillCaptureEnds)
{
    ASSERT_TRUE(driver->start(Kind::still, Source::region));
    ASSERT_TRUE(driver->grab(grabbing("selection")));
    settle();
    EXPECT_FALSE(card.onScreen);
    EXPECT_FALSE(hud.onScreen);
    ASSERT_TRUE(((*driver).*GetParam().end)());
    EXPECT_TRUE(card.onScreen);
    EXPECT_TRUE(hud.onScreen);
    EXPECT_EQ(log.back(), "show hud");
    driver->complete();
    EXPECT_EQ(driver->session().state(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CaptureSessionDriverEndTest,
    ::testing::Values(EndCase{"finished", &CaptureSessionDriver::finish, State::done},
                      EndCase{"cancelled", &CaptureSessionDriver::cancel, State::cancelled}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(CaptureSessionDriverTest, ADriverGoneBeforeItsGrabRunsNoGrabAndPutsTheChromeBack)
{
    ASSERT_TRUE(driver->start(Kind::still, Source::region));
    ASSERT_TRUE(driver->grab(grabbing("late")));
    driver.reset();
    settle();
    EXPECT_EQ(log, (Log{"hide card", "hide hud", "show card", "show hud"}));
    EXPECT_TRUE(card.onScreen);
}

TEST_F(CaptureSessionDriverTest, APartAddedWhileTheChromeIsAwayStaysAwayAndOneRemovedComesBack)
{
    ASSERT_TRUE(driver->start(Kind::still, Source::region));
    driver->grab({});
    Log toastLog;
    FakeCaptureChrome toast{"toast", toastLog};
    Subscription toastPart = chrome.add(toast);
    EXPECT_FALSE(toast.onScreen);
    hudPart.cancel();
    EXPECT_TRUE(hud.onScreen);

    driver->cancel();
    EXPECT_TRUE(toast.onScreen);
    EXPECT_EQ(log, (Log{"hide card", "hide hud", "show hud", "show card"}));
}

} // namespace tulvo::capture_session_driver_testing
