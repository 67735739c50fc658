#include "recordingtypes/PeakLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tulvo {

namespace {
template <typename T, typename Scale>
std::optional<float> everyFourth(std::span<const T> samples, Scale scale)
{
    if (samples.empty()) return std::nullopt;
    float peak = 0;
    for (std::size_t i = 0; i < samples.size(); i += 4)
        peak = std::max(peak, scale(samples[i]));
    return std::min(peak, 1.0f);
}
} // namespace

std::optional<float> peakLevel(std::span<const float> samples)
{
    return everyFourth(samples, [](float value) { return std::isnan(value) ? 0.0f : std::fabs(value); });
}

std::optional<float> peakLevel(std::span<const std::int16_t> samples)
{
    return everyFourth(samples, [](std::int16_t value) { return std::abs(int(value)) / 32768.0f; });
}

std::optional<float> peakLevel(const AudioSample& sample)
{
    return peakLevel(std::span<const float>(sample.samples));
}

} // namespace tulvo
