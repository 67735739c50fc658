#include "audiorecording/AudioCaptureEngine.h"
#include "audiorecording/AudioMedia.h"
#include "audiorecording/PulseAudioInputs.h"
#include "core/ThreadPoolExecutor.h"

#include "PrivatePulseServer.h"
#include "fakes/MovieProbe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace tulvo {

// Recordings over a private PulseAudio daemon (PrivatePulseServer).
class PulseAudioRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString reason = server.start(); !reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
        inputs = &*server.inputs;
    }

    void TearDown() override { server.stop(); }

    // Records until the engine has written `seconds` of sound (or a deadline passes) and stops.
    std::expected<QString, RecordingError> record(bool microphone, bool systemAudio, double seconds,
                                                  std::optional<QString> device = std::nullopt)
    {
        AudioCaptureEngine engine(
            {executor, std::shared_ptr<AudioInputs>(&*inputs, [](AudioInputs*) {}), &openAudioMovieFile, {}});
        engine.onAudioLevel = [this](float level) {
            if (level > 0.1f) ++loudLevels;
        };
        const QString raw = folder.path() + "/raw.mov";
        if (auto started = engine.start(raw, AudioWriterQuality::voice, microphone, systemAudio, device);
            !started)
            return std::unexpected(started.error());
        const QDeadlineTimer deadline(int(seconds * 1000) + 10000);
        while (engine.capturedDuration() < seconds && !deadline.hasExpired())
            QThread::msleep(20);
        return engine.stop();
    }

    audiorecording_test::PrivatePulseServer server;
    QTemporaryDir folder;
    PulseAudioInputs* inputs = nullptr;
    ThreadPoolExecutor executor{2};
    std::atomic<int> loudLevels = 0;
};

TEST_F(PulseAudioRecordingTest, MicrophonesAreTheSourcesThatAreNotMonitors)
{
    const auto microphones = AudioCaptureEngine::availableMicrophones(*inputs);
    ASSERT_EQ(microphones.size(), 1u);
    EXPECT_EQ(microphones[0].id, "microphone");
    EXPECT_TRUE(AudioCaptureEngine::prepareMicrophone(*inputs));
}

TEST_F(PulseAudioRecordingTest, RecordsThreeSecondsOfTheMicrophone)
{
    // A device id that names nothing records from the default input, which is the sine source.
    for (const std::optional<QString>& device :
         {std::optional<QString>("microphone"), std::optional<QString>("gone")}) {
        SCOPED_TRACE(device->toStdString());
        loudLevels = 0;
        const auto recorded = record(true, false, 3.0, device);
        ASSERT_TRUE(recorded) << recorded.error().description().toStdString();
        const auto file = movie_probe::probe(*recorded);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->tracks.size(), 1u);
        EXPECT_EQ(file->tracks[0].codec, AV_CODEC_ID_AAC);
        EXPECT_EQ(file->tracks[0].channels, 1);
        EXPECT_NEAR(file->durationSeconds, 3.0, 0.2);
        ASSERT_GE(file->tracks[0].halfSecondLevels.size(), 5u);
        EXPECT_GT(file->tracks[0].halfSecondLevels[2], 0.05) << "the recording is silent";
        EXPECT_GT(loudLevels.load(), 0);
        ASSERT_TRUE(QFile::remove(*recorded));
    }
}

TEST_F(PulseAudioRecordingTest, RecordsTheMicrophoneAndTheSystemAudioAndMixesThem)
{
    const auto recorded = record(true, true, 3.0);
    ASSERT_TRUE(recorded) << recorded.error().description().toStdString();
    const auto raw = movie_probe::probe(*recorded);
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->tracks.size(), 2u);
    // The microphone (the clock, first track) holds the recorded length; the system audio may run on
    // by what its server delivered before the stop.
    EXPECT_NEAR(double(raw->tracks[0].packets.size()) * 1024 / 48000, 3.0, 0.2);
    for (const auto& track : raw->tracks) {
        ASSERT_GE(track.halfSecondLevels.size(), 5u);
        EXPECT_GT(track.halfSecondLevels[2], 0.05) << "a track is silent";
    }

    const QString destination = folder.path() + "/Tulvo Audio.m4a";
    const auto finalized = AudioTrackFinalizer::finalize(*recorded, destination);
    ASSERT_TRUE(finalized) << finalized.error().description().toStdString();
    const auto file = movie_probe::probe(*finalized);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->tracks.size(), 1u);
    EXPECT_EQ(file->tracks[0].channels, 2);
    EXPECT_EQ(file->tracks[0].sampleRate, 48000);
    EXPECT_NEAR(file->durationSeconds, raw->durationSeconds, 0.05);
}

TEST_F(PulseAudioRecordingTest, SystemAudioFailsCleanlyWhenTheServerHasGone)
{
    TearDown();
    const auto recorded = record(false, true, 1.0);
    ASSERT_FALSE(recorded);
    EXPECT_TRUE(recorded.error().description().startsWith("System audio could not be captured"));
    EXPECT_TRUE(QDir(folder.path()).isEmpty()); // the raw file was deleted
}

} // namespace tulvo
