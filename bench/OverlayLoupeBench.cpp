// A pointer move over the selection overlay of a 2560 x 1440 display: the part of the overlay the
// move dirties (the loupe's old and new place, with its label and colour tag) is found and
// repainted from the frozen picture. The loupe follows the pointer at every motion event, so this
// must stay well under a frame: the goal is under 8 ms. Measured at scale 1 (2560 x 1440 logical
// pixels) and at scale 2 (1280 x 720 logical pixels over the same picture).

#include "BenchScreenshot.h"
#include "screenshotoverlay/OverlayPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1440;

void ensureApplication()
{
    static std::unique_ptr<QGuiApplication> application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_OverlayLoupeBench";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

QImage frozenPicture()
{
    return tulvo::bench::busyScreenshot().copy(0, 0, kWidth, kHeight);
}

void BM_PointerMoveRepaintsTheLoupe(benchmark::State& state)
{
    ensureApplication();
    const double scale = static_cast<double>(state.range(0));
    tulvo::OverlayPainter painter;
    painter.setFrozen(frozenPicture());
    tulvo::OverlayPaintModel model;
    model.bounds = QRectF(0, 0, kWidth / scale, kHeight / scale);
    model.scale = scale;
    model.frozen = true;
    model.loupeZoom = 8;
    model.hoveredWindowRect = QRectF(100, 100, 600 / scale, 400 / scale);
    model.loupePoint = model.bounds.center();

    // The window's back buffer, painted in full once as the first paint would.
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(scale);
    {
        QPainter p(&screen);
        painter.paint(p, model, QRegion(model.bounds.toAlignedRect()));
    }
    double step = 3;
    for (auto _ : state) {
        tulvo::OverlayPaintModel moved = model;
        moved.loupePoint = *model.loupePoint + QPointF(step, step / 2);
        step = -step;
        const QRegion dirty = painter.dirtyRegion(model, moved);
        {
            QPainter p(&screen);
            painter.paint(p, moved, dirty);
        }
        model = moved;
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_PointerMoveRepaintsTheLoupe)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
