#include "scrollstitch/ScrollTranspose.h"

#include <algorithm>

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
    for (std::int64_t y0 = 0; y0 < image.height; y0 += kTile) {
        const std::int64_t y1 = std::min(y0 + kTile, image.height);
        for (std::int64_t x0 = 0; x0 < image.width; x0 += kTile) {
            const std::int64_t x1 = std::min(x0 + kTile, image.width);
            for (std::int64_t x = x0; x < x1; ++x) {
                std::uint8_t* dst = out->row(x);
                for (std::int64_t y = y0; y < y1; ++y) {
                    const std::uint8_t* p = image.row(y) + 4 * x;
                    std::uint8_t* q = dst + 4 * y;
                    q[0] = swapRedBlue ? p[2] : p[0];
                    q[1] = p[1];
                    q[2] = swapRedBlue ? p[0] : p[2];
                    q[3] = p[3];
                }
            }
        }
    }
    return out;
}

} // namespace tulvo::ScrollTranspose
