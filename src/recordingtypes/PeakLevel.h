#pragma once

// The level meter of the recorders: the peak of one audio buffer, 0 to 1.

#include "recordingtypes/MediaSamples.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tulvo {

// The largest absolute value among every fourth sample (indices 0, 4, 8, ...) capped at 1.0; none for
// an empty buffer.
std::optional<float> peakLevel(std::span<const float> samples);
// The same for 16-bit signed samples, each divided by 32768.
std::optional<float> peakLevel(std::span<const std::int16_t> samples);
std::optional<float> peakLevel(const AudioSample& sample);

} // namespace tulvo
