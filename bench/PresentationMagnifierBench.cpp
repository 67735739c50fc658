// One frame of the presentation magnifier's lens, as the lens runs it 60 times a second: the X11
// frame stream reads the 104-point square around the pointer (zoom 2.5) through MIT-SHM on its own
// thread, and the frame is scaled into the 260-point round lens and painted. On a private
// 2560 x 1440 display (24 bits, Xvfb, no window manager) that the program starts itself.
//   MagnifierFrame   wall-clock milliseconds from one frame of the stream to the next, asked for as
//                    fast as the stream reads, plus the scale and paint of the lens. Goal: under
//                    8 ms (a frame at 60 Hz leaves 16.7). The stream reads at most 120 frames a
//                    second, so this cannot come out under its 8.3 ms period; the CPU time beside it
//                    is this thread's: the scale and paint.
//   LensPaint        the scale and paint alone.
//
// Needs Xvfb. Run the Release build:
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/release --target bench_PresentationMagnifierBench
//     build/release/bench/bench_PresentationMagnifierBench

#include "fakes/PlainXvfb.h"
#include "fakes/SolidWindows.h"
#include "platform/x11/X11FrameGrabber.h"
#include "presentationview/PresentationMagnifier.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

using tulvo::presentationview::PresentationMagnifier;
using tulvo::presentationview::PresentationMagnifierView;

constexpr double kZoom = 2.5;

QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_PresentationMagnifierBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// Paints a frame into the lens as the lens view does.
void paintLens(QImage& lens, const QImage& frame)
{
    lens.fill(Qt::transparent);
    QPainter painter(&lens);
    PresentationMagnifierView::paintLens(painter, QRectF(lens.rect()), frame, Qt::gray);
}

void MagnifierFrame(benchmark::State& state)
{
    application();
    auto server = tulvo::PlainXvfb::start(QStringLiteral("2560x1440x24"));
    if (!server) {
        const std::string reason = "no Xvfb: " + server.error().toStdString();
        state.SkipWithError(reason.c_str());
        return;
    }
    // Something to read: coloured windows over the black root window.
    tulvo::SolidWindows windows((*server)->display());
    for (int i = 0; i < 8; ++i)
        windows.addWindow(QRect(900 + i * 80, 600, 60, 240), qRgb(40 * i, 200 - 20 * i, 90));
    tulvo::X11FrameGrabber grabber((*server)->display());
    const tulvo::presentationview::LensScreen screen{windows.firstDisplayID(), QRectF(0, 0, 2560, 1440),
                                                     QRectF(0, 0, 2560, 1440), 1};
    std::mutex mutex;
    std::condition_variable arrived;
    QImage latest;
    std::uint64_t count = 0;
    tulvo::ScreenCaptureTarget target;
    target.id = screen.displayID;
    target.displayID = screen.displayID;
    target.sourceRect = PresentationMagnifier::sourceRect(QPointF(1280, 720), kZoom, screen);
    tulvo::ScreenStreamConfiguration configuration;
    configuration.outputPixels = QSize(104, 104);
    // As fast as the stream reads (it caps the rate at 120 a second).
    configuration.framesPerSecond = 1000;
    auto stream = grabber.start(
        target, configuration,
        [&](tulvo::VideoSample sample) {
            const std::scoped_lock lock(mutex);
            latest = std::move(sample.frame);
            ++count;
            arrived.notify_one();
        },
        [](const QString&) {});
    if (!stream) {
        const std::string reason = stream.error().description().toStdString();
        state.SkipWithError(reason.c_str());
        return;
    }
    QImage lens(260, 260, QImage::Format_ARGB32_Premultiplied);
    double x = 1000;
    for (auto _ : state) {
        // The pointer moves; the next frame reads there.
        x = x > 1500 ? 1000 : x + 7;
        (*stream)->setSourceRect(PresentationMagnifier::sourceRect(QPointF(x, 720), kZoom, screen));
        QImage frame;
        {
            std::unique_lock lock(mutex);
            const std::uint64_t seen = count;
            arrived.wait(lock, [&] { return count > seen; });
            frame = latest;
        }
        paintLens(lens, frame);
        benchmark::DoNotOptimize(lens.constBits());
    }
    stream->reset();
}
BENCHMARK(MagnifierFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void LensPaint(benchmark::State& state)
{
    application();
    QImage frame(104, 104, QImage::Format_RGB32);
    frame.fill(QColor(0x2e, 0x8b, 0x57));
    QImage lens(260, 260, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paintLens(lens, frame);
        benchmark::DoNotOptimize(lens.constBits());
    }
}
BENCHMARK(LensPaint)->Unit(benchmark::kMillisecond);

} // namespace
