// A region of a frozen 8K display (7680 x 4320, 32 bits: a display frame is 133 MB) marked up in
// place and finished, as Return does in the overlay: the editor's document flattened, its corners cut
// round (the overlay's default radius of 8 points), and the picture handed on unencoded. The region
// is the whole display, so every picture the finish makes is a display frame.
//   peak_frames  the peak resident growth during the finish, in display frames, while the frozen
//                display (made before) is held. Goal: one frame, the finished picture itself.
// Wall-clock milliseconds per finish. Run the Release build:
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/release --target bench_RegionFinishBench
//     build/release/bench/bench_RegionFinishBench

#include "BenchApplication.h"
#include "BenchMemory.h"
#include "core/Clock.h"
#include "core/QtMainQueue.h"
#include "fakes/FakeInPlaceAnnotationEditor.h"
#include "screenshotoverlay/OverlayDelivery.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

void BM_RegionFinish_EightK(benchmark::State& state)
{
    tulvo::bench::application<QApplication>("bench_RegionFinishBench");
    constexpr QSize kDisplay(7680, 4320);
    constexpr double kFrameKiB = 7680.0 * 4320.0 * 4.0 / 1024.0;
    QImage frozen(kDisplay, QImage::Format_RGB32);
    for (int y = 0; y < frozen.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frozen.scanLine(y));
        for (int x = 0; x < frozen.width(); ++x)
            line[x] = qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x + y) * 3) & 0xff);
    }
    QWidget view;
    view.resize(kDisplay);
    tulvo::FakeInPlaceAnnotationEditorFactory editors;
    tulvo::OverlayDelivery::Setup setup;
    setup.displayFrame = QRectF(QPointF(0, 0), kDisplay);
    setup.mainQueue = std::make_shared<tulvo::QtMainQueue>(std::make_shared<tulvo::SystemClock>());
    setup.view = &view;
    setup.editors = &editors;
    std::optional<QImage> finished;
    tulvo::OverlayDelivery::Hooks hooks;
    hooks.onFinish = [&finished](const tulvo::AnnotationResult& result, const std::optional<QRectF>&) {
        if (!result.isCancelled()) finished = result.finished->picture;
    };
    tulvo::OverlayDelivery delivery(setup, hooks);
    delivery.attachFrozen(frozen);
    delivery.completeSelection(QRectF(QPointF(0, 0), kDisplay), std::nullopt);

    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        finished.reset();
        const double before = tulvo::bench_memory::residentKiB();
        tulvo::bench_memory::resetPeak();
        state.ResumeTiming();
        delivery.finish(tulvo::AnnotationAction::copy);
        if (!finished || finished->size() != kDisplay) {
            state.SkipWithError("the region was not finished");
            return;
        }
        benchmark::DoNotOptimize(finished->constBits());
        state.PauseTiming();
        peak = std::max(peak, (tulvo::bench_memory::peakKiB() - before) / kFrameKiB);
        state.ResumeTiming();
    }
    state.counters["peak_frames"] = peak;
}
BENCHMARK(BM_RegionFinish_EightK)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
