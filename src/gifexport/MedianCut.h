#pragma once

// A palette of at most a given number of colours from sampled pixels, by median cut. Colours are
// packed as 0x00RRGGBB.

#include <cstdint>
#include <span>
#include <vector>

namespace tulvo::MedianCut {

// The palette of `samples` with at most `maxColors` entries, sorted ascending by packed value. With
// no more distinct samples than `maxColors` those samples themselves (without averaging); otherwise
// exactly `maxColors` box means, duplicates kept.
std::vector<uint32_t> palette(std::span<const uint32_t> samples, int maxColors);

} // namespace tulvo::MedianCut
