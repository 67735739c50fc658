#pragma once

// The image operations the stitched document is made of: cutting whole rows out of a frame into a
// strip of its own, and drawing strips into a window of document rows or into a (scaled) output
// image. Every operation gives nothing rather than failing.

#include "scrollstitch/ScrollImage.h"

#include <cstdint>
#include <vector>

namespace tulvo::ScrollDocument {

// Rows from..<to of the image, full width, copied into their own packed buffer in the image's byte
// order; nothing when the image is missing or invalid or the range is empty or leaves the image.
ScrollImageRef rowsOf(const ScrollImageRef& image, std::int64_t from, std::int64_t to);

// One strip placed in a window: its top lands on row `top` of the window (negative: above it).
struct Placed {
    ScrollImageRef image;
    std::int64_t top = 0;
};

// A transparent width x height image in the given byte order with the strips drawn in order (later
// over earlier), each at full size and clipped to the window; nothing for a non-positive size.
ScrollImageRef drawn(std::int64_t width, std::int64_t height, ScrollPixelOrder order,
                     const std::vector<Placed>& strips);

// The pieces stacked top to bottom, each stretched to `width` columns and its own given height
// (nearest pixel: a cheap scaling for previews), in R, G, B, A order. `heights` runs parallel to
// `pieces`; nothing when the sizes are not positive or a piece is invalid.
ScrollImageRef stacked(const std::vector<ScrollImageRef>& pieces, const std::vector<std::int64_t>& heights,
                       std::int64_t width);

} // namespace tulvo::ScrollDocument
