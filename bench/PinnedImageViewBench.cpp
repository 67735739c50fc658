// Drawing an image pin: one zoom step of an 8000 x 8000 image shown through a viewport (the window
// cannot hold the whole image at that scale), and one step of the plain display while the window
// grows; and the memory one open view adds beyond its image.

#include "BenchApplication.h"
#include "BenchMemory.h"

#include "localization/Localizer.h"
#include "pinimage/PinnedImageInteractiveHostView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using tulvo::PinnedImageInteractiveHostView;

class KeysAsTexts final : public tulvo::Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const tulvo::LocalizationArgument>) const override
    {
        return key;
    }
};

constexpr int kSide = 8000;

QImage bigImage()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int y = 0; y < kSide; y += 500)
        for (int x = 0; x < kSide; x += 500)
            painter.fillRect(x, y, 500, 500, QColor::fromHsv((x + y) / 50 % 360, 200, 230));
    return image;
}

const QImage& sharedImage()
{
    static const QImage image = bigImage();
    return image;
}

// Zooming in about the middle: each frame shows a slightly smaller part of the image in a window of
// 1440 x 900, drawn into a frame the size of the window, as the screen would get it.
void BM_PinViewportZoomStep(benchmark::State& state)
{
    tulvo::bench::application<QApplication>("bench_PinnedImageViewBench");
    KeysAsTexts texts;
    PinnedImageInteractiveHostView view({texts});
    view.resize(1440, 900);
    view.setSourceImage(sharedImage());
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    double side = 0.5;
    for (auto _ : state) {
        side = side > 0.05 ? side * 0.97 : 0.5;
        view.setViewportUnitRect(QRectF(0.5 - side / 2, 0.5 - side / 2, side, side * 900 / 1440));
        frame.fill(Qt::transparent);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PinViewportZoomStep)->Unit(benchmark::kMillisecond);

// The same image turned and mirrored while zoomed.
void BM_PinTurnedViewportZoomStep(benchmark::State& state)
{
    tulvo::bench::application<QApplication>("bench_PinnedImageViewBench");
    KeysAsTexts texts;
    PinnedImageInteractiveHostView view({texts});
    view.resize(900, 1440);
    view.setSourceImage(sharedImage());
    view.setRotationQuarterTurns(1);
    view.setFlipHorizontal(true);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    double side = 0.5;
    for (auto _ : state) {
        side = side > 0.05 ? side * 0.97 : 0.5;
        view.setViewportUnitRect(QRectF(0.5 - side / 2, 0.5 - side / 2, side * 900 / 1440, side));
        frame.fill(Qt::transparent);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PinTurnedViewportZoomStep)->Unit(benchmark::kMillisecond);

// Zooming the whole image in plain display: the window grows a little each frame.
void BM_PinPlainZoomStep(benchmark::State& state)
{
    tulvo::bench::application<QApplication>("bench_PinnedImageViewBench");
    KeysAsTexts texts;
    PinnedImageInteractiveHostView view({texts});
    view.setSourceImage(sharedImage());
    int side = 600;
    QImage frame(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        side = side < 1000 ? side + 4 : 600;
        view.resize(side, side);
        frame.fill(Qt::transparent);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PinPlainZoomStep)->Unit(benchmark::kMillisecond);

// Resident memory added per open view of its own 4000 x 3000 image (48 MB of pixels), shown and
// drawn once, against the image's bytes.
void BM_PinViewMemory(benchmark::State& state)
{
    auto& application = tulvo::bench::application<QApplication>("bench_PinnedImageViewBench");
    KeysAsTexts texts;
    constexpr int kViews = 4;
    double addedKiB = 0;
    double imageKiB = 0;
    for (auto _ : state) {
        application.processEvents();
        const double before = tulvo::bench_memory::residentKiB();
        std::vector<std::unique_ptr<PinnedImageInteractiveHostView>> views;
        for (int i = 0; i < kViews; ++i) {
            QImage image(4000, 3000, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromHsv(i * 40, 200, 200));
            imageKiB = double(image.sizeInBytes()) / 1024;
            auto view =
                std::make_unique<PinnedImageInteractiveHostView>(tulvo::PinnedImageViewServices{texts});
            view->setWindowFlags(Qt::FramelessWindowHint);
            view->resize(1000, 750);
            view->setSourceImage(image);
            view->show();
            views.push_back(std::move(view));
        }
        application.processEvents();
        for (auto& view : views)
            view->repaint();
        application.processEvents();
        addedKiB = (tulvo::bench_memory::residentKiB() - before) / kViews;
    }
    state.counters["added_MiB_per_view"] = addedKiB / 1024;
    state.counters["image_MiB"] = imageKiB / 1024;
    state.counters["budget_MiB"] = (imageKiB * 1.5 + 5 * 1024) / 1024;
}
BENCHMARK(BM_PinViewMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
