#include "scrollstitch/ScrollImage.h"

namespace tulvo {

ScrollImage ScrollImage::blank(std::int64_t width, std::int64_t height, ScrollPixelOrder order)
{
    ScrollImage image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.bytesPerRow = 4 * width;
    image.order = order;
    image.bytes.assign(static_cast<std::size_t>(image.bytesPerRow * height), 0);
    return image;
}

bool ScrollImage::isValid() const
{
    // The size limits keep 4 x width and height x bytesPerRow far from overflowing.
    constexpr std::int64_t kMaxSide = std::int64_t{1} << 24;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || bytesPerRow < 4 * width ||
        bytesPerRow > 8 * kMaxSide)
        return false;
    return bytes.size() >= static_cast<std::uint64_t>(bytesPerRow) * static_cast<std::uint64_t>(height);
}

} // namespace tulvo
