#include "history/CapturePause.h"

#include "core/CommandRegistry.h"
#include "core/TrayCommands.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "history/ClipboardCaptureSettings.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::capture_pause_testing {

class CapturePauseTest : public ::testing::Test {
protected:
    ClipboardCaptureSettings saved() { return store.load<ClipboardCaptureSettings>(); }
    double remainingSeconds() { return *saved().pausedUntil - clock->now(); }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService service{store};
    // What the capture group's subscribers (the clipboard monitor) are told.
    Subscription followed = service.subscribe<ClipboardCaptureSettings>(
        [this](const ClipboardCaptureSettings&, const ClipboardCaptureSettings& current) {
            applied.push_back(current);
        });
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    CapturePause pause{service, clock, mainQueue};
    std::vector<ClipboardCaptureSettings> applied;
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
};

TEST_F(CapturePauseTest, ATimedPauseEndsOnTheClockAndCaptureResumes)
{
    pause.pauseForMinutes(15);
    ClipboardCaptureSettings settings = saved();
    ASSERT_TRUE(settings.paused);
    ASSERT_TRUE(settings.pausedUntil);
    EXPECT_DOUBLE_EQ(*settings.pausedUntil, clock->now() + 900);
    // The monitor is given a config that stops recording.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied.back().captureConfig(RetentionPolicy{}).isPaused);
    EXPECT_TRUE(pause.hasPendingExpiry());

    clock->advance(899);
    EXPECT_TRUE(saved().paused);
    EXPECT_EQ(applied.size(), 1u);

    clock->advance(1);
    EXPECT_FALSE(saved().paused);
    EXPECT_FALSE(saved().pausedUntil);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_FALSE(applied.back().captureConfig(RetentionPolicy{}).isPaused);
    EXPECT_FALSE(pause.hasPendingExpiry());
}

TEST_F(CapturePauseTest, AnIndefinitePauseHasNoEndAndResumingByHandCancelsATimedOne)
{
    pause.pause(std::nullopt);
    EXPECT_TRUE(saved().paused);
    EXPECT_FALSE(saved().pausedUntil);
    EXPECT_FALSE(pause.hasPendingExpiry());
    EXPECT_EQ(clock->pendingWorkCount(), 0);
    pause.resume();
    EXPECT_FALSE(saved().paused);

    pause.pauseForMinutes(5);
    pause.resume();
    const std::size_t appliedAfterResume = applied.size();
    // The old end comes and goes without a second resume; a new pause is not ended by it.
    pause.pause(std::nullopt);
    clock->advance(3600);
    EXPECT_TRUE(saved().paused);
    EXPECT_EQ(applied.size(), appliedAfterResume + 1);
}

TEST_F(CapturePauseTest, ASavedPauseIsReArmedAtLaunchAndAPassedOneResumesAtOnce)
{
    ClipboardCaptureSettings settings = saved();
    settings.paused = true;
    settings.pausedUntil = clock->now() + 120;
    service.update<ClipboardCaptureSettings>([&](ClipboardCaptureSettings& s) { s = settings; });
    pause.scheduleExpiry(settings);
    EXPECT_TRUE(pause.hasPendingExpiry());
    clock->advance(120);
    EXPECT_FALSE(saved().paused);

    settings.pausedUntil = clock->now() - 1;
    service.update<ClipboardCaptureSettings>([&](ClipboardCaptureSettings& s) { s = settings; });
    pause.scheduleExpiry(settings);
    EXPECT_FALSE(saved().paused);
    EXPECT_FALSE(pause.hasPendingExpiry());
}

TEST_F(CapturePauseTest, TypedMinutes)
{
    struct Case {
        QString text;
        std::optional<std::int64_t> minutes;
    };
    const Case cases[] = {
        {u"45"_qs, 45},
        {u"  45\t"_qs, 45},
        {u"+7"_qs, 7},
        {u"20000"_qs, 10080},
        {u"10080"_qs, 10080},
        {u""_qs, std::nullopt},
        {u"   "_qs, std::nullopt},
        {u"0"_qs, std::nullopt},
        {u"-5"_qs, std::nullopt},
        {u"abc"_qs, std::nullopt},
        {u"4 5"_qs, std::nullopt},
        {u"1.5"_qs, std::nullopt},
        {u"99999999999999999999999"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CapturePause::typedMinutes(c.text), c.minutes);
    }
}

TEST_F(CapturePauseTest, ATypedPauseThatIsNotANumberChangesNothing)
{
    EXPECT_FALSE(pause.pauseForTypedMinutes(u"soon"_qs));
    EXPECT_FALSE(saved().paused);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(pause.pauseForTypedMinutes(u" 20000 "_qs));
    EXPECT_DOUBLE_EQ(remainingSeconds(), 10080 * 60.0);
}

TEST_F(CapturePauseTest, RemainingTexts)
{
    struct Case {
        double seconds;
        QString text;
    };
    const Case cases[] = {
        {900, u"15 min"_qs},     {61, u"2 min"_qs},  {3600, u"1 h"_qs},
        {3660, u"1 h 1 min"_qs}, {0.4, u"1 min"_qs}, {7200 + 1, u"2 h 1 min"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(CapturePause::remainingText(*texts, c.seconds), c.text);
    }
}

TEST_F(CapturePauseTest, ItsCommandsPauseWhileRecordingAndResumeWhilePausedOnly)
{
    // The custom pause's question, answered with `typed`.
    struct Asker final : PauseMinutesAsking {
        std::optional<QString> typed;
        int asked = 0;
        std::optional<QString> askPauseMinutes() override
        {
            ++asked;
            return typed;
        }
    } asker;
    std::optional<QString>& typed = asker.typed;
    const int& asked = asker.asked;
    CommandRegistry commands;
    pause.offerCommands(commands, *texts, asker);
    EXPECT_FALSE(commands.trigger(tray_command::resume));
    // A cancelled custom pause changes nothing.
    EXPECT_TRUE(commands.trigger(tray_command::pauseCustom));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(saved().paused);
    typed = u"45"_qs;
    EXPECT_TRUE(commands.trigger(tray_command::pauseCustom));
    EXPECT_DOUBLE_EQ(remainingSeconds(), 45 * 60);
    // While paused only resuming is offered.
    EXPECT_FALSE(commands.trigger(u"tray.pauseFor8Hours"));
    EXPECT_FALSE(commands.trigger(tray_command::pauseIndefinitely));
    EXPECT_DOUBLE_EQ(remainingSeconds(), 45 * 60);
    EXPECT_TRUE(commands.trigger(tray_command::resume));
    EXPECT_FALSE(saved().paused);
    EXPECT_TRUE(commands.trigger(u"tray.pauseFor8Hours"));
    EXPECT_DOUBLE_EQ(remainingSeconds(), 480 * 60);
}

} // namespace tulvo::capture_pause_testing
