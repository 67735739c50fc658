// The live preview of a scrolling capture costs one small scaled draw per stitched frame and one
// thumbnail at most ten times a second, whatever the capture's length. Goal: an append well under a
// millisecond of the 33 ms a frame may take at 30 frames a second (the stitcher needs the rest), and
// a thumbnail of the full 9000-row preview under 5 ms.

#include "scrollcapture/ScrollPreviewBuffer.h"
#include "scrollstitch/ScrollImage.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A stitcher's slice as the grabber delivers it: BGRA rows of varied pixels.
tulvo::ScrollImage slice(std::int64_t width, std::int64_t rows)
{
    tulvo::ScrollImage image = tulvo::ScrollImage::blank(width, rows, tulvo::ScrollPixelOrder::bgra);
    for (std::int64_t y = 0; y < rows; ++y) {
        std::uint8_t* row = image.row(y);
        for (std::int64_t x = 0; x < width; ++x) {
            row[x * 4] = std::uint8_t(x * 7 + y);
            row[x * 4 + 1] = std::uint8_t(x ^ y);
            row[x * 4 + 2] = std::uint8_t(y * 3);
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

// Appends a slice of 0.4 viewport (the frame height is 5/8 of its width) per iteration; the preview
// starts over when it is full, so every iteration draws.
void appendSlice(benchmark::State& state)
{
    const std::int64_t width = state.range(0);
    const tulvo::ScrollImage rows = slice(width, width * 5 / 8 * 2 / 5);
    const QImage view = tulvo::scrollImageView(rows);
    tulvo::ScrollPreviewBuffer buffer;
    buffer.begin(int(width), false);
    for (auto _ : state) {
        if (buffer.usedPx() + 40 > tulvo::ScrollPreviewBuffer::rowLimit) buffer.begin(int(width), false);
        buffer.append(view);
        benchmark::DoNotOptimize(buffer.bitmap().constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(appendSlice)->Arg(1440)->Arg(2880)->Unit(benchmark::kMicrosecond);

// The thumbnail of a full vertical preview (200 x 9000, drawn into 35 x 1600) and of a full
// horizontal one (its newest 600 rows turned back).
void snapshotFull(benchmark::State& state)
{
    const bool transposed = state.range(0) != 0;
    const tulvo::ScrollImage rows = slice(1440, 900);
    const QImage view = tulvo::scrollImageView(rows);
    tulvo::ScrollPreviewBuffer buffer;
    buffer.begin(1440, transposed);
    while (buffer.usedPx() + 125 <= tulvo::ScrollPreviewBuffer::rowLimit)
        buffer.append(view);
    for (auto _ : state) {
        auto thumbnail = buffer.snapshot();
        benchmark::DoNotOptimize(thumbnail);
    }
}
BENCHMARK(snapshotFull)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
