#include "core/Clock.h"
#include "core/QtMainQueue.h"
#include "core/RegularFile.h"
#include "core/ThreadPoolExecutor.h"
#include "multimedia/QtMediaPlayer.h"

#include "fakes/TemporaryHome.h"
#include "fakes/WidgetTestApplication.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/MediaPlayback.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace tulvo {
namespace media_player_qt_test {

// How long the backend may take to open a small file and play it, on a loaded machine.
constexpr int kDeadlineMs = 20'000;

// A mono 16-bit PCM WAV file of silence, `milliseconds` long.
bool writeSilentWav(const QString& path, int milliseconds)
{
    constexpr quint32 kRate = 8000;
    const quint32 samples = kRate * static_cast<quint32>(milliseconds) / 1000;
    const quint32 dataBytes = samples * 2;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << kRate << quint32(kRate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    const QByteArray silence(static_cast<qsizetype>(dataBytes), '\0');
    out.writeRawData(silence.constData(), static_cast<int>(silence.size()));
    return out.status() == QDataStream::Ok;
}

// The real player over a real file, with no sound device: the length becomes known, a file played to
// its end stops at its start, and a seek completes.
TEST(MediaPlayerQt, PlaysAFileToItsEndAndStopsAtItsStart)
{
    testing::widgetApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(writeSilentWav(path, 400));

    SecurityScopedFileAccess access;
    // The backend plays in real time, so the queue runs on the real clock too.
    const auto queue = std::make_shared<QtMainQueue>(std::make_shared<SystemClock>());
    const auto executor = std::make_shared<ThreadPoolExecutor>(2, "media-test");
    MediaPlayback playback(path, false, true, false, true, std::make_unique<QtMediaPlayer>(queue, executor),
                           access);
    ASSERT_TRUE(QTest::qWaitFor([&] { return playback.duration() > 0; }, kDeadlineMs))
        << "the backend never reported the file's length";
    EXPECT_NEAR(playback.duration(), 0.4, 0.05);

    playback.scrub(0.5);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::abs(playback.player().currentTime() - 0.2) < 0.02; }, kDeadlineMs));

    bool sawProgress = false;
    QObject::connect(&playback, &MediaPlayback::progressChanged, [&](double progress) {
        if (progress > 0.5) sawProgress = true;
    });
    playback.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playback.isPlaying(); }, kDeadlineMs)) << "the end never came";
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(playback.progress(), 0);
}

// Whatever a clip's file name stands for, it is opened off the main thread: a regular file then plays,
// anything else (here a FIFO named like a video, which would block an open for reading until a writer
// comes) is refused without the main thread ever waiting on it.
TEST(MediaPlayerQt, TheFileIsOpenedOffTheMainThreadAndOnlyARegularOneIsPlayed)
{
    testing::widgetApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sound = folder.filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(writeSilentWav(sound, 400));
    const QString fifo = folder.filePath(QStringLiteral("take.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Opening {
        QString path;
        bool onMainThread = false;
        bool opened = false;
    };
    std::mutex mutex;
    std::vector<Opening> openings;
    const QtMediaPlayer::FileOpener watched = [&](const QString& path) {
        std::optional<RegularFile::Descriptor> file = RegularFile::open(path);
        std::lock_guard lock(mutex);
        openings.push_back({path, QThread::currentThread() == qApp->thread(), file.has_value()});
        return file;
    };
    const auto openingsSoFar = [&] {
        std::lock_guard lock(mutex);
        return openings;
    };

    SecurityScopedFileAccess access;
    const auto queue = std::make_shared<QtMainQueue>(std::make_shared<SystemClock>());
    const auto executor = std::make_shared<ThreadPoolExecutor>(2, "media-test");
    MediaPlayback refused(fifo, true, true, false, true,
                          std::make_unique<QtMediaPlayer>(queue, executor, watched), access);
    MediaPlayback played(sound, false, true, false, true,
                         std::make_unique<QtMediaPlayer>(queue, executor, watched), access);
    ASSERT_TRUE(QTest::qWaitFor([&] { return played.duration() > 0; }, kDeadlineMs))
        << "the backend never reported the file's length";
    ASSERT_TRUE(QTest::qWaitFor([&] { return openingsSoFar().size() == 2; }, kDeadlineMs));

    std::vector<Opening> seen = openingsSoFar();
    std::ranges::sort(seen, {}, &Opening::path);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, sound);
    EXPECT_TRUE(seen[0].opened);
    EXPECT_EQ(seen[1].path, fifo);
    EXPECT_FALSE(seen[1].opened);
    for (const Opening& opening : seen)
        EXPECT_FALSE(opening.onMainThread) << opening.path.toStdString();
    EXPECT_FALSE(refused.player().hasCurrentItem());
    EXPECT_EQ(refused.duration(), 0);
}

// A file that will not play (not a regular file, or bytes no decoder reads) is reported once, from
// the main queue; a good file is not.
TEST(MediaPlayerQt, AFileThatWillNotPlayIsReportedOnce)
{
    testing::widgetApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sound = folder.filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(writeSilentWav(sound, 400));
    const QString fifo = folder.filePath(QStringLiteral("take.m4a"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString garbage = folder.filePath(QStringLiteral("noise.m4a"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(64 * 1024, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        file.write(bytes);
    }

    const auto queue = std::make_shared<QtMainQueue>(std::make_shared<SystemClock>());
    const auto executor = std::make_shared<ThreadPoolExecutor>(2, "media-test");
    struct Played {
        QString path;
        std::unique_ptr<QtMediaPlayer> player;
        int failures = 0;
        bool ended = false;
        bool loading = false;
    };
    std::vector<Played> players;
    for (const QString& path : {fifo, garbage, sound})
        players.push_back({path, std::make_unique<QtMediaPlayer>(queue, executor)});
    for (Played& played : players) {
        played.player->setFailureHandler([&played] {
            EXPECT_FALSE(played.loading) << "reported from inside load()";
            ++played.failures;
        });
        played.loading = true;
        played.player->load(QUrl::fromLocalFile(played.path), false, [&played] { played.ended = true; });
        played.player->setMuted(true);
        played.player->play();
        played.loading = false;
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return players[0].failures > 0 && players[1].failures > 0 && players[2].ended; }, kDeadlineMs))
        << "fifo " << players[0].failures << ", noise " << players[1].failures << ", sound ended "
        << players[2].ended;
    // Both backends' reports (the error and the invalid media status) made one call.
    EXPECT_EQ(players[0].failures, 1);
    EXPECT_EQ(players[1].failures, 1);
    EXPECT_EQ(players[2].failures, 0);
}

} // namespace media_player_qt_test
} // namespace tulvo
