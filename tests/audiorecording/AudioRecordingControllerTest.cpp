#include "audiorecording/AudioRecordingController.h"
#include "audiorecording/AudioDiscardAsking.h"
#include "audiorecording/AudioRecordingSettings.h"
#include "recordingtargets/RecordingDestination.h"

#include "fakes/FakeAudioRecorder.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/TemporaryHome.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {

namespace audio_controller_test {

// What one fake engine was asked to do.
struct EngineLog {
    struct Start {
        QString path;
        AudioWriterQuality quality;
        bool microphone = false;
        bool systemAudio = false;
        std::optional<QString> device;
    };
    std::optional<Start> started;
    std::vector<QString> calls; // "pause", "resume", "stop", "cancel"
    double captured = 0;
    std::expected<void, RecordingError> startResult;
    std::optional<RecordingError> stopError;
    std::function<void(float)> levels;
};

class FakeEngine final : public AudioRecordingEngine {
public:
    explicit FakeEngine(std::shared_ptr<EngineLog> log) : m_log(std::move(log)) {}
    ~FakeEngine() override { m_log->levels = nullptr; }

    double capturedDuration() override { return m_log->captured; }
    std::expected<void, RecordingError> start(const QString& path, AudioWriterQuality quality,
                                              bool microphone, bool systemAudio,
                                              const std::optional<QString>& device) override
    {
        m_log->started = EngineLog::Start{path, quality, microphone, systemAudio, device};
        m_log->levels = onAudioLevel;
        return m_log->startResult;
    }
    void pause() override { m_log->calls.push_back("pause"); }
    void resume() override { m_log->calls.push_back("resume"); }
    std::expected<QString, RecordingError> stop() override
    {
        m_log->calls.push_back("stop");
        if (m_log->stopError) return std::unexpected(*m_log->stopError);
        return m_log->started->path;
    }
    void cancel() override { m_log->calls.push_back("cancel"); }

private:
    std::shared_ptr<EngineLog> m_log;
};

class FakeAsker final : public AudioDiscardAsking {
public:
    void ask(std::function<void(bool)> answer) override { pending.push_back(std::move(answer)); }
    std::vector<std::function<void(bool)>> pending;
};

struct Finalized {
    QString source;
    QString destination;
};

} // namespace audio_controller_test

using namespace audio_controller_test;

class AudioRecordingControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath("runtime")));
        QDir().mkpath(home.filePath("runtime"));
        makeController();
    }

    void TearDown() override
    {
        controller.reset();
        clock->close();
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void makeController()
    {
        controller = std::make_unique<AudioRecordingController>(AudioRecordingController::Deps{
            [this] {
                engines.push_back(std::make_shared<EngineLog>());
                engines.back()->startResult = nextStartResult;
                return std::make_unique<FakeEngine>(engines.back());
            },
            executor,
            mainQueue,
            clock,
            [this](const QString& source,
                   const QString& destination) -> std::expected<QString, RecordingError> {
                finalized.push_back({source, destination});
                if (finalizeError) return std::unexpected(*finalizeError);
                return destination;
            },
            CaptureSaveFolder([this] { return defaultFolder; }),
            *rig.service,
            asker,
        });
        controller->setListener(&reports);
    }

    // Runs the background work and then the main-thread hops it posted, until nothing is left.
    void settle()
    {
        do {
            executor.runAll();
            mainQueue->runPending();
        } while (executor.pending() > 0);
    }

    // Makes `settings` the recorder's settings.
    void store(const AudioRecordingSettings& settings)
    {
        rig.service->update<AudioRecordingSettings>([&settings](AudioRecordingSettings& s) { s = settings; });
    }

    // A recording whose engine has started.
    void startRecording(const AudioRecordingSettings& settings = {})
    {
        store(settings);
        controller->startRecording();
        settle();
    }

    testing::TemporaryHome home;
    QTemporaryDir saveFolder;
    // Where delivered files go: the save folder's default, as nothing is chosen in the settings.
    QString defaultFolder = saveFolder.path();
    settings_testing::SettingsRig rig;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'741'010'709.0);
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    FakeAsker asker;
    std::expected<void, RecordingError> nextStartResult;
    std::optional<RecordingError> finalizeError;

    std::vector<std::shared_ptr<EngineLog>> engines;
    std::vector<Finalized> finalized;
    AudioRecorderReports reports;
    std::vector<AudioRecorder::State>& states = reports.states;
    std::vector<double>& ticks = reports.ticks;
    std::vector<float>& levels = reports.levels;
    std::vector<QUrl>& finished = reports.finished;
    std::vector<QString>& failures = reports.failures;
    std::unique_ptr<AudioRecordingController> controller;
};

using State = AudioRecorder::State;
using Ending = AudioRecorder::Ending;

TEST_F(AudioRecordingControllerTest, StartRecordsWithTheSettingsIntoAPrivateUniqueFile)
{
    AudioRecordingSettings settings;
    settings.quality = AudioRecordingQuality::high;
    settings.capturesSystemAudio = true;
    settings.inputDeviceID = QStringLiteral("usb-mic");
    store(settings);
    controller->startRecording();
    // Recording at once, with the clock at zero, while the engine still opens its devices.
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_EQ(states, std::vector{State::recording});
    EXPECT_EQ(ticks, std::vector{0.0});
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_FALSE(engines[0]->started) << "the engine started on the main thread";

    settle();
    ASSERT_TRUE(engines[0]->started);
    const auto& started = *engines[0]->started;
    EXPECT_EQ(started.quality, AudioWriterQuality::high);
    EXPECT_TRUE(started.microphone);
    EXPECT_TRUE(started.systemAudio);
    EXPECT_EQ(started.device, QStringLiteral("usb-mic"));
    // In the user's own folder under the runtime folder, never a guessable name in a shared one.
    const QFileInfo raw(started.path);
    EXPECT_EQ(raw.absolutePath(), QDir(home.filePath("runtime")).filePath("tulvo-recording"));
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.mov$")
                    .match(raw.fileName())
                    .hasMatch())
        << raw.fileName().toStdString();
    EXPECT_FALSE(QFileInfo(raw.absolutePath())
                     .permissions()
                     .testAnyFlags(QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));

    // A second start while one runs, or while it is paused, is ignored.
    controller->startRecording();
    controller->togglePause();
    controller->startRecording();
    settle();
    EXPECT_EQ(engines.size(), 1u);
    EXPECT_EQ(controller->state(), State::paused);
}

TEST_F(AudioRecordingControllerTest, AnUnusableTemporaryFolderFailsTheStart)
{
    // A folder of that name that others may enter is not used.
    const QString shared = QDir(home.filePath("runtime")).filePath("tulvo-recording");
    ASSERT_TRUE(QDir().mkpath(shared));
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther);
    controller->startRecording();
    settle();
    EXPECT_FALSE(engines[0]->started);
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(states, (std::vector{State::recording, State::idle}));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].contains("not private")) << failures[0].toStdString();
}

TEST_F(AudioRecordingControllerTest, KeepDeliversTheFileNamedAtTheStopIntoTheSaveFolder)
{
    startRecording();
    engines[0]->captured = 7.5;
    for (float level : {0.25f, 0.5f})
        engines[0]->levels(level);
    mainQueue->runPending();
    EXPECT_EQ(levels, (std::vector{0.25f, 0.5f}));

    clock->setNow(1'741'010'800.0);
    controller->stop(Ending::keep);
    // Idle at once, ready for the next recording, with nothing delivered yet.
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(states.back(), State::idle);
    EXPECT_FALSE(controller->lastFinished());
    // Reports that reach the main thread after the stop are shown but not part of the delivered waveform.
    engines[0]->levels(1.0f);
    settle();

    ASSERT_EQ(finalized.size(), 1u);
    EXPECT_EQ(finalized[0].source, engines[0]->started->path);
    const QString name = RecordingDestination::audioFileName(
        QDateTime::fromMSecsSinceEpoch(1'741'010'800'000, QTimeZone::utc()), "m4a",
        QTimeZone::systemTimeZone());
    EXPECT_EQ(finalized[0].destination, QDir(saveFolder.path()).filePath(name));
    const QUrl url = QUrl::fromLocalFile(finalized[0].destination);
    EXPECT_EQ(finished, std::vector{url});
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(levels.back(), 1.0f);
    ASSERT_TRUE(controller->lastFinished());
    EXPECT_EQ(controller->lastFinished()->url, url);
    EXPECT_EQ(controller->lastFinished()->duration, 7.5);
    EXPECT_EQ(controller->lastFinished()->waveform, (std::vector{0.25f, 0.5f}));

    // The next start forgets the delivered file.
    startRecording();
    EXPECT_FALSE(controller->lastFinished());
}

TEST_F(AudioRecordingControllerTest, FailedDeliveriesReportAndKeepTheRawFile)
{
    struct Case {
        const char* name;
        bool stopFails;
        bool finalizeFails;
        bool folderFails;
        QString expected;
    };
    const QString cause =
        RecordingError{RecordingError::Kind::writerFailed, QStringLiteral("disk full")}.description();
    const std::vector<Case> cases{
        {"engine stop", true, false, false, cause},
        {"finalizer", false, true, false, cause},
        {"save folder", false, false, true, QString()},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        failures.clear();
        finished.clear();
        finalized.clear();
        startRecording();
        if (item.stopFails) {
            engines.back()->stopError = RecordingError{RecordingError::Kind::writerFailed, "disk full"};
        }
        finalizeError.reset();
        if (item.finalizeFails)
            finalizeError = RecordingError{RecordingError::Kind::writerFailed, "disk full"};
        const QString blocked = saveFolder.filePath("blocked");
        if (item.folderFails) {
            // The default folder is a file, so it can be neither used nor made.
            QFile file(blocked);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            defaultFolder = blocked;
        }
        controller->stop(Ending::keep);
        settle();
        EXPECT_TRUE(finished.empty());
        EXPECT_FALSE(controller->lastFinished());
        ASSERT_EQ(failures.size(), 1u);
        if (!item.expected.isEmpty()) {
            EXPECT_EQ(failures[0], item.expected);
        }
        if (item.folderFails) {
            EXPECT_TRUE(failures[0].startsWith(blocked)) << failures[0].toStdString();
            EXPECT_TRUE(finalized.empty());
        }
    }
}

TEST_F(AudioRecordingControllerTest, TheMaximumLengthEndsTheRecordingAtTheTickThatReachesIt)
{
    struct Case {
        std::int64_t maxMinutes;
        bool stops;
    };
    for (const Case& item : {Case{0, false}, Case{-3, false}, Case{1, true}}) {
        SCOPED_TRACE(item.maxMinutes);
        AudioRecordingSettings settings;
        settings.maxMinutes = item.maxMinutes;
        ticks.clear();
        finished.clear();
        startRecording(settings);
        auto& engine = *engines.back();
        engine.captured = 59.9;
        clock->advance(1.0);
        EXPECT_EQ(controller->state(), State::recording);
        engine.captured = 60.0;
        clock->advance(1.0);
        EXPECT_EQ(ticks, (std::vector{0.0, 59.9, 60.0}));
        EXPECT_EQ(controller->state(), item.stops ? State::idle : State::recording);
        settle();
        EXPECT_EQ(finished.size(), item.stops ? 1u : 0u);
        if (!item.stops) {
            controller->stop(Ending::discard);
            settle();
        }
        // No tick runs once the recording has ended.
        const auto ticksAtEnd = ticks.size();
        clock->advance(5.0);
        EXPECT_EQ(ticks.size(), ticksAtEnd);
    }
}

TEST_F(AudioRecordingControllerTest, PauseStopsTheClockAndResumeReportsAtOnce)
{
    startRecording();
    auto& engine = *engines[0];
    engine.captured = 2;
    clock->advance(1.0);
    controller->togglePause();
    settle();
    EXPECT_EQ(controller->state(), State::paused);
    EXPECT_EQ(engine.calls, std::vector<QString>{"pause"});
    const auto ticksWhilePaused = ticks.size();
    clock->advance(3.0);
    EXPECT_EQ(ticks.size(), ticksWhilePaused);

    engine.captured = 2.5;
    controller->togglePause();
    EXPECT_EQ(ticks.back(), 2.5);
    settle();
    EXPECT_EQ(engine.calls, (std::vector<QString>{"pause", "resume"}));
    EXPECT_EQ(states, (std::vector{State::recording, State::paused, State::recording}));
}

TEST_F(AudioRecordingControllerTest, PauseBeforeTheEngineHasStartedReachesItAfterTheStart)
{
    controller->startRecording();
    controller->togglePause();
    EXPECT_EQ(controller->state(), State::paused);
    settle();
    ASSERT_TRUE(engines[0]->started);
    EXPECT_EQ(engines[0]->calls, std::vector<QString>{"pause"});
}

TEST_F(AudioRecordingControllerTest, WhileIdleNothingIsCalled)
{
    bool answered = false;
    controller->stop(Ending::keep);
    controller->stop(Ending::discard);
    controller->togglePause();
    controller->confirmDiscard([&](bool) { answered = true; });
    settle();
    clock->advance(5.0);
    EXPECT_TRUE(engines.empty());
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(ticks.empty());
    EXPECT_TRUE(asker.pending.empty());
    EXPECT_FALSE(answered);
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(finalized.empty());
    EXPECT_EQ(controller->elapsed(), 0);
}

TEST_F(AudioRecordingControllerTest, DiscardQuestion)
{
    struct Case {
        const char* name;
        bool pausedBefore;
        bool confirmed;
    };
    for (const Case& item :
         {Case{"recording, confirmed", false, true}, Case{"recording, declined", false, false},
          Case{"paused by the user, confirmed", true, true},
          Case{"paused by the user, declined", true, false}}) {
        SCOPED_TRACE(item.name);
        finished.clear();
        failures.clear();
        startRecording();
        auto& engine = *engines.back();
        if (item.pausedBefore) controller->togglePause();
        std::optional<bool> answer;
        controller->confirmDiscard([&](bool discarded) { answer = discarded; });
        EXPECT_EQ(controller->state(), State::paused);
        ASSERT_EQ(asker.pending.size(), 1u);
        EXPECT_FALSE(answer);
        auto respond = std::exchange(asker.pending, {}).front();
        respond(item.confirmed);
        settle();
        EXPECT_EQ(answer, item.confirmed);
        if (item.confirmed) {
            EXPECT_EQ(controller->state(), State::idle);
            EXPECT_EQ(engine.calls, (std::vector<QString>{"pause", "cancel"}));
        } else {
            EXPECT_EQ(controller->state(), State::recording);
            EXPECT_EQ(engine.calls, (std::vector<QString>{"pause", "resume"}));
            controller->stop(Ending::discard);
            settle();
        }
        // A discarded recording reports nothing.
        EXPECT_TRUE(finished.empty());
        EXPECT_TRUE(failures.empty());
    }
}

TEST_F(AudioRecordingControllerTest, ALateDiscardAnswerLeavesANewerRecordingAlone)
{
    startRecording();
    std::optional<bool> answer;
    controller->confirmDiscard([&](bool discarded) { answer = discarded; });
    auto respond = std::exchange(asker.pending, {}).front();
    // Stopped by other means while the question is open, and a new recording started.
    controller->stop(Ending::keep);
    startRecording();
    respond(true);
    settle();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_TRUE(engines[1]->calls.empty());
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AudioRecordingControllerTest, StartFailures)
{
    const RecordingError error{RecordingError::Kind::noAudioCaptured, {}};
    nextStartResult = std::unexpected(error);

    // The current recording's start fails: it ends, then the failure is reported.
    controller->startRecording();
    settle();
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(states, (std::vector{State::recording, State::idle}));
    EXPECT_EQ(failures, std::vector{error.description()});
    const auto ticksAfterFailure = ticks.size();
    clock->advance(3.0);
    EXPECT_EQ(ticks.size(), ticksAfterFailure);

    // Stopped while its engine was still starting, and a newer recording started: the late failure is
    // reported and the newer recording goes on; the stopped one is neither stopped nor finalized.
    failures.clear();
    controller->startRecording();
    controller->stop(Ending::keep);
    nextStartResult = {};
    controller->startRecording();
    EXPECT_EQ(controller->state(), State::recording);
    settle();
    EXPECT_EQ(failures, std::vector{error.description()});
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_TRUE(engines[1]->calls.empty());
    EXPECT_TRUE(finalized.empty());
    engines[2]->captured = 4;
    clock->advance(1.0);
    EXPECT_EQ(ticks.back(), 4);
    controller->stop(Ending::keep);
    settle();
    EXPECT_EQ(engines[2]->calls, std::vector<QString>{"stop"});
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AudioRecordingControllerTest, ASecondRecordingRunsWhileTheFirstIsBeingFinished)
{
    startRecording();
    engines[0]->captured = 3;
    controller->stop(Ending::keep);
    // The first engine's stop ran; its file now waits to be finished on the executor.
    ASSERT_TRUE(executor.runNext());
    ASSERT_EQ(executor.pending(), 1u);
    EXPECT_TRUE(finalized.empty());

    controller->startRecording();
    // The second engine starts beside the first file's finishing.
    ASSERT_TRUE(executor.runNewest());
    ASSERT_TRUE(engines[1]->started);
    EXPECT_TRUE(finalized.empty());
    settle();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(controller->state(), State::recording);
    ASSERT_TRUE(controller->lastFinished());
    EXPECT_EQ(controller->lastFinished()->url, finished[0]);
    EXPECT_EQ(controller->lastFinished()->duration, 3);
}

TEST_F(AudioRecordingControllerTest, NothingArrivesOnceTheControllerIsGone)
{
    startRecording();
    engines[0]->levels(0.5f);
    controller->stop(Ending::keep);
    controller.reset();
    settle();
    EXPECT_TRUE(levels.empty());
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(failures.empty());
}

// The program quits with a recording under way (running or paused): it is finished and saved into the
// save folder before the controller is gone, not thrown away.
TEST_F(AudioRecordingControllerTest, QuittingFinishesAndSavesARecordingUnderWay)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "recording");
        makeController();
        finalized.clear();
        startRecording();
        if (paused) controller->togglePause();
        settle();
        ASSERT_TRUE(engines.back()->started.has_value());

        controller.reset();

        const std::vector<QString> expected =
            paused ? std::vector<QString>{"pause", "stop"} : std::vector<QString>{"stop"};
        EXPECT_EQ(engines.back()->calls, expected);
        ASSERT_EQ(finalized.size(), 1u);
        EXPECT_EQ(finalized[0].source, engines.back()->started->path);
        EXPECT_EQ(QFileInfo(finalized[0].destination).path(), saveFolder.path());
        EXPECT_TRUE(finished.empty()) << "nobody is told once the controller is gone";
    }
}

} // namespace tulvo
