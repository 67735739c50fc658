// The click rings of the effects layer on a 2560×1440 display: the main thread's cost of one
// animation frame (repainting what the running rings cover), which must stay under 2 ms. And the
// recording effects over a 2560×1440 region: one pointer-follow tick of the effects controller with
// a click ring running, and the repaint of the overlay window it causes, also under 2 ms (with the
// dimmed spotlight the wash over the whole region repaints each frame).

#include "BenchApplication.h"
#include "localization/Localizer.h"
#include "recordingchrome/RecordingEffectsOverlayWindow.h"
#include "recordingchrome/RecordingEffectsView.h"
#include "recordingsession/RecordingEffectsController.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <deque>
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

// Keeps the delayed work so the benchmark runs the pointer tick itself.
class HeldQueue final : public MainQueue {
public:
    using MainQueue::async;
    void async(std::function<void()>) override {}
    // Runs the work held now; what it schedules waits for the next call.
    void runHeld()
    {
        std::deque<std::function<void()>> held;
        held.swap(m_held);
        for (auto& work : held)
            work();
    }

protected:
    Cancellable scheduleOnMain(double, std::function<void()> work) override
    {
        m_held.push_back(std::move(work));
        return {};
    }

private:
    std::deque<std::function<void()>> m_held;
};

class MovingPointer final : public PresentationDesktop {
public:
    std::vector<PresentationScreen> screens() const override { return {}; }
    QPoint pointerLocation() const override { return pointer; }
    std::uint64_t modifierFlags() const override { return 0; }
    Subscription observeScreenChanges(std::function<void()>) override { return {}; }
    std::optional<Subscription> watchPointerPresses(std::function<void(Press)> pressed) override
    {
        this->pressed = std::move(pressed);
        return Subscription([this] { this->pressed = nullptr; });
    }
    QPoint pointer;
    std::function<void(Press)> pressed;
};

class NoKeys final : public PresentationKeyDisplaySource {
public:
    std::optional<Subscription> watchKeyCombos(OnCombo) override { return std::nullopt; }
};

class NoMenus final : public PresentationMenus {
public:
    int menuHeight(const std::vector<PresentationMenuItem>&) const override { return 0; }
    void popUp(const std::vector<PresentationMenuItem>&, QPoint, std::function<void(int)>) override {}
    void popUpLiveMenu(const LiveContextMenuContext&, QPoint,
                       std::function<void(const LiveContextMenuAction&)>, std::function<void()>) override
    {
    }
    bool isLiveMenuTracking() const override { return false; }
};

class KeyTexts final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override { return key; }
};

// range(0): 0 the glow alone, 1 the glow and the dimmed spotlight.
void BM_PointerFollowFrame(benchmark::State& state)
{
    bench::application<QApplication>("RecordingEffectsBench");
    const bool dims = state.range(0) != 0;
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
    SettingsStore store(defaults);
    SettingsService settings(store);
    using Effect = RecordingEffectsController::Effect;
    RecordingEffectsController::setStoredDefault(settings, Effect::spotlight, true);
    RecordingEffectsController::setStoredDefault(settings, Effect::dimSpotlight, dims);
    RecordingEffectsController::setStoredDefault(settings, Effect::ripple, true);

    auto clock = std::make_shared<SteppedClock>();
    auto queue = std::make_shared<HeldQueue>();
    MovingPointer desktop;
    NoKeys keys;
    NoMenus menus;
    KeyTexts texts;
    recordingchrome::QtRecordingEffectsOverlays overlays({clock, queue, nullptr});
    RecordingEffectsController controller({settings, overlays, desktop, keys, menus, texts, queue});
    const QRect region(0, 0, 2560, 1440);
    controller.prepare(region, RecordingCameraStage::recording);
    QApplication::processEvents();

    int frame = 0;
    for (auto _ : state) {
        // The pointer sweeps the region; a ring runs through its growth.
        desktop.pointer = QPoint(100 + (frame * 37) % 2300, 100 + (frame * 23) % 1200);
        clock->set(100 + (frame % 27) / 60.0);
        if (frame % 27 == 0 && desktop.pressed) desktop.pressed(PresentationDesktop::Press::left);
        queue->runHeld();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        ++frame;
    }
    controller.close();
    state.SetLabel("budget 2 ms per frame");
}
BENCHMARK(BM_PointerFollowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tulvo
