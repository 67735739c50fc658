// A pin of a 2880 x 1800 screenshot, from the request to the pin window mapped on the display and its
// image painted, on a private display (Xvfb, no window manager). The pin keeps its image as given, so
// the time is the window's own: its native window, the chrome built beside it and the first paint of
// the image scaled to fit the screen. Goal: under 100 ms.
//
// Needs Xvfb. Run the Release build with the tests' helpers:
//     cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/bench --target bench_PinWindowBench && build/bench/bench/bench_PinWindowBench

#include "fakes/FakePasteboard.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PlainXvfb.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pinsession/PinWindowHandle.h"
#include "pinwindow/PinnedImagePanel.h"
#include "pinwindow/PinnedImageWindowFactory.h"
#include "pinwindow/PinnedWindowLevels.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Counts the paints of the widgets it watches.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void BM_PinScreenshotUntilPainted(benchmark::State& state)
{
    static auto server = tulvo::PlainXvfb::start(QStringLiteral("2880x1800x24"));
    if (!server) {
        state.SkipWithError(server.error().toStdString().c_str());
        return;
    }
    qputenv("DISPLAY", (*server)->display().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "bench_PinWindowBench";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    (void)application;

    tulvo::KeyLocalizer texts;
    tulvo::AppSettings settings;
    tulvo::PinnedWindowLevels levels;
    tulvo::FakePasteboard pasteboard;
    tulvo::OwnPasteboardLedger ledger;
    tulvo::PinnedImageWindowDeps deps;
    deps.texts = &texts;
    deps.settings = &settings;
    deps.mainQueue = std::make_shared<tulvo::ManualMainQueue>(std::make_shared<tulvo::ManualClock>());
    deps.levels = &levels;
    deps.pasteboard = &pasteboard;
    deps.ledger = &ledger;
    tulvo::PinnedImageWindowFactory factory(deps);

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
        auto controller = factory.makeController(payload, std::nullopt, std::nullopt, {});
        auto& pin = static_cast<tulvo::PinnedImageWindowController&>(*controller);
        PaintCounter counter;
        pin.panel().content()->installEventFilter(&counter);
        controller->show(true);
        while (!(pin.panel().windowHandle()->isExposed() && counter.paints > 0))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);

        state.PauseTiming();
        pin.panel().content()->removeEventFilter(&counter);
        controller->window()->close();
        controller.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PinScreenshotUntilPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
