// The engine's adapters: recording targets as the frame source takes them, the sound sources on the
// recording's clock, and the movie writer made over the file the engine reserves.

#include "audiorecording/AudioInputs.h"
#include "recordingengine/AudioInputsRecordingSource.h"
#include "recordingengine/MovieWriterFactory.h"
#include "recordingengine/ScreenCaptureTargets.h"
#include "recordingtargets/RecordingTarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace tulvo::recording_adapters_test {

TEST(ScreenCaptureTargetConversion, KeepsTheCaseDisplayScaleAndArea)
{
    struct Case {
        const char* name;
        RecordingTarget target;
        ScreenCaptureTarget expected;
    };
    const Case cases[] = {
        {"whole display",
         RecordingTarget::Display{
             .id = 7, .scale = 2.0, .sourceRect = std::nullopt, .screenRect = QRectF(0, 0, 1440, 900)},
         {.kind = ScreenCaptureTarget::Kind::display,
          .id = 7,
          .displayID = 7,
          .scale = 2.0,
          .sourceRect = std::nullopt}},
        {"region",
         RecordingTarget::Display{.id = 3,
                                  .scale = 1.0,
                                  .sourceRect = QRectF(10, 829, 101, 51),
                                  .screenRect = QRectF(1450, 20, 101, 51)},
         {.kind = ScreenCaptureTarget::Kind::display,
          .id = 3,
          .displayID = 3,
          .scale = 1.0,
          .sourceRect = QRectF(10, 829, 101, 51)}},
        {"window",
         RecordingTarget::Window{.id = 0x400001,
                                 .scale = 1.5,
                                 .displayID = 9,
                                 .sourceRect = QRectF(5, 6, 300, 200),
                                 .screenRect = QRectF(1925, 6, 300, 200)},
         {.kind = ScreenCaptureTarget::Kind::window,
          .id = 0x400001,
          .displayID = 9,
          .scale = 1.5,
          .sourceRect = QRectF(5, 6, 300, 200)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenCaptureTarget(c.target), c.expected) << c.name;
}

// Sound sources that hand out what the test pushes, stamped on a clock of their own.
class FakeInputs final : public AudioInputs {
public:
    class Capture final : public AudioCapture {
    public:
        Capture(FakeInputs& owner, SampleHandler handler) : m_owner(owner)
        {
            m_owner.handler = std::move(handler);
        }
        ~Capture() override { m_owner.handler = nullptr; }

    private:
        FakeInputs& m_owner;
    };

    std::vector<AudioInputDevice> microphones() override { return listed; }
    std::unique_ptr<AudioCapture> captureMicrophone(const std::optional<QString>& deviceID,
                                                    SampleHandler onSample, LossHandler onLost) override
    {
        askedMicrophone = deviceID;
        if (!microphoneOpens) return nullptr;
        lost = std::move(onLost);
        return std::make_unique<Capture>(*this, std::move(onSample));
    }
    std::expected<std::unique_ptr<AudioCapture>, RecordingError>
    captureSystemAudio(SampleHandler onSample, LossHandler onLost) override
    {
        if (systemAudioError) return std::unexpected(*systemAudioError);
        lost = std::move(onLost);
        return std::make_unique<Capture>(*this, std::move(onSample));
    }

    void push(std::int64_t pts, std::size_t values = 4)
    {
        AudioSample sample;
        sample.samples.assign(values, 0.25f);
        sample.ptsNanoseconds = pts;
        if (handler) handler(std::move(sample));
    }

    std::vector<AudioInputDevice> listed;
    bool microphoneOpens = true;
    std::optional<RecordingError> systemAudioError;
    std::optional<std::optional<QString>> askedMicrophone;
    SampleHandler handler;
    LossHandler lost;
};

class AudioInputsRecordingSourceTest : public ::testing::Test {
protected:
    AudioInputsRecordingSource source(AudioInputsRecordingSource::Input input,
                                      std::optional<QString> microphone = std::nullopt)
    {
        return AudioInputsRecordingSource({.inputs = inputs,
                                           .recordingClock = [this] { return recordingNow.load(); },
                                           .inputsClock = [this] { return inputsNow.load(); }},
                                          input, std::move(microphone));
    }

    std::shared_ptr<FakeInputs> inputs = std::make_shared<FakeInputs>();
    std::atomic<std::int64_t> recordingNow = 5'000'000'000;
    std::atomic<std::int64_t> inputsNow = 1'000'000'000;
    std::vector<AudioSample> received;
    RecordingAudioSource::BufferHandler keep()
    {
        return [this](AudioSample sample) { received.push_back(std::move(sample)); };
    }
};

TEST_F(AudioInputsRecordingSourceTest, StampsBuffersOnTheRecordingsClockAndDropsEmptyOnes)
{
    for (const auto input :
         {AudioInputsRecordingSource::Input::systemAudio, AudioInputsRecordingSource::Input::microphone}) {
        received.clear();
        auto recordingSource = source(input);
        auto stream = recordingSource.start(keep(), {});
        ASSERT_TRUE(stream);
        // Captured 20 ms before the inputs' "now": 20 ms before the recording's "now" too.
        inputs->push(980'000'000);
        // The clocks moving on together change nothing already measured.
        recordingNow += 500'000'000;
        inputsNow += 500'000'000;
        inputs->push(1'480'000'000);
        inputs->push(1'490'000'000, 0);
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].ptsNanoseconds, 4'980'000'000);
        EXPECT_EQ(received[1].ptsNanoseconds, 5'480'000'000);
        EXPECT_EQ(received[1].samples, std::vector<float>(4, 0.25f));
        recordingNow -= 500'000'000;
        inputsNow -= 500'000'000;
        // Stopping the stream stops the capture: nothing more arrives.
        stream->reset();
        inputs->push(1'500'000'000);
        EXPECT_EQ(received.size(), 2u);
    }
}

TEST_F(AudioInputsRecordingSourceTest, AnInputThatEndsByItselfIsTold)
{
    for (const auto input :
         {AudioInputsRecordingSource::Input::systemAudio, AudioInputsRecordingSource::Input::microphone}) {
        inputs->lost = nullptr;
        std::vector<QString> reasons;
        auto recordingSource = source(input);
        auto stream = recordingSource.start(keep(), [&](const QString& reason) { reasons.push_back(reason); });
        ASSERT_TRUE(stream);
        ASSERT_TRUE(inputs->lost);
        inputs->lost(QStringLiteral("the sound server went away"));
        EXPECT_EQ(reasons, std::vector<QString>{QStringLiteral("the sound server went away")});
    }
}

TEST_F(AudioInputsRecordingSourceTest, TheMicrophoneIsTheChosenOneAndNeedsOneListed)
{
    auto microphone = source(AudioInputsRecordingSource::Input::microphone, QStringLiteral("usb-mic"));
    EXPECT_FALSE(microphone.isAvailable());
    inputs->listed = {{.id = QStringLiteral("usb-mic"), .name = QStringLiteral("USB")}};
    EXPECT_TRUE(microphone.isAvailable());
    ASSERT_TRUE(microphone.start(keep(), {}));
    ASSERT_TRUE(inputs->askedMicrophone);
    EXPECT_EQ(*inputs->askedMicrophone, std::optional<QString>(QStringLiteral("usb-mic")));

    auto byDefault = source(AudioInputsRecordingSource::Input::microphone);
    ASSERT_TRUE(byDefault.start(keep(), {}));
    ASSERT_TRUE(inputs->askedMicrophone);
    EXPECT_EQ(*inputs->askedMicrophone, std::nullopt);
}

TEST_F(AudioInputsRecordingSourceTest, AnInputThatCannotOpenSaysSoAndDeliversNothing)
{
    inputs->microphoneOpens = false;
    auto microphone = source(AudioInputsRecordingSource::Input::microphone);
    const auto failed = microphone.start(keep(), {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, RecordingError::Kind::noAudioCaptured);

    const RecordingError noMonitor{RecordingError::Kind::noAudioCaptured,
                                   QStringLiteral("no default output")};
    inputs->systemAudioError = noMonitor;
    auto system = source(AudioInputsRecordingSource::Input::systemAudio);
    EXPECT_TRUE(system.isAvailable());
    const auto refused = system.start(keep(), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), noMonitor);
    inputs->push(980'000'000);
    EXPECT_TRUE(received.empty());
}

class MovieWriterFactoryTest : public ::testing::Test {
protected:
    QString reserve(const QByteArray& content = {})
    {
        const QString path = folder.filePath(QStringLiteral("movie.mov"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    MovieWriterSetup setup(const QString& path) const
    {
        return {.path = path,
                .pixels = QSize(64, 48),
                .framesPerSecond = 30,
                .hasSystemAudio = false,
                .hasMicrophone = false};
    }

    QTemporaryDir folder;
};

TEST_F(MovieWriterFactoryTest, WritesTheMovieOverTheReservedFile)
{
    const QString path = reserve();
    auto writer = movieWriterFactory()(setup(path));
    ASSERT_TRUE(writer) << writer.error().description().toStdString();
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(Qt::red);
    for (int i = 0; i < 3; ++i)
        (*writer)->appendVideo(VideoSample{.frame = frame,
                                           .ptsNanoseconds = 1'000'000'000 + i * 33'333'333,
                                           .durationNanoseconds = 33'333'333});
    ASSERT_TRUE((*writer)->finish());
    EXPECT_EQ((*writer)->appendedFrames(), 3);
    EXPECT_NEAR((*writer)->capturedDuration(), 0.0667, 0.001);
    EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST_F(MovieWriterFactoryTest, WithoutFramesOrWhenCancelledNoFileStays)
{
    const QString path = reserve();
    auto unused = movieWriterFactory()(setup(path));
    ASSERT_TRUE(unused);
    EXPECT_EQ((*unused)->finish().error().kind, RecordingError::Kind::noFramesCaptured);
    EXPECT_FALSE(QFile::exists(path));

    reserve();
    auto cancelled = movieWriterFactory()(setup(path));
    ASSERT_TRUE(cancelled);
    (*cancelled)->cancel();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(MovieWriterFactoryTest, SomethingElseAtThePathIsNeitherReplacedNorFollowed)
{
    const QString path = reserve("someone's data");
    const auto overFile = movieWriterFactory()(setup(path));
    ASSERT_FALSE(overFile);
    EXPECT_EQ(overFile.error().kind, RecordingError::Kind::writerSetupFailed);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone's data"));

    const QString link = folder.filePath(QStringLiteral("link.mov"));
    ASSERT_TRUE(QFile::link(path, link));
    const auto overLink = movieWriterFactory()(setup(link));
    ASSERT_FALSE(overLink);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace tulvo::recording_adapters_test
