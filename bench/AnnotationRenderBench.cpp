// Drawing a marked-up 2880 x 1800 screenshot: 50 elements of every kind, among them blur and mosaic
// regions, a magnifier, spotlights and text. The editor redraws the whole document on every frame,
// so a warm frame (the mosaic engine and the picture cache filled) must stay under 16 ms; flattening
// for copy or save starts from a fresh engine and must stay under 100 ms.

#include "BenchApplication.h"
#include "BenchScreenshot.h"
#include "annotation/AnnotationDocument.h"
#include "annotation/AnnotationFonts.h"
#include "annotation/AnnotationImage.h"
#include "annotation/DocumentRenderer.h"
#include "annotation/MosaicEngine.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace tulvo::annotation;

namespace {

constexpr int kWidth = tulvo::bench::kScreenshotWidth;
constexpr int kHeight = tulvo::bench::kScreenshotHeight;

// Text layout needs the application object and the annotation fonts.
void ensureApplication()
{
    tulvo::bench::application("bench_AnnotationRenderBench", &AnnotationFonts::registerFonts);
}

QByteArray photoPNG()
{
    QImage photo(320, 240, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y, (x + y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    return bytes;
}

AnnotationElement make(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

// Regions keep the default block size and radius, as most marked-up captures do: one pixelated and
// one blurred source per document.
AnnotationDocument document()
{
    std::vector<AnnotationElement> elements;
    const auto at = [](int index, int columns, double width, double height) {
        return Rect(60 + (index % columns) * (kWidth - 200) / columns, 60 + (index / columns) * 280.0, width,
                    height);
    };
    AnnotationStyle shadowed;
    shadowed.shadow = true;
    AnnotationStyle filled = shadowed;
    filled.fillColor = colors::yellow.withAlpha(0.4);
    AnnotationStyle dashed;
    dashed.dashed = true;
    dashed.outline = true;
    AnnotationStyle halfOpaque;
    halfOpaque.opacity = 0.6;
    AnnotationStyle turned = shadowed;
    turned.rotation = 20;

    for (int i = 0; i < 4; ++i)
        elements.push_back(make(AnnotationKind::mosaic(), Geometry::rect(at(i, 4, 420, 200)),
                                i % 2 ? shadowed : AnnotationStyle{}));
    elements.push_back(make(AnnotationKind::mosaic(),
                            Geometry::path({{300, 1500}, {600, 1450}, {900, 1520}, {1200, 1480}})));
    for (int i = 0; i < 4; ++i)
        elements.push_back(make(AnnotationKind::blur(), Geometry::rect(at(i + 4, 4, 380, 180)),
                                i % 2 ? turned : AnnotationStyle{}));
    elements.push_back(
        make(AnnotationKind::magnifier(), Geometry::rect(Rect(2300, 1200, 300, 300)), shadowed));
    elements.push_back(
        make(AnnotationKind::spotlight(), Geometry::rect(Rect(1400, 800, 500, 300)), shadowed));
    elements.push_back(make(AnnotationKind::spotlight(), Geometry::rect(Rect(1700, 1000, 400, 300))));
    for (int i = 0; i < 8; ++i) {
        const Rect box = at(i, 8, 260, 160);
        elements.push_back(make(AnnotationKind::arrow(),
                                Geometry::segment(box.origin, box.origin + Point{box.width(), box.height()}),
                                i % 3 == 0 ? dashed : shadowed));
    }
    for (int i = 0; i < 6; ++i)
        elements.push_back(make(AnnotationKind::rectangle(), Geometry::rect(at(i + 6, 6, 300, 140)),
                                i % 2 ? filled : turned));
    for (int i = 0; i < 4; ++i)
        elements.push_back(make(AnnotationKind::ellipse(), Geometry::rect(at(i + 8, 4, 240, 160)),
                                i % 2 ? halfOpaque : filled));
    for (int i = 0; i < 4; ++i) {
        const Rect box = at(i + 12, 4, 400, 40);
        elements.push_back(make(AnnotationKind::line(),
                                Geometry::segment(box.origin, {box.maxX(), box.maxY()}),
                                i % 2 ? dashed : AnnotationStyle{}));
    }
    for (int i = 0; i < 4; ++i) {
        std::vector<Point> points;
        for (int step = 0; step < 60; ++step)
            points.push_back({200.0 + i * 600 + step * 7, 1650.0 + 40 * std::sin(step / 6.0)});
        elements.push_back(
            make(AnnotationKind::freehand(), Geometry::path(points), i % 2 ? shadowed : AnnotationStyle{}));
    }
    for (int i = 0; i < 2; ++i) {
        AnnotationStyle marker;
        marker.strokeColor = colors::yellow;
        marker.lineWidth = 8;
        elements.push_back(make(AnnotationKind::highlighter(),
                                Geometry::path({{400.0 + i * 900, 1300}, {900.0 + i * 900, 1305}}), marker));
    }
    const QString texts[] = {QStringLiteral("Click here to continue"),
                             QStringLiteral("Wrong value\nshould be 42"), QStringLiteral("Note"),
                             QStringLiteral("This button is hidden on small screens"), QStringLiteral("OK")};
    for (int i = 0; i < 5; ++i) {
        AnnotationStyle text;
        text.fontSize = 28 + 6 * i;
        if (i % 2) text.leaderTip = Point{300.0 + i * 500, 900};
        elements.push_back(
            make(AnnotationKind::text(texts[i]), Geometry::point({200.0 + i * 520, 1000}), text));
    }
    for (int i = 0; i < 3; ++i) {
        AnnotationStyle badge;
        if (i == 2) badge.leaderTip = Point{2600, 300};
        elements.push_back(make(AnnotationKind::stepBadge(QString::number(i + 1)),
                                Geometry::point({2400.0 + i * 120, 700}), badge));
    }
    elements.push_back(make(AnnotationKind::image(AnnotationImage(QUuid::createUuid(), photoPNG(), 320, 240)),
                            Geometry::rect(Rect(2400, 100, 320, 240)), shadowed));
    AnnotationStyle watermark;
    watermark.strokeColor = colors::white.withAlpha(0.3);
    elements.push_back(make(AnnotationKind::watermark(QStringLiteral("CONFIDENTIAL")),
                            Geometry::rect(Rect(0, 0, kWidth, kHeight)), watermark));
    return AnnotationDocument(tulvo::bench::busyScreenshot(), 2, std::nullopt, std::move(elements));
}

const AnnotationDocument& theDocument()
{
    ensureApplication();
    static const AnnotationDocument made = document();
    return made;
}

// A redraw of the editor canvas: the engine and the picture cache live on between frames.
void BM_RenderFrameWarm(benchmark::State& state)
{
    const AnnotationDocument& doc = theDocument();
    MosaicEngine mosaic(doc.base);
    AnnotationImageDecodeCache images;
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // Smoothed, as the canvas draws.
    const auto redraw = [&] {
        QPainter painter(&frame);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        DocumentRenderer::draw(doc, painter, mosaic, images, false, std::nullopt);
    };
    redraw();
    for (auto _ : state)
        redraw();
    state.counters["elements"] = double(doc.elements.size());
}
BENCHMARK(BM_RenderFrameWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Flattening for copy or save: a new engine and cache each time, so every source is made again.
void BM_RenderCold(benchmark::State& state)
{
    const AnnotationDocument& doc = theDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentRenderer::render(doc));
}
BENCHMARK(BM_RenderCold)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
