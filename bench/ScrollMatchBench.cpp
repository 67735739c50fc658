// The per-frame matching work of scrolling capture on frames of 1440 x 900 and 2880 x 1800 pixels
// (BGRA, as the frame grabber delivers them), each part on its own:
//   Patch         a frame's 384-column gray sample,
//   FullGray      its full-resolution gray copy (a cache miss),
//   Coarsen       the sample averaged down by 4 rows and 2 columns,
//   BandScores    the coarse displacement profile: band MADs of a 240-row band on samples averaged
//                 by 4 rows and 2 columns, over displacements of up to 9/10 of the height,
//   Transpose     the frame turned on its side (sideways scrolling),
//   PearsonScan   block correlations of a 64-row band over every position of a frame-high window,
//   CanvasLocate  relocalizing a 256-row band in a canvas of a 40,000-row document.
// Wall-clock time per call. Goal: together well under the 26 ms a frame may take at 30 Hz.
//
// Run the Release build:
//     cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/bench --target bench_ScrollMatchBench
//     build/bench/bench/bench_ScrollMatchBench

#include "scrollstitch/ScrollCanvas.h"
#include "scrollstitch/ScrollFullGray.h"
#include "scrollstitch/ScrollMatcher.h"
#include "scrollstitch/ScrollOverlap.h"
#include "scrollstitch/ScrollPatch.h"
#include "scrollstitch/ScrollTranspose.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tulvo;

namespace {

constexpr std::int64_t kSampleColumns = 384;

ScrollImage frame(std::int64_t width, std::int64_t height)
{
    std::mt19937 random(7);
    ScrollImage image = ScrollImage::blank(width, height, ScrollPixelOrder::bgra);
    for (std::size_t i = 0; i < image.bytes.size(); ++i)
        image.bytes[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
    return image;
}

ScrollPatch sample(std::int64_t height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    ScrollPatch patch{kSampleColumns, height,
                      std::vector<float>(static_cast<std::size_t>(kSampleColumns * height))};
    for (float& v : patch.pixels)
        v = static_cast<float>(random() % 256);
    return patch;
}

void Patch(benchmark::State& state)
{
    const ScrollImage image = frame(state.range(0), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollPatch::make(image, kSampleColumns, 0));
}

void FullGray(benchmark::State& state)
{
    const ScrollImage image = frame(state.range(0), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollFullGray::make(image, 0));
}

void Coarsen(benchmark::State& state)
{
    const ScrollPatch patch = sample(state.range(1), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.coarsened(4, 2));
}

void BandScores(benchmark::State& state)
{
    const std::int64_t height = state.range(1);
    const ScrollPatch prev = sample(height, 2).coarsened(4, 2);
    const ScrollPatch next = sample(height, 3).coarsened(4, 2);
    const ScrollBand band{0, 240 / 4};
    const std::int64_t reach = height * 9 / 10 / 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollMatcher::bandScores(next, prev, band, {-reach, reach}));
}

void Transpose(benchmark::State& state)
{
    const ScrollImage image = frame(state.range(0), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollTranspose::transposed(image));
}

void PearsonScan(benchmark::State& state)
{
    const std::int64_t height = state.range(1);
    const ScrollPatch next = sample(height, 4);
    const ScrollPatch window = sample(height, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollOverlap::blockPearsonScan(next, window, {height / 2, 64}, 8));
}

void CanvasLocate(benchmark::State& state)
{
    ScrollCanvas canvas(192, 4);
    canvas.push(sample(40000, 6), {0, 40000});
    const ScrollPatch view = sample(state.range(1), 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.locate({100, 256}, view, 12.0, 2.0));
}

} // namespace

#define TULVO_SCROLL_FRAMES ->Args({1440, 900})->Args({2880, 1800})->Unit(benchmark::kMillisecond)
BENCHMARK(Patch) TULVO_SCROLL_FRAMES;
BENCHMARK(FullGray) TULVO_SCROLL_FRAMES;
BENCHMARK(Coarsen) TULVO_SCROLL_FRAMES;
BENCHMARK(BandScores) TULVO_SCROLL_FRAMES;
BENCHMARK(Transpose) TULVO_SCROLL_FRAMES;
BENCHMARK(PearsonScan) TULVO_SCROLL_FRAMES;
BENCHMARK(CanvasLocate) TULVO_SCROLL_FRAMES;
