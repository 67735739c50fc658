// Decoding hostile images where the program decodes them: a PNG whose header claims 30000 x 30000
// pixels over 3 MB of data, a real 7900 x 7900 PNG, and a GIF of 10,000 frames on a 4000 x 4000
// canvas. Each case reports the time, the growth of the peak resident set while it ran
// (PeakRSSGrowthMB), what stays resident once its result is dropped (RetainedMB) and how many
// pictures or frames it decoded.
//
// Goals: a picture refused by its header in under 50 ms of CPU; a 62-megapixel PNG reduced in
// under 2 s of CPU, never decoded whole; no decode grows the peak by more than the decoder's 128 MB
// allocation limit, the animated preview by more than one canvas and its 96 MB of kept frames; the
// animated preview's frames in under 1 s of CPU (its decode starts no frame once 2 s have passed);
// under 32 MB retained.

#include "files/ImageDownsampler.h"
#include "media/BoundedImageDecoder.h"
#include "media/ThumbnailMaker.h"

#include "../tests/fakes/GIFBuilder.h"
#include "../tests/fakes/PNGBuilder.h"
#include "BenchMemory.h"

#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

using namespace tulvo;

QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_ImageDecodeBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

enum class Input { claimsHuge, largePNG, manyFrameGIF };

const QByteArray& input(Input which)
{
    static const QByteArray claimsHuge = png_builder::hostilePNG();
    static const QByteArray largePNG = png_builder::blankPNG(7900, 7900);
    static const QByteArray manyFrameGIF = gif_builder::animatedGIF(4000, 4000, 10'000);
    switch (which) {
    case Input::claimsHuge: return claimsHuge;
    case Input::largePNG: return largePNG;
    case Input::manyFrameGIF: return manyFrameGIF;
    }
    return claimsHuge;
}

// `decode` answers how many pictures (or frames) it decoded.
void measure(benchmark::State& state, const std::function<int(const QByteArray&)>& decode)
{
    application();
    const QByteArray& data = input(static_cast<Input>(state.range(0)));
    long growth = 0;
    long retained = 0;
    int decoded = 0;
    for (auto _ : state) {
        bench_memory::resetPeak();
        const long before = long(bench_memory::residentKiB());
        decoded += decode(data);
        growth = std::max(growth, long(bench_memory::peakKiB()) - before);
        // What the decode still holds once its result is gone.
        retained = std::max(retained, long(bench_memory::residentKiB()) - before);
    }
    state.counters["PeakRSSGrowthMB"] = double(growth) / 1024.0;
    state.counters["RetainedMB"] = double(retained) / 1024.0;
    state.counters["Decoded"] = decoded;
}

void BM_RowThumbnail(benchmark::State& state)
{
    measure(state, [](const QByteArray& data) { return ThumbnailMaker(480).makePNG(data).has_value(); });
}

void BM_PreviewDisplayImage(benchmark::State& state)
{
    measure(state,
            [](const QByteArray& data) { return ImageDownsampler::downsample(data, 2560).has_value(); });
}

void BM_FullResolution(benchmark::State& state)
{
    measure(state,
            [](const QByteArray& data) { return ImageDownsampler::fullResolutionDecode(data).has_value(); });
}

// What the animated preview decodes to play the animation: the frames within the decoder's limits,
// once (it used to decode every frame of every pass on the GUI thread).
void BM_AnimatedPreviewFrames(benchmark::State& state)
{
    static const SystemClock clock;
    measure(state, [](const QByteArray& data) {
        const auto animation = BoundedImageDecoder::decodeAnimation(data, AnimationDecodeLimits{}, clock);
        return animation ? static_cast<int>(animation->frames.size()) : 0;
    });
}

void inputs(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("input")
        ->Arg(int(Input::claimsHuge))
        ->Arg(int(Input::largePNG))
        ->Arg(int(Input::manyFrameGIF));
    bench->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RowThumbnail)->Apply(inputs);
BENCHMARK(BM_PreviewDisplayImage)->Apply(inputs);
BENCHMARK(BM_FullResolution)->Apply(inputs);
BENCHMARK(BM_AnimatedPreviewFrames)
    ->ArgName("input")
    ->Arg(int(Input::manyFrameGIF))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
