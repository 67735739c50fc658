#include "scrollstitch/ScrollTranspose.h"

#include <algorithm>
#include <cstring>

namespace tulvo::ScrollTranspose {

namespace {

// Square tiles keep both the rows read and the rows written in the cache.
constexpr std::int64_t kTile = 32;

} // namespace

ScrollImageRef transposed(const ScrollImage& image)
{
    if (!image.isValid()) return nullptr;
    auto out =
        std::make_shared<ScrollImage>(ScrollImage::blank(image.height, image.width, ScrollPixelOrder::rgba));
    const bool swapRedBlue = image.order == ScrollPixelOrder::bgra;
    // Locals, not members: byte stores may alias anything, so members would be reloaded per pixel.
    const std::uint8_t* source = image.bytes.data();
    const std::int64_t sourceStride = image.bytesPerRow;
    std::uint8_t* target = out->bytes.data();
    const std::int64_t targetStride = out->bytesPerRow;
    const std::int64_t width = image.width;
    const std::int64_t height = image.height;
    for (std::int64_t y0 = 0; y0 < height; y0 += kTile) {
        const std::int64_t y1 = std::min(y0 + kTile, height);
        for (std::int64_t x0 = 0; x0 < width; x0 += kTile) {
            const std::int64_t x1 = std::min(x0 + kTile, width);
            for (std::int64_t x = x0; x < x1; ++x) {
                std::uint8_t* dst = target + x * targetStride;
                for (std::int64_t y = y0; y < y1; ++y) {
                    std::uint32_t pixel;
                    std::memcpy(&pixel, source + y * sourceStride + 4 * x, 4);
                    // Bytes 0 and 2 (blue and red) trade places; green and alpha stay.
                    if (swapRedBlue)
                        pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
                    std::memcpy(dst + 4 * y, &pixel, 4);
                }
            }
        }
    }
    return out;
}

} // namespace tulvo::ScrollTranspose
