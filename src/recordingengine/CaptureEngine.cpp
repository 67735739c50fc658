#include "recordingengine/CaptureEngine.h"

#include "recordingtargets/RecordingSettings.h"
#include "recordingtypes/PeakLevel.h"
#include "recordingtypes/RecordingFiles.h"
#include "recordingtypes/RecordingGeometry.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tulvo {

namespace {

Q_LOGGING_CATEGORY(recordingLog, "tulvo.recording")

constexpr const char* kSampleThreadLabel = "app.tulvo.recording.samples";
// Linux keeps 15 characters of a thread's name.
constexpr std::size_t kThreadNameLength = 15;

RecordingError setupFailed(const QString& cause)
{
    return RecordingError{RecordingError::Kind::writerSetupFailed, cause};
}

QString systemError(const QString& what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

std::optional<std::int64_t> statvfsAvailableBytes(const QString& folder)
{
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0) return std::nullopt;
    return static_cast<std::int64_t>(status.f_bavail) * static_cast<std::int64_t>(status.f_frsize);
}

RecordingError diskFull(std::int64_t available)
{
    return RecordingError{RecordingError::Kind::diskFull,
                          QStringLiteral("only %1 MB free beside the movie").arg(available / (1024 * 1024))};
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

// The recording's one serial sample thread: work runs in the order it was posted. finish() runs
// what is queued, then ends the thread.
class RecordingSampleThread {
public:
    RecordingSampleThread()
        : m_thread([this] {
              const std::string name = std::string(kSampleThreadLabel).substr(0, kThreadNameLength);
              pthread_setname_np(pthread_self(), name.c_str());
              run();
          })
    {
    }
    ~RecordingSampleThread() { finish(); }
    RecordingSampleThread(const RecordingSampleThread&) = delete;
    RecordingSampleThread& operator=(const RecordingSampleThread&) = delete;

    void post(std::function<void()> work)
    {
        {
            const std::scoped_lock lock(m_mutex);
            if (m_finishing) return;
            m_work.push_back(std::move(work));
        }
        m_wake.notify_one();
    }

    void finish()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_finishing = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_finishing || !m_work.empty(); });
            if (m_work.empty()) return;
            std::function<void()> work = std::move(m_work.front());
            m_work.pop_front();
            lock.unlock();
            work();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_finishing = false;
    // Last: starts once the members above exist.
    std::thread m_thread;
};

void CaptureEngine::SoundTail::seen(const VideoSample& frame)
{
    const std::scoped_lock lock(m_mutex);
    m_pictureEnd = std::max(m_pictureEnd, frame.ptsNanoseconds + frame.durationNanoseconds);
}

void CaptureEngine::SoundTail::heard(bool microphone, const AudioSample& sample)
{
    if (sample.sampleRate <= 0) return;
    {
        const std::scoped_lock lock(m_mutex);
        std::int64_t& end = m_soundEnd[microphone ? 1 : 0];
        end = std::max(end, sample.ptsNanoseconds + sample.frameCount() * 1'000'000'000 / sample.sampleRate);
    }
    m_changed.notify_all();
}

bool CaptureEngine::SoundTail::waitForSoundOfLastFrame(bool systemAudio, bool microphone,
                                                       std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, patience, [&] {
        return (!systemAudio || m_soundEnd[0] >= m_pictureEnd) &&
               (!microphone || m_soundEnd[1] >= m_pictureEnd);
    });
}

CaptureEngine::CaptureEngine(Deps deps, Settings settings) : m_deps(std::move(deps)), m_settings(settings)
{
    if (!m_deps.monotonicNanoseconds)
        m_deps.monotonicNanoseconds = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    if (!m_deps.availableBytes) m_deps.availableBytes = statvfsAvailableBytes;
}

CaptureEngine::~CaptureEngine()
{
    m_lifetime.end();
    cancel();
}

std::int64_t CaptureEngine::now() const
{
    return m_deps.monotonicNanoseconds();
}

std::expected<QString, RecordingError> CaptureEngine::createTemporaryMovie(const QString& root)
{
    if (root.isEmpty()) return std::unexpected(setupFailed(QStringLiteral("no folder for temporary movies")));
    const auto folder = privateFolder(root, QString::fromLatin1(kTemporaryFolderName), LooseFolder::tighten);
    if (!folder) return std::unexpected(setupFailed(folder.error().cause.value_or(QString())));
    const QString path = uniqueFilePath(*folder, QStringLiteral("mov"));
    const int fd = createExclusively(path);
    if (fd < 0)
        return std::unexpected(
            setupFailed(systemError(QStringLiteral("cannot create the temporary movie"), errno)));
    ::close(fd);
    return path;
}

std::expected<void, RecordingError> CaptureEngine::start(const ScreenCaptureTarget& target)
{
    if (m_started) return std::unexpected(setupFailed(QStringLiteral("the engine has recorded already")));
    m_started = true;

    const auto size = m_deps.frames->contentSize(target);
    if (!size) return std::unexpected(size.error());
    const QSize pixels(RecordingGeometry::evenPixels(size->width(), target.scale),
                       RecordingGeometry::evenPixels(size->height(), target.scale));
    const bool micEnabled = m_settings.capturesMic && m_deps.microphone->isAvailable();
    // The frames are read at the setting's rate from the start; the rate then follows what the
    // machine keeps up with while it records.
    const int fps = std::max(1, m_settings.fps);
    m_framesPerSecond = fps;
    m_rate.emplace(fps, int(RecordingSettings::kLowestFPS));
    // The frames go to the encoder alone, which reads their colour and nothing else.
    ScreenStreamConfiguration frameConfiguration{.outputPixels = pixels,
                                                 .framesPerSecond = fps,
                                                 .showsCursor = m_settings.showsCursor,
                                                 .colourOnly = true};

    qCInfo(recordingLog).noquote()
        << QStringLiteral("[Tulvo] recording capture: %1x%2px @%3fps, scale %4, sourceRect %5")
               .arg(pixels.width())
               .arg(pixels.height())
               .arg(fps)
               .arg(target.scale)
               .arg(target.sourceRect ? rectText(*target.sourceRect) : QStringLiteral("full display"));

    auto path = createTemporaryMovie(m_deps.temporaryRoot);
    if (!path) return std::unexpected(path.error());
    m_moviePath = *path;
    if (const auto available = m_deps.availableBytes(QFileInfo(m_moviePath).path());
        available && *available < kFreeSpaceReserve) {
        discardMovie();
        return std::unexpected(diskFull(*available));
    }
    const QSize movie = RecordingGeometry::moviePixels(pixels);
    if (movie != pixels) {
        m_reducedPixels = movie;
        qCInfo(recordingLog).noquote()
            << QStringLiteral("[Tulvo] recording reduced to %1x%2px").arg(movie.width()).arg(movie.height());
    }
    const long long frameBytes = 4LL * pixels.width() * pixels.height();
    m_queueDepth = int(std::clamp<long long>(kQueueBytes / std::max(1LL, frameBytes), 2, kQueueDepth));
    auto writer = m_deps.makeWriter(MovieWriterSetup{.path = m_moviePath,
                                                     .pixels = movie,
                                                     .framesPerSecond = fps,
                                                     .hasSystemAudio = m_settings.capturesSystemAudio,
                                                     .hasMicrophone = micEnabled});
    if (!writer) {
        discardMovie();
        return std::unexpected(writer.error());
    }
    m_writer = std::move(*writer);
    m_samples = std::make_unique<RecordingSampleThread>();

    const auto rollBack = [this](RecordingError error) {
        stopSources(false);
        discardMovie();
        return std::unexpected(std::move(error));
    };

    if (m_settings.capturesSystemAudio) {
        auto stream = m_deps.systemAudio->start(
            [this](AudioSample sample) {
                m_soundTail.heard(false, sample);
                m_samples->post(m_lifetime.bind(
                    [this, sample = std::move(sample)]() mutable { handleAudio(std::move(sample), false); }));
            },
            lossHandler(false));
        if (!stream) return rollBack(stream.error());
        m_systemAudioStream = std::move(*stream);
    }
    if (micEnabled) {
        // A microphone that cannot be started leaves the movie without its sound; nothing else.
        auto stream = m_deps.microphone->start(
            [this](AudioSample sample) {
                m_soundTail.heard(true, sample);
                m_samples->post(m_lifetime.bind(
                    [this, sample = std::move(sample)]() mutable { handleAudio(std::move(sample), true); }));
            },
            lossHandler(true));
        if (stream) m_microphoneStream = std::move(*stream);
    }

    auto stream = m_deps.frames->start(
        target, frameConfiguration,
        [this](VideoSample sample) {
            m_soundTail.seen(sample);
            if (m_queuedFrames.fetch_add(1) >= m_queueDepth) {
                m_queuedFrames.fetch_sub(1);
                m_queueDropped.fetch_add(1 + std::max<std::int64_t>(0, sample.framesMissedBefore));
                return;
            }
            m_samples->post(m_lifetime.bind(
                [this, sample = std::move(sample)]() mutable { handleVideo(std::move(sample)); }));
        },
        [this, mainQueue = m_deps.mainQueue](const QString& reason) {
            mainQueue->async(m_lifetime, [this, reason] {
                if (onRuntimeError) onRuntimeError(reason);
            });
        });
    if (!stream) return rollBack(stream.error());
    const std::scoped_lock lock(m_streamMutex);
    m_stream = std::move(*stream);
    // A rate changed before the stream was kept here.
    if (const int rate = m_framesPerSecond.load(); rate != fps) m_stream->setFramesPerSecond(rate);
    return {};
}

void CaptureEngine::pause()
{
    if (!m_samples) return;
    const std::int64_t at = now();
    m_samples->post(m_lifetime.bind([this, at] {
        if (m_isPaused) return;
        m_isPaused = true;
        if (m_writer) m_writer->markPause(at);
    }));
}

void CaptureEngine::resume()
{
    if (!m_samples) return;
    const std::int64_t at = now();
    m_samples->post(m_lifetime.bind([this, at] {
        if (!m_isPaused) return;
        m_isPaused = false;
        if (m_writer) m_writer->markResume(at);
    }));
}

void CaptureEngine::updateSourceRect(const QRectF& sourceRect)
{
    const std::scoped_lock lock(m_streamMutex);
    if (m_stream) m_stream->setSourceRect(sourceRect);
}

void CaptureEngine::handleVideo(VideoSample sample)
{
    m_queuedFrames.fetch_sub(1);
    if (m_isPaused || !m_writer || m_cutShort) return;
    // Frames the source could not read on time are missing from the movie as surely as those the
    // queue or the writer had no room for.
    m_missedFrames += std::max<std::int64_t>(0, sample.framesMissedBefore);
    if (sample.frame.isNull()) {
        ++m_missedFrames;
        followRate(sample, false);
        return;
    }
    const VideoSample told{QImage(), sample.ptsNanoseconds, sample.durationNanoseconds,
                           sample.framesMissedBefore};
    m_writer->appendVideo(std::move(sample));
    ++m_writtenFrames;
    ++m_handedFrames;
    followRate(told, true);
    if (m_writer->hasFailed()) {
        // A full disk is told as such; any other reason comes with the writer's finish.
        checkFreeSpace();
        stopWriting(RecordingError{RecordingError::Kind::writerFailed, std::nullopt});
        return;
    }
    // About once a second.
    if (m_writtenFrames % std::max(2, m_framesPerSecond.load()) == 1) checkFreeSpace();
}

void CaptureEngine::followRate(const VideoSample& sample, bool written)
{
    if (!m_rate) return;
    const std::int64_t at = sample.ptsNanoseconds;
    const std::int64_t queueDropped = m_queueDropped.load();
    const std::int64_t writerDropped = m_writer->droppedFrames();
    const std::int64_t lost = std::max<std::int64_t>(0, sample.framesMissedBefore) + (written ? 0 : 1) +
                              (queueDropped - m_queueDroppedSeen) + (writerDropped - m_writerDroppedSeen);
    m_queueDroppedSeen = queueDropped;
    m_writerDroppedSeen = writerDropped;
    std::optional<int> decision = m_rate->turnsLost(at, lost);
    if (written) {
        // The frames not yet written: those waiting here for their turn, and those the writer was
        // given and has neither written nor dropped (the one it is encoding among them).
        const std::int64_t inWriter = m_handedFrames - m_writer->appendedFrames() - writerDropped;
        const int waiting = int(std::clamp<std::int64_t>(m_queuedFrames.load() + inWriter, 0, 1 << 20));
        if (const auto taken = m_rate->frameTaken(at, waiting)) decision = taken;
    }
    if (decision) changeRate(*decision);
}

void CaptureEngine::changeRate(int framesPerSecond)
{
    m_framesPerSecond = framesPerSecond;
    {
        const std::scoped_lock lock(m_streamMutex);
        if (m_stream) m_stream->setFramesPerSecond(framesPerSecond);
    }
    const FrameRateController::Window& window = m_rate->lastWindow();
    qCInfo(recordingLog).noquote()
        << QStringLiteral("[Tulvo] recording frame rate now %1fps of %2fps (the last second: %3 frames, "
                          "%4 turns lost, %5 waiting at most)")
               .arg(framesPerSecond)
               .arg(m_rate->setting())
               .arg(window.taken)
               .arg(window.lost)
               .arg(window.longest);
    m_deps.mainQueue->async(m_lifetime, [this, framesPerSecond] {
        if (onFrameRateChanged) onFrameRateChanged(framesPerSecond);
    });
}

void CaptureEngine::checkFreeSpace()
{
    const auto available = m_deps.availableBytes(QFileInfo(m_moviePath).path());
    if (available && *available < kFreeSpaceReserve) stopWriting(diskFull(*available));
}

void CaptureEngine::stopWriting(RecordingError reason)
{
    if (m_cutShort) return;
    m_cutShort = reason;
    qCWarning(recordingLog).noquote() << "[Tulvo] recording cut short:" << reason.description();
    m_deps.mainQueue->async(m_lifetime, [this, reason] {
        if (onRuntimeError) onRuntimeError(reason.description());
    });
}

void CaptureEngine::handleAudio(AudioSample sample, bool microphone)
{
    if (m_isPaused || !m_writer || m_cutShort || sample.samples.empty()) return;
    reportAudioLevel(sample);
    if (microphone)
        m_writer->appendMicrophone(std::move(sample));
    else
        m_writer->appendSystemAudio(std::move(sample));
}

void CaptureEngine::reportAudioLevel(const AudioSample& sample)
{
    if (!onAudioLevel) return;
    const std::optional<float> peak = peakLevel(sample);
    if (!peak) return;
    m_pendingAudioPeak = std::max(m_pendingAudioPeak, *peak);
    // The buffer's time on the recording's clock: when it was captured, not when its turn came.
    const std::int64_t at = sample.ptsNanoseconds;
    if (m_lastAudioLevelReport && at - *m_lastAudioLevelReport < kAudioLevelInterval) return;
    m_lastAudioLevelReport = at;
    const float level = m_pendingAudioPeak;
    m_pendingAudioPeak = 0;
    onAudioLevel(level);
}

RecordingAudioSource::LossHandler CaptureEngine::lossHandler(bool microphone)
{
    return [this, microphone, mainQueue = m_deps.mainQueue](const QString& reason) {
        mainQueue->async(m_lifetime, [this, microphone, reason] {
            if (onSoundLost) onSoundLost(microphone, reason);
        });
    };
}

void CaptureEngine::stopSources(bool keepingTheMovie)
{
    std::unique_ptr<ScreenFrameStream> stream;
    {
        const std::scoped_lock lock(m_streamMutex);
        stream = std::move(m_stream);
    }
    // Outside the lock: its thread's last frame may be changing the rate.
    stream.reset();
    // The sound of the last frames is still on its way from the sound server: a movie that is kept
    // waits for it a little, so that its sound runs to the end of its picture.
    if (keepingTheMovie &&
        !m_soundTail.waitForSoundOfLastFrame(m_systemAudioStream != nullptr, m_microphoneStream != nullptr,
                                             kSoundTailPatience))
        qCInfo(recordingLog).noquote()
            << "[Tulvo] recording stopped before the sound of its last frames came";
    m_systemAudioStream.reset();
    m_microphoneStream.reset();
    // Runs every sample already handed over, then ends the thread.
    m_samples.reset();
}

void CaptureEngine::discardMovie()
{
    if (m_writer) {
        m_writer->cancel();
        m_writer.reset();
    }
    if (!m_moviePath.isEmpty()) {
        QFile::remove(m_moviePath);
        m_moviePath.clear();
    }
}

std::expected<RecordedMovie, RecordingError> CaptureEngine::stop()
{
    stopSources(true);
    const RecordingError noFrames{RecordingError::Kind::noFramesCaptured, std::nullopt};
    if (!m_writer) return std::unexpected(noFrames);
    if (m_writtenFrames == 0) {
        discardMovie();
        return std::unexpected(noFrames);
    }
    std::unique_ptr<MovieWriting> writer = std::move(m_writer);
    std::optional<RecordingError> cutShort = m_cutShort;
    if (auto finished = writer->finish(); !finished) {
        // A writer that failed after writing frames leaves a movie readable up to its last complete
        // fragment: that much of the recording is kept. Nobody gets the path of a movie with nothing
        // in it: it is not left behind.
        const bool kept = finished.error().kind == RecordingError::Kind::writerFailed &&
                          writer->appendedFrames() > 0 && QFileInfo(m_moviePath).size() > 0;
        if (!kept) {
            QFile::remove(m_moviePath);
            m_moviePath.clear();
            return std::unexpected(finished.error());
        }
        // Full is full, whichever noticed first.
        if (!cutShort || cutShort->kind != RecordingError::Kind::diskFull) cutShort = finished.error();
    }
    const RecordedMovie movie{.path = m_moviePath,
                              .durationSeconds = writer->capturedDuration(),
                              .appendedFrames = writer->appendedFrames(),
                              .droppedFrames =
                                  writer->droppedFrames() + m_queueDropped.load() + m_missedFrames,
                              .cutShort = cutShort};
    m_moviePath.clear();
    qCInfo(recordingLog).noquote() << QStringLiteral("[Tulvo] recording finished: %1 frames, %2 dropped, %3s")
                                          .arg(movie.appendedFrames)
                                          .arg(movie.droppedFrames)
                                          .arg(movie.durationSeconds);
    return movie;
}

void CaptureEngine::cancel()
{
    stopSources(false);
    discardMovie();
}

} // namespace tulvo
