// The live canvas on a 2560 x 1440 surface (Release build), each step timed from the pointer event
// to the repainted back buffer, with the median and the 90th percentile as counters in milliseconds:
//  - a laser stroke: one pointer move through the canvas widget, then the repaint of the area the
//    canvas reported (the trail's neighbourhood); the trail is kept at its steady length by moving
//    the clock 1/120 s per step, so samples age out as fast as they come. Goal: under 8 ms.
//  - a surface carrying 200 pen strokes: the repaint of one 256 x 256 dirty rectangle. Goal: under
//    4 ms.

#include "BenchApplication.h"
#include "annotation/AnnotationFonts.h"
#include "core/Clock.h"
#include "core/MainQueue.h"
#include "liveoverlayview/LiveAnnotationCanvasView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace tulvo;

constexpr QSize kSurface(2560, 1440);
constexpr int kStrokes = 200;

void ensureApplication()
{
    bench::application<QApplication>("bench_LiveCanvasBench", &annotation::AnnotationFonts::registerFonts);
}

// Time that moves only when the benchmark moves it; work scheduled on it runs as it falls due.
class SteppedClock final : public Clock {
public:
    TimePoint now() const override { return 1'700'000'000 + m_elapsed; }
    double uptime() const override { return 1000 + m_elapsed; }
    std::expected<void, Cancelled> sleep(double, std::stop_token) const override { return {}; }
    using Clock::schedule;
    Cancellable schedule(double after, std::function<void()> work) const override
    {
        auto cancelled = std::make_shared<bool>(false);
        m_items.push_back({m_elapsed + std::max(after, 0.0), cancelled, std::move(work)});
        return Cancellable([cancelled] { *cancelled = true; });
    }
    void advance(double seconds)
    {
        m_elapsed += seconds;
        while (true) {
            const auto due =
                std::ranges::find_if(m_items, [this](const Item& item) { return item.due <= m_elapsed; });
            if (due == m_items.end()) return;
            Item item = std::move(*due);
            m_items.erase(due);
            if (!*item.cancelled) item.work();
        }
    }

private:
    struct Item {
        double due;
        std::shared_ptr<bool> cancelled;
        std::function<void()> work;
    };
    double m_elapsed = 0;
    mutable std::deque<Item> m_items;
};

class SteppedQueue final : public MainQueue {
public:
    explicit SteppedQueue(std::shared_ptr<SteppedClock> clock) : m_clock(std::move(clock)) {}
    using MainQueue::async;
    void async(std::function<void()> work) override { m_clock->schedule(0, std::move(work)); }

protected:
    Cancellable scheduleOnMain(double seconds, std::function<void()> work) override
    {
        return m_clock->schedule(seconds, std::move(work));
    }

private:
    std::shared_ptr<SteppedClock> m_clock;
};

void sendMouse(QWidget& view, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

void reportPercentiles(benchmark::State& state, std::vector<double>& milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    if (milliseconds.empty()) return;
    state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
}

void BM_LaserStrokeRepaint(benchmark::State& state)
{
    ensureApplication();
    const auto clock = std::make_shared<SteppedClock>();
    const auto queue = std::make_shared<SteppedQueue>(clock);
    liveoverlayview::LiveAnnotationCanvasView view(kSurface, LiveCanvasServices{queue, clock, nullptr});
    LiveAnnotationCanvas& canvas = view.canvas();
    canvas.isDrawingEnabled = true;
    canvas.tool = annotation::AnnotationTool::laser;
    // The widget's repaints go to the back buffer below, painted in full once as the first paint.
    std::optional<annotation::Rect> reported;
    canvas.onNeedsDisplay = [&reported](std::optional<annotation::Rect> dirty) {
        reported = dirty ? dirty : annotation::Rect(0, 0, kSurface.width(), kSurface.height());
    };
    QImage screen(kSurface, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);
    view.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);

    std::vector<double> milliseconds;
    double phase = 0;
    const auto pointAt = [](double t) {
        return QPointF(1280 + 900 * std::sin(t), 720 + 500 * std::sin(2.3 * t));
    };
    sendMouse(view, QEvent::MouseButtonPress, pointAt(phase), Qt::LeftButton, Qt::LeftButton);
    for (auto _ : state) {
        phase += 0.02;
        const auto start = std::chrono::steady_clock::now();
        reported.reset();
        sendMouse(view, QEvent::MouseMove, pointAt(phase), Qt::NoButton, Qt::LeftButton);
        const QRect dirty =
            reported ? QRectF(reported->minX(), reported->minY(), reported->width(), reported->height())
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1)
                           .intersected(view.rect())
                     : QRect();
        if (!dirty.isEmpty()) {
            // As the window's back buffer: the area is cleared, then the widget paints it.
            QPainter clear(&screen);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            clear.fillRect(dirty, Qt::transparent);
            clear.end();
            view.render(&screen, dirty.topLeft(), QRegion(dirty), QWidget::DrawChildren);
        }
        benchmark::DoNotOptimize(screen.constBits());
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        clock->advance(1.0 / 120.0); // the laser's ageing ticks run here, outside the measured step
        state.ResumeTiming();
    }
    sendMouse(view, QEvent::MouseButtonRelease, pointAt(phase), Qt::LeftButton, Qt::NoButton);
    reportPercentiles(state, milliseconds);
    state.counters["trail_samples"] =
        double(canvas.state().laserStrokes.empty() ? 0 : canvas.state().laserStrokes.back().size());
}

void BM_DirtyRectRepaintWith200Strokes(benchmark::State& state)
{
    ensureApplication();
    const auto clock = std::make_shared<SteppedClock>();
    const auto queue = std::make_shared<SteppedQueue>(clock);
    liveoverlayview::LiveAnnotationCanvasView view(kSurface, LiveCanvasServices{queue, clock, nullptr});
    LiveAnnotationCanvas& canvas = view.canvas();
    canvas.isDrawingEnabled = true;
    canvas.tool = annotation::AnnotationTool::freehand;
    // 200 pen strokes of 40 points each, drawn as a user would, spread over the surface.
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        const double x = 60 + (stroke % 20) * 122;
        const double y = 60 + (stroke / 20) * 135;
        sendMouse(view, QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step < 40; ++step)
            sendMouse(view, QEvent::MouseMove, QPointF(x + step * 2.5, y + 40 * std::sin(step * 0.3)),
                      Qt::NoButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, QPointF(x + 100, y), Qt::LeftButton, Qt::NoButton);
    }
    canvas.clearSelection();
    QImage screen(kSurface, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);
    view.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);

    std::vector<double> milliseconds;
    int index = 0;
    for (auto _ : state) {
        const QRect dirty(QPoint(100 + (index * 397) % 2200, 100 + (index * 211) % 1100), QSize(256, 256));
        ++index;
        const auto start = std::chrono::steady_clock::now();
        QPainter clear(&screen);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(dirty, Qt::transparent);
        clear.end();
        view.render(&screen, dirty.topLeft(), QRegion(dirty), QWidget::DrawChildren);
        benchmark::DoNotOptimize(screen.constBits());
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, milliseconds);
    state.counters["elements"] = double(canvas.document().elements.size());
}

} // namespace

BENCHMARK(BM_LaserStrokeRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DirtyRectRepaintWith200Strokes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
