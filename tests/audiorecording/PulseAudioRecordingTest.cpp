#include "audiorecording/AudioCaptureEngine.h"
#include "audiorecording/AudioMedia.h"
#include "audiorecording/PulseAudioInputs.h"
#include "core/ThreadPoolExecutor.h"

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

// A private PulseAudio daemon on its own socket in a temporary folder: a null sink as default output
// with a sine playing into it (the system audio), and a second one with another sine whose sound a
// source that is not a monitor takes up (the microphone).
class PulseAudioRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) GTEST_SKIP() << "pulseaudio is not installed (scripts/bootstrap installs it)";
        ASSERT_TRUE(runtime.isValid());
        socket = runtime.path() + "/native";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", runtime.path());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("XDG_CONFIG_HOME", runtime.path() + "/config");
        environment.insert("PULSE_RUNTIME_PATH", runtime.path() + "/pulse");
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        daemon.setProcessEnvironment(environment);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        // --system=no and no daemonizing work for root too; -n loads nothing but the modules named.
        daemon.start(program, {"--daemonize=no",
                               "--system=no",
                               "-n",
                               "--exit-idle-time=-1",
                               "--disallow-exit",
                               "--use-pid-file=no",
                               "--disable-shm",
                               "--log-target=stderr",
                               "-L",
                               "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                               "-L",
                               "module-null-sink sink_name=speakers",
                               "-L",
                               "module-sine sink=speakers frequency=660",
                               "-L",
                               "module-null-sink sink_name=room",
                               "-L",
                               "module-sine sink=room frequency=440",
                               "-L",
                               "module-remap-source master=room.monitor source_name=microphone"});
        if (!daemon.waitForStarted(10000)) GTEST_SKIP() << "the sound server could not be started";
        inputs.emplace(QFile::encodeName("unix:" + socket));
        // Ready once it lists its sources.
        const QDeadlineTimer deadline(10000);
        while (inputs->microphones().empty() && !deadline.hasExpired() && daemon.state() == QProcess::Running)
            QThread::msleep(50);
        if (inputs->microphones().empty()) {
            const QByteArray log = daemon.readAll();
            GTEST_SKIP() << "the sound server did not come up: " << log.toStdString();
        }
    }

    void TearDown() override
    {
        if (daemon.state() == QProcess::NotRunning) return;
        daemon.terminate();
        if (!daemon.waitForFinished(5000)) daemon.kill();
        daemon.waitForFinished(5000);
    }

    // Records until the engine has written `seconds` of sound (or a deadline passes) and stops.
    std::expected<QString, RecordingError> record(bool microphone, bool systemAudio, double seconds,
                                                  std::optional<QString> device = std::nullopt)
    {
        AudioCaptureEngine engine({executor, *inputs, &openAudioMovieFile, {}});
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

    QTemporaryDir runtime;
    QTemporaryDir folder;
    QString socket;
    QProcess daemon;
    std::optional<PulseAudioInputs> inputs;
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
