#include "moviewriter/MovieWriter.h"

#include "media/VideoThumbnailMaker.h"
#include "moviewriter/FFmpegMovieWriter.h"

#include "fakes/MovieProbe.h"
#include "moviewriter/DecodedSound.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include <limits>

namespace tulvo::testing {

using movie_probe::frame30;
using movie_probe::second;

namespace movie_writer_test {

constexpr int audioBufferFrames = 480; // 10 ms at 48 kHz
constexpr std::int64_t audioBufferNanoseconds = 10'000'000;

// Frames at 30 fps and 10 ms sound buffers on both sources, from `from` (inclusive) to `to`
// (exclusive), in time order.
void feed(MovieWriter& writer, std::int64_t from, std::int64_t to, int width = 320, int height = 240)
{
    std::int64_t frame = 0;
    std::int64_t nextFrame = from;
    std::int64_t nextSound = from;
    while (nextFrame < to || nextSound < to) {
        if (nextFrame < to && nextFrame <= nextSound) {
            writer.appendVideo(movie_probe::frameAt(width, height, nextFrame, static_cast<int>(frame)));
            ++frame;
            nextFrame = from + frame * second / 30;
        } else {
            writer.appendSystemAudio(movie_probe::sineAt(nextSound, audioBufferFrames));
            writer.appendMicrophone(movie_probe::sineAt(nextSound, audioBufferFrames / 3, 16000, 1));
            nextSound += audioBufferNanoseconds;
        }
    }
}

// The tests push samples faster than real time: the queue takes them all, so that nothing is dropped
// on a busy machine.
std::expected<std::unique_ptr<FFmpegMovieWriter>, RecordingError>
unhurriedWriter(const QString& path, int width, int height, bool systemAudio, bool microphone)
{
    FFmpegMovieWriter::Options options;
    options.frameQueueCapacity = 100'000;
    options.frameQueueBytes = std::numeric_limits<long long>::max();
    return FFmpegMovieWriter::create(path, width, height, 30, systemAudio, microphone, std::move(options));
}

// The settings x264 wrote into the movie's first frame ("cabac=1 ref=1 ... subme=0 ..."): the words
// after "options: " up to the end of its message; empty when there are none.
std::string encoderOptions(const QString& movie)
{
    QFile file(movie);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const qsizetype start = bytes.indexOf("options: ");
    if (start < 0) return {};
    const qsizetype from = start + qsizetype(std::strlen("options: "));
    const qsizetype end = bytes.indexOf('\0', from);
    return bytes.mid(from, end < 0 ? -1 : end - from).toStdString();
}

class MovieWriterFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
};

} // namespace movie_writer_test

using namespace movie_writer_test;

TEST(MovieWriterBitrateTest, PointTwoBitsPerPixelPerFrameBetweenTheFloorAndTheCap)
{
    const struct {
        int width, height, fps;
        std::int64_t bitrate;
    } cases[] = {
        {1920, 1080, 30, 12'441'600}, {1280, 720, 30, 5'529'600},
        {640, 480, 15, 3'000'000},    // below the floor
        {3840, 2160, 60, 60'000'000}, // above the cap
        {1250, 400, 30, 3'000'000},   // exactly the floor
        {2, 2, 0, 3'000'000},
    };
    for (const auto& row : cases)
        EXPECT_EQ(MovieWriter::bitrate(row.width, row.height, row.fps), row.bitrate)
            << row.width << "x" << row.height << "@" << row.fps;
}

// Up to 1080p the encoder takes its "veryfast" preset; above, "ultrafast" (no sub-pixel motion
// search) with its arithmetic coding turned back on, so that a 1440p recording stays under a core.
TEST_F(MovieWriterFixture, MoviesAbove1080pTakeTheFastestPresetWithArithmeticCoding)
{
    const struct {
        int width, height;
        const char* subpixelSearch;
    } cases[] = {
        {1920, 1080, "subme=2"}, {1280, 720, "subme=2"},
        {1920, 1088, "subme=0"}, // the first lines past 1080p
        {2560, 1440, "subme=0"}, {3840, 2160, "subme=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const QString movie = folder.filePath(QStringLiteral("%1x%2.mov").arg(c.width).arg(c.height));
        auto writer = unhurriedWriter(movie, c.width, c.height, false, false);
        ASSERT_TRUE(writer.has_value());
        for (int i = 0; i < 2; ++i)
            (*writer)->appendVideo(movie_probe::frameAt(c.width, c.height, i * frame30, i));
        ASSERT_TRUE((*writer)->finish().has_value());
        const std::string options = encoderOptions(movie);
        ASSERT_FALSE(options.empty()) << "the movie names no encoder settings";
        EXPECT_NE(options.find(c.subpixelSearch), std::string::npos) << options;
        EXPECT_NE(options.find("cabac=1"), std::string::npos) << options;
        EXPECT_NE(options.find("sliced_threads=1"), std::string::npos) << options;
    }
}

TEST_F(MovieWriterFixture, WritesAnH264TrackAndOneAACTrackOfBothSoundSources)
{
    const QString movie = path("recording.mov");
    auto writer = unhurriedWriter(movie, 320, 240, true, true);
    ASSERT_TRUE(writer.has_value()) << writer.error().description().toStdString();
    // Sound before the first frame is not written.
    (*writer)->appendSystemAudio(movie_probe::sineAt(5 * second - 20'000'000, audioBufferFrames));
    feed(**writer, 5 * second, 7 * second);
    ASSERT_TRUE((*writer)->finish().has_value());
    EXPECT_EQ((*writer)->appendedFrames(), 60);
    EXPECT_EQ((*writer)->droppedFrames(), 0);
    EXPECT_NEAR((*writer)->capturedDuration(), 59.0 / 30, 1e-9);
    EXPECT_EQ((*writer)->outputPath(), movie);

    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(movie).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the temporary movie is the owner's alone";

    const auto probed = movie_probe::probe(movie);
    ASSERT_TRUE(probed.has_value());
    ASSERT_EQ(probed->tracks.size(), 2u) << "the two sources are one track";
    const auto& video = probed->tracks[0];
    EXPECT_EQ(video.codec, AV_CODEC_ID_H264);
    EXPECT_EQ(video.profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(video.videoDelay, 0) << "no reordered frames";
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    EXPECT_EQ(video.packets.size(), 60u);
    ASSERT_FALSE(video.ptsSeconds.empty());
    EXPECT_DOUBLE_EQ(video.ptsSeconds.front(), 0.0) << "the movie starts at the first frame";
    EXPECT_TRUE(movie_probe::strictlyIncreasing(video.ptsSeconds));
    EXPECT_TRUE(movie_probe::strictlyIncreasing(video.dtsSeconds));
    for (std::size_t i = 1; i < video.ptsSeconds.size(); ++i)
        EXPECT_NEAR(video.ptsSeconds[i] - video.ptsSeconds[i - 1], 1.0 / 30, 1e-4) << "frame " << i;
    const auto& sound = probed->tracks[1];
    EXPECT_EQ(sound.codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_TRUE(movie_probe::strictlyIncreasing(sound.dtsSeconds));
    EXPECT_NEAR(sound.durationSeconds, 2.0, 0.05);
    EXPECT_NEAR(probed->durationSeconds, 2.0, 0.05);
}

// A pause of 3 s with sound arriving between the resume and the next frame: every track loses the
// pause, the first frame after it follows the last one by 1/30 s, and no track's times go back.
TEST_F(MovieWriterFixture, APauseLeavesNoGapAndKeepsEveryTrackInOrder)
{
    const QString movie = path("paused.mov");
    auto writer = unhurriedWriter(movie, 320, 240, true, true);
    ASSERT_TRUE(writer.has_value());
    feed(**writer, 0, second);
    const std::int64_t pausedAt = second - frame30 / 2;
    (*writer)->markPause(pausedAt);
    const std::int64_t resumedAt = 4 * second;
    (*writer)->markResume(resumedAt);
    // Sound comes 10 ms before the first frame after the resume.
    (*writer)->appendSystemAudio(movie_probe::sineAt(resumedAt, audioBufferFrames));
    (*writer)->appendMicrophone(movie_probe::sineAt(resumedAt, audioBufferFrames / 3, 16000, 1));
    feed(**writer, resumedAt + audioBufferNanoseconds, 5 * second + audioBufferNanoseconds);
    ASSERT_TRUE((*writer)->finish().has_value());
    EXPECT_EQ((*writer)->droppedFrames(), 0);

    const auto probed = movie_probe::probe(movie);
    ASSERT_TRUE(probed.has_value());
    ASSERT_EQ(probed->tracks.size(), 2u);
    const auto& video = probed->tracks[0];
    ASSERT_EQ(video.packets.size(), 60u);
    EXPECT_NEAR(video.ptsSeconds[30] - video.ptsSeconds[29], 1.0 / 30, 1e-4)
        << "the first frame after the resume is one frame after the last one before the pause";
    EXPECT_TRUE(movie_probe::strictlyIncreasing(video.ptsSeconds));
    EXPECT_TRUE(movie_probe::strictlyIncreasing(probed->tracks[1].dtsSeconds));
    EXPECT_NEAR(probed->tracks[1].durationSeconds, 2.0, 0.06) << "the sound lost the pause";
    EXPECT_NEAR(probed->durationSeconds, 2.0, 0.06);
}

// Two seconds of picture with each source's 10 ms buffers only in its own stretch [from, until).
struct SoundStretch {
    std::int64_t from = 0;
    std::int64_t until = 0;
};

void feedStretches(MovieWriter& writer, SoundStretch system, SoundStretch microphone)
{
    std::int64_t slot = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const std::int64_t at = frame * second / 30;
        writer.appendVideo(movie_probe::frameAt(160, 120, at, frame));
        for (; slot < at + second / 30; slot += audioBufferNanoseconds) {
            if (slot >= system.from && slot < system.until)
                writer.appendSystemAudio(movie_probe::sineAt(slot, audioBufferFrames));
            if (slot >= microphone.from && slot < microphone.until)
                writer.appendMicrophone(movie_probe::sineAt(slot, audioBufferFrames, 48000, 1));
        }
    }
}

// However much sound the sources bring (one stops early, one brings none, one starts late), the
// sound track is as long as the picture, silent where no source was heard, so that a player keeps
// both together to the end.
TEST_F(MovieWriterFixture, TheSoundLastsAsLongAsThePictureWhateverTheSourcesBring)
{
    const struct {
        const char* name;
        bool system, microphone;
        SoundStretch systemStretch, microphoneStretch;
        // Whether each half second holds sound.
        std::array<bool, 4> heard;
    } cases[] = {
        {"the system audio stops at 1 s", true, false, {0, second}, {}, {true, true, false, false}},
        {"the microphone stops at 1 s", false, true, {}, {0, second}, {true, true, false, false}},
        {"the microphone stops, the system audio goes on",
         true,
         true,
         {0, 2 * second},
         {0, second},
         {true, true, true, true}},
        {"the microphone brings nothing", true, true, {0, 2 * second}, {}, {true, true, true, true}},
        {"the sound starts at 1 s", true, false, {second, 2 * second}, {}, {false, false, true, true}},
    };
    for (const auto& row : cases) {
        const QString movie = path(row.name);
        auto writer = unhurriedWriter(movie, 160, 120, row.system, row.microphone);
        ASSERT_TRUE(writer.has_value());
        feedStretches(**writer, row.systemStretch, row.microphoneStretch);
        ASSERT_TRUE((*writer)->finish().has_value()) << row.name;
        const auto sound = decoded_sound::decode(movie);
        ASSERT_TRUE(sound.has_value()) << row.name;
        EXPECT_DOUBLE_EQ(sound->pictureSeconds, 2.0);
        EXPECT_NEAR(sound->seconds(), sound->pictureSeconds, 1024.0 / 48000) << row.name;
        for (std::size_t half = 0; half < 4; ++half) {
            // Away from the edges, which the encoder blurs.
            const double level = sound->level(0.5 * double(half) + 0.05, 0.5 * double(half + 1) - 0.05);
            if (row.heard[half])
                EXPECT_GT(level, 0.2) << row.name << ", half " << half;
            else
                EXPECT_LT(level, 0.01) << row.name << ", half " << half;
        }
    }
}

// The system's sound and the microphone go into one track as their sum while recording, each
// buffer at its own time: where both play the same sine the level doubles.
TEST_F(MovieWriterFixture, BothSourcesAreSummedIntoOneTrackAsTheyAreRecorded)
{
    const QString movie = path("mixed.mov");
    auto writer = unhurriedWriter(movie, 160, 120, true, true);
    ASSERT_TRUE(writer.has_value());
    feedStretches(**writer, {0, 2 * second}, {second, 2 * second});
    ASSERT_TRUE((*writer)->finish().has_value());
    const auto probed = movie_probe::probe(movie);
    ASSERT_TRUE(probed.has_value());
    ASSERT_EQ(probed->tracks.size(), 2u) << "one sound track";
    const auto sound = decoded_sound::decode(movie);
    ASSERT_TRUE(sound.has_value());
    // A 0.5 sine: RMS 0.354 alone; the mono microphone goes into each channel at -3 dB, in phase,
    // so the sum is 1.707 times that.
    EXPECT_NEAR(sound->level(0.05, 0.95), 0.354, 0.02);
    EXPECT_NEAR(sound->level(1.05, 1.95), 0.354 * 1.707, 0.03);
}

TEST_F(MovieWriterFixture, WithoutFramesFinishingLeavesNoFile)
{
    const struct {
        const char* name;
        bool withSound;
    } cases[] = {{"nothing.mov", false}, {"sound-only.mov", true}};
    for (const auto& row : cases) {
        const QString movie = path(row.name);
        auto writer = MovieWriter::create(movie, 64, 48, 30, true, false);
        ASSERT_TRUE(writer.has_value());
        ASSERT_TRUE(QFile::exists(movie));
        if (row.withSound) (*writer)->appendSystemAudio(movie_probe::sineAt(0, audioBufferFrames));
        const auto finished = (*writer)->finish();
        ASSERT_FALSE(finished.has_value());
        EXPECT_EQ(finished.error().kind, RecordingError::Kind::noFramesCaptured);
        EXPECT_FALSE(QFile::exists(movie)) << row.name;
        EXPECT_EQ((*writer)->finish().error().kind, RecordingError::Kind::noFramesCaptured)
            << "a writer is used once";
    }
}

TEST_F(MovieWriterFixture, CancellingOrGivingUpTheWriterRemovesTheMovie)
{
    const QString cancelled = path("cancelled.mov");
    auto writer = MovieWriter::create(cancelled, 64, 48, 30, false, false);
    ASSERT_TRUE(writer.has_value());
    feed(**writer, 0, second / 2, 64, 48);
    (*writer)->cancel();
    EXPECT_FALSE(QFile::exists(cancelled));

    const QString abandoned = path("abandoned.mov");
    {
        auto dropped = MovieWriter::create(abandoned, 64, 48, 30, false, false);
        ASSERT_TRUE(dropped.has_value());
        feed(**dropped, 0, second / 2, 64, 48);
    }
    EXPECT_FALSE(QFile::exists(abandoned));
}

TEST_F(MovieWriterFixture, AnExistingFileIsNeverOpenedOrReplaced)
{
    const QString movie = path("taken.mov");
    {
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's");
    }
    const QString link = path("link.mov");
    ASSERT_TRUE(QFile::link(path("elsewhere.mov"), link));

    for (const QString& target : {movie, link}) {
        auto writer = MovieWriter::create(target, 64, 48, 30, false, false);
        ASSERT_FALSE(writer.has_value());
        EXPECT_EQ(writer.error().kind, RecordingError::Kind::writerFailed);
        EXPECT_TRUE(writer.error().cause.has_value());
    }
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("someone else's"));
    EXPECT_FALSE(QFile::exists(path("elsewhere.mov"))) << "the link is not followed";
}

TEST_F(MovieWriterFixture, ASizeNoEncoderTakesIsASetUpFailureThatLeavesNoFile)
{
    const QString movie = path("odd.mov");
    for (const QSize size : {QSize(321, 240), QSize(0, 240)}) {
        auto writer = MovieWriter::create(movie, size.width(), size.height(), 30, false, false);
        ASSERT_FALSE(writer.has_value());
        EXPECT_EQ(writer.error().kind, RecordingError::Kind::writerSetupFailed);
        EXPECT_FALSE(QFile::exists(movie));
    }
}

// With the encoder held, the queue fills up: the frames after it are dropped and counted, and the
// caller is never held up.
TEST_F(MovieWriterFixture, FramesThatFindTheQueueFullAreDroppedAndCounted)
{
    std::mutex lock;
    std::condition_variable changed;
    bool encoderHeld = false;
    bool release = false;
    FFmpegMovieWriter::Options options;
    options.frameQueueCapacity = 6;
    options.beforeEachSample = [&] {
        std::unique_lock hold(lock);
        encoderHeld = true;
        changed.notify_all();
        changed.wait(hold, [&] { return release; });
    };
    const QString movie = path("busy.mov");
    auto writer = FFmpegMovieWriter::create(movie, 64, 48, 30, false, false, std::move(options));
    ASSERT_TRUE(writer.has_value());

    (*writer)->appendVideo(movie_probe::frameAt(64, 48, 0, 0));
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return encoderHeld; });
    }
    // The encoder holds the first frame: six more wait, the other thirteen are dropped.
    for (int i = 1; i < 20; ++i)
        (*writer)->appendVideo(movie_probe::frameAt(64, 48, i * frame30, i));
    EXPECT_EQ((*writer)->droppedFrames(), 13);
    EXPECT_EQ((*writer)->peakQueueDepth(), 6);
    {
        std::lock_guard hold(lock);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE((*writer)->finish().has_value());
    EXPECT_EQ((*writer)->appendedFrames(), 7);
    EXPECT_EQ((*writer)->droppedFrames(), 13);
    const auto probed = movie_probe::probe(movie);
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->tracks.at(0).packets.size(), 7u);
}

// Frames of another size (a region that changed) are scaled to the movie's size, and frames of any
// picture format are taken.
TEST_F(MovieWriterFixture, FramesOfAnotherSizeOrFormatAreConverted)
{
    const QString movie = path("mixed.mov");
    auto writer = unhurriedWriter(movie, 64, 48, false, false);
    ASSERT_TRUE(writer.has_value());
    QImage larger(128, 96, QImage::Format_RGB888);
    larger.fill(Qt::red);
    (*writer)->appendVideo({larger, 0, frame30});
    (*writer)->appendVideo(movie_probe::frameAt(64, 48, frame30, 1));
    (*writer)->appendVideo({QImage(), 2 * frame30, frame30});
    ASSERT_TRUE((*writer)->finish().has_value());
    EXPECT_EQ((*writer)->appendedFrames(), 2);
    EXPECT_EQ((*writer)->droppedFrames(), 1) << "an empty picture";
    const auto probed = movie_probe::probe(movie);
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->tracks.at(0).width, 64);
    EXPECT_EQ(probed->tracks.at(0).packets.size(), 2u);
}

// The picture that comes back out of the movie is the one given, in every band of rows it was
// converted in: of the movie's size, and twice as large (a display recorded at half its size).
TEST_F(MovieWriterFixture, TheMovieShowsThePictureGiven)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::white, Qt::black, Qt::yellow};
    for (const int reduction : {1, 2}) {
        SCOPED_TRACE(reduction);
        QImage stripes(320 * reduction, 240 * reduction, QImage::Format_RGB32);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.setPixelColor(x, y, colours[y / (40 * reduction)]);
        const QString movie = path(reduction == 1 ? "stripes.mov" : "stripes-halved.mov");
        auto writer = unhurriedWriter(movie, 320, 240, false, false);
        ASSERT_TRUE(writer.has_value());
        for (int i = 0; i < 3; ++i)
            (*writer)->appendVideo({stripes, i * frame30, frame30});
        ASSERT_TRUE((*writer)->finish().has_value());

        const auto frame = VideoThumbnailMaker::firstFrame(movie, 320);
        ASSERT_TRUE(frame.has_value());
        ASSERT_EQ(frame->size(), QSize(320, 240));
        for (int stripe = 0; stripe < 6; ++stripe)
            for (int y : {stripe * 40 + 4, stripe * 40 + 20, stripe * 40 + 35}) {
                const QColor got = frame->pixelColor(160, y);
                const QColor want = colours[stripe];
                EXPECT_NEAR(got.red(), want.red(), 24) << "row " << y;
                EXPECT_NEAR(got.green(), want.green(), 24) << "row " << y;
                EXPECT_NEAR(got.blue(), want.blue(), 24) << "row " << y;
            }
    }
}

} // namespace tulvo::testing
