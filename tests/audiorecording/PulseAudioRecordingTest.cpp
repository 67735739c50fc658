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
#include <chrono>
#include <condition_variable>
#include <mutex>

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

namespace pulse_capture_test {

std::int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a capture has handed over, as its thread hands it.
struct Received {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::int64_t> stamps;
    std::vector<std::int64_t> frames;
    std::vector<std::int64_t> arrivals;
    std::int64_t totalFrames = 0;
    int losses = 0;
    std::size_t buffersAtLoss = 0;
    QString reason;

    AudioInputs::SampleHandler sampleHandler()
    {
        return [this](AudioSample sample) {
            const std::int64_t now = steadyNow();
            std::lock_guard hold(lock);
            stamps.push_back(sample.ptsNanoseconds);
            frames.push_back(sample.frameCount());
            arrivals.push_back(now);
            totalFrames += sample.frameCount();
            changed.notify_all();
        };
    }
    AudioInputs::LossHandler lossHandler()
    {
        return [this](const QString& why) {
            std::lock_guard hold(lock);
            ++losses;
            buffersAtLoss = stamps.size();
            reason = why;
            changed.notify_all();
        };
    }
    // Waits (at most 15 s) until `done` holds.
    template <typename Predicate> bool waitFor(Predicate done)
    {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(15), done);
    }
};

} // namespace pulse_capture_test

// The server hands sound over in bursts; each buffer is stamped by its place in the stream, so the
// buffers join end to end on the clock, and the first is stamped when it was heard, not after.
TEST_F(PulseAudioRecordingTest, BuffersAreStampedByTheirPlaceInTheStream)
{
    pulse_capture_test::Received received;
    const std::int64_t opened = pulse_capture_test::steadyNow();
    auto capture = inputs->captureMicrophone(QStringLiteral("microphone"), received.sampleHandler(),
                                             received.lossHandler());
    ASSERT_TRUE(capture);
    ASSERT_TRUE(received.waitFor([&] { return received.totalFrames >= 48000 * 3 / 2; }));
    capture.reset();
    std::lock_guard hold(received.lock);
    ASSERT_GE(received.stamps.size(), 10u);
    EXPECT_GE(received.stamps.front(), opened - 1'000'000'000);
    EXPECT_LE(received.stamps.front(), received.arrivals.front());
    std::int64_t framesBefore = 0;
    for (std::size_t i = 0; i < received.stamps.size(); ++i) {
        EXPECT_NEAR(double(received.stamps[i] - received.stamps.front()), double(framesBefore) * 1e9 / 48000,
                    1000.0)
            << "buffer " << i << " of " << received.stamps.size();
        EXPECT_LE(received.stamps[i], received.arrivals[i]) << "buffer " << i << " stamped after it came";
        framesBefore += received.frames[i];
    }
    EXPECT_EQ(received.losses, 0) << "a capture ended by its owner has lost nothing";
}

// The sound server going away ends a running capture, which says so once, after its last buffer;
// a capture already ended says nothing.
TEST_F(PulseAudioRecordingTest, ACaptureTheServerEndsSaysSoOnce)
{
    pulse_capture_test::Received running;
    pulse_capture_test::Received ended;
    auto capture =
        inputs->captureMicrophone(QStringLiteral("microphone"), running.sampleHandler(), running.lossHandler());
    auto endedFirst = inputs->captureSystemAudio(ended.sampleHandler(), ended.lossHandler());
    ASSERT_TRUE(capture);
    ASSERT_TRUE(endedFirst && *endedFirst);
    ASSERT_TRUE(running.waitFor([&] { return !running.stamps.empty(); }));
    ASSERT_TRUE(ended.waitFor([&] { return !ended.stamps.empty(); }));
    endedFirst->reset();
    server.stop();
    ASSERT_TRUE(running.waitFor([&] { return running.losses > 0; })) << "the loss was not told";
    capture.reset();
    std::lock_guard hold(running.lock);
    EXPECT_EQ(running.losses, 1);
    EXPECT_FALSE(running.reason.isEmpty());
    EXPECT_EQ(running.buffersAtLoss, running.stamps.size()) << "no buffer after the loss";
    std::lock_guard holdEnded(ended.lock);
    EXPECT_EQ(ended.losses, 0);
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
