// Dragging a selected element across a 2880 x 1800 capture that carries 50 annotations, in the
// editor's canvas laid out at 1440 x 900: each step is one pointer move through the controller and
// the repaint of the part of the canvas the move dirtied (the element's old and new place, with
// room for its stroke, shadow and handles). The drag follows the pointer at every motion event, so
// a step must stay well under a frame: the goal is a median under 8 ms (Release build). The
// counters give the median and the 90th percentile of the steps in milliseconds.
//
// The same for an arrow (a stroke with a drop shadow) and for a text.

#include "BenchApplication.h"
#include "BenchScreenshot.h"
#include "annotation/AnnotationDocument.h"
#include "annotation/AnnotationFonts.h"
#include "annotation/ElementBounds.h"
#include "core/Clock.h"
#include "core/QtMainQueue.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationCanvasView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace tulvo::annotation;

constexpr int kElements = 50;
constexpr QSize kView(1440, 900);

void ensureApplication()
{
    tulvo::bench::application<QApplication>("bench_EditorDragBench", &AnnotationFonts::registerFonts);
}

AnnotationElement element(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

// Fifty annotations of the usual kinds spread over the capture; the one to drag is at `dragIndex`.
std::vector<AnnotationElement> busyAnnotations()
{
    std::vector<AnnotationElement> elements;
    for (int index = 0; index < kElements; ++index) {
        const double x = 80 + (index % 10) * 270;
        const double y = 80 + (index / 10) * 330;
        AnnotationStyle style;
        style.strokeColor = colors::all[std::size_t(index) % colors::all.size()];
        style.shadow = index % 3 == 0;
        switch (index % 8) {
        case 0:
            elements.push_back(
                element(AnnotationKind::rectangle(), Geometry::rect(Rect(x, y, 200, 140)), style));
            break;
        case 1:
            elements.push_back(
                element(AnnotationKind::arrow(), Geometry::segment({x, y + 200}, {x + 220, y}), style));
            break;
        case 2:
            elements.push_back(
                element(AnnotationKind::ellipse(), Geometry::rect(Rect(x, y, 180, 120)), style));
            break;
        case 3:
            elements.push_back(element(AnnotationKind::text(QStringLiteral("Step %1: click here").arg(index)),
                                       Geometry::point({x, y}), style));
            break;
        case 4:
            elements.push_back(element(AnnotationKind::stepBadge(QString::number(index)),
                                       Geometry::point({x + 30, y + 30}), style));
            break;
        case 5: {
            std::vector<Point> points;
            for (int step = 0; step < 60; ++step)
                points.push_back({x + step * 3.5, y + 60 + 40 * std::sin(step / 6.0)});
            elements.push_back(element(AnnotationKind::freehand(), Geometry::path(std::move(points)), style));
            break;
        }
        case 6:
            elements.push_back(
                element(AnnotationKind::line(), Geometry::segment({x, y}, {x + 200, y + 150}), style));
            break;
        default:
            elements.push_back(
                element(AnnotationKind::mosaic(), Geometry::rect(Rect(x, y, 160, 100)), style));
            break;
        }
    }
    return elements;
}

void BM_DragSelectedElement(benchmark::State& state)
{
    ensureApplication();
    const int dragIndex = int(state.range(0));
    std::vector<AnnotationElement> elements = busyAnnotations();
    const QUuid dragged = elements[std::size_t(dragIndex)].id;
    const Point grab = ElementBounds::visualBox(elements[std::size_t(dragIndex)]).center();

    const auto clock = std::make_shared<tulvo::SystemClock>();
    tulvo::editor::EditorServices services;
    services.mainQueue = std::make_shared<tulvo::QtMainQueue>(clock);
    services.clock = clock;
    tulvo::editor::AnnotationEditorController controller(
        AnnotationDocument(tulvo::bench::busyScreenshot(), 2, std::nullopt, std::move(elements)), services,
        std::nullopt, false);
    tulvo::editorview::AnnotationCanvasView canvas(controller);
    canvas.resize(kView);
    controller.onChange = [&canvas] { canvas.controllerDidChange(); };
    controller.selectedID = dragged;

    // The window's back buffer, painted in full once as the first paint would.
    QImage screen(kView, QImage::Format_ARGB32_Premultiplied);
    canvas.render(&screen);
    controller.pointerDown(grab, false, false, false);

    std::vector<double> milliseconds;
    double dx = 4;
    Point at = grab;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<QRectF> before = canvas.interactionDirtyRect();
        at = at + Point{dx, dx / 2};
        if (std::abs(at.x - grab.x) > 400) dx = -dx;
        controller.pointerDragged(at, false, false);
        const std::optional<QRectF> after = canvas.interactionDirtyRect();
        QRect dirty = canvas.rect();
        if (before && after) dirty = before->united(*after).toAlignedRect().intersected(canvas.rect());
        canvas.render(&screen, dirty.topLeft(), QRegion(dirty));
        benchmark::DoNotOptimize(screen.constBits());
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    controller.pointerUp();
    std::sort(milliseconds.begin(), milliseconds.end());
    if (!milliseconds.empty()) {
        state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
        state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
    }
}

} // namespace

// A rectangle, an arrow with a shadow, and a text.
BENCHMARK(BM_DragSelectedElement)->Arg(24)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond)->MinTime(2.0);
