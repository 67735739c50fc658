// The waveform of a recording as its levels come in: plain arithmetic, so that the recorder can keep
// one without the media decoders.

#include "media/AudioWaveform.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

WaveformAccumulator::WaveformAccumulator(int capacity) : m_capacity(std::max(capacity, 2)) {}

void WaveformAccumulator::add(float level)
{
    const float clamped = std::isnan(level) ? 1.0f : std::clamp(level, 0.0f, 1.0f);
    m_pendingPeak = std::max(m_pendingPeak, clamped);
    if (++m_pendingCount < m_reportsPerBucket) return;
    m_buckets.push_back(m_pendingPeak);
    m_pendingPeak = 0;
    m_pendingCount = 0;
    if (static_cast<int>(m_buckets.size()) < m_capacity) return;
    // Neighbouring pairs become one bar; an odd last bar is carried over alone.
    std::size_t merged = 0;
    for (std::size_t index = 0; index < m_buckets.size(); index += 2) {
        const float right = index + 1 < m_buckets.size() ? m_buckets[index + 1] : 0.0f;
        m_buckets[merged++] = std::max(m_buckets[index], right);
    }
    m_buckets.resize(merged);
    m_reportsPerBucket *= 2;
}

std::vector<float> WaveformAccumulator::samples() const
{
    std::vector<float> values = m_buckets;
    if (m_pendingCount > 0) values.push_back(m_pendingPeak);
    return values;
}

bool WaveformAccumulator::isSilent() const
{
    const std::vector<float> values = samples();
    return !values.empty() &&
           std::all_of(values.begin(), values.end(), [](float value) { return value <= silenceLevel; });
}

} // namespace tulvo
