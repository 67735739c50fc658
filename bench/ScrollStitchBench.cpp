// Scrolling capture's stitching, on synthetic text-like documents (tests/scrollstitch's harness):
//   Ingest/1440x900, Ingest/2880x1800
//                  300 frames scrolled by hand (each 5 % to 20 % of the view further down, +-2 grey
//                  noise) through the axis router, each ingest on a copy of the router stored back,
//                  as the session does it. Wall-clock milliseconds per ingest: mean and p95.
//                  Goal: mean <= 26 ms (the 30 Hz cadence holds), p95 < 100 ms.
//   PeakMemoryAtLimit
//                  a 1440 x 900 capture stitched to the 40,000-point limit and written as PNG: the
//                  peak resident growth against the document's own strips. Goal: strips + one PNG
//                  band + 16 MiB scratch, nothing more.
//   PngFinish/0    a document of 40,000 rows of 1,000 pixels written as PNG band by band.
//                  Goal: < 2 s.
//   PngFinish/1    the same document as a sideways capture, turned back band by band (40,000
//                  pixels wide, 1,000 tall).
// Frames are rendered outside the timed spans. Run the Release build:
//     cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/bench --target bench_ScrollStitchBench
//     build/bench/bench/bench_ScrollStitchBench

#include "BenchMemory.h"
#include "scrollstitch/ScrollAxisRouter.h"
#include "scrollstitch/ScrollPngWriter.h"
#include "scrollstitch/SyntheticScrollDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
using tulvo::ScrollAxisRouter;
using tulvo::ScrollImageRef;
using tulvo::synthetic::SyntheticScrollDocument;
using tulvo::synthetic::SyntheticScrollOptions;

constexpr int kFrames = 300;
constexpr double kMiB = 1024.0 * 1024.0;
// The longest capture, in points.
constexpr std::int64_t kMaxPoints = 40'000;

double millisecondsSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Nearest-rank percentile.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

SyntheticScrollDocument document(std::int64_t width, std::int64_t height, std::int64_t rows)
{
    SyntheticScrollOptions options;
    options.width = width;
    options.height = height;
    options.documentRows = rows;
    options.noise = 2;
    options.seed = 11;
    return SyntheticScrollDocument(options);
}

// The view's step down the document for frame i: 5 % to 20 % of the view, spread evenly.
std::int64_t step(std::int64_t viewRows, int i)
{
    const std::uint32_t h = SyntheticScrollDocument::mix(0xBE, static_cast<std::uint32_t>(i));
    return viewRows * (5 + static_cast<std::int64_t>(h % 16)) / 100;
}

// Ingests one frame as the session does: on a copy of the router, stored back afterwards.
tulvo::ScrollStitcher::Result ingest(ScrollAxisRouter& router, const ScrollImageRef& frame)
{
    ScrollAxisRouter copy = router;
    tulvo::ScrollStitcher::Result result = copy.ingest(frame);
    router = std::move(copy);
    return result;
}

void Ingest(benchmark::State& state)
{
    const std::int64_t width = state.range(0);
    const std::int64_t height = state.range(1);
    const SyntheticScrollDocument doc = document(width, height, 200'000);
    std::vector<double> times;
    std::int64_t placed = 0;
    std::int64_t stitched = 0;
    for (auto _ : state) {
        ScrollAxisRouter router(true);
        std::int64_t top = 0;
        times.clear();
        placed = 0;
        for (int i = 0; i < kFrames; ++i) {
            const ScrollImageRef frame = doc.frame(top, i);
            const Steady::time_point start = Steady::now();
            const tulvo::ScrollStitcher::Result result = ingest(router, frame);
            times.push_back(millisecondsSince(start));
            benchmark::DoNotOptimize(result);
            placed += result.kind == tulvo::ScrollStitcher::Result::Kind::appended ? 1 : 0;
            top += step(height, i);
        }
        stitched = router.stitcher().totalHeight();
        double total = 0;
        for (const double t : times)
            total += t;
        state.SetIterationTime(total / 1000.0);
    }
    double total = 0;
    for (const double t : times)
        total += t;
    state.counters["mean_ms"] = total / double(times.size());
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["appended_frames"] = double(placed);
    state.counters["stitched_rows"] = double(stitched);
}
BENCHMARK(Ingest)
    ->Args({1440, 900})
    ->Args({2880, 1800})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void PeakMemoryAtLimit(benchmark::State& state)
{
    constexpr std::int64_t kWidth = 1440;
    constexpr std::int64_t kHeight = 900;
    const SyntheticScrollDocument doc = document(kWidth, kHeight, 200'000);
    for (auto _ : state) {
        tulvo::bench_memory::resetPeak();
        const double before = tulvo::bench_memory::residentKiB();
        ScrollAxisRouter router(true);
        std::int64_t top = 0;
        for (int i = 0; router.stitcher().totalHeight() <= kMaxPoints; ++i) {
            ingest(router, doc.frame(top, i));
            top += step(kHeight, i);
        }
        const double stitchedPeak = tulvo::bench_memory::peakKiB();
        const double stitchedResident = tulvo::bench_memory::residentKiB();
        tulvo::bench_memory::resetPeak();
        double stripBytes = 0;
        for (const ScrollImageRef& piece : router.stitcher().pieces(true))
            stripBytes += double(piece->bytes.size());
        const std::optional<std::vector<std::uint8_t>> png =
            tulvo::ScrollPngWriter::encode(router.stitcher(), tulvo::ScrollPngWriter::kSessionRowsPerBand);
        const double peak = tulvo::bench_memory::peakKiB();
        const double pngBytes = png ? double(png->size()) : 0;
        state.counters["stitched_rows"] = double(router.stitcher().totalHeight());
        state.counters["strips_MiB"] = stripBytes / kMiB;
        state.counters["png_MiB"] = pngBytes / kMiB;
        state.counters["peak_growth_MiB"] = (std::max(peak, stitchedPeak) - before) / 1024.0;
        state.counters["stitch_peak_growth_MiB"] = (stitchedPeak - before) / 1024.0;
        state.counters["encode_peak_growth_MiB"] = (peak - stitchedResident) / 1024.0;
        // What the peak holds beyond the strips and the finished PNG data.
        state.counters["beyond_strips_and_png_MiB"] =
            (peak - before) / 1024.0 - (stripBytes + pngBytes) / kMiB;
    }
}
BENCHMARK(PeakMemoryAtLimit)->Iterations(1)->Unit(benchmark::kMillisecond);

void PngFinish(benchmark::State& state)
{
    constexpr std::int64_t kWidth = 1000;
    constexpr std::int64_t kRows = 40'000;
    constexpr std::int64_t kFrameRows = 1000;
    // The document as strips of 1,000 rows, rendered once.
    SyntheticScrollOptions options;
    options.width = kWidth;
    options.height = kFrameRows;
    options.documentRows = kRows;
    options.seed = 5;
    const SyntheticScrollDocument doc(options);
    std::vector<ScrollImageRef> pieces;
    for (std::int64_t top = 0; top < kRows; top += kFrameRows)
        pieces.push_back(doc.frame(top, 0));
    double size = 0;
    for (auto _ : state) {
        tulvo::StitchRowSource source(pieces, kWidth, tulvo::ScrollPngWriter::kSessionRowsPerBand,
                                      state.range(0) != 0);
        const std::optional<std::vector<std::uint8_t>> png = tulvo::ScrollPngWriter::encode(source);
        size = png ? double(png->size()) : 0;
        benchmark::DoNotOptimize(png);
    }
    state.counters["png_MiB"] = size / kMiB;
    state.counters["raw_MiB"] = double(kRows * kWidth * 4) / kMiB;
}
BENCHMARK(PngFinish)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
