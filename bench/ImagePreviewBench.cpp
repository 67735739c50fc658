// Showing a 4K screenshot in the image preview from its derivative on disk: reading and decoding
// the derivative (2560 x 1440 JPEG standing for 3840 x 2160 pixels), handing it to the pane and
// painting the pane once. Goal: under 20 ms.

#include "BenchApplication.h"
#include "core/ClipItem.h"
#include "media/ImagePreviewDerivativeCache.h"
#include "previews/ImagePreviewPane.h"
#include "previews/PreviewServices.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tulvo;

QApplication& application()
{
    return tulvo::bench::application<QApplication>("bench_ImagePreviewBench");
}

// A screenshot-like picture: a gradient with text and hard-edged boxes, scaled as the panel
// scales a 4K capture for its derivative.
QImage screenshotDerivative()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor(30, 30, 40));
    gradient.setColorAt(1, QColor(220, 220, 230));
    painter.fillRect(image.rect(), gradient);
    QFont font;
    font.setPointSize(18);
    painter.setFont(font);
    for (int row = 0; row < 60; ++row) {
        painter.fillRect(QRect(40 + (row % 7) * 500, row * 36, 420, 28), QColor(255, 255, 255, 200));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(60 + (row % 7) * 500, row * 36 + 22),
                         QStringLiteral("Line of text %1").arg(row));
    }
    painter.end();
    return image.scaled(2560, 1440, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

struct Fixture {
    QTemporaryDir dir;
    ImagePreviewDerivativeCache cache{dir.filePath(QStringLiteral("derivatives"))};
    const QString hash = QStringLiteral("4b227777d4dd1fc61c6f884f48641d02b4d121d3fd328cb08b5531fcacdabf8a");

    Fixture()
    {
        application();
        cache.store(screenshotDerivative(), QSizeF(3840, 2160), hash);
    }
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

void BM_DerivativeLoad(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto derivative = f.cache.load(f.hash);
        if (!derivative) state.SkipWithError("no derivative");
        benchmark::DoNotOptimize(derivative);
    }
}
BENCHMARK(BM_DerivativeLoad)->Unit(benchmark::kMillisecond);

// From the file on disk to a painted pane of a typical size.
void BM_ImagePreviewFromDerivative(benchmark::State& state)
{
    Fixture& f = fixture();
    PreviewServices services;
    ImagePreviewPane pane(services);
    pane.resize(720, 560);
    QImage target(pane.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto derivative = f.cache.load(f.hash);
        if (!derivative) {
            state.SkipWithError("no derivative");
            break;
        }
        ImagePreviewInput input;
        input.image = std::move(derivative->image);
        input.pixelSize = derivative->naturalSize;
        pane.update(input);
        pane.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ImagePreviewFromDerivative)->Unit(benchmark::kMillisecond);

} // namespace
