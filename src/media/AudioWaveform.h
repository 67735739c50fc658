#pragma once

// The peak waveform of an audio file, as the audio preview draws it: at most 240 values in 0...1,
// oldest first, covering at most the first 600 seconds of the file's first audio track.
//
// The decoded sound is mixed down to one channel and cut into buffers of 32 ms (256 samples at
// 8,000 samples a second, whatever the file's own rate). Each buffer gives its peak level (the
// largest absolute sample, at most 1); the peaks are gathered into buckets, one buffer per bucket at
// first, and whenever 240 buckets are full neighbouring pairs are merged into their maximum and a
// bucket holds twice as many buffers from then on. So the memory held is the same for a second of
// sound and for ten minutes of it.
//
// The loader is stateless and runs on any thread; the caller runs it away from the main thread and
// stops it through the cancellation check, which is asked before the file is opened, while it is
// read and after every buffer.

#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// Level reports of any number folded into at most `capacity` bars: each bar is the peak of a group
// of reports, and whenever `capacity` bars are finished neighbouring pairs are merged into their peak
// and a bar holds twice as many reports from then on, so the whole stream stays visible however long
// it runs. With a capacity of 240 the finished bars alternate between 120 and 239. A plain value,
// used on one thread.
class WaveformAccumulator {
public:
    static constexpr int defaultCapacity = 240;
    // The loudest a silent bar is.
    static constexpr float silenceLevel = 0.001f;

    // A capacity below 2 becomes 2.
    explicit WaveformAccumulator(int capacity = defaultCapacity);

    int capacity() const { return m_capacity; }
    // How many reports one finished bar holds now (1 at first, doubled at each fold).
    int reportsPerBucket() const { return m_reportsPerBucket; }

    // One level report, clamped to 0...1 (not-a-number counts as 1).
    void add(float level);
    // The finished bars, oldest first, followed by the unfinished bar's peak when it holds a report.
    std::vector<float> samples() const;
    bool isEmpty() const { return m_buckets.empty() && m_pendingCount == 0; }
    // Some bars, every one at most 0.001.
    bool isSilent() const;

    bool operator==(const WaveformAccumulator&) const = default;

private:
    int m_capacity;
    std::vector<float> m_buckets;
    int m_reportsPerBucket = 1;
    float m_pendingPeak = 0;
    int m_pendingCount = 0;
};

enum class WaveformError {
    // The cancellation check said so.
    cancelled,
    // Not a file the decoders read (or not a regular file at all), or decoding ran out of time.
    unreadable,
};

class AudioWaveformLoader {
public:
    AudioWaveformLoader() = delete;

    // Bars of a file's waveform.
    static constexpr int barCount = WaveformAccumulator::defaultCapacity;
    // Seconds of sound read at most.
    static constexpr double maximumDuration = 600;
    // The rate the buffers are measured in, and how many samples at that rate one buffer holds.
    static constexpr int analysisSampleRate = 8000;
    static constexpr int analysisBufferSamples = 256;
    // A file that has not been read to its end (or to the 600 seconds) after this long gives up.
    static constexpr double deadlineSeconds = 60;

    // Answers true once the caller no longer wants the result; called on the loading thread.
    using CancellationCheck = std::function<bool()>;

    // The peaks of the file's first audio track; none when the file has no audio track it can
    // decode.
    static std::expected<std::optional<std::vector<float>>, WaveformError>
    waveform(const QString& path, const CancellationCheck& isCancelled = {});
};

} // namespace tulvo
