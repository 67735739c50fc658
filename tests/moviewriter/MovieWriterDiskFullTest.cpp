// A movie whose disk fills up while it is written, and the MPEG-4 file delivered from it: both end on
// their last whole frame. Every packet of either decodes without an error, which a fragment cut off
// in its middle (samples named in its index and missing from its data) never does.

#include "moviewriter/FFmpegMovieWriter.h"
#include "moviewriter/MovieFragments.h"
#include "moviewriter/MovieRemuxer.h"

#include "fakes/MovieProbe.h"
#include "fakes/NoiseImage.h"
#include "fakes/SmallFileSystem.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tulvo::testing {

namespace movie_writer_disk_full_test {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

QImage noise(QRandomGenerator& random)
{
    return tulvo::testing::noiseImage(QSize(kWidth, kHeight), random);
}

// What FFmpeg says decoding every packet of `movie`: empty when all decode.
QString decodingErrors(const QString& movie)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movie,
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000)) return QStringLiteral("ffmpeg did not finish");
    const QString errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
    if (ffmpeg.exitCode() != 0 && errors.isEmpty()) return QStringLiteral("ffmpeg failed");
    return errors;
}

// A box of `type` whose size field says `size` and that holds `held` bytes.
QByteArray box(const char* type, std::uint32_t size, int held)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((size >> shift) & 0xff));
    bytes.append(type, 4);
    bytes.append(QByteArray(held, '\0'));
    return bytes;
}
QByteArray box(const char* type, int held)
{
    return box(type, std::uint32_t(8 + held), held);
}

} // namespace movie_writer_disk_full_test

using namespace movie_writer_disk_full_test;

TEST(MovieWriterDiskFullTest, AMovieWhoseDiskFillsAndItsDeliveredFileEndOnTheirLastWholeFrame)
{
    SmallFileSystem disk(2048);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system";
    const QString movie = disk.filePath(QStringLiteral("recording.mov"));
    // Room for every frame: none is dropped however slow the machine.
    auto writer = FFmpegMovieWriter::create(
        movie, kWidth, kHeight, 30, false, false,
        FFmpegMovieWriter::Options{.frameQueueCapacity = 100'000, .beforeEachSample = {}});
    ASSERT_TRUE(writer.has_value());
    QRandomGenerator random(11);
    // At the writer's least bit rate (3 Mbit/s) 2 MB are full within six seconds of frames.
    int fed = 0;
    for (; fed < 30 * 30 && !(*writer)->hasFailed(); ++fed) {
        (*writer)->appendVideo(VideoSample{noise(random), fed * movie_probe::frame30, movie_probe::frame30});
        while (!(*writer)->hasFailed() && (*writer)->appendedFrames() + (*writer)->droppedFrames() < fed + 1)
            std::this_thread::yield();
    }
    ASSERT_TRUE((*writer)->hasFailed()) << "the disk never filled";
    const auto finished = (*writer)->finish();
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(finished.error().kind, RecordingError::Kind::writerFailed);
    ASSERT_TRUE(QFile::exists(movie)) << "a movie with whole fragments is kept";
    EXPECT_EQ(decodingErrors(movie).toStdString(), "") << "the movie decodes to its end";
    const auto probed = movie_probe::probe(movie);
    ASSERT_TRUE(probed.has_value());
    ASSERT_EQ(probed->ofType(AVMEDIA_TYPE_VIDEO).size(), 1u);
    // Fragments of two seconds: at least one was written whole before the disk filled.
    EXPECT_GE(probed->ofType(AVMEDIA_TYPE_VIDEO).front()->packets.size(), 60u);

    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    const auto delivered = MovieRemuxer::remuxToMP4(movie, saved.filePath(QStringLiteral("Recording.mp4")));
    ASSERT_TRUE(delivered.has_value()) << delivered.error().description().toStdString();
    EXPECT_EQ(decodingErrors(*delivered).toStdString(), "") << "the delivered movie decodes to its end";
}

TEST(MovieWriterDiskFullTest, TheWholePartEndsAfterTheLastFragmentThatIsInTheFileWhole)
{
    const QByteArray head = box("ftyp", 12) + box("moov", 40);
    const QByteArray first = box("moof", 30) + box("mdat", 100);
    const QByteArray second = box("moof", 30) + box("mdat", 100);
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<std::int64_t> whole;
    };
    const std::vector<Case> cases{
        {"two whole fragments", head + first + second, head.size() + first.size() + second.size()},
        {"a second fragment's data cut off", head + first + second.left(second.size() - 7),
         head.size() + first.size()},
        {"a second fragment's index alone", head + first + box("moof", 30), head.size() + first.size()},
        {"a header cut in its middle", head + first + second.left(5), head.size() + first.size()},
        {"a box that runs to the end", head + first + box("moof", 30) + box("mdat", 0, 50),
         head.size() + first.size()},
        {"a fragment with a 64-bit size",
         head + box("moof", 30) + box("mdat", 1, 0) + QByteArray::fromHex("0000000000000018") +
             QByteArray(8, '\0'),
         head.size() + 38 + 24},
        {"no fragment whole", head + first.left(first.size() - 1), std::nullopt},
        {"no movie box", box("ftyp", 12) + first, std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Case& each : cases) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(each.bytes.constData()),
                              std::size_t(each.bytes.size()));
        EXPECT_EQ(wholeFragmentsLength(bytes), each.whole) << each.what;
    }

    // A file is cut to that length; one without a whole part stays as it was.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString cut = folder.filePath(QStringLiteral("cut.mov"));
    const QString kept = folder.filePath(QStringLiteral("kept.mov"));
    for (const auto& [path, bytes] :
         {std::pair{cut, head + first + second.left(40)}, std::pair{kept, box("ftyp", 12) + first}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    EXPECT_EQ(cutToWholeFragments(cut), std::optional<std::int64_t>(head.size() + first.size()));
    EXPECT_EQ(QFileInfo(cut).size(), head.size() + first.size());
    EXPECT_EQ(cutToWholeFragments(kept), std::nullopt);
    EXPECT_EQ(QFileInfo(kept).size(), 12 + 8 + first.size());
}

} // namespace tulvo::testing
