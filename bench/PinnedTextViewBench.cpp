// Opening a text pin of the largest text a file pins as text (262,144 bytes): the size it opens at,
// measured in its font, and its view made and the first screen of text painted. Both stay well
// under a frame's worth of waiting for any text a pin takes.

#include "BenchApplication.h"

#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinsession/PinnedImageZoomHUDPresenting.h"
#include "pintext/PinnedTextStickerMetrics.h"
#include "pintext/PinnedTextView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class KeysAsTexts final : public tulvo::Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const tulvo::LocalizationArgument>) const override
    {
        return key;
    }
};

class NoZoomDisplay final : public tulvo::PinnedImageZoomHUDPresenting {
public:
    void show(int, const QPointF&) override {}
    void hide() override {}
};

// Work for the next turn is dropped: the benchmark measures the view's own making.
class DroppingQueue final : public tulvo::MainQueue {
public:
    void async(std::function<void()>) override {}

protected:
    tulvo::Cancellable scheduleOnMain(double, std::function<void()>) override { return {}; }
};

// Source-like lines of 64 bytes, 262,144 bytes in all.
QString largestText()
{
    const QString line = QStringLiteral("    const value = compute(first, second) + offset; // note %1\n");
    QString text;
    while (text.size() < 262144)
        text += line.arg(text.size() % 1000, 3, 10, QLatin1Char('0'));
    text.truncate(262144);
    return text;
}

void BM_InitialFrameOfTheLargestText(benchmark::State& state)
{
    tulvo::bench::application<QApplication>("PinnedTextViewBench");
    const QString text = largestText();
    for (auto _ : state)
        benchmark::DoNotOptimize(tulvo::PinnedTextStickerMetrics::initialFrame(text, state.range(0) != 0,
                                                                               QRectF(0, 0, 1920, 1055)));
}
BENCHMARK(BM_InitialFrameOfTheLargestText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenAndPaintTheLargestText(benchmark::State& state)
{
    tulvo::bench::application<QApplication>("PinnedTextViewBench");
    const QString text = largestText();
    KeysAsTexts texts;
    auto queue = std::make_shared<DroppingQueue>();
    QImage canvas(760, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        tulvo::PinnedImageSessionController session(QSizeF(760, 800), 1.0, std::make_unique<NoZoomDisplay>());
        session.setInitialText(text, true);
        tulvo::PinnedTextView view(session, {texts, queue, nullptr, nullptr}, {});
        view.resize(760, 800);
        canvas.fill(Qt::transparent);
        view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpenAndPaintTheLargestText)->Unit(benchmark::kMillisecond);

} // namespace
