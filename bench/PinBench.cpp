// Image pins through their real windows on a private display (Xvfb, no window manager):
// - a pin of a 2880 x 1800 screenshot, from the request to its window mapped and painted. Goal:
//   under 100 ms;
// - one Ctrl+wheel zoom step of a pin of an 8000 x 8000 image zoomed past the texture limit (the
//   window shows only the part of the image that lies on the screen), from the wheel event to the
//   pin's view painted. Goal: under 16 ms a frame;
// - the resident memory each open pin of a 2880 x 1800 screenshot adds, shown, painted and at rest
//   (the pointer elsewhere, the keyboard in no pin), against its decoded image's bytes. Goal: at most
//   the image's bytes x 1.2. The counters split it into the decoded pixels the pins still hold, the
//   windows' backing stores and the rest, so the part that misses the goal is named.
//
// Needs Xvfb. Run the Release build with the tests' helpers:
//     cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/bench --target bench_PinBench && build/bench/bench/bench_PinBench

#include "BenchMemory.h"

#include "core/Clock.h"
#include "core/FreedMemory.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/FakePasteboard.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PaintCounter.h"
#include "fakes/PlainXvfb.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pin/PinSettings.h"
#include "pinimage/PinnedImageInteractiveHostView.h"
#include "pinimage/PinnedImagePicture.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"
#include "pinwindow/PinnedImageWindowFactory.h"
#include "pinwindow/PinnedWindowLevels.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// CPU seconds of every thread of the process: Qt spreads large draws over its worker threads, and a
// busy machine stretches the wall time, so the frame's work is told apart from its waiting.
double processCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The application on a private server of its screen, made once: every benchmark of this program uses
// the same screen, a little larger than the 2880 x 1800 pictures, so that the pointer can rest beside
// a pin. Freed memory goes back to the system as the application's does.
bool startApplication(benchmark::State& state)
{
    static const bool returnsFreedMemory = tulvo::returnFreedMemoryPromptly();
    (void)returnsFreedMemory;
    static auto server = tulvo::PlainXvfb::start(QStringLiteral("3000x1900x24"));
    if (!server) {
        state.SkipWithError(server.error().toStdString().c_str());
        return false;
    }
    static auto* application = [] {
        qputenv("DISPLAY", (*server)->display().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "bench_PinBench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
    return true;
}

// What a pin window needs of the application.
struct PinServices {
    tulvo::KeyLocalizer texts;
    tulvo::PinSettings settings;
    tulvo::PinnedWindowLevels levels;
    tulvo::FakePasteboard pasteboard;
    tulvo::OwnPasteboardLedger ledger;
    std::unique_ptr<tulvo::PinnedImageWindowFactory> factory;

    // Without an executor, a pin keeps its decoded picture, and the queue runs only what the benchmark
    // runs by hand.
    explicit PinServices(std::shared_ptr<tulvo::MainQueue> mainQueue =
                             std::make_shared<tulvo::ManualMainQueue>(std::make_shared<tulvo::ManualClock>()),
                         tulvo::BackgroundExecutor* executor = nullptr)
    {
        tulvo::PinnedImageWindowDeps deps;
        deps.texts = &texts;
        deps.settings = &settings;
        deps.mainQueue = std::move(mainQueue);
        deps.executor = executor;
        deps.levels = &levels;
        deps.pasteboard = &pasteboard;
        deps.ledger = &ledger;
        factory = std::make_unique<tulvo::PinnedImageWindowFactory>(deps);
    }
};

// A picture of coloured tiles with a fine pattern, so that scaling has real work on every pixel.
QImage tiles(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = QColor::fromHsv((x / 500 * 40 + y / 500 * 25) % 360, 200, 150 + (x ^ y) % 80).rgb();
    }
    return image;
}

// A screenshot-like picture: flat panels with rows of small marks like text, which PNG packs as it
// packs a real screen; `variant` makes each picture its own.
QImage screenshot(int width, int height, int variant)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    for (int panel = 0; panel < 6; ++panel)
        painter.fillRect(QRect(panel * width / 6 + 8, 60, width / 6 - 16, height - 120),
                         QColor::fromHsv((variant * 50 + panel * 30) % 360, 40, 250));
    for (int y = 80; y < height - 80; y += 22)
        for (int x = 20; x < width - 40; x += 9)
            if ((x * 7 + y * 13 + variant) % 11 > 3) painter.fillRect(x, y, 6, 12, QColor(40, 40, 40));
    return image;
}

tulvo::PinnedImagePayload payloadOf(const QImage& image)
{
    tulvo::PinnedImagePayload payload;
    payload.image = image;
    QBuffer buffer(&payload.data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return payload;
}

tulvo::PinnedImageInteractiveHostView& hostViewOf(tulvo::PinnedImageWindowController& pin)
{
    return *pin.panel().content()->findChild<tulvo::PinnedImageInteractiveHostView*>();
}

// Shows the pin (taking the keyboard, as a new pin does, unless told) and waits until its window is
// mapped and its view painted.
void showAndWaitPainted(tulvo::PinnedImageWindowController& pin, bool takesKeyboard = true)
{
    tulvo::testing::PaintCounter counter;
    tulvo::PinnedImageInteractiveHostView& view = hostViewOf(pin);
    view.installEventFilter(&counter);
    pin.show(takesKeyboard);
    while (!(pin.panel().windowHandle() && pin.panel().windowHandle()->isExposed() && counter.paints > 0))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    view.removeEventFilter(&counter);
}

// One notch of the wheel with Ctrl held, over `screen`, as the X server's wheel gives it.
void sendCtrlWheelNotch(QWidget& target, QPointF screen, bool zoomIn)
{
    const QPointF local = target.mapFromGlobal(screen);
    QWheelEvent event(local, screen, QPoint(), QPoint(0, zoomIn ? 120 : -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
}

// Zooming with the pointer in the middle of the screen, a wheel notch a frame, back and forth between just
// past the texture limit and the largest scale: each frame is the wheel event, the window's new frame and the
// pin's view painted.
void BM_PinViewportZoomWheelStep(benchmark::State& state)
{
    if (!startApplication(state)) return;
    PinServices services;
    static const QImage image = tiles(8000, 8000);
    auto controller = services.factory->makeController(payloadOf(image), std::nullopt, std::nullopt, {});
    auto& pin = static_cast<tulvo::PinnedImageWindowController&>(*controller);
    showAndWaitPainted(pin);
    tulvo::PinnedImageSessionController& session = pin.sessionController();
    tulvo::PinnedImageInteractiveHostView& view = hostViewOf(pin);
    tulvo::testing::PaintCounter counter;
    view.installEventFilter(&counter);

    // A notch and its paint; false when the step changed nothing (the zoom is at an end).
    const auto step = [&](bool zoomIn) {
        const QPointF centre = QRectF(pin.panel().screen()->geometry()).center();
        const double scaleBefore = session.scale();
        const int paintsBefore = counter.paints;
        sendCtrlWheelNotch(view, centre, zoomIn);
        if (session.scale() == scaleBefore) return false;
        while (counter.paints == paintsBefore)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return true;
    };
    // Zoom in until the window shows only a part of the image; wheel steps outside that animate the
    // window's frame, which is not what this measures.
    while (!session.viewportUnitRect())
        if (!step(true)) break;
    if (!session.viewportUnitRect()) {
        state.SkipWithError("the pin never zoomed past the texture limit");
        return;
    }
    const double lowest = session.scale() * 1.2;

    bool zoomIn = true;
    const double cpuStart = processCPUSeconds();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!step(zoomIn)) {
            zoomIn = !zoomIn;
            step(zoomIn);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!zoomIn && session.scale() < lowest) zoomIn = true;
        if (!session.viewportUnitRect()) {
            state.SkipWithError("the zoom left the viewport");
            break;
        }
    }
    state.counters["all_threads_cpu_ms_per_frame"] =
        (processCPUSeconds() - cpuStart) * 1000 /
        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["window_width"] = pin.panel().width();
    state.counters["window_height"] = pin.panel().height();
    view.removeEventFilter(&counter);
    controller->window()->close();
}
BENCHMARK(BM_PinViewportZoomWheelStep)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Resident memory added per open pin of its own 2880 x 1800 screenshot (its pixels and its PNG bytes),
// shown, painted and at rest, against the image's pixel bytes. On this screen the pin opens at the
// image's own size, and its window's backing store (the X server's shared-memory image that Qt paints
// the window into, counted in the process's resident set) is as large as the image: its share is told
// apart, the decoded pixels the pins still hold are `decoded_MiB_per_pin`, and what is neither those
// nor the backing store nor the PNG bytes is `other_MiB_per_pin`.
void BM_PinScreenshotMemory(benchmark::State& state)
{
    if (!startApplication(state)) return;
    tulvo::ThreadPoolExecutor executor(4, "bench.pins");
    PinServices services(std::make_shared<tulvo::QtMainQueue>(std::make_shared<tulvo::SystemClock>()),
                         &executor);
    // The pointer rests beside the pins, which open in the middle of the screen.
    QCursor::setPos(2990, 1890);
    constexpr int kPins = 6;
    // A pin at rest lets its decoded copy go within its rest and a decode; past this it never will.
    constexpr double kRestWaitSeconds = tulvo::PinnedImageInteractiveHostView::kRestSeconds + 5;
    // The goal: a pin costs at most its decoded image and a fifth more.
    constexpr double kBudgetPerImageByte = 1.2;
    double addedKiB = 0;
    // Of it, what lies in shared memory (the windows' backing stores, shared with the X server).
    double addedSharedKiB = 0;
    double imageKiB = 0;
    double encodedKiB = 0;
    double backingKiB = 0;
    double decodedKiB = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        const double before = tulvo::bench_memory::residentKiB();
        const double sharedBefore = tulvo::bench_memory::statusKiB("RssShmem");
        std::vector<std::unique_ptr<tulvo::PinnedImageWindowControlling>> pins;
        for (int i = 0; i < kPins; ++i) {
            tulvo::PinnedImagePayload payload = payloadOf(screenshot(2880, 1800, i));
            imageKiB = double(payload.image.sizeInBytes()) / 1024;
            encodedKiB = double(payload.data.size()) / 1024;
            auto controller = services.factory->makeController(payload, std::nullopt, std::nullopt, {});
            payload = {};
            auto& pin = static_cast<tulvo::PinnedImageWindowController&>(*controller);
            showAndWaitPainted(pin, false);
            const QSize pixels = pin.panel().size() * pin.panel().devicePixelRatio();
            backingKiB = double(pixels.width()) * pixels.height() * 4 / 1024;
            pins.push_back(std::move(controller));
        }
        const auto decodedBytes = [&] {
            qint64 bytes = 0;
            for (auto& pin : pins)
                bytes += hostViewOf(static_cast<tulvo::PinnedImageWindowController&>(*pin))
                             .picture()
                             .decodedBytes();
            return bytes;
        };
        QElapsedTimer resting;
        resting.start();
        while (decodedBytes() > 0 && resting.elapsed() < kRestWaitSeconds * 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
        decodedKiB = double(decodedBytes()) / 1024 / kPins;
        addedKiB = (tulvo::bench_memory::residentKiB() - before) / kPins;
        addedSharedKiB = (tulvo::bench_memory::statusKiB("RssShmem") - sharedBefore) / kPins;

        state.PauseTiming();
        for (auto& pin : pins)
            pin->window()->close();
        pins.clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["added_MiB_per_pin"] = addedKiB / 1024;
    state.counters["shared_MiB_per_pin"] = addedSharedKiB / 1024;
    state.counters["image_MiB"] = imageKiB / 1024;
    state.counters["png_MiB"] = encodedKiB / 1024;
    state.counters["window_backing_MiB"] = backingKiB / 1024;
    state.counters["budget_MiB"] = imageKiB * kBudgetPerImageByte / 1024;
    state.counters["pin_per_image"] = imageKiB > 0 ? addedKiB / imageKiB : 0;
    state.counters["decoded_MiB_per_pin"] = decodedKiB / 1024;
    state.counters["other_MiB_per_pin"] = (addedKiB - decodedKiB - encodedKiB - backingKiB) / 1024;
}
BENCHMARK(BM_PinScreenshotMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PinScreenshotUntilPainted(benchmark::State& state)
{
    if (!startApplication(state)) return;
    PinServices services;
    tulvo::PinnedImagePayload payload;
    payload.image = QImage(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < payload.image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(payload.image.scanLine(y));
        for (int x = 0; x < payload.image.width(); ++x)
            line[x] = qRgb(x * 7, y * 3, (x ^ y) & 0xff);
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto controller = services.factory->makeController(payload, std::nullopt, std::nullopt, {});
        showAndWaitPainted(static_cast<tulvo::PinnedImageWindowController&>(*controller));
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);

        state.PauseTiming();
        controller->window()->close();
        controller.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PinScreenshotUntilPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
