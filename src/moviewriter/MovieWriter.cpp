#include "moviewriter/MovieWriter.h"

#include <algorithm>

namespace tulvo {

namespace {
constexpr double bitsPerPixelPerFrame = 0.2;
constexpr double minimumBitrate = 3'000'000;
constexpr double maximumBitrate = 60'000'000;
} // namespace

std::int64_t MovieWriter::bitrate(int width, int height, int fps)
{
    const double bits =
        static_cast<double>(fps) * (static_cast<double>(height) * width) * bitsPerPixelPerFrame;
    if (bits <= minimumBitrate) return static_cast<std::int64_t>(minimumBitrate);
    return static_cast<std::int64_t>(std::min(bits, maximumBitrate));
}

} // namespace tulvo
