// The work done on every copy: turning one read of the clipboard into a clip, for a large text, a
// screenshot-sized image and an image whose header claims 30000 x 30000 pixels (an image is only
// hashed and its header read). Beside them, the thumbnail job that follows a stored image: a
// screenshot's thumbnail, and the refusal of the oversized one.

#include "core/CaptureConfig.h"
#include "core/UTI.h"
#include "media/ThumbnailMaker.h"
#include "pasteboard/PasteboardReader.h"
#include "pasteboard/PasteboardSource.h"

// The tests' hand-made PNG files (header-only, Qt Core only).
#include "../tests/fakes/PNGBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tulvo;

namespace {

constexpr TimePoint captureTime = 1'700'000'000.0;

// About 1 MB of prose-like UTF-8 text in many lines.
QByteArray largeText()
{
    QByteArray text;
    text.reserve(1024 * 1024 + 128);
    for (int line = 0; text.size() < 1024 * 1024; ++line) {
        text +=
            "Line " + QByteArray::number(line) +
            ": the quick brown fox jumps over the lazy dog, caf\xc3\xa9 na\xc3\xafve \xe2\x80\x94 done.\n";
    }
    return text;
}

// A 3840 x 2160 PNG that looks like a screenshot: gradients, panels and a noisy photo area.
QByteArray screenshotPNG()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 3840, 2160);
    background.setColorAt(0, QColor(30, 60, 120));
    background.setColorAt(1, QColor(200, 120, 40));
    painter.fillRect(image.rect(), background);
    for (int panel = 0; panel < 40; ++panel) {
        painter.fillRect(60 + (panel % 8) * 470, 80 + (panel / 8) * 400, 420, 340,
                         QColor::fromHsv((panel * 37) % 360, 90, 230));
    }
    painter.end();
    quint32 seed = 12345;
    for (int y = 1200; y < 2100; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 2000; x < 3700; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = qRgb(seed >> 24, (seed >> 16) & 0xff, (x + y) & 0xff);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

RawPasteboard pasteboardHolding(const QString& uti, const QByteArray& data)
{
    RawPasteboard raw;
    raw.changeCount = 1;
    raw.representations.push_back({uti, data});
    raw.source = SourceApp{QStringLiteral("org.example.Editor"), QStringLiteral("Editor")};
    raw.frontmostBundleID = QStringLiteral("org.example.Editor");
    return raw;
}

void BM_MakeClipLargeText(benchmark::State& state)
{
    const RawPasteboard raw = pasteboardHolding(UTI::plainText, largeText());
    const PasteboardReader reader;
    const CaptureConfig config = CaptureConfig::defaults();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.makeClip(raw, config, captureTime));
    }
    state.SetBytesProcessed(state.iterations() * raw.representations.front().data.size());
}
BENCHMARK(BM_MakeClipLargeText)->Unit(benchmark::kMillisecond);

void BM_MakeClip4KPNG(benchmark::State& state)
{
    const RawPasteboard raw = pasteboardHolding(UTI::png, screenshotPNG());
    const PasteboardReader reader;
    const CaptureConfig config = CaptureConfig::defaults();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.makeClip(raw, config, captureTime));
    }
    state.SetBytesProcessed(state.iterations() * raw.representations.front().data.size());
}
BENCHMARK(BM_MakeClip4KPNG)->Unit(benchmark::kMillisecond);

// The copy that once held up the next one for seconds.
void BM_MakeClipHugeClaimPNG(benchmark::State& state)
{
    const RawPasteboard raw = pasteboardHolding(UTI::png, png_builder::hostilePNG());
    const PasteboardReader reader;
    const CaptureConfig config = CaptureConfig::defaults();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.makeClip(raw, config, captureTime));
    }
    state.SetBytesProcessed(state.iterations() * raw.representations.front().data.size());
}
BENCHMARK(BM_MakeClipHugeClaimPNG)->Unit(benchmark::kMillisecond);

// The thumbnail job's decode of a screenshot.
void BM_Thumbnail4KPNG(benchmark::State& state)
{
    const QByteArray png = screenshotPNG();
    const ThumbnailMaker maker(480);
    for (auto _ : state) {
        benchmark::DoNotOptimize(maker.makePNG(png));
    }
}
BENCHMARK(BM_Thumbnail4KPNG)->Unit(benchmark::kMillisecond);

// The thumbnail job's refusal of the oversized image, from its header.
void BM_ThumbnailHugeClaimPNG(benchmark::State& state)
{
    const QByteArray png = png_builder::hostilePNG();
    const ThumbnailMaker maker(480);
    for (auto _ : state) {
        benchmark::DoNotOptimize(maker.makePNG(png));
    }
}
BENCHMARK(BM_ThumbnailHugeClaimPNG)->Unit(benchmark::kMillisecond);

} // namespace
