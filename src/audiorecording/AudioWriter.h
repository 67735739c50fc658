#pragma once

// Writes the raw file of an audio-only recording: one AAC track per source (microphone, system
// audio). The clock source (the microphone when there is one) starts the file's timeline with its
// first buffer; buffers of the other source that come earlier are dropped. Counts the clock source's
// appended buffers and the sound they hold. Not thread-safe: the engine calls it from its one
// sample queue.

#include "audiorecording/AudioMovieFile.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

namespace tulvo {

class AudioWriter {
public:
    enum class Clock { microphone, systemAudio };

    static std::expected<std::unique_ptr<AudioWriter>, RecordingError>
    create(const QString& path, AudioWriterQuality quality, bool hasMicrophone, bool hasSystemAudio,
           const AudioMovieFileOpener& open);
    ~AudioWriter();

    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    void appendMicrophone(const AudioSample& sample);
    void appendSystemAudio(const AudioSample& sample);

    // Closes the file. With no clock buffer appended the file is deleted and the answer is
    // noAudioCaptured.
    std::expected<void, RecordingError> finish();
    // Abandons the file and deletes it.
    void cancel();

    Clock clock() const { return m_clock; }
    bool hasMicrophone() const { return m_micTrack >= 0; }
    bool hasSystemAudio() const { return m_systemAudioTrack >= 0; }
    bool needsDownmix() const { return hasMicrophone() && hasSystemAudio(); }
    std::int64_t appendedPackets() const { return m_appendedPackets; }
    std::int64_t droppedPackets() const { return m_droppedPackets; }
    // The sound of the clock source's appended buffers: each buffer's frames over its own rate.
    double capturedDuration() const { return m_capturedSeconds; }
    const QString& outputPath() const { return m_outputPath; }

private:
    AudioWriter(QString path, std::unique_ptr<AudioMovieFile> file, int micTrack, int systemAudioTrack);
    void append(const AudioSample& sample, int track, bool isClock);

    QString m_outputPath;
    std::unique_ptr<AudioMovieFile> m_file; // null once finished or cancelled
    int m_micTrack = -1;
    int m_systemAudioTrack = -1;
    Clock m_clock = Clock::microphone;
    bool m_sessionStarted = false;
    std::int64_t m_appendedPackets = 0;
    std::int64_t m_droppedPackets = 0;
    double m_capturedSeconds = 0;
};

} // namespace tulvo
