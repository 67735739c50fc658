// What handing a screen recording's frame on costs the X11 frame thread, per frame, once the server
// has written it into shared memory: converting it into a picture of its own (a copy of every line,
// the way every pixel layout can take) against a picture made over the segment itself (only the
// unused byte of each pixel is set), which is what a display already laid out as 32-bit BGRX gets,
// and against one made over the segment as it stands, for the encoder alone (nothing is written).
// Heap buffers stand in for the segments, so no X server is needed. Sizes: 1080p, 1440p and 8K.

#include "platform/x11/XcbImageConversion.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <vector>

namespace {

tulvo::xcb_support::PixelLayout bgrx()
{
    tulvo::xcb_support::PixelLayout layout;
    layout.depth = 24;
    layout.bitsPerPixel = 32;
    layout.scanlinePad = 32;
    layout.redMask = 0xff0000;
    layout.greenMask = 0xff00;
    layout.blueMask = 0xff;
    return layout;
}

std::vector<std::uint8_t> segment(int width, int height)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 31);
    return bytes;
}

void setSize(benchmark::State& state, int width, int height)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * width * height * 4);
    state.counters["frame_MB"] = double(width) * height * 4 / (1024.0 * 1024.0);
}

void BM_ConvertedCopy(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const auto layout = bgrx();
    const auto data = segment(width, height);
    // The frame a writer still holds is never written into again, so every frame is a new picture.
    for (auto _ : state) {
        QImage image;
        const bool made =
            tulvo::xcb_support::convertZPixmap(data.data(), data.size(), width, height, layout, image);
        benchmark::DoNotOptimize(made);
        benchmark::DoNotOptimize(image.constBits());
    }
    setSize(state, width, height);
}

void BM_OverTheSegment(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const auto layout = bgrx();
    auto data = segment(width, height);
    const auto unusedByte = state.range(2) != 0 ? tulvo::xcb_support::UnusedByte::leftAsRead
                                                : tulvo::xcb_support::UnusedByte::madeOpaque;
    for (auto _ : state) {
        QImage image = tulvo::xcb_support::imageOverZPixmap(data.data(), data.size(), width, height, layout,
                                                            nullptr, nullptr, unusedByte);
        benchmark::DoNotOptimize(image.constBits());
    }
    setSize(state, width, height);
}

} // namespace

BENCHMARK(BM_ConvertedCopy)
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Args({7680, 4320})
    ->Unit(benchmark::kMillisecond);
// The third argument: 1 leaves the unused byte as read (the screen recording's frames).
BENCHMARK(BM_OverTheSegment)
    ->Args({1920, 1080, 0})
    ->Args({2560, 1440, 0})
    ->Args({7680, 4320, 0})
    ->Args({7680, 4320, 1})
    ->Unit(benchmark::kMillisecond);
