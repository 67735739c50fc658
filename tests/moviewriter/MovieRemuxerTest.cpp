#include "moviewriter/MovieRemuxer.h"
#include "moviewriter/FFmpegMovieWriter.h"

#include "fakes/MovieProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::testing {

using movie_probe::frame30;
using movie_probe::second;

namespace movie_remuxer_test {

// A two-second recording with a picture and the sound of both sources.
bool writeRecording(const QString& path)
{
    FFmpegMovieWriter::Options options;
    options.frameQueueCapacity = 100'000;
    auto writer = FFmpegMovieWriter::create(path, 160, 120, 30, true, true, std::move(options));
    if (!writer) return false;
    for (int i = 0; i < 60; ++i) {
        (*writer)->appendVideo(movie_probe::frameAt(160, 120, i * second / 30, i));
        for (int k = 0; k < 4; ++k) {
            const std::int64_t at = i * second / 30 + k * (second / 120);
            (*writer)->appendSystemAudio(movie_probe::sineAt(at, 400));
            (*writer)->appendMicrophone(movie_probe::sineAt(at, 400));
        }
    }
    return (*writer)->finish().has_value();
}

class MovieRemuxerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        source = folder.filePath(QStringLiteral("recording.mov"));
        ASSERT_TRUE(writeRecording(source));
        ASSERT_TRUE(QDir().mkdir(folder.filePath(QStringLiteral("out"))));
    }
    QString out(const char* name) const
    {
        return folder.filePath(QStringLiteral("out/") + QLatin1String(name));
    }
    QStringList outFiles() const
    {
        return QDir(folder.filePath(QStringLiteral("out")))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir folder;
    QString source;
};

} // namespace movie_remuxer_test

using namespace movie_remuxer_test;

TEST_F(MovieRemuxerFixture, CopiesEveryTrackIntoAnMP4WithItsIndexFirst)
{
    const QByteArray before = [this] {
        QFile file(source);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const auto written = MovieRemuxer::remuxToMP4(source, out("Tulvo Recording.mp4"));
    ASSERT_TRUE(written.has_value()) << written.error().description().toStdString();
    EXPECT_EQ(*written, out("Tulvo Recording.mp4"));
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("Tulvo Recording.mp4")}) << "no temporary file is left";

    const auto original = movie_probe::probe(source);
    const auto remuxed = movie_probe::probe(*written);
    ASSERT_TRUE(original.has_value());
    ASSERT_TRUE(remuxed.has_value());
    ASSERT_EQ(original->tracks.size(), 2u);
    ASSERT_EQ(remuxed->tracks.size(), original->tracks.size());
    for (std::size_t i = 0; i < original->tracks.size(); ++i) {
        const auto& a = original->tracks[i];
        const auto& b = remuxed->tracks[i];
        EXPECT_EQ(b.codec, a.codec) << "track " << i;
        EXPECT_EQ(b.packets, a.packets) << "track " << i;
        EXPECT_EQ(b.sampleRate, a.sampleRate);
        EXPECT_EQ(b.channels, a.channels);
        // The sound's last, shorter frame may count whole in the new index.
        EXPECT_NEAR(b.durationSeconds, a.durationSeconds, a.type == AVMEDIA_TYPE_VIDEO ? 1e-3 : 0.025)
            << "track " << i;
        EXPECT_TRUE(movie_probe::strictlyIncreasing(b.dtsSeconds)) << "track " << i;
    }
    EXPECT_EQ(remuxed->tracks[0].codec, AV_CODEC_ID_H264);
    EXPECT_EQ(remuxed->tracks[0].profile, FF_PROFILE_H264_HIGH);
    EXPECT_NEAR(remuxed->durationSeconds, 2.0, 0.05);

    const auto boxes = movie_probe::topLevelBoxes(*written);
    const auto moov = std::find(boxes.begin(), boxes.end(), QByteArray("moov"));
    const auto mdat = std::find(boxes.begin(), boxes.end(), QByteArray("mdat"));
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat) << "the index comes before the media data";

    QFile after(source);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "the source is not changed";
}

TEST_F(MovieRemuxerFixture, AnExistingFileIsKeptAndTheMovieTakesTheNextFreeName)
{
    for (const char* name : {"clip.mp4", "clip 2.mp4"}) {
        QFile file(out(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const auto written = MovieRemuxer::remuxToMP4(source, out("clip.mp4"));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, out("clip 3.mp4"));
    for (const char* name : {"clip.mp4", "clip 2.mp4"}) {
        QFile file(out(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("keep me")) << name;
    }
    EXPECT_TRUE(movie_probe::probe(*written).has_value());
}

TEST_F(MovieRemuxerFixture, ASourceThatIsNoMovieFailsAndLeavesNothing)
{
    const QString text = folder.filePath(QStringLiteral("notes.mov"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const struct {
        QString from;
        const char* why;
    } cases[] = {
        {text, "not a movie"},
        {folder.filePath(QStringLiteral("missing.mov")), "missing"},
        {folder.filePath(QStringLiteral("out")), "a folder"},
    };
    for (const auto& row : cases) {
        const auto written = MovieRemuxer::remuxToMP4(row.from, out("movie.mp4"));
        ASSERT_FALSE(written.has_value()) << row.why;
        EXPECT_EQ(written.error().kind, RecordingError::Kind::writerSetupFailed) << row.why;
    }
    EXPECT_TRUE(outFiles().isEmpty());
}

TEST_F(MovieRemuxerFixture, AFolderThatCannotBeWrittenIsAWriterFailure)
{
    const auto written =
        MovieRemuxer::remuxToMP4(source, folder.filePath(QStringLiteral("no/such/folder/movie.mp4")));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, RecordingError::Kind::writerFailed);
    EXPECT_TRUE(written.error().cause.has_value());
}

// A microphone that never delivered a buffer (refused, or unplugged at the start) still leaves a
// movie that can be rewrapped.
TEST_F(MovieRemuxerFixture, ASoundSourceThatNeverDeliveredDoesNotStopTheRemux)
{
    const QString silent = folder.filePath(QStringLiteral("silent-mic.mov"));
    FFmpegMovieWriter::Options options;
    options.frameQueueCapacity = 100'000;
    auto writer = FFmpegMovieWriter::create(silent, 160, 120, 30, true, true, std::move(options));
    ASSERT_TRUE(writer.has_value());
    for (int i = 0; i < 30; ++i) {
        (*writer)->appendVideo(movie_probe::frameAt(160, 120, i * second / 30, i));
        (*writer)->appendSystemAudio(movie_probe::sineAt(i * second / 30, 1600));
    }
    ASSERT_TRUE((*writer)->finish().has_value());
    const auto written = MovieRemuxer::remuxToMP4(silent, out("silent.mp4"));
    ASSERT_TRUE(written.has_value()) << written.error().description().toStdString();
    const auto probed = movie_probe::probe(*written);
    ASSERT_TRUE(probed.has_value());
    ASSERT_GE(probed->tracks.size(), 2u);
    EXPECT_EQ(probed->tracks[0].packets.size(), 30u);
    EXPECT_NEAR(probed->tracks[1].durationSeconds, 1.0, 0.05);
}

} // namespace tulvo::testing
