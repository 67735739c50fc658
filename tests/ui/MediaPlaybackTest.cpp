#include "ui/MediaPlayback.h"

#include "fakes/FakeMediaPlayer.h"
#include "fakes/SettingsRig.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/InterfaceSettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace tulvo {
namespace media_playback_test {

using testing::FakeMediaPlayer;

struct Options {
    bool autoplay = false;
    bool muted = false;
    bool loops = false;
    bool canMute = false;
};

class MediaPlaybackTest : public ::testing::Test {
protected:
    static constexpr const char* kPath = "/tmp/tulvo-test/clip audio.m4a";

    MediaPlayback& make(Options options = {})
    {
        auto player = std::make_unique<FakeMediaPlayer>();
        fake = player.get();
        fake->destroyed = &playerDestroyed;
        playback = std::make_unique<MediaPlayback>(QString::fromUtf8(kPath), options.autoplay, options.muted,
                                                   options.loops, options.canMute, std::move(player), access);
        return *playback;
    }
    // A controller whose player knows the file's length, with the calls of setting up forgotten.
    MediaPlayback& makeKnown(double length, Options options = {})
    {
        MediaPlayback& made = make(options);
        fake->length = length;
        fake->tick(0);
        fake->takeCalls();
        return made;
    }

    SecurityScopedFileAccess access;
    std::unique_ptr<MediaPlayback> playback;
    FakeMediaPlayer* fake = nullptr;
    bool playerDestroyed = false;
};

TEST_F(MediaPlaybackTest, LoadsTheFileAndObservesThePositionThirtyTimesASecond)
{
    MediaPlayback& media = make();
    EXPECT_EQ(fake->calls, QStringList({QStringLiteral("muted 0"),
                                        QStringLiteral("load file:///tmp/tulvo-test/clip audio.m4a once"),
                                        QStringLiteral("observe %1").arg(1.0 / 30.0)}));
    EXPECT_FALSE(media.isPlaying());
    EXPECT_FALSE(fake->running);
    EXPECT_EQ(media.progress(), 0);
    EXPECT_EQ(media.duration(), 0);
    EXPECT_FALSE(media.isLooping());
    EXPECT_TRUE(fake->reportsEnd());
}

TEST_F(MediaPlaybackTest, AutoplayStartsThePlayerAtOnce)
{
    MediaPlayback& media = make({.autoplay = true});
    EXPECT_TRUE(media.isPlaying());
    EXPECT_TRUE(fake->running);
    EXPECT_EQ(fake->calls.last(), QStringLiteral("play"));
}

struct MuteCase {
    bool canMute;
    bool muted;
    bool expectedMuted;
    bool mutedAfterToggle;
};

class MediaPlaybackMute : public MediaPlaybackTest, public ::testing::WithParamInterface<MuteCase> {};

TEST_P(MediaPlaybackMute, FollowsCanMute)
{
    const MuteCase& c = GetParam();
    MediaPlayback& media = make({.muted = c.muted, .canMute = c.canMute});
    EXPECT_EQ(media.isMuted(), c.expectedMuted);
    EXPECT_EQ(fake->muted, c.expectedMuted);
    fake->takeCalls();
    QSignalSpy changed(&media, &MediaPlayback::isMutedChanged);

    media.toggleMute();
    EXPECT_EQ(media.isMuted(), c.mutedAfterToggle);
    EXPECT_EQ(fake->muted, c.mutedAfterToggle);
    if (c.canMute) {
        EXPECT_EQ(fake->calls, QStringList{QStringLiteral("muted %1").arg(c.mutedAfterToggle ? 1 : 0)});
        EXPECT_EQ(changed.count(), 1);
    } else {
        EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(", ").toStdString();
        EXPECT_EQ(changed.count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MediaPlaybackMute,
                         ::testing::Values(MuteCase{true, true, true, false},
                                           MuteCase{true, false, false, true},
                                           // A muted request is ignored without a mute control.
                                           MuteCase{false, true, false, false},
                                           MuteCase{false, false, false, false}));

TEST_F(MediaPlaybackTest, PlaysOnlyWhileWantedAndVisible)
{
    MediaPlayback& media = make();
    QSignalSpy playing(&media, &MediaPlayback::isPlayingChanged);

    media.setWindowVisible(false);
    media.play();
    EXPECT_TRUE(media.isPlaying());
    EXPECT_FALSE(fake->running);

    media.setWindowVisible(true);
    EXPECT_TRUE(fake->running);

    media.setContentVisible(false);
    EXPECT_FALSE(fake->running);
    EXPECT_TRUE(media.isPlaying());
    media.setContentVisible(true);
    EXPECT_TRUE(fake->running);

    // Paused while hidden: showing again does not start it.
    media.setWindowVisible(false);
    media.pause();
    media.setWindowVisible(true);
    EXPECT_FALSE(fake->running);
    EXPECT_FALSE(media.isPlaying());
    EXPECT_EQ(playing.count(), 2);
}

TEST_F(MediaPlaybackTest, AnUnchangedVisibilityReachesNoPlayer)
{
    MediaPlayback& media = make({.autoplay = true});
    fake->takeCalls();
    media.setWindowVisible(true);
    media.setContentVisible(true);
    media.setWindowVisible(false);
    media.setWindowVisible(false);
    media.setContentVisible(true);
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("pause")});
}

TEST_F(MediaPlaybackTest, TogglePlayPauseFlipsTheWish)
{
    MediaPlayback& media = make();
    media.togglePlayPause();
    EXPECT_TRUE(media.isPlaying());
    EXPECT_TRUE(fake->running);
    media.togglePlayPause();
    EXPECT_FALSE(media.isPlaying());
    EXPECT_FALSE(fake->running);
}

TEST_F(MediaPlaybackTest, TicksTurnThePositionIntoAFractionOnceTheLengthIsKnown)
{
    MediaPlayback& media = make();
    QSignalSpy durations(&media, &MediaPlayback::durationChanged);

    fake->tick(3);
    EXPECT_EQ(media.duration(), 0) << "a length that is not known yet";
    EXPECT_EQ(media.progress(), 0);

    fake->length = 0;
    fake->tick(3);
    EXPECT_EQ(media.duration(), 0) << "a length of zero is not usable";

    fake->length = 8;
    fake->tick(2);
    EXPECT_EQ(media.duration(), 8);
    EXPECT_DOUBLE_EQ(media.progress(), 0.25);
    EXPECT_EQ(durations.count(), 1);

    fake->tick(9);
    EXPECT_EQ(media.progress(), 1) << "clamped";
    fake->tick(-1);
    EXPECT_EQ(media.progress(), 0) << "clamped";
    fake->tick(std::numeric_limits<double>::infinity());
    EXPECT_EQ(media.progress(), 0) << "a time that is not finite is skipped";

    // A length that later reads as unknown keeps the last usable one.
    fake->length = std::numeric_limits<double>::quiet_NaN();
    fake->tick(4);
    EXPECT_EQ(media.duration(), 8);
    EXPECT_DOUBLE_EQ(media.progress(), 0.5);

    fake->hasItem = false;
    fake->tick(6);
    EXPECT_DOUBLE_EQ(media.progress(), 0.5) << "no current item";
}

TEST_F(MediaPlaybackTest, ProgressCanBeAssignedWithoutSeeking)
{
    MediaPlayback& media = makeKnown(10);
    media.setProgress(0.7);
    EXPECT_EQ(media.progress(), 0.7);
    EXPECT_TRUE(fake->seeks().isEmpty());
}

TEST_F(MediaPlaybackTest, AScrubBeforeTheLengthIsKnownWaitsForTheNextScrub)
{
    MediaPlayback& media = make();
    media.scrub(0.4);
    EXPECT_EQ(media.progress(), 0.4);
    EXPECT_TRUE(fake->seeks().isEmpty());

    fake->length = 50;
    fake->tick(0);
    EXPECT_TRUE(fake->seeks().isEmpty()) << "a tick runs no seek";
    media.scrub(0.6);
    EXPECT_EQ(fake->seeks(), QStringList{QStringLiteral("seek 30")});
}

TEST_F(MediaPlaybackTest, ScrubsWhileASeekIsInFlightCollapseIntoTheNewest)
{
    MediaPlayback& media = makeKnown(100);
    media.scrub(0.1);
    EXPECT_EQ(fake->seeksInFlight(), 1u);
    media.scrub(0.2);
    media.scrub(0.3);
    media.scrub(0.45);
    EXPECT_EQ(media.progress(), 0.45);
    EXPECT_EQ(fake->seeksInFlight(), 1u);

    ASSERT_TRUE(fake->completeSeek());
    EXPECT_EQ(fake->seeks(), QStringList({QStringLiteral("seek 10"), QStringLiteral("seek 45")}));
    ASSERT_TRUE(fake->completeSeek());
    EXPECT_FALSE(fake->completeSeek());
    EXPECT_EQ(fake->seeks().size(), 2) << "nothing pending after the last completion";

    // The next scrub is sought at once.
    media.scrub(0.5);
    EXPECT_EQ(fake->seeks().last(), QStringLiteral("seek 50"));
}

TEST_F(MediaPlaybackTest, ADragPausesThePlayerAndIgnoresTheClock)
{
    MediaPlayback& media = makeKnown(10, {.autoplay = true});
    media.beginScrub();
    EXPECT_FALSE(fake->running);
    EXPECT_TRUE(media.isPlaying()) << "the wish is kept";

    media.scrub(0.8);
    fake->completeSeek();
    fake->tick(1);
    EXPECT_EQ(media.progress(), 0.8) << "the player's own position does not fight the drag";

    media.endScrub();
    EXPECT_TRUE(fake->running);
    fake->tick(9);
    EXPECT_DOUBLE_EQ(media.progress(), 0.9);
}

TEST_F(MediaPlaybackTest, ADragThatBeganPausedEndsPaused)
{
    MediaPlayback& media = makeKnown(10);
    media.beginScrub();
    media.scrub(0.5);
    media.endScrub();
    EXPECT_FALSE(fake->running);
    EXPECT_FALSE(fake->calls.contains(QStringLiteral("play")));
    EXPECT_FALSE(media.isPlaying());
}

TEST_F(MediaPlaybackTest, ADragEndsPausedWhenTheWindowWasHiddenMeanwhile)
{
    MediaPlayback& media = makeKnown(10, {.autoplay = true});
    media.beginScrub();
    media.setWindowVisible(false);
    media.endScrub();
    EXPECT_FALSE(fake->running);
    media.setWindowVisible(true);
    EXPECT_TRUE(fake->running);
}

TEST_F(MediaPlaybackTest, AFileThatDoesNotLoopEndsStoppedAtItsStart)
{
    MediaPlayback& media = makeKnown(20, {.autoplay = true});
    fake->tick(12);
    QSignalSpy playing(&media, &MediaPlayback::isPlayingChanged);

    fake->reachEnd();
    EXPECT_FALSE(media.isPlaying());
    EXPECT_EQ(media.progress(), 0);
    EXPECT_EQ(fake->seeks(), QStringList{QStringLiteral("seek 0")});
    EXPECT_EQ(playing.count(), 1);

    fake->completeSeek();
    media.play();
    EXPECT_TRUE(fake->running);
}

TEST_F(MediaPlaybackTest, ALoopingFileHasNoEndAndKeepsPlaying)
{
    MediaPlayback& media = make({.autoplay = true, .loops = true});
    EXPECT_TRUE(media.isLooping());
    EXPECT_TRUE(fake->calls.contains(QStringLiteral("load file:///tmp/tulvo-test/clip audio.m4a loops")));
    EXPECT_FALSE(fake->reportsEnd());
    fake->length = 4;
    fake->tick(3.9);
    fake->tick(0.1);
    EXPECT_TRUE(media.isPlaying());
    EXPECT_DOUBLE_EQ(media.progress(), 0.025);
}

TEST_F(MediaPlaybackTest, ReleasingStopsTheObserverAndThePlayer)
{
    make({.autoplay = true});
    playback.reset();
    EXPECT_TRUE(playerDestroyed);
}

TEST_F(MediaPlaybackTest, AFileThatCannotBePlayedOnlyMovesItsPublishedValues)
{
    MediaPlayback& media = make();
    fake->hasItem = true; // opened, but its length never becomes known
    media.play();
    fake->tick(5);
    media.beginScrub();
    media.scrub(0.3);
    media.endScrub();
    EXPECT_EQ(media.duration(), 0);
    EXPECT_EQ(media.progress(), 0.3);
    EXPECT_TRUE(fake->seeks().isEmpty());
}

TEST(VideoPreviewMutePreference, StartsMutedUntilTheUserChooses)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("settings.json"));
    {
        settings_testing::SettingsRig settings(file);
        EXPECT_TRUE(VideoPreviewMutePreference::isMuted(settings.service->current<InterfaceSettings>()));
        EXPECT_FALSE(settings.defaults->persistentObjectForKey(QStringLiteral("preview.video.muted")));
        VideoPreviewMutePreference::set(false, *settings.service);
        EXPECT_FALSE(VideoPreviewMutePreference::isMuted(settings.service->current<InterfaceSettings>()));
        EXPECT_EQ(settings.defaults->persistentObjectForKey(QStringLiteral("preview.video.muted")),
                  std::optional<UserDefaults::Value>(false));
    }
    settings_testing::SettingsRig reread(file);
    EXPECT_FALSE(VideoPreviewMutePreference::isMuted(reread.service->current<InterfaceSettings>()));
    VideoPreviewMutePreference::set(true, *reread.service);
    EXPECT_TRUE(VideoPreviewMutePreference::isMuted(reread.service->current<InterfaceSettings>()));
}

} // namespace media_playback_test
} // namespace tulvo
