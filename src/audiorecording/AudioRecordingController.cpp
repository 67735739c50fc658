#include "audiorecording/AudioRecordingController.h"

#include "audiorecording/AudioDiscardAsking.h"
#include "audiorecording/AudioRecordingSettings.h"
#include "capture/CaptureFileSettings.h"
#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "recordingtargets/RecordingDestination.h"
#include "recordingtypes/RecordingFiles.h"
#include "settings/SettingsService.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QDir>
#include <QTimeZone>

#include <cmath>
#include <utility>

namespace tulvo {

namespace {
Q_LOGGING_CATEGORY(audioControllerLog, "tulvo.audio.recording")

constexpr char kRawExtension[] = "mov";
constexpr char kDeliveredExtension[] = "m4a";
constexpr double kSecondsPerMinute = 60;

QDateTime dateAt(TimePoint seconds)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), QTimeZone::utc());
}

// The finished recording's raw file made into the delivered one, named `fileName`, in the save folder
// of `bookmark`; its path, or what went wrong. Blocking; any thread.
std::expected<QString, QString> finalizeIntoSaveFolder(const CaptureSaveFolder& folder,
                                                       const std::optional<QByteArray>& bookmark,
                                                       const QString& fileName,
                                                       const AudioRecordingController::Finalize& finalize,
                                                       const QString& raw, std::optional<QByteArray>& renewed)
{
    auto access = folder.beginAccess(bookmark);
    if (!access) return std::unexpected(access.error().description());
    auto finished = finalize(raw, QDir(access->url.toLocalFile()).filePath(fileName));
    if (access->stop) access->stop();
    renewed = access->renewedBookmark;
    if (!finished) return std::unexpected(finished.error().description());
    return *finished;
}
} // namespace

// What the serial queue knows of one recording. Touched only by the queue's items.
struct AudioRecordingController::Run {
    // The engine's start succeeded; a recording whose start failed has nothing to stop or cancel,
    // and its failure has been reported already.
    bool started = false;
};

AudioRecordingController::AudioRecordingController(Deps deps)
    : m_deps(std::move(deps)), m_control(m_deps.executor, "app.tulvo.audio.control")
{
}

AudioRecordingController::~AudioRecordingController()
{
    m_lifetime.end();
    m_nextTick.cancel();
    if (m_state == State::idle || !m_engine) return;
    // The program is ending with a recording under way: it is finished and saved as a stop would,
    // here and now (the queue's last items run before the queue goes), never thrown away.
    const std::optional<QByteArray> bookmark = saveFolderBookmark();
    m_control.async([engine = std::exchange(m_engine, nullptr), run = std::exchange(m_run, nullptr), bookmark,
                     fileName = deliveredFileName(), folder = m_deps.saveFolder, finalize = m_deps.finalize] {
        if (!run->started) return;
        auto raw = engine->stop();
        if (!raw) {
            qCWarning(audioControllerLog).noquote()
                << "[Tulvo] audio recording lost at quit:" << raw.error().description();
            return;
        }
        std::optional<QByteArray> renewed;
        const auto delivered = finalizeIntoSaveFolder(folder, bookmark, fileName, finalize, *raw, renewed);
        if (delivered)
            qCInfo(audioControllerLog).noquote() << "[Tulvo] audio recording saved at quit:" << *delivered;
        else
            qCWarning(audioControllerLog).noquote()
                << "[Tulvo] audio recording not saved at quit, kept at" << *raw << ":" << delivered.error();
    });
}

std::optional<QByteArray> AudioRecordingController::saveFolderBookmark() const
{
    // The folder choice is read on the main thread.
    m_deps.saveFolder.migrateLegacyPathIfNeeded(m_deps.settings);
    return m_deps.settings.current<CaptureFileSettings>().saveFolderBookmark;
}

QString AudioRecordingController::deliveredFileName() const
{
    return RecordingDestination::audioFileName(dateAt(m_deps.clock->now()),
                                               QString::fromLatin1(kDeliveredExtension),
                                               QTimeZone::systemTimeZone());
}

void AudioRecordingController::setState(State state)
{
    if (m_state == state) return;
    m_state = state;
    if (m_listener) m_listener->recorderChanged(state);
}

double AudioRecordingController::elapsed() const
{
    return m_engine ? m_engine->capturedDuration() : 0;
}

void AudioRecordingController::startRecording()
{
    if (m_state != State::idle) return;
    const AudioRecordingSettings& settings = m_deps.settings.current<AudioRecordingSettings>();
    m_maxSeconds = settings.maxMinutes >= 1 ? double(settings.maxMinutes) * kSecondsPerMinute : 0;
    m_waveform = WaveformAccumulator(waveformCapacity);
    m_lastFinished.reset();

    std::shared_ptr<AudioRecordingEngine> engine = m_deps.makeEngine();
    engine->onAudioLevel = onMainThread<float>(m_deps.mainQueue, m_lifetime, [this](float level) {
        m_waveform.add(level);
        if (m_listener) m_listener->recorderHeard(level);
    });
    m_engine = engine;
    m_run = std::make_shared<Run>();
    const std::uint64_t recording = ++m_recording;

    // Queued before anyone hears of the recording, so that a stop from the state callback comes after it.
    const AudioWriterQuality quality = writerQuality(settings.quality);
    const bool systemAudio = settings.capturesSystemAudio;
    const std::optional<QString> device = settings.inputDeviceID;
    auto failed =
        m_lifetime.bind([this, recording](const RecordingError& error) { didFailToStart(recording, error); });
    m_control.async(
        [engine, run = m_run, quality, systemAudio, device, failed, mainQueue = m_deps.mainQueue] {
            auto started = [&]() -> std::expected<void, RecordingError> {
                auto folder = privateTemporaryFolder();
                if (!folder) return std::unexpected(folder.error());
                return engine->start(uniqueFilePath(*folder, QString::fromLatin1(kRawExtension)), quality,
                                     /*microphone=*/true, systemAudio, device);
            }();
            run->started = started.has_value();
            if (!started) mainQueue->async([failed, error = started.error()]() mutable { failed(error); });
        });

    setState(State::recording);
    if (m_state == State::recording && recording == m_recording) startTicker();
}

void AudioRecordingController::didFailToStart(std::uint64_t recording, const RecordingError& error)
{
    // A late failure of an earlier recording leaves the current one running.
    if (recording == m_recording && m_engine) {
        stopTicker();
        releaseEngine();
        setState(State::idle);
    }
    if (m_listener) m_listener->recorderFailed(error.description());
}

void AudioRecordingController::releaseEngine()
{
    m_run.reset();
    if (m_engine) m_control.async([engine = std::exchange(m_engine, nullptr)] {});
}

void AudioRecordingController::startTicker()
{
    stopTicker();
    m_ticking = true;
    m_nextTick = m_deps.mainQueue->after(tickInterval, m_lifetime, [this] { tick(); });
    if (m_listener) m_listener->recorderTicked(elapsed());
}

void AudioRecordingController::stopTicker()
{
    m_nextTick.cancel();
    m_nextTick = {};
    m_ticking = false;
}

void AudioRecordingController::tick()
{
    if (!m_ticking) return;
    m_nextTick = m_deps.mainQueue->after(tickInterval, m_lifetime, [this] { tick(); });
    const double seconds = elapsed();
    if (m_listener) m_listener->recorderTicked(seconds);
    // Judged on written sound, so a recording may run up to one interval past its limit.
    if (m_ticking && m_maxSeconds > 0 && seconds >= m_maxSeconds) stop(Ending::keep);
}

void AudioRecordingController::togglePause()
{
    switch (m_state) {
    case State::idle: return;
    case State::recording:
        m_control.async([engine = m_engine, run = m_run] {
            if (run->started) engine->pause();
        });
        stopTicker();
        setState(State::paused);
        return;
    case State::paused:
        m_control.async([engine = m_engine, run = m_run] {
            if (run->started) engine->resume();
        });
        startTicker();
        setState(State::recording);
        return;
    }
}

void AudioRecordingController::stop(Ending ending)
{
    if (m_state == State::idle || !m_engine) return;
    stopTicker();
    // Taken before the engine stops: the delivered file's length and waveform.
    const double duration = m_engine->capturedDuration();
    std::vector<float> waveform = m_waveform.samples();
    std::shared_ptr<AudioRecordingEngine> engine = std::exchange(m_engine, nullptr);
    std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    // Idle before anyone hears of it, so the state callback may start the next recording at once.
    setState(State::idle);

    if (ending == Ending::discard) {
        m_control.async([engine, run] {
            if (run->started) engine->cancel();
        });
        return;
    }

    // A renewed bookmark is kept back on the main thread too.
    const std::optional<QByteArray> bookmark = saveFolderBookmark();
    const QString fileName = deliveredFileName();
    auto delivered = m_lifetime.bind(
        [this, bookmark, waveform = std::move(waveform),
         duration](const std::expected<QString, QString>& result, const std::optional<QByteArray>& renewed) {
            if (renewed && bookmark) CaptureSaveFolder::keepRenewed(*bookmark, *renewed, m_deps.settings);
            didDeliver(result, waveform, duration);
        });
    using Delivered = std::expected<QString, QString>;
    auto report = [mainQueue = m_deps.mainQueue, delivered](Delivered result,
                                                            std::optional<QByteArray> renewed = {}) {
        mainQueue->async([delivered, result = std::move(result), renewed = std::move(renewed)]() mutable {
            delivered(result, renewed);
        });
    };
    m_control.async([engine, run, report, bookmark, fileName, executor = &m_deps.executor,
                     folder = m_deps.saveFolder, finalize = m_deps.finalize] {
        if (!run->started) return;
        auto raw = engine->stop();
        if (!raw) {
            report(std::unexpected(raw.error().description()));
            return;
        }
        // Beside the queue, so that the next recording's engine need not wait for the file.
        executor->post([report, bookmark, fileName, folder, finalize, raw = *raw] {
            std::optional<QByteArray> renewed;
            auto delivered = finalizeIntoSaveFolder(folder, bookmark, fileName, finalize, raw, renewed);
            report(std::move(delivered), std::move(renewed));
        });
    });
}

void AudioRecordingController::didDeliver(const std::expected<QString, QString>& delivered,
                                          const std::vector<float>& waveform, double duration)
{
    if (!delivered) {
        if (m_listener) m_listener->recorderFailed(delivered.error());
        return;
    }
    const QUrl url = QUrl::fromLocalFile(*delivered);
    m_lastFinished = CaptureCardFinishedAudio{url, waveform, duration};
    if (m_listener) m_listener->recorderFinished(url);
}

void AudioRecordingController::confirmDiscard(std::function<void(bool discarded)> answered)
{
    if (m_state == State::idle) return;
    if (m_state == State::recording) togglePause();
    const std::uint64_t recording = m_recording;
    m_deps.discardAsker.ask(
        m_lifetime.bind([this, recording, answered = std::move(answered)](bool confirmed) {
            // The answer is about the recording that was asked about, never a later one.
            const bool same = recording == m_recording && m_state != State::idle;
            if (confirmed && same) {
                stop(Ending::discard);
                if (answered) answered(true);
                return;
            }
            if (same && m_state == State::paused) togglePause();
            if (answered) answered(false);
        }));
}

} // namespace tulvo
