// The preview's load of a large text clip, in the real SQLite store, with the store calls on the
// thread pool and the answers through the Qt main queue:
//   - SelectLargeTextFirstChunk: selecting a clip of 10 MB of text until its first piece is in the
//     preview's snapshot (what the text view shows at once). The snapshot cache is bypassed by a
//     reload before each selection, so every round reads the store. Goal: under 30 ms (the CPU
//     column is the whole process's, the small clip's selection in each round included).
//   - StoreFirstChunk: the store's read of that first piece alone, for comparison.
// Each with the text in the history's row (/0: a history without an attachment store) and in a
// file of the attachment store (/1: as the application keeps any text over 32 KB).

#include "PanelBenchFixture.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PreviewLoad.h"
#include "panel/PreviewSnapshotCache.h"
#include "storage/AttachmentStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kLargeTextBytes = 10'000'000;

QString largeText()
{
    QString text;
    text.reserve(kLargeTextBytes);
    for (int line = 0; text.size() < kLargeTextBytes; ++line)
        text +=
            QStringLiteral("%1: the quick brown fox jumps over the lazy dog, again and again\n").arg(line);
    text.truncate(kLargeTextBytes);
    return text;
}

void waitFor(const std::function<bool()>& condition)
{
    tulvo::bench::waitFor(condition, "the preview");
}

// The history (the large clip listed first, small ones under it), the view model and the cycle.
struct Preview : tulvo::bench::PanelHistory {
    tulvo::PreviewSnapshotCache cache;
    std::unique_ptr<tulvo::PreviewLoadCycle> cycle;
    std::int64_t largeID = 0;
    std::int64_t smallID = 0;

    explicit Preview(bool inFiles)
    {
        using tulvo::bench::textClip;
        if (inFiles) {
            auto attachments = tulvo::AttachmentStore::open(folder.filePath(QStringLiteral("attachments")));
            if (!attachments) std::abort();
            store = std::make_shared<tulvo::ClipStoreSQLite>(
                pool, clock, folder.filePath(QStringLiteral("thumbs")), *attachments);
        }
        for (int i = 0; i < 5; ++i)
            if (!store->ingest(textClip(QStringLiteral("small clip %1").arg(i), 1'700'000'000.0 + i)))
                std::abort();
        auto large = store->ingest(textClip(largeText(), 1'700'001'000.0));
        if (!large) std::abort();
        largeID = large->id;

        makeModel(6);
        smallID = model->items().at(1).id;
        cycle = std::make_unique<tulvo::PreviewLoadCycle>(*model, cache);
        QObject::connect(model.get(), &tulvo::ClipboardPanelViewModel::selectionChanged,
                         [this] { cycle->selectionChanged(); });
        QObject::connect(model.get(), &tulvo::ClipboardPanelViewModel::previewReloadRequested,
                         [this] { cycle->keyMayHaveChanged(); });
        cycle->start();
    }

    bool shows(std::int64_t id) const
    {
        const auto& shown = cycle->displayed();
        return shown && shown->item.id == id && !shown->previewText.isEmpty();
    }
};

Preview& preview(const benchmark::State& state)
{
    tulvo::bench::startApplication<QGuiApplication>("bench_PreviewLoadBench");
    static Preview* inRow = new Preview(false);
    static Preview* inFile = new Preview(true);
    return state.range(0) != 0 ? *inFile : *inRow;
}

void SelectLargeTextFirstChunk(benchmark::State& state)
{
    Preview& p = preview(state);
    for (auto _ : state) {
        // A small clip first, under a new reload token: the large one is read from the store again.
        p.model->requestPreviewReload();
        p.model->selectionRules().setSelectedID(p.smallID);
        waitFor([&] { return p.shows(p.smallID); });
        QElapsedTimer timer;
        timer.start();
        p.model->selectionRules().setSelectedID(p.largeID);
        waitFor([&] { return p.shows(p.largeID); });
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (p.cycle->displayed()->previewTotalBytes < kLargeTextBytes) std::abort();
    }
}
// CPU is the whole process's: the store is read on the pool's threads.
BENCHMARK(SelectLargeTextFirstChunk)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Arg(0)
    ->Arg(1);

// The store's part of it: reading the first piece directly, on the calling thread.
void StoreFirstChunk(benchmark::State& state)
{
    Preview& p = preview(state);
    for (auto _ : state) {
        auto chunk = p.store->plainTextChunk(p.largeID, 0, 8192);
        if (!chunk || !*chunk) std::abort();
        benchmark::DoNotOptimize(chunk);
    }
}
BENCHMARK(StoreFirstChunk)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

} // namespace
