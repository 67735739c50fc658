#include "audiorecording/AudioCaptureEngine.h"
#include "audiorecording/AudioDiscardAsking.h"
#include "audiorecording/AudioMedia.h"
#include "audiorecording/AudioRecordingController.h"
#include "audiorecording/AudioRecordingSettings.h"
#include "core/ThreadPoolExecutor.h"
#include "recordingtargets/RecordingDestination.h"
#include "recordingtypes/RecordingFiles.h"

#include "audiorecording/PrivatePulseServer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/MovieProbe.h"
#include "fakes/SettingsRig.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tulvo {

namespace audio_recorder_pulse_test {
class NoAsker final : public AudioDiscardAsking {
public:
    void ask(std::function<void(bool)>) override { ADD_FAILURE() << "nothing is asked"; }
};
} // namespace audio_recorder_pulse_test

// The recorder over the real engine, the sound server's sources and the real finalizer.
TEST(AudioRecorderOverPulseTest, ThreeSecondsOfASineBecomeAnAudioFileBesideAnEarlierOne)
{
    audiorecording_test::PrivatePulseServer server;
    if (const QString reason = server.start(); !reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
    QTemporaryDir runtime;
    QTemporaryDir saveFolder;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    settings_testing::SettingsRig rig;
    auto clock = std::make_shared<ManualClock>(1'741'010'709.0);
    auto mainQueue = std::make_shared<ManualMainQueue>(clock);
    ThreadPoolExecutor executor{3};
    audio_recorder_pulse_test::NoAsker asker;

    // A file of the name the recording gets is there already, and stays as it is.
    const QString taken = QDir(saveFolder.path())
                              .filePath(RecordingDestination::audioFileName(
                                  QDateTime::fromMSecsSinceEpoch(1'741'010'709'000, QTimeZone::utc()), "m4a",
                                  QTimeZone::systemTimeZone()));
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }

    std::optional<QUrl> finished;
    std::optional<QString> failure;
    {
        AudioRecordingController controller({
            [&] {
                return std::make_unique<AudioCaptureEngine>(AudioCaptureEngine::Deps{
                    executor,
                    std::shared_ptr<AudioInputs>(&*server.inputs, [](AudioInputs*) {}),
                    &openAudioMovieFile,
                    {}});
            },
            executor,
            mainQueue,
            clock,
            &AudioTrackFinalizer::finalize,
            CaptureSaveFolder([&] { return saveFolder.path(); }),
            *rig.service,
            asker,
        });
        // What the recorder reports: its file, or why there is none.
        class Reports final : public AudioRecorder::Listener {
        public:
            Reports(std::optional<QUrl>& finished, std::optional<QString>& failure)
                : m_finished(finished), m_failure(failure)
            {
            }
            void recorderChanged(AudioRecorder::State) override {}
            void recorderTicked(double) override {}
            void recorderHeard(float) override {}
            void recorderFinished(const QUrl& file) override { m_finished = file; }
            void recorderFailed(const QString& description) override { m_failure = description; }

        private:
            std::optional<QUrl>& m_finished;
            std::optional<QString>& m_failure;
        } reports(finished, failure);
        controller.setListener(&reports);

        rig.service->set(&AudioRecordingSettings::quality, AudioRecordingQuality::voice);
        controller.startRecording();
        const QDeadlineTimer deadline(15000);
        while (controller.elapsed() < 3.0 && !failure && !deadline.hasExpired()) {
            mainQueue->runPending();
            QThread::msleep(20);
        }
        ASSERT_FALSE(failure) << failure->toStdString();
        ASSERT_GE(controller.elapsed(), 3.0);
        controller.stop(AudioRecorder::Ending::keep);
        const QDeadlineTimer delivery(15000);
        while (!finished && !failure && !delivery.hasExpired()) {
            mainQueue->runPending();
            QThread::msleep(20);
        }
        ASSERT_FALSE(failure) << failure->toStdString();
        ASSERT_TRUE(finished);
        ASSERT_TRUE(controller.lastFinished());
        EXPECT_NEAR(controller.lastFinished()->duration, 3.0, 0.2);
        EXPECT_FALSE(controller.lastFinished()->waveform.empty());
    }
    qunsetenv("XDG_RUNTIME_DIR");

    const QString path = finished->toLocalFile();
    EXPECT_EQ(path, numberedFileName(taken, 2));
    const auto file = movie_probe::probe(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->tracks.size(), 1u);
    EXPECT_EQ(file->tracks[0].codec, AV_CODEC_ID_AAC);
    EXPECT_NEAR(file->durationSeconds, 3.0, 0.2);
    QFile earlier(taken);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
    // The raw recording is gone from the private folder once delivered.
    EXPECT_TRUE(QDir(QDir(runtime.path()).filePath("tulvo-recording")).isEmpty(QDir::Files));
}

} // namespace tulvo
