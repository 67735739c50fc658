#include "audiorecording/AudioWriter.h"

#include <QFile>

namespace tulvo {

std::expected<std::unique_ptr<AudioWriter>, RecordingError>
AudioWriter::create(const QString& path, AudioWriterQuality quality, bool hasMicrophone, bool hasSystemAudio,
                    const AudioMovieFileOpener& open)
{
    if (!hasMicrophone && !hasSystemAudio)
        return std::unexpected(RecordingError{RecordingError::Kind::writerSetupFailed, {}});
    const int micTrack = hasMicrophone ? 0 : -1;
    const int systemAudioTrack = hasSystemAudio ? (hasMicrophone ? 1 : 0) : -1;
    auto file = open(path, quality, int(hasMicrophone) + int(hasSystemAudio));
    if (!file) return std::unexpected(file.error());
    return std::unique_ptr<AudioWriter>(new AudioWriter(path, std::move(*file), micTrack, systemAudioTrack));
}

AudioWriter::AudioWriter(QString path, std::unique_ptr<AudioMovieFile> file, int micTrack,
                         int systemAudioTrack)
    : m_outputPath(std::move(path)), m_file(std::move(file)), m_micTrack(micTrack),
      m_systemAudioTrack(systemAudioTrack), m_clock(micTrack >= 0 ? Clock::microphone : Clock::systemAudio)
{
}

// A writer dropped without finish() or cancel() leaves no half-written file behind.
AudioWriter::~AudioWriter()
{
    cancel();
}

void AudioWriter::appendMicrophone(const AudioSample& sample)
{
    append(sample, m_micTrack, m_clock == Clock::microphone);
}

void AudioWriter::appendSystemAudio(const AudioSample& sample)
{
    append(sample, m_systemAudioTrack, m_clock == Clock::systemAudio);
}

void AudioWriter::append(const AudioSample& sample, int track, bool isClock)
{
    if (track < 0 || !m_file) return;
    if (!m_sessionStarted) {
        if (!isClock) return;
        m_file->startSession(sample.ptsNanoseconds);
        m_sessionStarted = true;
    }
    if (!m_file->append(track, sample)) {
        ++m_droppedPackets;
        return;
    }
    if (!isClock) return;
    ++m_appendedPackets;
    if (sample.sampleRate > 0) m_capturedSeconds += double(sample.frameCount()) / sample.sampleRate;
}

std::expected<void, RecordingError> AudioWriter::finish()
{
    if (!m_file) return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, {}});
    if (!m_sessionStarted || m_appendedPackets == 0) {
        cancel();
        return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, {}});
    }
    auto file = std::move(m_file);
    return file->finish();
}

void AudioWriter::cancel()
{
    if (auto file = std::move(m_file)) file->cancel();
}

} // namespace tulvo
