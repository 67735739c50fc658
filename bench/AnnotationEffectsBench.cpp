// The censoring sources and the drop shadow on a full 2880 x 1800 screenshot. A frame of the editor
// must stay well under 16 ms once a region's source is cached; making a whole source (cold) should
// stay under 100 ms, and the first draw of a region filters only the pixels under it.

#include "BenchScreenshot.h"
#include "annotation/DropShadowDecorator.h"
#include "annotation/GaussianBlur.h"
#include "annotation/MosaicEngine.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tulvo::annotation;

namespace {

constexpr int kWidth = tulvo::bench::kScreenshotWidth;
constexpr int kHeight = tulvo::bench::kScreenshotHeight;

const QImage& base()
{
    static const QImage image = tulvo::bench::busyScreenshot();
    return image;
}

// A new engine each time: every call filters the whole image.
void BM_MosaicCold(benchmark::State& state)
{
    for (auto _ : state) {
        MosaicEngine engine(base());
        benchmark::DoNotOptimize(engine.pixelated(static_cast<double>(state.range(0))));
    }
}
BENCHMARK(BM_MosaicCold)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_BlurCold(benchmark::State& state)
{
    for (auto _ : state) {
        MosaicEngine engine(base());
        benchmark::DoNotOptimize(engine.blurred(static_cast<double>(state.range(0))));
    }
}
BENCHMARK(BM_BlurCold)->Arg(2)->Arg(3)->Arg(8)->Arg(30)->Unit(benchmark::kMillisecond);

// The first draw of a 600 x 400 region: a new engine filters only the pixels under it.
const QRect kRegion(400, 300, 600, 400);

void BM_MosaicRegionCold(benchmark::State& state)
{
    for (auto _ : state) {
        MosaicEngine engine(base());
        benchmark::DoNotOptimize(engine.pixelated(static_cast<double>(state.range(0)), kRegion));
    }
}
BENCHMARK(BM_MosaicRegionCold)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_BlurRegionCold(benchmark::State& state)
{
    for (auto _ : state) {
        MosaicEngine engine(base());
        benchmark::DoNotOptimize(engine.blurred(static_cast<double>(state.range(0)), kRegion));
    }
}
BENCHMARK(BM_BlurRegionCold)->Arg(2)->Arg(3)->Arg(8)->Arg(30)->Unit(benchmark::kMillisecond);

// One engine: after the first call every request is a cache hit.
void BM_MosaicCached(benchmark::State& state)
{
    MosaicEngine engine(base());
    engine.pixelated(12);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.pixelated(12.3));
}
BENCHMARK(BM_MosaicCached)->Unit(benchmark::kMicrosecond);

void BM_BlurCached(benchmark::State& state)
{
    MosaicEngine engine(base());
    engine.blurred(20);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.blurred(19.6));
}
BENCHMARK(BM_BlurCached)->Unit(benchmark::kMicrosecond);

// What a cached region costs a frame: the cached source drawn clipped to a 600 x 400 region.
void BM_CachedRegionDrawn(benchmark::State& state)
{
    MosaicEngine engine(base());
    const QImage source = *engine.blurred(20);
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setClipRect(400, 300, 600, 400);
        painter.drawImage(0, 0, source);
    }
}
BENCHMARK(BM_CachedRegionDrawn)->Unit(benchmark::kMicrosecond);

// A shadow of the screenshot's own size, as an element shadow or one drop-shadow layer.
void BM_ShadowAlphaBlur(benchmark::State& state)
{
    QImage alpha(kWidth, kHeight, QImage::Format_Alpha8);
    alpha.fill(255);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            gaussianBlurred(alpha, static_cast<double>(state.range(0)), BlurEdges::Transparent));
}
BENCHMARK(BM_ShadowAlphaBlur)->Arg(16)->Unit(benchmark::kMillisecond);

// The whole decoration of a screenshot at scale 2, to PNG and back.
void BM_DropShadowPNG(benchmark::State& state)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        base().save(&buffer, "PNG");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DropShadowDecorator::decoratePNG(png, 2, DropShadowDecorator::Style::screenshot()));
}
BENCHMARK(BM_DropShadowPNG)->Unit(benchmark::kMillisecond);

// The decoration alone, without encoding.
void BM_DropShadowImage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DropShadowDecorator::decorate(base(), 2, DropShadowDecorator::Style::screenshot()));
}
BENCHMARK(BM_DropShadowImage)->Unit(benchmark::kMillisecond);

} // namespace
