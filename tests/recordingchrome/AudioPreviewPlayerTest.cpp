#include "recordingchrome/AudioPreviewPlayer.h"

#include "fakes/FakeMediaPlayer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "product/BuildTarget.h"
#include "system/FileBookmarkStoring.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo {
namespace audio_preview_player_test {

// A bookmark store that hands every path back under "/resolved" and writes down, in order, each
// access it opens and closes.
class JournalStore final : public FileBookmarkStoring {
public:
    class Stop final : public ScopedBookmarkStopping {
    public:
        Stop(QStringList& journal, QString path) : m_journal(journal), m_path(std::move(path)) {}
        void stop() const override { m_journal << QStringLiteral("close ") + m_path; }

    private:
        QStringList& m_journal;
        QString m_path;
    };

    ScopedBookmarkAccess beginAccess(const std::vector<QString>& paths) override
    {
        ScopedBookmarkAccess access;
        for (const QString& path : paths) {
            journal << QStringLiteral("open ") + path;
            access.entries.push_back({QUrl::fromLocalFile(QStringLiteral("/resolved") + path), true});
        }
        access.stopping = std::make_shared<Stop>(journal, paths.empty() ? QString() : paths.front());
        return access;
    }
    void save(const Bookmarks&) override {}
    Bookmarks bookmarks(const std::vector<QString>&) override { return {}; }
    std::int64_t count() override { return 0; }
    void pruneUnreferenced() override {}

    QStringList journal;
};

// Makes fake players, or none when told the machine has no player.
class Players final : public MediaPlayerMaking {
public:
    std::unique_ptr<MediaPlayer> makePlayer() override
    {
        if (!available) return nullptr;
        auto made = std::make_unique<testing::FakeMediaPlayer>();
        made->destroyed = &lastDestroyed;
        lastDestroyed = false;
        last = made.get();
        return made;
    }

    bool available = true;
    testing::FakeMediaPlayer* last = nullptr;
    bool lastDestroyed = false;
};

} // namespace audio_preview_player_test

using namespace audio_preview_player_test;

class AudioPreviewPlayerTest : public ::testing::Test {
protected:
    AudioPreviewPlayerTest() { access.setStore(store); }

    void expectIdle()
    {
        EXPECT_TRUE(player.playingURL().isEmpty());
        EXPECT_EQ(player.accessesOpened(), player.accessesStopped());
    }

    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/sounds/a.m4a"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/sounds/b.m4a"));
    std::shared_ptr<JournalStore> store = std::make_shared<JournalStore>();
    SecurityScopedFileAccess access{BuildTarget::tulvoAppStore};
    Players players;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    AudioPreviewPlayer player{players, access, queue};
};

TEST_F(AudioPreviewPlayerTest, ToggleTwicePlaysTheResolvedFileThenStopsIt)
{
    player.toggle(a);
    ASSERT_NE(players.last, nullptr);
    EXPECT_EQ(players.last->calls, QStringList({QStringLiteral("load file:///resolved/sounds/a.m4a once"),
                                                QStringLiteral("play")}));
    // Asked with the caller's URL, not the one the access resolved.
    EXPECT_TRUE(player.isPlaying(a));
    EXPECT_EQ(player.playingURL(), a);
    EXPECT_FALSE(player.isPlaying(QUrl::fromLocalFile(QStringLiteral("/resolved/sounds/a.m4a"))));
    EXPECT_EQ(player.accessesOpened(), player.accessesStopped() + 1);

    player.toggle(a);
    EXPECT_TRUE(players.lastDestroyed);
    expectIdle();
    EXPECT_EQ(store->journal,
              QStringList({QStringLiteral("open /sounds/a.m4a"), QStringLiteral("close /sounds/a.m4a")}));
}

TEST_F(AudioPreviewPlayerTest, AnotherFileClosesTheFirstAccessBeforeOpeningItsOwn)
{
    player.toggle(a);
    player.toggle(b);
    EXPECT_TRUE(player.isPlaying(b));
    EXPECT_FALSE(player.isPlaying(a));
    EXPECT_EQ(store->journal,
              QStringList({QStringLiteral("open /sounds/a.m4a"), QStringLiteral("close /sounds/a.m4a"),
                           QStringLiteral("open /sounds/b.m4a")}));
    EXPECT_EQ(player.accessesOpened(), 2);
    EXPECT_EQ(player.accessesStopped(), 1);
}

TEST_F(AudioPreviewPlayerTest, StopIfPlayingTouchesOnlyThePlayingFile)
{
    player.play(a);
    testing::FakeMediaPlayer* playing = players.last;
    player.stopIfPlaying(b);
    EXPECT_TRUE(player.isPlaying(a));
    EXPECT_TRUE(playing->running);
    player.stopIfPlaying(a);
    expectIdle();
}

TEST_F(AudioPreviewPlayerTest, NoPlayerLeavesItIdleWithTheAccessClosed)
{
    players.available = false;
    QSignalSpy changes(&player, &AudioPreviewPlayer::playingURLChanged);
    player.play(a);
    expectIdle();
    EXPECT_EQ(player.accessesOpened(), 1);
    EXPECT_EQ(store->journal,
              QStringList({QStringLiteral("open /sounds/a.m4a"), QStringLiteral("close /sounds/a.m4a")}));
    // Only the stop before the attempt announced (an empty) file.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.front().front().toUrl().isEmpty());
}

class AudioPreviewPlayerEnding : public AudioPreviewPlayerTest, public ::testing::WithParamInterface<bool> {
protected:
    // The file plays to its end, or turns out not to decode.
    void end(testing::FakeMediaPlayer& playing)
    {
        if (GetParam())
            playing.reachEnd();
        else
            playing.fail();
    }
};

INSTANTIATE_TEST_SUITE_P(EndOrFailure, AudioPreviewPlayerEnding, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("end") : std::string("failure");
                         });

TEST_P(AudioPreviewPlayerEnding, StopsPlaybackOnTheNextTurn)
{
    player.play(a);
    end(*players.last);
    // Not from inside the player's own call.
    EXPECT_TRUE(player.isPlaying(a));
    EXPECT_FALSE(players.lastDestroyed);
    queue->runPending();
    expectIdle();
    EXPECT_TRUE(players.lastDestroyed);
    EXPECT_EQ(store->journal.last(), QStringLiteral("close /sounds/a.m4a"));
}

TEST_P(AudioPreviewPlayerEnding, OfAnEarlierFileDoesNotStopTheNextOne)
{
    player.play(a);
    end(*players.last);
    // The user starts another file before the end is handled.
    player.play(b);
    queue->runPending();
    EXPECT_TRUE(player.isPlaying(b));
    EXPECT_TRUE(players.last->running);
    EXPECT_EQ(player.accessesOpened(), player.accessesStopped() + 1);
}

TEST_F(AudioPreviewPlayerTest, GoingAwayWhilePlayingClosesTheAccess)
{
    auto own = std::make_unique<AudioPreviewPlayer>(players, access, queue);
    own->play(a);
    players.last->reachEnd();
    own.reset();
    EXPECT_TRUE(players.lastDestroyed);
    EXPECT_EQ(store->journal.last(), QStringLiteral("close /sounds/a.m4a"));
    // The queued end finds nobody.
    queue->runPending();
    EXPECT_EQ(store->journal.size(), 2);
}

} // namespace tulvo
