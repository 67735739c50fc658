#include "recordingengine/CaptureEngine.h"
#include "recordingengine/FrameRateController.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::capture_engine_test {

using Kind = RecordingError::Kind;

// What the fakes saw, shared with the test after the engine has gone.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<MovieWriterSetup> setups;
    std::vector<QRectF> sourceRects;
    std::vector<int> frameRates;
    std::vector<ScreenStreamConfiguration> configurations;
    int liveStreams = 0;

    void add(std::string event)
    {
        const std::scoped_lock lock(mutex);
        events.push_back(std::move(event));
    }
    std::vector<std::string> snapshot()
    {
        const std::scoped_lock lock(mutex);
        return events;
    }
};

class FakeWriter final : public MovieWriting {
public:
    explicit FakeWriter(std::shared_ptr<Journal> journal) : m_journal(std::move(journal)) {}

    void appendVideo(VideoSample sample) override
    {
        if (blockVideo) blockVideo();
        m_journal->add("video " + std::to_string(sample.ptsNanoseconds));
        ++m_frames;
    }
    void appendSystemAudio(AudioSample sample) override
    {
        m_journal->add("system " + std::to_string(sample.ptsNanoseconds));
    }
    void appendMicrophone(AudioSample sample) override
    {
        m_journal->add("mic " + std::to_string(sample.ptsNanoseconds));
    }
    void markPause(std::int64_t at) override { m_journal->add("pause " + std::to_string(at)); }
    void markResume(std::int64_t at) override { m_journal->add("resume " + std::to_string(at)); }
    std::expected<void, RecordingError> finish() override
    {
        m_journal->add("finish");
        return finishResult;
    }
    void cancel() override { m_journal->add("cancel"); }
    std::int64_t appendedFrames() const override { return m_frames; }
    std::int64_t droppedFrames() const override { return 1; }
    double capturedDuration() const override { return 2.5; }
    bool hasFailed() const override { return failed; }

    std::function<void()> blockVideo;
    // Set by a test: the writer stops writing, as on a full disk.
    std::atomic<bool> failed = false;
    std::expected<void, RecordingError> finishResult;

private:
    std::shared_ptr<Journal> m_journal;
    std::int64_t m_frames = 0;
};

class FakeFrameStream final : public ScreenFrameStream {
public:
    explicit FakeFrameStream(std::shared_ptr<Journal> journal) : m_journal(std::move(journal))
    {
        const std::scoped_lock lock(m_journal->mutex);
        ++m_journal->liveStreams;
    }
    ~FakeFrameStream() override
    {
        const std::scoped_lock lock(m_journal->mutex);
        --m_journal->liveStreams;
    }
    void setSourceRect(const QRectF& rect) override
    {
        const std::scoped_lock lock(m_journal->mutex);
        m_journal->sourceRects.push_back(rect);
    }
    void setFramesPerSecond(int rate) override
    {
        const std::scoped_lock lock(m_journal->mutex);
        m_journal->frameRates.push_back(rate);
    }

private:
    std::shared_ptr<Journal> m_journal;
};

class FakeFrameSource final : public ScreenFrameSource {
public:
    explicit FakeFrameSource(std::shared_ptr<Journal> journal) : m_journal(std::move(journal)) {}

    std::expected<QSizeF, RecordingError> contentSize(const ScreenCaptureTarget& target) override
    {
        if (contentError) return std::unexpected(*contentError);
        return target.sourceRect ? target.sourceRect->size() : QSizeF(1280, 800);
    }
    std::expected<std::unique_ptr<ScreenFrameStream>, RecordingError>
    start(const ScreenCaptureTarget&, const ScreenStreamConfiguration& configuration, FrameHandler onFrame,
          StopHandler onStopped) override
    {
        m_journal->configurations.push_back(configuration);
        if (startError) return std::unexpected(*startError);
        frame = std::move(onFrame);
        stopped = std::move(onStopped);
        return std::make_unique<FakeFrameStream>(m_journal);
    }
    // A frame stamped `pts`, as the stream's thread would hand it on.
    void emit(std::int64_t pts, std::int64_t missedBefore = 0)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        frame(VideoSample{image, pts, 33'333'333, missedBefore});
    }

    std::optional<RecordingError> contentError;
    std::optional<RecordingError> startError;
    FrameHandler frame;
    StopHandler stopped;

private:
    std::shared_ptr<Journal> m_journal;
};

class FakeAudioStream final : public RecordingAudioStream {
public:
    FakeAudioStream(std::shared_ptr<Journal> journal, std::string name)
        : m_journal(std::move(journal)), m_name(std::move(name))
    {
        m_journal->add(m_name + " started");
    }
    ~FakeAudioStream() override { m_journal->add(m_name + " stopped"); }

private:
    std::shared_ptr<Journal> m_journal;
    std::string m_name;
};

class FakeAudioSource final : public RecordingAudioSource {
public:
    FakeAudioSource(std::shared_ptr<Journal> journal, std::string name)
        : m_journal(std::move(journal)), m_name(std::move(name))
    {
    }
    bool isAvailable() override { return available; }
    std::expected<std::unique_ptr<RecordingAudioStream>, RecordingError> start(BufferHandler onBuffer,
                                                                               LossHandler onLost) override
    {
        if (startError) return std::unexpected(*startError);
        buffer = std::move(onBuffer);
        lost = std::move(onLost);
        return std::make_unique<FakeAudioStream>(m_journal, m_name);
    }
    void emit(std::int64_t pts, float value)
    {
        buffer(AudioSample{.samples = std::vector<float>(8, value),
                           .channels = 2,
                           .sampleRate = 48000,
                           .ptsNanoseconds = pts});
    }

    bool available = true;
    std::optional<RecordingError> startError;
    BufferHandler buffer;
    LossHandler lost;

private:
    std::shared_ptr<Journal> m_journal;
    std::string m_name;
};

// Threads of this process named as the sample thread.
int sampleThreads()
{
    int count = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "app.tulvo.recor") ++count;
    }
    return count;
}

class CaptureEngineTest : public ::testing::Test {
public:
    std::unique_ptr<CaptureEngine>
    makeEngine(CaptureEngine::Settings settings = {
                   .fps = 30, .showsCursor = true, .capturesSystemAudio = true, .capturesMic = true})
    {
        CaptureEngine::Deps deps{
            .frames = frames,
            .makeWriter = [this](const MovieWriterSetup& setup)
                -> std::expected<std::unique_ptr<MovieWriting>, RecordingError> {
                journal->setups.push_back(setup);
                if (writerError) return std::unexpected(*writerError);
                auto made = std::make_unique<FakeWriter>(journal);
                writer = made.get();
                if (configureWriter) configureWriter(*made);
                return made;
            },
            .systemAudio = systemAudio,
            .microphone = microphone,
            .mainQueue = mainQueue,
            .temporaryRoot = root.path(),
            .monotonicNanoseconds = [this] { return clockNs.load(); },
            .availableBytes = [this](const QString& folder) -> std::optional<std::int64_t> {
                const std::scoped_lock lock(journal->mutex);
                spaceAskedFor.push_back(folder);
                return freeBytes;
            }};
        return std::make_unique<CaptureEngine>(std::move(deps), settings);
    }

    QStringList temporaryMovies() const
    {
        return QDir(root.filePath(QString::fromLatin1(CaptureEngine::kTemporaryFolderName)))
            .entryList(QDir::Files | QDir::Hidden);
    }

    static ScreenCaptureTarget region(QRectF rect = QRectF(10, 20, 1001, 601))
    {
        return ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::display,
                                   .id = 7,
                                   .displayID = 7,
                                   .scale = 1.0,
                                   .sourceRect = rect};
    }

    QTemporaryDir root;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<FakeFrameSource> frames = std::make_shared<FakeFrameSource>(journal);
    std::shared_ptr<FakeAudioSource> systemAudio = std::make_shared<FakeAudioSource>(journal, "system audio");
    std::shared_ptr<FakeAudioSource> microphone = std::make_shared<FakeAudioSource>(journal, "microphone");
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::optional<RecordingError> writerError;
    std::function<void(FakeWriter&)> configureWriter;
    FakeWriter* writer = nullptr;
    std::atomic<std::int64_t> clockNs = 1'000'000'000;
    // Hands a frame on and waits until the writer has it, so that none is dropped for a busy queue.
    bool emitWritten(std::int64_t pts, std::int64_t missedBefore = 0)
    {
        frames->emit(pts, missedBefore);
        const std::string event = "video " + std::to_string(pts);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto events = journal->snapshot();
            if (std::find(events.begin(), events.end(), event) != events.end()) return true;
            std::this_thread::yield();
        }
        return false;
    }

    void setFreeBytes(std::optional<std::int64_t> bytes)
    {
        const std::scoped_lock lock(journal->mutex);
        freeBytes = bytes;
    }

    // What the file system of the movie has free (none: it cannot be told), and the folders asked
    // about; both under the journal's lock, as the sample thread reads them.
    std::optional<std::int64_t> freeBytes = std::int64_t{1} << 40;
    std::vector<QString> spaceAskedFor;
};

TEST_F(CaptureEngineTest, StartMakesAPrivateTemporaryMovieAndAWriterOfEvenSize)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region()));

    ASSERT_EQ(journal->setups.size(), 1u);
    const MovieWriterSetup& setup = journal->setups.front();
    EXPECT_EQ(setup.pixels, QSize(1000, 600));
    EXPECT_EQ(setup.framesPerSecond, 30);
    EXPECT_TRUE(setup.hasSystemAudio);
    EXPECT_TRUE(setup.hasMicrophone);
    ASSERT_EQ(journal->configurations.size(), 1u);
    EXPECT_EQ(journal->configurations.front().outputPixels, QSize(1000, 600));
    EXPECT_TRUE(journal->configurations.front().showsCursor);

    const QFileInfo movie(setup.path);
    EXPECT_TRUE(movie.exists());
    EXPECT_EQ(movie.suffix(), "mov");
    EXPECT_FALSE(QUuid::fromString(movie.completeBaseName()).isNull());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(setup.path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(movie.absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    engine->cancel();
    EXPECT_FALSE(QFile::exists(setup.path));
}

TEST_F(CaptureEngineTest, AnEightKDisplayIsGrabbedWholeAndRecordedAt2160pAtTheSettingsRate)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region(QRectF(0, 0, 7680, 4320))));
    // One writer: the recording starts at once, at the setting's rate, however large its frames.
    ASSERT_EQ(journal->setups.size(), 1u);
    EXPECT_EQ(journal->setups.back().framesPerSecond, 30);
    ASSERT_EQ(journal->configurations.size(), 1u);
    EXPECT_EQ(journal->configurations.back().framesPerSecond, 30);
    EXPECT_EQ(journal->configurations.back().outputPixels, QSize(7680, 4320));
    // The frames go to the encoder alone.
    EXPECT_TRUE(journal->configurations.back().colourOnly);
    EXPECT_EQ(journal->setups.back().pixels, QSize(3840, 2160));
    EXPECT_EQ(engine->reducedPixels(), QSize(3840, 2160));
    EXPECT_EQ(engine->reducedFrameRate(), std::nullopt);
    engine->cancel();

    auto ordinary = makeEngine();
    ASSERT_TRUE(ordinary->start(region()));
    EXPECT_EQ(ordinary->reducedPixels(), std::nullopt);
    ordinary->cancel();
}

// Stretches of a recording as the engine tells the controller of them: `seconds` of turns at `fps`
// (0: at the rate the controller has chosen by then), each frame after `lostEach` lost turns and
// with `waiting` frames not yet written; `fps` -1 is a stretch without any turn (a pause).
struct Stretch {
    double seconds;
    int fps;
    int waiting;
    int lostEach;
};

struct Change {
    std::int64_t at;
    int rate;
};

std::vector<Change> follow(FrameRateController& rates, const std::vector<Stretch>& stretches)
{
    std::vector<Change> changes;
    std::int64_t at = 0;
    for (const Stretch& stretch : stretches) {
        const std::int64_t end = at + std::int64_t(stretch.seconds * 1e9);
        if (stretch.fps < 0) {
            at = end;
            continue;
        }
        while (at < end) {
            if (auto changed = rates.turnsLost(at, stretch.lostEach)) changes.push_back({at, *changed});
            if (auto changed = rates.frameTaken(at, stretch.waiting)) changes.push_back({at, *changed});
            at += 1'000'000'000 / (stretch.fps > 0 ? stretch.fps : rates.rate());
        }
    }
    return changes;
}

TEST(CaptureEngineFrameRateTest, TheRateFallsWhenTheQueueGrowsAndRisesWhileItStaysShort)
{
    const struct {
        const char* recording;
        int setting;
        std::vector<Stretch> stretches;
        std::vector<int> rates;
    } cases[] = {
        {"keeping up: the setting all along", 30, {{6, 30, 1, 0}}, {}},
        // The writer starting beside a busy desktop: the first second lowers nothing.
        {"a busy first second", 30, {{1.01, 15, 1, 1}, {4, 30, 1, 0}}, {}},
        // Half the turns of a later second lost: down to the 15 frames a second kept, then back up
        // step by step while the writer keeps up.
        {"a busy second later", 30, {{1, 30, 1, 0}, {1.01, 15, 1, 1}, {12, 0, 1, 0}}, {15, 18, 22, 27, 30}},
        {"a queue that grows without a loss", 30, {{3.2, 0, 4, 0}}, {29, 28}},
        // One turn in thirty lost each second: not worth a lower rate.
        {"a turn lost now and then",
         30,
         {{0.97, 30, 1, 0}, {0.03, 30, 1, 1}, {0.97, 30, 1, 0}, {0.03, 30, 1, 1}, {2, 30, 1, 0}},
         {}},
        {"a queue neither short nor long holds the rate",
         30,
         {{1, 30, 1, 0}, {1.01, 15, 1, 1}, {8, 0, 3, 0}},
         {15}},
        {"a machine that falls behind for good", 30, {{8, 2, 1, 14}}, {2, 1}},
        {"a rise waits for calm again after each loss",
         30,
         {{1, 30, 1, 0}, {1.01, 15, 1, 1}, {1.5, 0, 1, 0}, {0.1, 0, 1, 1}, {1.5, 0, 1, 0}},
         {15, 14}},
        {"a setting of 1 fps stays at 1", 1, {{5, 1, 1, 3}}, {}},
        // A window three seconds long held no turns: nothing is judged on it.
        {"a pause", 30, {{1.9, 30, 1, 0}, {3, -1, 0, 0}, {0.5, 30, 1, 1}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recording);
        FrameRateController rates(c.setting, 1);
        EXPECT_EQ(rates.rate(), c.setting) << "starts at the setting";
        const std::vector<Change> changes = follow(rates, c.stretches);
        std::vector<int> told;
        for (const Change& change : changes)
            told.push_back(change.rate);
        EXPECT_EQ(told, c.rates);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_LE(changes[i].rate, c.setting);
            EXPECT_GE(changes[i].rate, 1);
            const int before = i == 0 ? c.setting : changes[i - 1].rate;
            EXPECT_NE(changes[i].rate, before) << "only changes are told";
            if (changes[i].rate > before && i > 0) {
                EXPECT_GE(changes[i].at - changes[i - 1].at, FrameRateController::kCalmBeforeRise);
            }
        }
    }
}

// Through the engine: turns lost at the source make the stream read fewer frames a second, the
// bar and the log are told, and once the writer keeps up the rate climbs back to the setting's.
// Every frame keeps the time it was read at.
TEST_F(CaptureEngineTest, TheFrameRateFollowsTheLostTurnsDownAndTheShortQueueBackUp)
{
    auto engine =
        makeEngine({.fps = 30, .showsCursor = false, .capturesSystemAudio = false, .capturesMic = false});
    std::vector<int> told;
    engine->onFrameRateChanged = [&told](int rate) { told.push_back(rate); };
    ASSERT_TRUE(engine->start(region(QRectF(0, 0, 7680, 4320))));

    std::vector<std::int64_t> handed;
    std::int64_t at = 1'000'000'000;
    const auto feed = [&](double seconds, int missedBefore, int fps) {
        const std::int64_t end = at + std::int64_t(seconds * 1e9);
        for (; at < end; at += 1'000'000'000 / fps) {
            ASSERT_TRUE(emitWritten(at, missedBefore));
            handed.push_back(at);
        }
    };
    // A second of the writer's start, then every other turn unread for a second: 15 frames a
    // second kept.
    feed(1, 0, 30);
    EXPECT_EQ(engine->reducedFrameRate(), std::nullopt);
    feed(1.1, 1, 15);
    std::optional<int> reduced = engine->reducedFrameRate();
    ASSERT_TRUE(reduced);
    EXPECT_EQ(*reduced, 15);
    // The writer keeps up from now on, at whatever rate the stream is read.
    for (int second = 0; second < 12; ++second)
        feed(1, 0, engine->reducedFrameRate().value_or(30));
    EXPECT_EQ(engine->reducedFrameRate(), std::nullopt);
    ASSERT_TRUE(engine->stop());
    mainQueue->runPending();

    EXPECT_EQ(told, (std::vector<int>{15, 18, 22, 27, 30}));
    {
        const std::scoped_lock lock(journal->mutex);
        EXPECT_EQ(journal->frameRates, told) << "the stream read at each rate told";
    }
    std::vector<std::int64_t> written;
    for (const std::string& event : journal->snapshot())
        if (event.starts_with("video ")) written.push_back(std::stoll(event.substr(6)));
    EXPECT_EQ(written, handed) << "each frame at the time it was read";
}

TEST_F(CaptureEngineTest, PausedSamplesAreDiscardedAndTheWriterIsToldWhenPauseAndResumeHappened)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region()));
    frames->emit(100);
    systemAudio->emit(110, 0.1f);
    clockNs = 2'000'000'000;
    engine->pause();
    frames->emit(200);
    systemAudio->emit(210, 0.1f);
    microphone->emit(220, 0.1f);
    clockNs = 3'000'000'000;
    engine->resume();
    frames->emit(300);
    microphone->emit(310, 0.1f);
    const auto movie = engine->stop();
    ASSERT_TRUE(movie) << movie.error().description().toStdString();

    // What the writer saw, in order (the sources stop on their own threads' time).
    std::vector<std::string> written;
    for (const std::string& event : journal->snapshot())
        if (!event.ends_with("started") && !event.ends_with("stopped")) written.push_back(event);
    const std::vector<std::string> expected{
        "video 100", "system 110", "pause 2000000000", "resume 3000000000", "video 300", "mic 310", "finish"};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(movie->appendedFrames, 2);
    EXPECT_EQ(movie->durationSeconds, 2.5);
    EXPECT_TRUE(QFile::exists(movie->path));
}

TEST_F(CaptureEngineTest, StopWithoutAFrameFailsAndLeavesNoMovie)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region()));
    systemAudio->emit(10, 0.5f);
    const auto stopped = engine->stop();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind, Kind::noFramesCaptured);
    EXPECT_TRUE(temporaryMovies().isEmpty());
    const auto events = journal->snapshot();
    EXPECT_EQ(std::count(events.begin(), events.end(), "cancel"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "finish"), 0);

    // Stopped already: no writer is left to finish or cancel.
    EXPECT_EQ(engine->stop().error().kind, Kind::noFramesCaptured);
    engine->cancel();
    EXPECT_EQ(journal->snapshot(), events);
}

TEST_F(CaptureEngineTest, StopOfAnEngineThatNeverStartedFindsNoFrames)
{
    auto engine = makeEngine();
    EXPECT_EQ(engine->stop().error().kind, Kind::noFramesCaptured);
}

TEST_F(CaptureEngineTest, AStoppedRecordingIsNotCancelledAfterwards)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region()));
    frames->emit(1);
    const auto movie = engine->stop();
    ASSERT_TRUE(movie);
    engine->cancel();
    engine.reset();
    EXPECT_TRUE(QFile::exists(movie->path));
    const auto events = journal->snapshot();
    EXPECT_EQ(std::count(events.begin(), events.end(), "cancel"), 0);
}

TEST_F(CaptureEngineTest, AWriterThatFailsToFinishLeavesNoFileBehind)
{
    configureWriter = [](FakeWriter& made) {
        made.finishResult = std::unexpected(RecordingError{Kind::writerFailed, QStringLiteral("disk full")});
    };
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region()));
    frames->emit(1);
    const auto stopped = engine->stop();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), (RecordingError{Kind::writerFailed, QStringLiteral("disk full")}));
    EXPECT_TRUE(temporaryMovies().isEmpty());
}

// A writer that fails while the recording runs (a full disk, a failing encoder) stops it at once:
// the owner is told, nothing more is written, and the stop keeps what the movie holds, saying why.
TEST_F(CaptureEngineTest, AWriterThatFailsMidwayStopsTheRecordingAndKeepsWhatItWrote)
{
    const RecordingError failure{Kind::writerFailed, QStringLiteral("Could not write the movie")};
    configureWriter = [&failure](FakeWriter& made) { made.finishResult = std::unexpected(failure); };
    auto engine = makeEngine();
    std::vector<QString> reasons;
    engine->onRuntimeError = [&](const QString& reason) { reasons.push_back(reason); };
    ASSERT_TRUE(engine->start(region()));
    const QString path = journal->setups.back().path;
    ASSERT_TRUE(emitWritten(1));
    {
        // What the writer got onto the disk before it failed.
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write("fragments");
    }
    writer->failed = true;
    ASSERT_TRUE(emitWritten(2));
    frames->emit(3);
    systemAudio->emit(4, 0.5f);

    const auto movie = engine->stop();
    ASSERT_TRUE(movie) << movie.error().description().toStdString();
    EXPECT_EQ(movie->path, path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(movie->cutShort, failure);
    const auto events = journal->snapshot();
    EXPECT_EQ(std::count(events.begin(), events.end(), "video 2"), 1)
        << "appended before the failure was seen";
    EXPECT_EQ(std::count(events.begin(), events.end(), "video 3"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "system 4"), 0);
    mainQueue->runPending();
    EXPECT_EQ(reasons.size(), 1u);
}

TEST_F(CaptureEngineTest, ARecordingStartsOnlyWithRoomAndStopsWhenTheDiskIsNearlyFull)
{
    // Too little room: no writer, no movie.
    setFreeBytes(CaptureEngine::kFreeSpaceReserve - 1);
    auto refused = makeEngine();
    const auto notStarted = refused->start(region());
    ASSERT_FALSE(notStarted);
    EXPECT_EQ(notStarted.error().kind, Kind::diskFull);
    EXPECT_TRUE(journal->setups.empty());
    EXPECT_TRUE(temporaryMovies().isEmpty());
    ASSERT_EQ(spaceAskedFor.size(), 1u);
    EXPECT_EQ(spaceAskedFor[0], root.filePath(QString::fromLatin1(CaptureEngine::kTemporaryFolderName)));

    // Room at the start, then the disk fills: checked about once a second of frames.
    setFreeBytes(CaptureEngine::kFreeSpaceReserve);
    auto engine = makeEngine();
    std::vector<QString> reasons;
    engine->onRuntimeError = [&](const QString& reason) { reasons.push_back(reason); };
    ASSERT_TRUE(engine->start(region()));
    for (int frame = 1; frame <= 30; ++frame)
        ASSERT_TRUE(emitWritten(frame));
    setFreeBytes(CaptureEngine::kFreeSpaceReserve - 1);
    ASSERT_TRUE(emitWritten(31));
    frames->emit(32);

    const auto movie = engine->stop();
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->cutShort.has_value());
    EXPECT_EQ(movie->cutShort->kind, Kind::diskFull);
    const auto events = journal->snapshot();
    EXPECT_EQ(std::count(events.begin(), events.end(), "video 31"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "video 32"), 0) << "nothing after the check";
    EXPECT_EQ(std::count(events.begin(), events.end(), "finish"), 1);
    mainQueue->runPending();
    EXPECT_EQ(reasons.size(), 1u);

    // At one frame a second too (a rate the machine may have fallen to).
    setFreeBytes(CaptureEngine::kFreeSpaceReserve);
    auto slow =
        makeEngine({.fps = 1, .showsCursor = false, .capturesSystemAudio = false, .capturesMic = false});
    ASSERT_TRUE(slow->start(region()));
    setFreeBytes(CaptureEngine::kFreeSpaceReserve - 1);
    ASSERT_TRUE(emitWritten(101));
    const auto slowMovie = slow->stop();
    ASSERT_TRUE(slowMovie);
    ASSERT_TRUE(slowMovie->cutShort.has_value());
    EXPECT_EQ(slowMovie->cutShort->kind, Kind::diskFull);

    // A file system that cannot tell its free space is written to.
    setFreeBytes(std::nullopt);
    auto unknown = makeEngine();
    EXPECT_TRUE(unknown->start(region()));
    unknown->cancel();
}

// Each way a start can fail: the error comes back unchanged and nothing the start made is left.
TEST_F(CaptureEngineTest, AFailedStartUndoesEveryStep)
{
    struct Case {
        const char* name;
        std::function<void(CaptureEngineTest&)> arrange;
        Kind expected;
        bool writerMade;
    };
    const RecordingError windowGone{Kind::windowNotFound, std::nullopt};
    const std::vector<Case> cases{
        {"target gone", [&](CaptureEngineTest& t) { t.frames->contentError = windowGone; },
         Kind::windowNotFound, false},
        {"writer refused",
         [](CaptureEngineTest& t) {
             t.writerError = RecordingError{Kind::writerSetupFailed, QStringLiteral("codec")};
         },
         Kind::writerSetupFailed, false},
        {"system audio refused",
         [](CaptureEngineTest& t) {
             t.systemAudio->startError = RecordingError{Kind::noAudioCaptured, std::nullopt};
         },
         Kind::noAudioCaptured, true},
        {"stream refused",
         [](CaptureEngineTest& t) {
             t.frames->startError = RecordingError{Kind::displayNotFound, std::nullopt};
         },
         Kind::displayNotFound, true},
    };
    const int threadsBefore = sampleThreads();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal = std::make_shared<Journal>();
        frames = std::make_shared<FakeFrameSource>(journal);
        systemAudio = std::make_shared<FakeAudioSource>(journal, "system audio");
        microphone = std::make_shared<FakeAudioSource>(journal, "microphone");
        writerError.reset();
        c.arrange(*this);
        auto engine = makeEngine();
        const auto started = engine->start(region());
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().kind, c.expected);
        EXPECT_TRUE(temporaryMovies().isEmpty());
        EXPECT_EQ(sampleThreads(), threadsBefore);
        EXPECT_EQ(journal->liveStreams, 0);
        const auto events = journal->snapshot();
        const auto count = [&](const std::string& e) { return std::count(events.begin(), events.end(), e); };
        EXPECT_EQ(count("system audio started"), count("system audio stopped"));
        EXPECT_EQ(count("microphone started"), count("microphone stopped"));
        EXPECT_EQ(count("cancel"), c.writerMade ? 1 : 0);
        // The engine is done with: stop finds nothing to finish.
        EXPECT_EQ(engine->stop().error().kind, Kind::noFramesCaptured);
    }
}

TEST_F(CaptureEngineTest, AMicrophoneThatIsMissingOrRefusesLeavesTheRecordingWithoutIt)
{
    microphone->available = false;
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region()));
    EXPECT_FALSE(journal->setups.back().hasMicrophone);
    engine->cancel();

    microphone->available = true;
    microphone->startError = RecordingError{Kind::noAudioCaptured, std::nullopt};
    auto second = makeEngine();
    ASSERT_TRUE(second->start(region()));
    EXPECT_TRUE(journal->setups.back().hasMicrophone);
    frames->emit(5);
    EXPECT_TRUE(second->stop());
    const auto events = journal->snapshot();
    EXPECT_EQ(std::count(events.begin(), events.end(), "microphone started"), 0);
}

TEST_F(CaptureEngineTest, MicrophoneNotAskedForIsNotStarted)
{
    auto engine =
        makeEngine({.fps = 24, .showsCursor = false, .capturesSystemAudio = false, .capturesMic = false});
    ASSERT_TRUE(engine->start(ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::display,
                                                  .id = 1,
                                                  .displayID = 1,
                                                  .scale = 1.0,
                                                  .sourceRect = std::nullopt}));
    EXPECT_EQ(journal->setups.back().pixels, QSize(1280, 800));
    EXPECT_FALSE(journal->setups.back().hasSystemAudio);
    EXPECT_FALSE(journal->setups.back().hasMicrophone);
    EXPECT_FALSE(journal->configurations.back().showsCursor);
    EXPECT_EQ(journal->configurations.back().framesPerSecond, 24);
    EXPECT_FALSE(systemAudio->buffer);
    EXPECT_FALSE(microphone->buffer);
}

TEST_F(CaptureEngineTest, MovedSourceRectsGoToTheRunningStream)
{
    auto engine = makeEngine();
    engine->updateSourceRect(QRectF(1, 1, 10, 10));
    ASSERT_TRUE(engine->start(region()));
    engine->updateSourceRect(QRectF(50, 60, 1001, 601));
    EXPECT_EQ(journal->sourceRects, std::vector<QRectF>{QRectF(50, 60, 1001, 601)});
}

TEST_F(CaptureEngineTest, AStreamThatEndsByItselfIsReportedOnTheMainThread)
{
    auto engine = makeEngine();
    std::vector<QString> reasons;
    engine->onRuntimeError = [&](const QString& reason) { reasons.push_back(reason); };
    ASSERT_TRUE(engine->start(region()));
    frames->stopped(QStringLiteral("display gone"));
    EXPECT_TRUE(reasons.empty());
    mainQueue->runPending();
    EXPECT_EQ(reasons, std::vector<QString>{QStringLiteral("display gone")});

    // Not once the engine has gone.
    frames->stopped(QStringLiteral("again"));
    engine.reset();
    mainQueue->runPending();
    EXPECT_EQ(reasons.size(), 1u);
}

// A sound source that ends by itself is told on the main thread with which it was; the recording
// goes on with the other source and the picture.
TEST_F(CaptureEngineTest, ASoundSourceThatEndsByItselfIsReportedOnTheMainThread)
{
    auto engine = makeEngine();
    std::vector<std::pair<bool, QString>> losses;
    engine->onSoundLost = [&](bool fromMicrophone, const QString& reason) {
        losses.emplace_back(fromMicrophone, reason);
    };
    ASSERT_TRUE(engine->start(region()));
    ASSERT_TRUE(microphone->lost && systemAudio->lost);
    microphone->lost(QStringLiteral("the sound server went away"));
    EXPECT_TRUE(losses.empty());
    mainQueue->runPending();
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_TRUE(losses[0].first);
    EXPECT_EQ(losses[0].second, QStringLiteral("the sound server went away"));
    systemAudio->lost(QStringLiteral("ended"));
    mainQueue->runPending();
    ASSERT_EQ(losses.size(), 2u);
    EXPECT_FALSE(losses[1].first);

    frames->emit(100);
    ASSERT_TRUE(engine->stop().has_value()) << "the recording goes on without its sound";

    // Not once the engine has gone.
    microphone->lost(QStringLiteral("late"));
    engine.reset();
    mainQueue->runPending();
    EXPECT_EQ(losses.size(), 2u);
}

TEST_F(CaptureEngineTest, FramesBeyondTheQueueDepthAreDroppedAndCountedWithoutBlockingTheSource)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    configureWriter = [&](FakeWriter& made) {
        made.blockVideo = [&] {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        };
    };
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region()));
    frames->emit(0);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return entered; }));
    }
    // The first frame is in the writer; these wait behind it, and all beyond the depth are dropped.
    for (int i = 1; i <= CaptureEngine::kQueueDepth + 3; ++i)
        frames->emit(i);
    {
        const std::scoped_lock lock(mutex);
        released = true;
    }
    changed.notify_all();
    const auto movie = engine->stop();
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->appendedFrames, 1 + CaptureEngine::kQueueDepth);
    // The writer's own count (1) plus the three the queue had no room for.
    EXPECT_EQ(movie->droppedFrames, 1 + 3);
}

TEST_F(CaptureEngineTest, TurnsTheSourceMissedOrCouldNotReadAreCountedAsDroppedExceptWhilePaused)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(region()));
    frames->emit(100);
    // Reading fell behind: two turns of the frame clock went by without a frame.
    frames->emit(200, 2);
    // A turn the source had no room to read, after one more it passed over.
    frames->frame(VideoSample{QImage(), 250, 33'333'333, 1});
    engine->pause();
    frames->frame(VideoSample{QImage(), 350, 33'333'333, 0});
    // Nothing is recorded while paused, so nothing is lost either.
    frames->emit(300, 5);
    engine->resume();
    frames->emit(400, 3);
    const auto movie = engine->stop();
    ASSERT_TRUE(movie) << movie.error().description().toStdString();
    EXPECT_EQ(movie->appendedFrames, 3);
    // The writer's own count (1) plus the grabs missed while recording.
    EXPECT_EQ(movie->droppedFrames, 1 + 2 + (1 + 1) + 3);
}

TEST_F(CaptureEngineTest, AudioLevelsAreReportedAtOnceThenAtMostEveryFiftyMilliseconds)
{
    auto engine = makeEngine();
    std::vector<float> levels;
    engine->onAudioLevel = [&](float level) { levels.push_back(level); };
    ASSERT_TRUE(engine->start(region()));
    // The meter goes by the buffers' times on the recording's clock.
    systemAudio->emit(0, 0.2f);           // first: at once
    microphone->emit(10'000'000, 0.7f);   // within 50 ms: only kept
    systemAudio->emit(30'000'000, -0.4f); // still within
    systemAudio->emit(50'000'000, 0.1f);  // 50 ms after the first: the largest since then
    systemAudio->emit(51'000'000, 0.3f);  // kept for the next report
    frames->emit(1);
    ASSERT_TRUE(engine->stop());
    EXPECT_EQ(levels, (std::vector<float>{0.2f, 0.7f}));
}

TEST(CaptureEngineTemporaryMovieTest, RefusesAFolderThatIsALinkAndTightensALooseOne)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    const QString folder = root.filePath(QString::fromLatin1(CaptureEngine::kTemporaryFolderName));
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    const auto refused = CaptureEngine::createTemporaryMovie(root.path());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Kind::writerSetupFailed);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const auto made = CaptureEngine::createTemporaryMovie(root.path());
    ASSERT_TRUE(made);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const auto another = CaptureEngine::createTemporaryMovie(root.path());
    ASSERT_TRUE(another);
    EXPECT_NE(*made, *another);
}

} // namespace tulvo::capture_engine_test
