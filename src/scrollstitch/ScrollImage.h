#pragma once

// The plain image buffer that scrolling capture works on: frames from the frame grabber, the strips
// of the stitched document and the transposed frames of sideways scrolling. Pixels are 8 bits per
// component, 4 bytes per pixel, alpha premultiplied, in one of two byte orders: B, G, R, A (what X11
// delivers on little-endian machines) or R, G, B, A (what the stitched document and the PNG stream
// use). Rows run top down, `bytesPerRow` apart (at least 4 x width; the grabber may pad them).
//
// An image is immutable once made and is shared as ScrollImageRef, so copying a stitcher's state
// copies pointers, not pixels. Its address is its identity (the full-gray cache keys on it).

#include <cstdint>
#include <memory>
#include <vector>

namespace tulvo {

enum class ScrollPixelOrder { bgra, rgba };

struct ScrollImage {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bytesPerRow = 0;
    ScrollPixelOrder order = ScrollPixelOrder::rgba;
    std::vector<std::uint8_t> bytes;

    // Width x height pixels of zero (transparent black), rows packed (bytesPerRow = 4 x width).
    // Negative sizes give an empty image.
    static ScrollImage blank(std::int64_t width, std::int64_t height, ScrollPixelOrder order);

    // Positive size, rows at least 4 x width bytes long and `bytes` holding height x bytesPerRow. The
    // matching code gives nothing for an image that fails this.
    bool isValid() const;

    const std::uint8_t* row(std::int64_t y) const { return bytes.data() + y * bytesPerRow; }
    std::uint8_t* row(std::int64_t y) { return bytes.data() + y * bytesPerRow; }
};

using ScrollImageRef = std::shared_ptr<const ScrollImage>;

} // namespace tulvo
