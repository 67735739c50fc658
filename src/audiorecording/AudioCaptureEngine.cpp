#include "audiorecording/AudioCaptureEngine.h"

#include "recordingtypes/PeakLevel.h"

#include <algorithm>
#include <chrono>

namespace tulvo {

namespace {
constexpr std::int64_t kLevelReportIntervalNs = 50'000'000; // 0.05 s: at most 20 reports a second

std::int64_t monotonicNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

AudioCaptureEngine::AudioCaptureEngine(Deps deps)
    : m_deps(std::move(deps)), m_sampleQueue(m_deps.executor, "app.tulvo.audio.samples")
{
    if (!m_deps.now) m_deps.now = monotonicNow;
}

AudioCaptureEngine::~AudioCaptureEngine()
{
    cancel();
}

bool AudioCaptureEngine::prepareMicrophone(AudioInputs& inputs)
{
    return !inputs.microphones().empty();
}

std::vector<AudioInputDevice> AudioCaptureEngine::availableMicrophones(AudioInputs& inputs)
{
    return inputs.microphones();
}

double AudioCaptureEngine::capturedDuration()
{
    double seconds = 0;
    m_sampleQueue.sync([&] { seconds = m_writer ? m_writer->capturedDuration() : 0; });
    return seconds;
}

std::expected<void, RecordingError> AudioCaptureEngine::start(const QString& path, AudioWriterQuality quality,
                                                              bool microphone, bool systemAudio,
                                                              const std::optional<QString>& inputDeviceID)
{
    const bool micGranted = microphone && prepareMicrophone(*m_deps.inputs);
    auto writer = AudioWriter::create(path, quality, micGranted, systemAudio, m_deps.openFile);
    if (!writer) return std::unexpected(writer.error());
    m_sampleQueue.sync([&] {
        m_writer = std::move(*writer);
        m_isPaused = false;
        m_pendingPeak = 0;
        m_lastLevelReport.reset();
    });
    m_capturesSystemAudio = systemAudio;

    if (micGranted)
        m_micCapture = m_deps.inputs->captureMicrophone(inputDeviceID, handlerFor(Source::microphone), {});
    std::optional<RecordingError> systemAudioError;
    if (systemAudio) {
        auto capture = m_deps.inputs->captureSystemAudio(handlerFor(Source::systemAudio), {});
        if (capture)
            m_systemAudioCapture = std::move(*capture);
        else
            systemAudioError = capture.error();
    }
    if (m_micCapture || m_systemAudioCapture) return {};

    // Nothing is capturing: undo every step before answering, so no file is left and no source runs.
    teardown();
    m_sampleQueue.sync([&] {
        if (m_writer) m_writer->cancel();
        m_writer.reset();
    });
    if (systemAudioError && !micGranted) return std::unexpected(*systemAudioError);
    return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, {}});
}

AudioInputs::SampleHandler AudioCaptureEngine::handlerFor(Source source)
{
    return m_lifetime.bind([this, source](AudioSample sample) {
        m_sampleQueue.async(m_lifetime,
                            [this, source, sample = std::move(sample)] { didOutput(source, sample); });
    });
}

void AudioCaptureEngine::didOutput(Source source, const AudioSample& sample)
{
    if (m_isPaused) return;
    if (m_writer) {
        if (source == Source::microphone)
            m_writer->appendMicrophone(sample);
        else
            m_writer->appendSystemAudio(sample);
    }
    reportLevel(sample);
}

void AudioCaptureEngine::reportLevel(const AudioSample& sample)
{
    if (!onAudioLevel) return;
    const auto peak = peakLevel(sample);
    if (!peak) return;
    m_pendingPeak = std::max(m_pendingPeak, *peak);
    const std::int64_t now = m_deps.now();
    if (m_lastLevelReport && now - *m_lastLevelReport < kLevelReportIntervalNs) return;
    m_lastLevelReport = now;
    const float level = m_pendingPeak;
    m_pendingPeak = 0;
    onAudioLevel(level);
}

void AudioCaptureEngine::pause()
{
    m_sampleQueue.async(m_lifetime, [this] { m_isPaused = true; });
}

void AudioCaptureEngine::resume()
{
    m_sampleQueue.async(m_lifetime, [this] { m_isPaused = false; });
}

void AudioCaptureEngine::teardown()
{
    m_systemAudioCapture.reset();
    m_micCapture.reset();
    // Drain: every buffer queued before has been handled, and no source posts any more.
    m_sampleQueue.sync([] {});
}

std::expected<QString, RecordingError> AudioCaptureEngine::stop()
{
    teardown();
    std::unique_ptr<AudioWriter> writer;
    m_sampleQueue.sync([&] { writer = std::move(m_writer); });
    if (!writer) return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, {}});
    if (auto finished = writer->finish(); !finished) return std::unexpected(finished.error());
    return writer->outputPath();
}

void AudioCaptureEngine::cancel()
{
    teardown();
    std::unique_ptr<AudioWriter> writer;
    m_sampleQueue.sync([&] { writer = std::move(m_writer); });
    if (writer) writer->cancel();
}

} // namespace tulvo
