// The click rings of the effects layer on a 2560×1440 display: the main thread's cost of one
// animation frame (repainting what the running rings cover), which must stay under 2 ms.

#include "BenchApplication.h"
#include "recordingview/RecordingEffectsView.h"

#include <QApplication>
#include <QImage>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <memory>

namespace tulvo {
namespace {

// Time the benchmark sets by hand; delayed work is dropped (the frames are driven here).
class SteppedClock final : public Clock {
public:
    TimePoint now() const override { return 1'700'000'000.0 + m_uptime; }
    double uptime() const override { return m_uptime; }
    std::expected<void, Cancelled> sleep(double, std::stop_token) const override { return {}; }
    using Clock::schedule;
    Cancellable schedule(double, std::function<void()>) const override { return {}; }
    void set(double uptime) { m_uptime = uptime; }

private:
    double m_uptime = 100;
};

class DroppingQueue final : public MainQueue {
public:
    using MainQueue::async;
    void async(std::function<void()>) override {}

protected:
    Cancellable scheduleOnMain(double, std::function<void()>) override { return {}; }
};

void BM_RippleFrame(benchmark::State& state)
{
    bench::application<QApplication>("RecordingEffectsBench");
    const int rings = int(state.range(0));
    auto clock = std::make_shared<SteppedClock>();
    RecordingEffectsView view(clock, std::make_shared<DroppingQueue>());
    view.resize(2560, 1440);
    view.updateSpotlight(QPointF(1280, 720), true);
    QRegion dirty;
    for (int index = 0; index < rings; ++index) {
        const QPointF centre(200 + index * 270 % 2200, 200 + index * 130 % 1000);
        view.ripple(centre);
        dirty += QRectF(centre.x() - 30, centre.y() - 30, 60, 60).toAlignedRect();
    }
    QImage screen(2560, 1440, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);
    int frame = 0;
    for (auto _ : state) {
        // Frames run through the rings' 0.45 s of growth, over and over.
        clock->set(100 + (frame++ % 27) / 60.0);
        view.render(&screen, QPoint(), dirty, QWidget::RenderFlags());
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.SetLabel("budget 2 ms per frame");
}
BENCHMARK(BM_RippleFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tulvo
