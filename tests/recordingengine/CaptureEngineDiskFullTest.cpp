#include "moviewriter/FFmpegMovieWriter.h"
#include "recordingengine/CaptureEngine.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/MovieProbe.h"
#include "fakes/NoiseImage.h"
#include "fakes/SmallFileSystem.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace tulvo::capture_engine_disk_full_test {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Frames handed on by the test itself.
class HandFedFrames final : public ScreenFrameSource {
public:
    std::expected<QSizeF, RecordingError> contentSize(const ScreenCaptureTarget&) override
    {
        return QSizeF(kWidth, kHeight);
    }
    std::expected<std::unique_ptr<ScreenFrameStream>, RecordingError> start(const ScreenCaptureTarget&,
                                                                            const ScreenStreamConfiguration&,
                                                                            FrameHandler onFrame,
                                                                            StopHandler) override
    {
        frame = std::move(onFrame);
        return std::make_unique<Stream>();
    }

    FrameHandler frame;

private:
    struct Stream final : ScreenFrameStream {
        void setSourceRect(const QRectF&) override {}
        void setFramesPerSecond(int) override {}
    };
};

class NoSound final : public RecordingAudioSource {
public:
    bool isAvailable() override { return false; }
    std::expected<std::unique_ptr<RecordingAudioStream>, RecordingError> start(BufferHandler,
                                                                               LossHandler) override
    {
        return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, {}});
    }
};

QImage noise(QRandomGenerator& random)
{
    return tulvo::testing::noiseImage(QSize(kWidth, kHeight), random);
}

// The working movie's disk fills up while the real writer records into it: the engine stops by
// itself, and the stop keeps a movie that plays up to the last complete fragment.
TEST(CaptureEngineDiskFullTest, AMovieWhoseDiskFillsIsKeptPlayableUpToWhereTheDiskFilled)
{
    testing::SmallFileSystem disk(2048);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system";
    auto clock = std::make_shared<ManualClock>();
    auto mainQueue = std::make_shared<ManualMainQueue>(clock);
    auto frames = std::make_shared<HandFedFrames>();
    CaptureEngine::Deps deps;
    deps.frames = frames;
    // The program's writer, with room for every frame: none is dropped however slow the machine.
    std::atomic<FFmpegMovieWriter*> writing = nullptr;
    deps.makeWriter =
        [&writing](
            const MovieWriterSetup& setup) -> std::expected<std::unique_ptr<MovieWriting>, RecordingError> {
        ::unlink(QFile::encodeName(setup.path).constData());
        auto writer = FFmpegMovieWriter::create(
            setup.path, setup.pixels.width(), setup.pixels.height(), setup.framesPerSecond, false, false,
            FFmpegMovieWriter::Options{.frameQueueCapacity = 100'000, .beforeEachSample = {}});
        if (!writer) return std::unexpected(writer.error());
        writing = writer->get();
        return std::move(*writer);
    };
    deps.systemAudio = std::make_shared<NoSound>();
    deps.microphone = std::make_shared<NoSound>();
    deps.mainQueue = mainQueue;
    deps.temporaryRoot = disk.path();
    // The disk's own answer, not the engine's reserve, is what this test is about.
    deps.availableBytes = [](const QString&) { return std::nullopt; };
    CaptureEngine engine(std::move(deps), CaptureEngine::Settings{.fps = 30,
                                                                  .showsCursor = false,
                                                                  .capturesSystemAudio = false,
                                                                  .capturesMic = false});
    int stops = 0;
    engine.onRuntimeError = [&stops](const QString&) { ++stops; };
    const auto started = engine.start(ScreenCaptureTarget{
        .kind = ScreenCaptureTarget::Kind::display, .id = 0, .displayID = 0, .scale = 1.0, .sourceRect = {}});
    ASSERT_TRUE(started) << started.error().description().toStdString();

    // Half a minute of frames: at the writer's least bit rate (3 Mbit/s) 2 MB are full within six
    // seconds of them.
    QRandomGenerator random(7);
    constexpr std::int64_t frameNanoseconds = 1'000'000'000 / 30;
    FFmpegMovieWriter* writer = writing;
    ASSERT_NE(writer, nullptr);
    bool failed = false;
    for (int i = 0; i < 30 * 30 && !failed; ++i) {
        // Once the writer has failed, one more frame shows it to the engine.
        failed = writer->hasFailed();
        frames->frame(VideoSample{noise(random), i * frameNanoseconds, frameNanoseconds});
        // Each frame handled before the next: none is dropped for a busy queue.
        while (!writer->hasFailed() && writer->appendedFrames() + writer->droppedFrames() < i + 1)
            std::this_thread::yield();
    }
    ASSERT_TRUE(failed) << "the disk never filled";
    const auto movie = engine.stop();
    mainQueue->runPending();

    EXPECT_EQ(stops, 1) << "the engine stopped itself when the disk filled";
    ASSERT_TRUE(movie) << movie.error().description().toStdString();
    ASSERT_TRUE(movie->cutShort.has_value());
    EXPECT_TRUE(QFile::exists(movie->path));
    const auto probed = movie_probe::probe(movie->path);
    ASSERT_TRUE(probed.has_value()) << "the movie plays";
    ASSERT_FALSE(probed->ofType(AVMEDIA_TYPE_VIDEO).empty());
    QFile::remove(movie->path);
}

} // namespace tulvo::capture_engine_disk_full_test
