// The recording's chrome during a 2560×1440 recording at 30 frames a second: the main thread's cost
// of one frame's worth of heads-up display update (the time, the level report, the bar repainted)
// and of a breathing step of the border around the whole display (the brackets repainted), which
// together must stay under 2 ms.
//   HUDUpdate          the model written as the session writes it and the bar repainted.
//   BorderRepaint      one breathing step of the border: what its mask covers, repainted.
//   ChromeFrame        both, as one frame has them.
//
// Run the Release build:
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/release --target bench_RecordingChromeBench
//     build/release/bench/bench_RecordingChromeBench

#include "BenchApplication.h"
#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "recordingchrome/QtRecordingBorderWindow.h"
#include "recordingchrome/QtRecordingHUDPanel.h"
#include "recordingsession/RecordingHUDModel.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "widgets/AnnotationTooltip.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace tulvo {
namespace {

constexpr QRectF kDisplay(0, 0, 2560, 1440);
constexpr double kFrameSeconds = 1.0 / 30;

class KeyTexts final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override { return key; }
};

class DroppingQueue final : public MainQueue {
public:
    using MainQueue::async;
    void async(std::function<void()>) override {}

protected:
    Cancellable scheduleOnMain(double, std::function<void()>) override { return {}; }
};

class OneScreen final : public widgets::PointerScreens {
public:
    QPointF pointer() const override { return kDisplay.center(); }
    std::vector<Screen> screens() const override { return {{kDisplay, kDisplay}}; }
};

// Everything the windows need, made once.
struct Rig {
    Rig()
    {
        bench::application<QApplication>("RecordingChromeBench");
        deps.texts = &texts;
        deps.settings = &service;
        deps.mainQueue = std::make_shared<DroppingQueue>();
        deps.screens = std::make_shared<OneScreen>();
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService service{store};
    KeyTexts texts;
    RecordingWindowsDeps deps;
};

Rig& rig()
{
    static Rig* made = new Rig;
    return *made;
}

// The widget's dirty part repainted into a backing image, as the backing store does.
void repaint(QWidget& widget, QImage& backing, const QRegion& dirty)
{
    widget.render(&backing, dirty.boundingRect().topLeft(), dirty, QWidget::DrawChildren);
}

struct HUD {
    HUD()
        : model(std::make_shared<RecordingHUDModel>(
              rig().texts, RecordingHUDModel::Session{.showsAudioMeter = true, .cameraAvailable = true})),
          panel(rig().deps)
    {
        panel.show(kDisplay, model, {});
        backing = QImage(panel.window()->size(), QImage::Format_ARGB32_Premultiplied);
        backing.fill(Qt::transparent);
    }

    void frame(int index)
    {
        model->setElapsed(index * kFrameSeconds);
        model->reportAudioLevel(static_cast<float>((index * 7) % 10) / 10.0F);
        QWidget& bar = *panel.window();
        repaint(bar, backing, QRegion(bar.rect()));
    }

    std::shared_ptr<RecordingHUDModel> model;
    QtRecordingHUDPanel panel;
    QImage backing;
};

struct Border {
    Border() : border(rig().deps, kDisplay)
    {
        backing = QImage(border.window()->size(), QImage::Format_ARGB32_Premultiplied);
        backing.fill(Qt::transparent);
    }

    void frame()
    {
        QWidget& window = *border.window();
        repaint(window, backing, window.mask());
    }

    QtRecordingBorderWindow border;
    QImage backing;
};

void BM_HUDUpdate(benchmark::State& state)
{
    HUD hud;
    int index = 0;
    for (auto _ : state)
        hud.frame(index++);
}
BENCHMARK(BM_HUDUpdate)->Unit(benchmark::kMicrosecond);

void BM_BorderRepaint(benchmark::State& state)
{
    Border border;
    for (auto _ : state)
        border.frame();
}
BENCHMARK(BM_BorderRepaint)->Unit(benchmark::kMicrosecond);

void BM_ChromeFrame(benchmark::State& state)
{
    HUD hud;
    Border border;
    int index = 0;
    for (auto _ : state) {
        hud.frame(index++);
        border.frame();
    }
    state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_ChromeFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tulvo
