#include "recordingsession/RecordingController.h"
#include "capture/ClipboardCaptureSink.h"
#include "core/UTI.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "diagnostics/TulvoLog.h"
#include "moviewriter/FFmpegMovieWriter.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "recordingsession/RecordingMedia.h"
#include "recordingtypes/RecordingFiles.h"
#include "settings/SettingsService.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"
#include "system/SecurityScopedFileAccess.h"

#include "fakes/FakeCaptureFeedback.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakeFileWorkspace.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeRecordingSession.h"
#include "fakes/FakeRecordingWindows.h"
#include "fakes/FakeWindowListing.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/MovieProbe.h"
#include "fakes/SettingsRig.h"
#include "fakes/SmallFileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace tulvo {

namespace gifexport_testing_free {

// The picture size of an image file.
inline QSize gifSize(const QString& path)
{
    return QImageReader(path).size();
}

} // namespace gifexport_testing_free

namespace recording_controller_test {

using State = CaptureSession::State;

// What one fake engine was asked to do, and what it answers.
struct EngineLog {
    std::optional<RecordingTarget> started;
    CaptureEngine::Settings settings;
    std::vector<QString> calls; // "start", "pause", "resume", "stop", "cancel"
    std::expected<void, RecordingError> startResult;
    // Where stop() writes a short movie; none: stop fails.
    std::optional<QString> moviePath;
    std::function<void(const QString&)> runtimeError;
    std::function<void(bool, const QString&)> soundLost;
    // Why the movie stop() hands back ends early, if it does.
    std::optional<RecordingError> cutShort;
};

class FakeEngine final : public ScreenRecordingEngine {
public:
    explicit FakeEngine(std::shared_ptr<EngineLog> log) : m_log(std::move(log)) {}

    std::expected<void, RecordingError> start(const RecordingTarget& target) override
    {
        m_log->calls.push_back(QStringLiteral("start"));
        m_log->started = target;
        m_log->runtimeError = onRuntimeError;
        m_log->soundLost = onSoundLost;
        return m_log->startResult;
    }
    void pause() override { m_log->calls.push_back(QStringLiteral("pause")); }
    void resume() override { m_log->calls.push_back(QStringLiteral("resume")); }
    void updateSourceRect(const QRectF&) override { m_log->calls.push_back(QStringLiteral("move")); }
    std::expected<RecordedMovie, RecordingError> stop() override
    {
        m_log->calls.push_back(QStringLiteral("stop"));
        if (!m_log->moviePath || !writeMovie(*m_log->moviePath))
            return std::unexpected(RecordingError{RecordingError::Kind::noFramesCaptured, {}});
        return RecordedMovie{*m_log->moviePath, 65.4, 30, 0, m_log->cutShort};
    }
    void cancel() override { m_log->calls.push_back(QStringLiteral("cancel")); }
    QString moviePath() const override
    {
        return m_log->started ? m_log->moviePath.value_or(QString()) : QString();
    }

private:
    // One second of 160 × 120 pictures without sound.
    static bool writeMovie(const QString& path)
    {
        FFmpegMovieWriter::Options options;
        options.frameQueueCapacity = 100'000;
        auto writer = FFmpegMovieWriter::create(path, 160, 120, 30, false, false, std::move(options));
        if (!writer) return false;
        for (int i = 0; i < 30; ++i)
            (*writer)->appendVideo(movie_probe::frameAt(160, 120, i * movie_probe::second / 30, i));
        return (*writer)->finish().has_value();
    }

    std::shared_ptr<EngineLog> m_log;
};

// The pipeline's own steps, with a GIF export that can be made to fail.
class SwitchableMedia final : public RecordingMedia {
public:
    std::expected<QString, RecordingError> mixIfNeeded(const QString& movie) override
    {
        return real.mixIfNeeded(movie);
    }
    std::expected<QString, RecordingError> remuxToMP4(const QString& movie,
                                                      const QString& destination) override
    {
        return real.remuxToMP4(movie, destination);
    }
    std::expected<void, GIFExporter::Failure>
    exportAnimatedImage(const QString& movie, const QString& destination,
                        const GIFExporter::Settings& settings, const GIFExporter::Progress& progress) override
    {
        if (onExport) onExport(movie);
        if (failExport)
            return std::unexpected(GIFExporter::Failure{GIFExporter::ExportError::unreadableMovie, {}});
        return real.exportAnimatedImage(movie, destination, settings, progress);
    }

    PipelineRecordingMedia real;
    bool failExport = false;
    // Called with the movie each GIF is made of, before it is made.
    std::function<void(const QString&)> onExport;
};

} // namespace recording_controller_test

using namespace recording_controller_test;

class RecordingControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        ASSERT_TRUE(saveFolder.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temporary.path()));
        displays.setScreens({CaptureScreen{1, QStringLiteral("DP-1"), QRect(0, 0, 1440, 900),
                                           QRect(0, 0, 2880, 1800), 2.0, true}});
        displays.setPointer(QPoint(100, 100));
        rig.service->set(&RecordingSettings::countdown, 0);
        controller = std::make_unique<RecordingController>(controllerDeps());
    }

    RecordingController::Deps controllerDeps()
    {
        return RecordingController::Deps{
            .makeEngine =
                [this](const CaptureEngine::Settings& settings) {
                    engines.push_back(std::make_shared<EngineLog>());
                    engines.back()->settings = settings;
                    engines.back()->startResult = nextStartResult;
                    engines.back()->moviePath = QDir(temporary.path()).filePath(QStringLiteral("engine.mov"));
                    return std::make_unique<FakeEngine>(engines.back());
                },
            .media = media,
            .executor = executor,
            .mainQueue = mainQueue,
            .clock = clock,
            .settings = *rig.service,
            .saveFolder = CaptureSaveFolder([this] { return saveFolder.path(); }),
            .feedback = feedback,
            .texts = texts,
            .diagnostics = diagnostics,
            .workspace = workspace,
            .windows = windows,
            .displays = displays,
            .windowList = windowList,
            .presentation = {},
            .makeAnnotationController = {},
            .makeEffectsController = {},
            .camera = nullptr,
            .workingFolder = workingFolder(),
        };
    }

    // Where the engines' movies grow.
    QString workingFolder() const { return temporary.filePath(QStringLiteral("tulvo-recordings")); }

    void TearDown() override
    {
        controller.reset();
        // The sink's stores run before it goes.
        settle();
        history.reset();
        clock->close();
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // Runs the background work and the main-thread hops it posted until nothing is left.
    void settle()
    {
        do {
            executor.runAll();
            mainQueue->runPending();
        } while (executor.pending() > 0);
    }

    // The recording session's overlay picked the region and its armed bar started it.
    void pick(bool gif = false, bool pin = false)
    {
        ASSERT_TRUE(session.open());
        controller->arm(session, ScreenRecorder::Pick{region, std::nullopt, gif, pin});
    }

    void recordFullScreen(FakeRecordingSession& on)
    {
        ASSERT_TRUE(on.open(CaptureSession::Source::display));
        controller->armFullScreen(on);
    }

    // A region recording whose engine has started.
    void startRecording(bool gif = false, bool pin = false)
    {
        pick(gif, pin);
        settle();
        ASSERT_EQ(controller->state(), State::capturing);
        session.states.clear();
    }

    // The history the program's capture sink stores delivered files in: a real one, in a file.
    struct History {
        std::shared_ptr<ClipStoreSQLite> store;
        FakePasteboard pasteboard;
        OwnPasteboardLedger ledger;
        std::unique_ptr<ClipboardCaptureSink> sink;
    };
    History& openHistory()
    {
        auto pool = TulvoDatabase::makePool(temporary.filePath(QStringLiteral("Tulvo.sqlite")));
        EXPECT_TRUE(pool.has_value());
        EXPECT_TRUE(Migrations::migrate(**pool).has_value());
        history = std::make_unique<History>();
        history->store =
            std::make_shared<ClipStoreSQLite>(*pool, clock, temporary.filePath(QStringLiteral("thumbs")));
        history->sink = std::make_unique<ClipboardCaptureSink>(
            history->store, history->pasteboard, history->ledger,
            std::make_shared<SecurityScopedFileAccess>(), *mainQueue, executor, clock);
        return *history;
    }
    // The files of the history's clips, newest first.
    std::vector<QString> filesInHistory() const
    {
        std::vector<QString> files;
        auto page = history->store->page(SearchQuery{}, std::nullopt, false, 100, std::nullopt);
        EXPECT_TRUE(page.has_value());
        if (!page) return files;
        for (const ClipItem& item : page->items) {
            const auto representations = history->store->representations(item.id);
            if (representations && !representations->empty() && representations->front().uti == UTI::fileURL)
                files.push_back(QUrl::fromEncoded(representations->front().data).toLocalFile());
        }
        return files;
    }

    // The bytes of a 5-second movie cut off a third before its end, as a killed writer leaves it.
    QByteArray cutMovie() const
    {
        const QString whole = temporary.filePath(QStringLiteral("whole.mov"));
        FFmpegMovieWriter::Options options;
        options.frameQueueCapacity = 100'000;
        auto writer = FFmpegMovieWriter::create(whole, 160, 120, 30, false, false, std::move(options));
        EXPECT_TRUE(writer);
        if (!writer) return {};
        for (int i = 0; i < 150; ++i)
            (*writer)->appendVideo(movie_probe::frameAt(160, 120, i * movie_probe::second / 30, i));
        EXPECT_TRUE((*writer)->finish());
        QFile source(whole);
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        return bytes.first(bytes.size() * 2 / 3);
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // A folder as the engine makes its working folder: only this user can enter it.
    static bool makePrivateFolder(const QString& path)
    {
        return QDir().mkpath(path) &&
               QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList savedFiles() const
    {
        return QDir(saveFolder.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    const QRectF region{100, 100, 400, 300};
    QTemporaryDir temporary;
    QTemporaryDir saveFolder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    settings_testing::SettingsRig rig;
    SwitchableMedia media;
    FakeCaptureFeedback feedback;
    KeyLocalizer texts;
    ScreenshotDiagnostics diagnostics{temporary.path(), clock, [](const QByteArray&) {}};
    FakeFileWorkspace workspace;
    FakeRecordingWindowFactory windows;
    FakeDisplayCapturer displays;
    FakeWindowListing windowList;
    std::expected<void, RecordingError> nextStartResult;
    std::vector<std::shared_ptr<EngineLog>> engines;
    std::unique_ptr<RecordingController> controller;
    FakeRecordingSession session;
    std::unique_ptr<History> history;
    // What the session was told.
    const std::vector<State>& states = session.states;
    const std::vector<QUrl>& delivered = session.delivered;
    const std::vector<std::pair<QUrl, QRectF>>& pins = session.pins;
};

TEST_F(RecordingControllerTest, ACountdownRunsUnderTheBorderBeforeTheEngineStarts)
{
    rig.service->set(&RecordingSettings::countdown, 3);

    pick();

    EXPECT_EQ(controller->state(), State::countingDown);
    ASSERT_EQ(windows.countdowns.size(), 1u);
    EXPECT_EQ(windows.countdowns[0]->seconds, 3);
    EXPECT_EQ(windows.countdowns[0]->frame, region);
    ASSERT_EQ(windows.borders.size(), 1u);
    EXPECT_EQ(windows.borders[0]->region, region);
    settle();
    EXPECT_TRUE(engines.empty()) << "no engine before the count is over";

    windows.countdowns[0]->finish();
    settle();

    EXPECT_EQ(states, (std::vector{State::countingDown, State::starting, State::capturing}));
    ASSERT_EQ(engines.size(), 1u);
    ASSERT_TRUE(engines[0]->started.has_value());
    EXPECT_EQ(engines[0]->started->screenRect(), region);
}

TEST_F(RecordingControllerTest, TogglingWhileCountingDownAbortsAndTakesTheBorderAway)
{
    rig.service->set(&RecordingSettings::countdown, 3);
    pick();

    controller->abortCountdown();

    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(states, (std::vector{State::countingDown, State::cancelled}));
    EXPECT_EQ(windows.countdowns[0]->cancels, 1);
    EXPECT_FALSE(windows.borders[0]->onScreen);
    windows.countdowns[0]->finish();
    settle();
    EXPECT_TRUE(engines.empty());
}

TEST_F(RecordingControllerTest, EveryStepIsTakenThroughTheCaptureSession)
{
    pick();
    settle();
    controller->togglePause();
    controller->togglePause();
    controller->stop();
    settle();

    EXPECT_EQ(states, (std::vector{State::starting, State::capturing, State::paused, State::capturing,
                                   State::finishing, State::done}));
    EXPECT_FALSE(session.session.isRunning());
    EXPECT_FALSE(session.session.isChromeHidden()) << "the chrome the overlay hid is back";
}

TEST_F(RecordingControllerTest, PausingWhileStartingAndStoppingWhileStoppingDoNothing)
{
    pick();
    ASSERT_EQ(controller->state(), State::starting);
    controller->togglePause();
    controller->abortCountdown();
    EXPECT_EQ(controller->state(), State::starting);
    settle();
    EXPECT_EQ(engines[0]->calls, std::vector<QString>{QStringLiteral("start")}) << "the start is not stopped";

    controller->stop();
    ASSERT_EQ(controller->state(), State::finishing);
    const std::size_t told = states.size();
    controller->stop();
    controller->togglePause();
    EXPECT_EQ(states.size(), told);
    settle();
    EXPECT_EQ(engines[0]->calls, (std::vector<QString>{QStringLiteral("start"), QStringLiteral("stop")}))
        << "stopped once";
    EXPECT_EQ(controller->state(), State::idle);
}

TEST_F(RecordingControllerTest, ThePauseIsLeftOutOfTheElapsedTime)
{
    EXPECT_EQ(controller->currentElapsed(), 0) << "before the engine has started";
    startRecording();
    clock->advance(5);
    controller->togglePause();
    settle();
    clock->advance(4);
    const double during = controller->currentElapsed();
    clock->advance(6);
    EXPECT_DOUBLE_EQ(controller->currentElapsed(), during) << "the clock stands still while paused";
    controller->togglePause();
    clock->advance(5);
    settle();

    EXPECT_DOUBLE_EQ(controller->currentElapsed(), 10.0) << "20 s of wall time less the 10 s pause";
    EXPECT_EQ(engines[0]->calls, (std::vector<QString>{QStringLiteral("start"), QStringLiteral("pause"),
                                                       QStringLiteral("resume")}));
}

TEST_F(RecordingControllerTest, AFailedStartReturnsToIdleWithAToastAndNoChromeLeft)
{
    rig.service->set(&RecordingSettings::countdown, 1);
    nextStartResult = std::unexpected(RecordingError{RecordingError::Kind::displayNotFound, {}});
    pick();
    windows.countdowns[0]->finish();

    settle();

    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(states, (std::vector{State::countingDown, State::starting, State::cancelled}));
    EXPECT_FALSE(windows.borders[0]->onScreen);
    EXPECT_TRUE(windows.panels.empty());
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(feedback.toasts,
              (std::vector<FakeCaptureFeedback::Toast>{{QStringLiteral("record.toast.startFailed"), 1.6}}));
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecordingControllerTest, AStopWhileStartingDeliversWithoutEverShowingTheRecordingInterface)
{
    pick();
    ASSERT_EQ(controller->state(), State::starting);
    // The stream dies before the start has been answered: the engine's report comes on the main thread.
    executor.runNext();
    ASSERT_TRUE(engines[0]->runtimeError);
    engines[0]->runtimeError(QStringLiteral("gone"));
    ASSERT_EQ(controller->state(), State::finishing);

    settle();

    EXPECT_EQ(states, (std::vector{State::starting, State::finishing, State::done}))
        << "the late start answer did not bring the session back";
    EXPECT_TRUE(windows.panels.empty()) << "no heads-up display over a stopping session";
    EXPECT_EQ(delivered.size(), 1u) << "what was captured is delivered";
}

TEST_F(RecordingControllerTest, AStopDeliversAnMP4IntoTheSaveFolder)
{
    startRecording();

    controller->stop();
    settle();

    ASSERT_EQ(delivered.size(), 1u);
    const QString file = delivered[0].toLocalFile();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("Tulvo Recording ")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(savedFiles(), QStringList{QFileInfo(file).fileName()});
    ASSERT_TRUE(movie_probe::probe(file).has_value());
    EXPECT_EQ(feedback.toasts.back(),
              (FakeCaptureFeedback::Toast{QStringLiteral("record.toast.saved \u00B7 1:05"), 1.6}));
    ASSERT_EQ(workspace.shown.size(), 1u);
    EXPECT_EQ(workspace.shown[0], std::vector<QUrl>{delivered[0]});
    EXPECT_TRUE(pins.empty()) << "no pin was asked for";
    EXPECT_EQ(controller->state(), State::idle);
}

TEST_F(RecordingControllerTest, AGIFWithThePinOptionIsExportedWithProgressThenPinned)
{
    startRecording(/*gif=*/true, /*pin=*/true);

    controller->stop();
    settle();

    ASSERT_EQ(windows.progressHUDs.size(), 1u);
    EXPECT_EQ(windows.progressHUDs[0]->caption, QStringLiteral("record.toast.gifExporting"));
    EXPECT_EQ(windows.progressHUDs[0]->shows, 1);
    EXPECT_EQ(windows.progressHUDs[0]->closes, 1);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(delivered[0].toLocalFile().endsWith(QStringLiteral(".gif")));
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0], std::make_pair(delivered[0], region));
}

TEST_F(RecordingControllerTest, AFailedFinishIsToldAndDeliversNothing)
{
    startRecording();
    engines[0]->moviePath.reset();

    controller->stop();
    settle();

    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(feedback.toasts.back().text, QStringLiteral("record.toast.failed"));
}

TEST_F(RecordingControllerTest, AnUnusablePickBeepsAndGivesTheSessionUp)
{
    ASSERT_TRUE(session.open());
    controller->arm(session, ScreenRecorder::Pick{QRectF(5000, 5000, 10, 10), std::nullopt, false, false});

    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(states, std::vector{State::cancelled});
    EXPECT_FALSE(session.session.isChromeHidden());
    settle();
    EXPECT_TRUE(engines.empty());
}

TEST_F(RecordingControllerTest, FullScreenTakesTheStoredFormat)
{
    struct Case {
        std::optional<QString> stored;
        bool gif;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{QStringLiteral("gif"), true},
                          Case{QStringLiteral("GIF"), false}, Case{QStringLiteral("mp4"), false}}) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString());
        rig.service->set(&RecordingSettings::format, c.stored);
        windows.progressHUDs.clear();
        recordFullScreen(session);
        settle();
        ASSERT_EQ(controller->state(), State::capturing);
        EXPECT_EQ(engines.back()->started->screenRect(), QRectF(0, 0, 1440, 900));
        FakeRecordingSession other;
        recordFullScreen(other);
        EXPECT_EQ(controller->state(), State::capturing) << "one recording at a time";
        EXPECT_EQ(other.states, std::vector{State::cancelled});
        controller->stop();
        settle();
        EXPECT_EQ(windows.progressHUDs.size(), c.gif ? 1u : 0u);
    }
}

TEST_F(RecordingControllerTest, TheHUDsCancelThrowsTheRecordingAwaySilently)
{
    startRecording();
    ASSERT_EQ(windows.panels.size(), 1u);
    ASSERT_TRUE(windows.panels[0]->actions.onCancel);

    windows.panels[0]->actions.onCancel();
    EXPECT_EQ(controller->state(), State::finishing);
    EXPECT_FALSE(windows.panels[0]->onScreen);
    settle();

    EXPECT_EQ(states, (std::vector{State::finishing, State::cancelled}));
    EXPECT_EQ(engines[0]->calls, (std::vector<QString>{QStringLiteral("start"), QStringLiteral("cancel")}));
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(feedback.toasts.empty());
    EXPECT_TRUE(savedFiles().isEmpty());
}

// Sound lost while recording is said on the bar and in the log, and the recording goes on.
TEST_F(RecordingControllerTest, LostSoundIsToldOnTheBarAndInTheLog)
{
    std::vector<QString> logged;
    TulvoLog::setSink([&](const QString& line) { logged.push_back(line); });
    startRecording();
    ASSERT_EQ(windows.panels.size(), 1u);
    ASSERT_TRUE(windows.panels[0]->model);
    EXPECT_FALSE(windows.panels[0]->model->isSoundLost());
    ASSERT_TRUE(engines[0]->soundLost);
    engines[0]->soundLost(true, QStringLiteral("the sound server went away"));
    TulvoLog::setSink({});
    EXPECT_TRUE(windows.panels[0]->model->isSoundLost());
    EXPECT_EQ(controller->state(), State::capturing);
    EXPECT_EQ(logged, std::vector<QString>{QStringLiteral(
                          "[Tulvo] recording lost its sound (microphone): the sound server went away")});
}

TEST_F(RecordingControllerTest, TheElapsedTimeIsToldEveryHalfSecond)
{
    const std::vector<double>& ticks = session.ticks;
    startRecording();

    clock->advance(0.5);
    clock->advance(0.5);
    controller->togglePause();
    clock->advance(0.5);

    EXPECT_EQ(ticks, (std::vector{0.5, 1.0, 1.0}));
    controller->stop();
    clock->advance(0.5);
    settle();
    EXPECT_EQ(ticks.size(), 3u) << "no tick once the recording has stopped";
}

TEST_F(RecordingControllerTest, ScaleOneRecordsAtOnePixelPerPoint)
{
    for (const std::int64_t scale : {1, 2}) {
        rig.service->set(&RecordingSettings::scale, scale);
        recordFullScreen(session);
        settle();
        ASSERT_EQ(controller->state(), State::capturing);
        EXPECT_EQ(engines.back()->started->scale(), scale == 1 ? 1.0 : 2.0);
        controller->stop();
        settle();
    }
}

TEST_F(RecordingControllerTest, AStreamThatDiesDeliversWhatWasRecorded)
{
    startRecording();

    engines[0]->runtimeError(QStringLiteral("gone"));
    settle();

    EXPECT_EQ(states, (std::vector{State::finishing, State::done}));
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(RecordingControllerTest, AFailedGIFKeepsTheMovieButNeitherHandsItOnNorPinsIt)
{
    media.failExport = true;
    startRecording(/*gif=*/true, /*pin=*/true);

    controller->stop();
    settle();

    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(pins.empty());
    ASSERT_EQ(savedFiles().size(), 1);
    EXPECT_TRUE(savedFiles()[0].endsWith(QStringLiteral(".mov")));
    EXPECT_EQ(feedback.toasts.back().text, QStringLiteral("record.toast.gifFailed"));
    ASSERT_EQ(workspace.shown.size(), 1u);
    EXPECT_EQ(workspace.shown[0][0].toLocalFile(), QDir(saveFolder.path()).filePath(savedFiles()[0]));
    EXPECT_EQ(windows.progressHUDs[0]->closes, 1);
    EXPECT_EQ(controller->state(), State::idle);
}

// The disk filled up or the writer failed while recording: the engine stopped itself, and what it
// wrote is delivered like any recording, with a toast that says why it ended.
TEST_F(RecordingControllerTest, AMovieCutShortIsDeliveredAndTheToastSaysWhy)
{
    const struct {
        const char* name;
        RecordingError reason;
        QString toast;
    } cases[] = {
        {"disk full",
         {RecordingError::Kind::diskFull, QStringLiteral("only 3 MB free")},
         QStringLiteral("record.toast.savedDiskFull \u00B7 1:05")},
        {"writer failed",
         {RecordingError::Kind::writerFailed, QStringLiteral("Could not write the movie")},
         QStringLiteral("record.toast.savedWriteFailed \u00B7 1:05")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecordingSession recording;
        ASSERT_TRUE(recording.open());
        controller->arm(recording, ScreenRecorder::Pick{region, std::nullopt, false, false});
        settle();
        ASSERT_EQ(controller->state(), State::capturing);
        engines.back()->cutShort = c.reason;

        engines.back()->runtimeError(c.reason.description());
        settle();

        ASSERT_EQ(recording.delivered.size(), 1u);
        EXPECT_TRUE(movie_probe::probe(recording.delivered[0].toLocalFile()).has_value());
        EXPECT_EQ(feedback.toasts.back(), (FakeCaptureFeedback::Toast{c.toast, 1.6}));
        EXPECT_EQ(controller->state(), State::idle);
    }
}

TEST_F(RecordingControllerTest, ADiskTooFullToStartIsToldSo)
{
    nextStartResult = std::unexpected(RecordingError{RecordingError::Kind::diskFull, QStringLiteral("1 MB")});
    pick();
    settle();

    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(feedback.toasts,
              (std::vector<FakeCaptureFeedback::Toast>{{QStringLiteral("record.toast.startNoSpace"), 1.6}}));
}

// No folder takes the recording: it is not thrown away but kept where it is, and the user is told
// where and shown it.
TEST_F(RecordingControllerTest, ARecordingNoFolderTakesIsKeptAndTheUserIsShownWhere)
{
    testing::SmallFileSystem readOnly(256);
    if (!readOnly.mounted()) GTEST_SKIP() << "no right to mount a small file system";
    ASSERT_TRUE(readOnly.makeReadOnly());
    RecordingController::Deps deps = controllerDeps();
    deps.saveFolder = CaptureSaveFolder([path = readOnly.path()] { return path; });
    controller = std::make_unique<RecordingController>(std::move(deps));
    startRecording();

    controller->stop();
    settle();

    const QString movie = engines[0]->moviePath.value();
    EXPECT_TRUE(movie_probe::probe(movie).has_value()) << "the movie is kept whole";
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_EQ(feedback.toasts.back(),
              (FakeCaptureFeedback::Toast{QStringLiteral("record.toast.keptAt|") + QFileInfo(movie).path(),
                                          RecordingController::kKeptToastSeconds}));
    ASSERT_EQ(workspace.shown.size(), 1u);
    EXPECT_EQ(workspace.shown[0], std::vector<QUrl>{QUrl::fromLocalFile(movie)});
    EXPECT_EQ(controller->state(), State::idle);
}

TEST_F(RecordingControllerTest, AFrameRateOutOfRangeRecordsAtTheNearestOneOffered)
{
    const struct {
        std::int64_t stored;
        int recorded;
    } cases[] = {
        {std::numeric_limits<std::int64_t>::max(), 60}, {std::int64_t{1} << 32, 60}, {-5, 1}, {24, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        rig.service->set(&RecordingSettings::fps, c.stored);
        FakeRecordingSession recording;
        ASSERT_TRUE(recording.open());
        controller->arm(recording, ScreenRecorder::Pick{region, std::nullopt, false, false});
        settle();
        ASSERT_FALSE(engines.empty());
        EXPECT_EQ(engines.back()->settings.fps, c.recorded);
        controller->release(recording);
        settle();
    }
}

// The chosen save folder cannot take the stopped recording (read-only): the default folder does, and
// the toast says where it went, for as long as a path takes to read.
TEST_F(RecordingControllerTest, AStoppedRecordingTheChosenFolderRefusesIsToldWhereItWent)
{
    testing::SmallFileSystem chosen(256);
    if (!chosen.mounted()) GTEST_SKIP() << "no right to mount a small file system";
    ASSERT_TRUE(chosen.makeReadOnly());
    ASSERT_TRUE(controllerDeps().saveFolder.setFolder(QUrl::fromLocalFile(chosen.path()), *rig.service));
    const QString in = u"|"_qs + saveFolder.path();
    const struct {
        const char* name;
        bool gif;
        bool failExport;
        std::optional<RecordingError> cutShort;
        QString toast;
        bool handedOn;
    } cases[] = {
        {"MP4", false, false, {}, u"record.toast.savedIn"_qs + in + u" \u00B7 1:05"_qs, true},
        {"GIF", true, false, {}, u"record.toast.savedIn"_qs + in + u" \u00B7 1:05"_qs, true},
        {"GIF not made, movie kept", true, true, {}, u"record.toast.gifFailedIn"_qs + in, false},
        {"cut short by a full disk", false, false,
         RecordingError{RecordingError::Kind::diskFull, u"only 3 MB free"_qs},
         u"record.toast.savedDiskFullIn"_qs + in + u" \u00B7 1:05"_qs, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = savedFiles();
        media.failExport = c.failExport;
        FakeRecordingSession recording;
        ASSERT_TRUE(recording.open());
        controller->arm(recording, ScreenRecorder::Pick{region, std::nullopt, c.gif, false});
        settle();
        ASSERT_EQ(controller->state(), State::capturing);
        engines.back()->cutShort = c.cutShort;

        controller->stop();
        settle();

        EXPECT_EQ(savedFiles().size(), before.size() + 1) << "the default folder took it";
        EXPECT_EQ(recording.delivered.size(), c.handedOn ? 1u : 0u);
        for (const QUrl& file : recording.delivered)
            EXPECT_EQ(QFileInfo(file.toLocalFile()).path(), saveFolder.path());
        ASSERT_FALSE(feedback.toasts.empty());
        EXPECT_EQ(feedback.toasts.back().text.toStdString(), c.toast.toStdString());
        EXPECT_EQ(feedback.toasts.back().seconds, RecordingController::kKeptToastSeconds);
        EXPECT_EQ(controller->state(), State::idle);
    }
}

// The program quits with a recording under way: the coordinator lets its session go, or the
// recorder itself goes. Either way the recording is finished and saved into the save folder as a stop
// would, before the call returns; it is never thrown away.
TEST_F(RecordingControllerTest, QuittingFinishesARecordingUnderWayIntoTheSaveFolder)
{
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "session let go" : "recorder gone");
        for (const QString& file : savedFiles())
            QFile::remove(QDir(saveFolder.path()).filePath(file));
        if (!controller) controller = std::make_unique<RecordingController>(controllerDeps());
        FakeRecordingSession recording;
        ASSERT_TRUE(recording.open());
        controller->arm(recording, ScreenRecorder::Pick{region, std::nullopt, false, false});
        settle();
        ASSERT_EQ(controller->state(), State::capturing);
        controller->togglePause();

        if (released) {
            controller->release(recording);
            settle();
        } else {
            controller.reset();
        }

        EXPECT_EQ(engines.back()->calls, (std::vector<QString>{u"start"_qs, u"pause"_qs, u"stop"_qs}));
        ASSERT_EQ(savedFiles().size(), 1);
        EXPECT_TRUE(savedFiles()[0].endsWith(u".mp4"_qs));
        EXPECT_TRUE(movie_probe::probe(QDir(saveFolder.path()).filePath(savedFiles()[0])).has_value());
        EXPECT_TRUE(recording.delivered.empty()) << "the session is gone: it is not told";
    }
}

// The program ended mid-recording last time (kill -9, a crash): what its movies hold is delivered
// at the next start, and the user is told and shown it; nothing readable is removed, saying so.
TEST_F(RecordingControllerTest, MoviesLeftByARunThatEndedMidRecordingAreDeliveredAtTheNextStart)
{
    ASSERT_TRUE(makePrivateFolder(workingFolder()));
    const QDir working(workingFolder());
    // A movie cut off a third before its end, as a killed writer leaves it.
    const QString whole = temporary.filePath(QStringLiteral("whole.mov"));
    {
        FFmpegMovieWriter::Options options;
        options.frameQueueCapacity = 100'000;
        auto writer = FFmpegMovieWriter::create(whole, 160, 120, 30, false, false, std::move(options));
        ASSERT_TRUE(writer);
        for (int i = 0; i < 150; ++i)
            (*writer)->appendVideo(movie_probe::frameAt(160, 120, i * movie_probe::second / 30, i));
        ASSERT_TRUE((*writer)->finish());
    }
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const auto writeFile = [&working](const QString& name, const QByteArray& content) {
        QFile file(working.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    writeFile(QStringLiteral("CUT.mov"), bytes.first(bytes.size() * 2 / 3));
    // The reservation of a start that never wrote, and a movie killed before its first fragment.
    writeFile(QStringLiteral("EMPTY.mov"), {});
    writeFile(QStringLiteral("NOTHING.mov"), QByteArray(4096, '\0'));
    // Not a movie of ours to touch.
    ASSERT_TRUE(QFile::link(whole, working.filePath(QStringLiteral("LINK.mov"))));

    controller->recoverInterruptedRecordings(*openHistory().sink);
    settle();

    ASSERT_EQ(savedFiles().size(), 1);
    const QString saved = QDir(saveFolder.path()).filePath(savedFiles()[0]);
    EXPECT_TRUE(saved.endsWith(u".mp4"_qs));
    const auto probed = movie_probe::probe(saved);
    ASSERT_TRUE(probed.has_value()) << "the recovered movie plays";
    EXPECT_GT(probed->durationSeconds, 1.9) << "at least the first fragment's two seconds";
    EXPECT_EQ(working.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("LINK.mov")});
    EXPECT_TRUE(QFile::exists(whole));
    EXPECT_EQ(feedback.toasts,
              (std::vector<FakeCaptureFeedback::Toast>{
                  {QStringLiteral("record.toast.recovered"), RecordingController::kKeptToastSeconds},
                  {QStringLiteral("record.toast.recoveryRemoved"), RecordingController::kKeptToastSeconds}}));
    ASSERT_EQ(workspace.shown.size(), 1u);
    EXPECT_EQ(workspace.shown[0], std::vector<QUrl>{QUrl::fromLocalFile(saved)});
    EXPECT_TRUE(delivered.empty()) << "no session is told";
    EXPECT_EQ(filesInHistory(), std::vector<QString>{saved}) << "the history is";

    // Nothing left: a second look finds nothing to tell.
    feedback.toasts.clear();
    controller->recoverInterruptedRecordings(*history->sink);
    settle();
    EXPECT_TRUE(feedback.toasts.empty());
}

// A working folder that is not the private folder the engine makes (a link to the user's videos, a
// folder others can enter) holds nothing of ours: none of its files is read, moved or removed.
TEST_F(RecordingControllerTest, RecoveryLeavesAWorkingFolderThatIsNotPrivateAlone)
{
    const QString whole = temporary.filePath(QStringLiteral("whole.mov"));
    {
        FFmpegMovieWriter::Options options;
        options.frameQueueCapacity = 100'000;
        auto writer = FFmpegMovieWriter::create(whole, 160, 120, 30, false, false, std::move(options));
        ASSERT_TRUE(writer);
        for (int i = 0; i < 30; ++i)
            (*writer)->appendVideo(movie_probe::frameAt(160, 120, i * movie_probe::second / 30, i));
        ASSERT_TRUE((*writer)->finish());
    }
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const std::map<QString, QByteArray> userFiles{{QStringLiteral("holiday.mov"), source.readAll()},
                                                  {QStringLiteral("broken.mov"), QByteArray(4096, '\0')}};
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"a link to the user's videos", true}, {"a folder others can enter", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir videos;
        ASSERT_TRUE(videos.isValid());
        // The linked folder is private itself: only the link is wrong.
        const QString folder = row.link ? videos.path() : workingFolder();
        if (row.link) {
            ASSERT_TRUE(makePrivateFolder(folder));
            ASSERT_TRUE(QFile::link(folder, workingFolder()));
        } else {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
        }
        for (const auto& [name, bytes] : userFiles) {
            QFile file(QDir(folder).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }

        controller->recoverInterruptedRecordings(history ? *history->sink : *openHistory().sink);
        settle();

        for (const auto& [name, bytes] : userFiles) {
            QFile file(QDir(folder).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(file.readAll(), bytes) << name.toStdString();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
        EXPECT_TRUE(savedFiles().isEmpty());
        EXPECT_TRUE(feedback.toasts.empty());
        EXPECT_TRUE(workspace.shown.empty());
        EXPECT_TRUE(filesInHistory().empty());

        if (row.link)
            ASSERT_TRUE(QFile::remove(workingFolder()));
        else
            ASSERT_TRUE(QDir(workingFolder()).removeRecursively());
    }
}

// A recording goes on as it started: what it is to become (a GIF, with its frame rate and width)
// is written beside its movie at the start, and goes with the movie once it is delivered.
TEST_F(RecordingControllerTest, AGIFRecordingKeepsWhatItIsToBecomeBesideItsMovieUntilDelivered)
{
    startRecording(true);
    const QString movie = engines[0]->moviePath.value();
    const auto note = RecordingDelivery::readDeliveryNote(movie);
    ASSERT_TRUE(note.has_value()) << "written when the recording started";
    EXPECT_EQ(note->format, RecordingFormat::gif);
    EXPECT_EQ(note->gifSettings.fps, rig.service->current<RecordingSettings>().gifFPS);
    EXPECT_EQ(note->gifSettings.maxWidthPixels, region.width());

    controller->stop();
    settle();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_FALSE(QFile::exists(RecordingDelivery::deliveryNotePath(movie)));
}

// The program ended mid-recording (kill -9, a crash): at the next start each recording is delivered
// as it was started, a GIF as a GIF, and goes into the history as a stopped recording does.
TEST_F(RecordingControllerTest, RecordingsCutOffByACrashComeBackInTheirFormatAndIntoTheHistory)
{
    ASSERT_TRUE(makePrivateFolder(workingFolder()));
    const QDir working(workingFolder());
    const QByteArray cut = cutMovie();
    writeFile(working.filePath(QStringLiteral("GIF.mov")), cut);
    GIFExporter::Settings gif;
    gif.fps = 10;
    gif.maxWidthPixels = 120;
    ASSERT_TRUE(RecordingDelivery::writeDeliveryNote(working.filePath(QStringLiteral("GIF.mov")),
                                                     {RecordingFormat::gif, gif}));
    writeFile(working.filePath(QStringLiteral("MP4.mov")), cut);
    ASSERT_TRUE(RecordingDelivery::writeDeliveryNote(working.filePath(QStringLiteral("MP4.mov")),
                                                     {RecordingFormat::mp4, {}}));
    // A movie without a note (an older version's) comes back as a movie.
    writeFile(working.filePath(QStringLiteral("OLD.mov")), cut);
    // The note of a recording thrown away.
    ASSERT_TRUE(RecordingDelivery::writeDeliveryNote(working.filePath(QStringLiteral("GONE.mov")),
                                                     {RecordingFormat::gif, gif}));

    controller->recoverInterruptedRecordings(*openHistory().sink);
    settle();

    const QStringList saved = savedFiles();
    ASSERT_EQ(saved.size(), 3) << saved.join(u", ").toStdString();
    ASSERT_EQ(saved.filter(QStringLiteral(".gif")).size(), 1);
    EXPECT_EQ(saved.filter(QStringLiteral(".mp4")).size(), 2);
    const QString gifFile = QDir(saveFolder.path()).filePath(saved.filter(QStringLiteral(".gif")).front());
    const auto decoded = gifexport_testing_free::gifSize(gifFile);
    EXPECT_EQ(decoded.width(), 120) << "at the width the recording was started with";
    std::vector<QString> expected;
    for (const QString& name : saved)
        expected.push_back(QDir(saveFolder.path()).filePath(name));
    std::vector<QString> stored = filesInHistory();
    std::ranges::sort(stored);
    std::ranges::sort(expected);
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(working.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << working.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).join(u", ").toStdString();
    EXPECT_EQ(feedback.toasts,
              (std::vector<FakeCaptureFeedback::Toast>{
                  {QStringLiteral("record.toast.recovered"), RecordingController::kKeptToastSeconds}}));
    ASSERT_EQ(workspace.shown.size(), 1u);
    EXPECT_EQ(workspace.shown[0].size(), 3u);
}

// The program ends while it recovers a GIF recording (killed between making the cut movie whole and
// making its GIF): the next start leaves nothing of that run's work in the working folder, and
// delivers the recording once.
TEST_F(RecordingControllerTest, WhatARunThatEndedWhileRecoveringAGIFLeftIsClearedAtTheNextStart)
{
    ASSERT_TRUE(makePrivateFolder(workingFolder()));
    const QString movie = QDir(workingFolder()).filePath(QStringLiteral("GIF.mov"));
    writeFile(movie, cutMovie());
    ASSERT_TRUE(RecordingDelivery::writeDeliveryNote(movie, {RecordingFormat::gif, {}}));
    const auto everything = [this] {
        std::map<QString, QByteArray> files;
        QDirIterator all(workingFolder(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            QFile file(all.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            files[file.fileName()] = file.readAll();
        }
        return files;
    };
    // The working folder as a kill while the GIF is being made leaves it.
    std::map<QString, QByteArray> atTheKill;
    media.onExport = [&](const QString&) { atTheKill = everything(); };
    controller->recoverInterruptedRecordings(*openHistory().sink);
    settle();
    media.onExport = {};
    ASSERT_EQ(savedFiles().size(), 1);
    ASSERT_TRUE(atTheKill.contains(movie));
    ASSERT_GT(atTheKill.size(), 2u) << "the movie, its note and the copy the GIF is made of";
    for (const auto& [path, bytes] : atTheKill) {
        ASSERT_TRUE(makePrivateFolder(QFileInfo(path).path()));
        writeFile(path, bytes);
    }

    controller->recoverInterruptedRecordings(*history->sink);
    settle();

    EXPECT_EQ(savedFiles().filter(QStringLiteral(".gif")).size(), 2) << "the recording once more";
    QStringList left;
    QDirIterator all(workingFolder(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        left.append(all.next());
    EXPECT_TRUE(left.isEmpty()) << left.join(u", ").toStdString();
}

// The chosen save folder cannot take the recovered recording (read-only): the default folder does,
// and the toasts say where it went, a GIF that could not be made as well.
TEST_F(RecordingControllerTest, ARecoveredRecordingTheChosenFolderRefusesIsToldWhereItWent)
{
    testing::SmallFileSystem chosen(256);
    if (!chosen.mounted()) GTEST_SKIP() << "no right to mount a small file system";
    ASSERT_TRUE(chosen.makeReadOnly());
    ASSERT_TRUE(controllerDeps().saveFolder.setFolder(QUrl::fromLocalFile(chosen.path()), *rig.service));
    ASSERT_TRUE(makePrivateFolder(workingFolder()));
    const QString in = u"|"_qs + saveFolder.path();
    const struct {
        const char* name;
        std::optional<RecordingFormat> noted;
        bool failExport;
        std::vector<QString> toasts;
        std::size_t inHistory;
    } cases[] = {
        {"a movie", std::nullopt, false, {u"record.toast.recoveredIn"_qs + in}, 1},
        {"a GIF that could not be made",
         RecordingFormat::gif,
         true,
         {u"record.toast.recoveredIn"_qs + in, u"record.toast.gifFailedIn"_qs + in},
         0},
    };
    openHistory();
    const QByteArray cut = cutMovie();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        feedback.toasts.clear();
        for (const QString& file : savedFiles())
            ASSERT_TRUE(QFile::remove(QDir(saveFolder.path()).filePath(file)));
        const std::size_t before = filesInHistory().size();
        const QString movie = QDir(workingFolder()).filePath(QStringLiteral("CUT.mov"));
        writeFile(movie, cut);
        if (c.noted) {
            ASSERT_TRUE(RecordingDelivery::writeDeliveryNote(movie, {*c.noted, {}}));
        }
        media.failExport = c.failExport;

        controller->recoverInterruptedRecordings(*history->sink);
        settle();

        ASSERT_EQ(savedFiles().size(), 1);
        EXPECT_EQ(filesInHistory().size(), before + c.inHistory);
        std::vector<FakeCaptureFeedback::Toast> toasts;
        for (const QString& text : c.toasts)
            toasts.push_back({text, RecordingController::kKeptToastSeconds});
        EXPECT_EQ(feedback.toasts, toasts);
    }
}

} // namespace tulvo
