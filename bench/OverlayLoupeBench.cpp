// A pointer move over the selection overlay of a 2560 x 1440 display: the part of the overlay the
// move dirties (the loupe's old and new place, with its label and colour tag) is found and
// repainted from the frozen picture. The loupe follows the pointer at every motion event, so this
// must stay well under a frame: the goal is under 8 ms. Measured at scale 1 (2560 x 1440 logical
// pixels) and at scale 2 (1280 x 720 logical pixels over the same picture).
//
// The same move through the overlay's window: the motion event reaches the state, the view reads
// its paint model, repaints the part that changed and Qt puts it on the (offscreen) screen. The
// difference to the painter alone is what the window adds.

#include "BenchApplication.h"
#include "BenchScreenshot.h"
#include "core/Clock.h"
#include "core/QtMainQueue.h"
#include "screenshotoverlay/OverlayPainter.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1440;

void ensureApplication()
{
    tulvo::bench::application<QApplication>("bench_OverlayLoupeBench");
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

void BM_PointerMoveThroughTheOverlayWindow(benchmark::State& state)
{
    ensureApplication();
    const double scale = static_cast<double>(state.range(0));
    tulvo::CaptureScreen screen;
    screen.frame = QRect(0, 0, static_cast<int>(kWidth / scale), static_cast<int>(kHeight / scale));
    screen.pixelFrame = QRect(0, 0, kWidth, kHeight);
    screen.scale = scale;
    tulvo::OverlayServices services;
    services.mainQueue = std::make_shared<tulvo::QtMainQueue>(std::make_shared<tulvo::SystemClock>());
    auto overlayState = std::make_unique<tulvo::ScreenshotOverlayState>(
        screen, frozenPicture(), scale, tulvo::ScreenshotOverlay::Mode::annotate,
        std::vector<QRectF>{QRectF(screen.frame)}, services);
    tulvo::ScreenshotOverlayView view(std::move(overlayState), services);
    view.show();
    QCoreApplication::processEvents();

    const QPointF center = QRectF(screen.frame).center();
    double step = 3;
    for (auto _ : state) {
        const QPointF at = center + QPointF(step, step / 2);
        step = -step;
        QMouseEvent move(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.shownModel().loupePoint);
    }
}
BENCHMARK(BM_PointerMoveThroughTheOverlayWindow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
