// Hover feedback looks for the element under the pointer on every mouse move, from the top of the
// document down to the first hit. The worst case is a point that hits nothing, or only the bottom
// element: without an index every element is tested. With 500 elements that must stay under 0.1 ms.

#include "BenchApplication.h"
#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationFonts.h"
#include "annotation/ElementBounds.h"
#include "annotation/HitIndex.h"
#include "annotation/HitTesting.h"

#include <QGuiApplication>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

using namespace tulvo::annotation;

namespace {

constexpr Size kCanvas{2880, 1800};
constexpr int kElements = 500;
// The pointer's tolerance in image pixels, as the editor passes it at 100 % zoom.
constexpr double kTolerance = 4;
// Clear points to look for, so one of them lies off the watermark's centre tile.
constexpr std::size_t kClearCandidates = 8;

void application()
{
    tulvo::bench::application("bench_HitTestingBench", &AnnotationFonts::registerFonts);
}

// A fixed sequence, so every run tests the same document.
class Sequence {
public:
    double next(double low, double high)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(m_state >> 11) / static_cast<double>(1ULL << 53);
        return low + unit * (high - low);
    }
    Point point() { return {next(0, kCanvas.width), next(0, kCanvas.height)}; }
    Point near(Point p, double reach) { return {p.x + next(-reach, reach), p.y + next(-reach, reach)}; }

private:
    std::uint64_t m_state = 0x5eed;
};

AnnotationElement make(AnnotationKind kind, Geometry geometry, AnnotationStyle style)
{
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

AnnotationElement text(Sequence& random, int index)
{
    AnnotationStyle style;
    const Point anchor = random.point();
    style.leaderTip = random.near(anchor, 300);
    if (index % 3 == 0) style.curvature = random.next(-60, 60);
    if (index % 5 == 0) style.rotation = random.next(-30, 30);
    return make(AnnotationKind::text(QStringLiteral("Step %1: click Save\nthen Close").arg(index)),
                Geometry::point(anchor), style);
}

// Step badges whose leaders run through mid points, some of them turned.
AnnotationElement badge(Sequence& random, int index)
{
    AnnotationStyle style;
    const Point anchor = random.point();
    style.leaderTip = random.near(anchor, 150);
    std::vector<Point> midPoints{random.near(anchor, 100)};
    if (index % 2 == 0) midPoints.push_back(random.near(*style.leaderTip, 50));
    style.midPoints = std::move(midPoints);
    if (index % 4 == 0) style.rotation = random.next(-30, 30);
    return make(AnnotationKind::stepBadge(QString::number(index)), Geometry::point(anchor), style);
}

// The kinds of the document: bent arrows, lines through mid points, freehand strokes, texts with
// leaders, rectangles and ellipses; `kMixed` takes them in turn. `kEveryKind` takes in also badges
// with leaders through mid points and turned freehand strokes.
enum Kind {
    kArrows,
    kLines,
    kFreehand,
    kTexts,
    kRectangles,
    kEllipses,
    kMixed,
    kBadges,
    kTurnedFreehand,
    kEveryKind
};
constexpr int kKinds = 6;
constexpr int kEveryKinds = 8;

AnnotationElement element(Sequence& random, int index, int kind)
{
    if (kind == kMixed) kind = index % kKinds;
    if (kind == kEveryKind) {
        const int turn = index % kEveryKinds;
        kind = turn < kKinds ? turn : turn == kKinds ? kBadges : kTurnedFreehand;
    }
    if (kind == kBadges) return badge(random, index);
    AnnotationStyle style;
    if (kind == kTurnedFreehand) {
        style.rotation = random.next(-40, 40);
        kind = kFreehand;
    }
    switch (kind) {
    case kArrows: {
        const Point from = random.point();
        style.curvature = random.next(-80, 80);
        return make(AnnotationKind::arrow(), Geometry::segment(from, random.near(from, 250)), style);
    }
    case kLines: {
        const Point from = random.point();
        style.midPoints = std::vector<Point>{random.near(from, 150), random.near(from, 150)};
        return make(AnnotationKind::line(), Geometry::segment(from, random.near(from, 250)), style);
    }
    case kFreehand: {
        std::vector<Point> points{random.point()};
        for (int i = 1; i < 40; ++i)
            points.push_back(random.near(points.back(), 12));
        return make(AnnotationKind::freehand(), Geometry::path(std::move(points)), style);
    }
    case kTexts: return text(random, index);
    case kRectangles: {
        const Point origin = random.point();
        return make(AnnotationKind::rectangle(),
                    Geometry::rect({origin, {random.next(20, 300), random.next(20, 200)}}), style);
    }
    default: {
        const Point origin = random.point();
        return make(AnnotationKind::ellipse(),
                    Geometry::rect({origin, {random.next(20, 300), random.next(20, 200)}}), style);
    }
    }
}

// The first points of a coarse grid, from the canvas centre outwards, that no element hits.
std::vector<Point> clearPoints(const std::vector<AnnotationElement>& elements, std::size_t wanted)
{
    std::vector<Point> found;
    for (int ring = 0; ring < 40 && found.size() < wanted; ++ring)
        for (int dx = -ring; dx <= ring && found.size() < wanted; ++dx)
            for (int dy = -ring; dy <= ring && found.size() < wanted; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const Point p{kCanvas.width / 2 + dx * 37.0, kCanvas.height / 2 + dy * 23.0};
                if (!HitTesting::topmost(elements, p, kTolerance)) found.push_back(p);
            }
    return found;
}

struct Scene {
    std::vector<AnnotationElement> elements;
    // Hits nothing.
    Point miss;
    // Hits only the bottom element.
    Point bottom;
    QUuid bottomId;
    bool ready = false;
    // The index each way of looking keeps for this document; each scene has its own, as each
    // editor has for its document.
    HitCache counted;
    HitCache compared;
};

// `kElements` elements over a watermark at the bottom, whose centre tile is the only thing under
// `bottom`.
Scene scene(int kind)
{
    application();
    Scene s;
    Sequence random;
    for (int i = 1; i < kElements; ++i)
        s.elements.push_back(element(random, i, kind));
    const std::vector<Point> clear = clearPoints(s.elements, kClearCandidates);
    if (clear.size() < 2) return s;
    AnnotationStyle style;
    style.watermarkOffset = Size{clear[0].x - kCanvas.width / 2, clear[0].y - kCanvas.height / 2};
    AnnotationElement watermark = make(AnnotationKind::watermark(QStringLiteral("CONFIDENTIAL")),
                                       Geometry::rect({{0, 0}, kCanvas}), style);
    s.bottomId = watermark.id;
    s.bottom = clear[0];
    // The next clear point the watermark's tile does not reach too.
    s.miss = clear[1];
    for (std::size_t i = 1; i < clear.size(); ++i)
        if (!HitTesting::hitTest(watermark, clear[i], kTolerance)) {
            s.miss = clear[i];
            break;
        }
    s.elements.insert(s.elements.begin(), std::move(watermark));
    s.ready = HitTesting::topmost(s.elements, s.bottom, kTolerance) == s.bottomId &&
              !HitTesting::topmost(s.elements, s.miss, kTolerance);
    return s;
}

// How the editor finds the element under the pointer on a move: through the index it keeps for the
// document, made again only when the document's count of changes moved.
std::optional<QUuid> indexed(const Scene& s, Point point)
{
    return s.counted.topmost(s.elements, 1, point, kTolerance);
}

// How live drawing does: the index first makes sure the elements are the ones indexed.
std::optional<QUuid> compared(const Scene& s, Point point)
{
    return s.compared.topmost(s.elements, point, kTolerance);
}

// Every element tested in turn, as without an index.
std::optional<QUuid> scanned(const Scene& s, Point point)
{
    return HitTesting::topmost(s.elements, point, kTolerance);
}

using Lookup = std::optional<QUuid> (*)(const Scene&, Point);

void run(benchmark::State& state, const Scene& s, Point point, std::optional<QUuid> expected, Lookup lookup)
{
    if (!s.ready || lookup(s, point) != expected) {
        state.SkipWithError("the scene has no clear point to test at");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup(s, point));
    state.counters["elements"] = static_cast<double>(s.elements.size());
}

const Scene& sceneOf(int kind)
{
    static std::vector<std::optional<Scene>> scenes(kEveryKind + 1);
    if (!scenes[static_cast<std::size_t>(kind)]) scenes[static_cast<std::size_t>(kind)] = scene(kind);
    return *scenes[static_cast<std::size_t>(kind)];
}

// Argument: the kind of the elements (6 for the first six in turn, 7 badges with leaders through
// mid points, 8 turned freehand strokes, 9 all of them in turn).
void BM_TopmostMissesAll(benchmark::State& state)
{
    const Scene& s = sceneOf(static_cast<int>(state.range(0)));
    run(state, s, s.miss, std::nullopt, &indexed);
}
BENCHMARK(BM_TopmostMissesAll)->DenseRange(0, kEveryKind)->Unit(benchmark::kMicrosecond);

void BM_TopmostMixedHitsBottom(benchmark::State& state)
{
    const Scene& s = sceneOf(kMixed);
    run(state, s, s.bottom, s.bottomId, &indexed);
}
BENCHMARK(BM_TopmostMixedHitsBottom)->Unit(benchmark::kMicrosecond);

void BM_TopmostEveryKindHitsBottom(benchmark::State& state)
{
    const Scene& s = sceneOf(kEveryKind);
    run(state, s, s.bottom, s.bottomId, &indexed);
}
BENCHMARK(BM_TopmostEveryKindHitsBottom)->Unit(benchmark::kMicrosecond);

void BM_ComparedMissesAll(benchmark::State& state)
{
    const Scene& s = sceneOf(static_cast<int>(state.range(0)));
    run(state, s, s.miss, std::nullopt, &compared);
}
BENCHMARK(BM_ComparedMissesAll)->DenseRange(0, kEveryKind)->Unit(benchmark::kMicrosecond);

// The same without the index, for comparison.
void BM_ScanMissesAll(benchmark::State& state)
{
    const Scene& s = sceneOf(static_cast<int>(state.range(0)));
    run(state, s, s.miss, std::nullopt, &scanned);
}
BENCHMARK(BM_ScanMissesAll)->DenseRange(0, kEveryKind)->Unit(benchmark::kMicrosecond);

void BM_ScanEveryKindHitsBottom(benchmark::State& state)
{
    const Scene& s = sceneOf(kEveryKind);
    run(state, s, s.bottom, s.bottomId, &scanned);
}
BENCHMARK(BM_ScanEveryKindHitsBottom)->Unit(benchmark::kMicrosecond);

// Indexing the document again after a change, as the first move after an edit does.
void BM_IndexEveryKind(benchmark::State& state)
{
    const Scene& s = sceneOf(kEveryKind);
    for (auto _ : state)
        benchmark::DoNotOptimize(HitIndex(s.elements));
}
BENCHMARK(BM_IndexEveryKind)->Unit(benchmark::kMicrosecond);

// The measurement every hit test of a text repeats: the two-line text of the callouts above, as
// measured again (remembered) and the first time.
void BM_TextSize(benchmark::State& state)
{
    application();
    const QString text = QStringLiteral("Step 7: click Save\nthen Close");
    for (auto _ : state)
        benchmark::DoNotOptimize(ElementBounds::textSize(text, 24));
}
BENCHMARK(BM_TextSize)->Unit(benchmark::kMicrosecond);

void BM_TextSizeFirstTime(benchmark::State& state)
{
    application();
    // Sizes never asked for before, so nothing remembered answers.
    double size = 24;
    const QString text = QStringLiteral("Step 7: click Save\nthen Close");
    for (auto _ : state) {
        size = std::nextafter(size, 100.0);
        benchmark::DoNotOptimize(ElementBounds::textSize(text, size));
    }
}
BENCHMARK(BM_TextSizeFirstTime)->Unit(benchmark::kMicrosecond);

} // namespace
