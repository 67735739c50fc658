// The preview's load of a large text clip, in the real SQLite store, with the store calls on the
// thread pool and the answers through the Qt main queue:
//   - SelectLargeTextFirstChunk: selecting a clip of 10 MB of text until its first piece is in the
//     preview's snapshot (what the text view shows at once). The snapshot cache is bypassed by a
//     reload before each selection, so every round reads the store. Goal: under 30 ms.
//   - StoreFirstChunk: the store's read of that first piece alone, for comparison.

#include "core/Clock.h"
#include "core/ContentHash.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PreviewLoad.h"
#include "panel/PreviewSnapshotCache.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr qint64 kAnswerTimeoutMs = 30'000;
constexpr int kLargeTextBytes = 10'000'000;

tulvo::CapturedClip textClip(const QString& text, tulvo::TimePoint at)
{
    tulvo::CapturedClip clip;
    clip.kind = tulvo::ClipKind::text;
    clip.representations.push_back({tulvo::UTI::plainText, text.toUtf8()});
    clip.plainText = text;
    clip.preview = text.left(200);
    clip.contentHash = tulvo::ContentHash::text(text);
    clip.totalBytes = clip.representations.front().byteSize();
    clip.capturedAt = at;
    return clip;
}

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
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kAnswerTimeoutMs) {
            std::fprintf(stderr, "the preview did not answer in time\n");
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The history (the large clip listed first, small ones under it), the view model and the cycle.
struct Preview {
    QTemporaryDir folder;
    std::shared_ptr<tulvo::db::Pool> pool;
    std::shared_ptr<tulvo::ClipStoreSQLite> store;
    std::unique_ptr<tulvo::UserDefaults> defaults;
    std::unique_ptr<tulvo::SettingsStore> settings;
    std::unique_ptr<tulvo::ClipboardPanelViewModel> model;
    tulvo::PreviewSnapshotCache cache;
    std::unique_ptr<tulvo::PreviewLoadCycle> cycle;
    std::int64_t largeID = 0;
    std::int64_t smallID = 0;

    Preview()
    {
        auto opened = tulvo::TulvoDatabase::makePool(folder.filePath(QStringLiteral("Tulvo.sqlite")));
        if (!opened || !tulvo::Migrations::migrate(**opened)) {
            std::fprintf(stderr, "cannot open the benchmark database\n");
            std::abort();
        }
        pool = *opened;
        auto clock = std::make_shared<tulvo::SystemClock>();
        store =
            std::make_shared<tulvo::ClipStoreSQLite>(pool, clock, folder.filePath(QStringLiteral("thumbs")));
        for (int i = 0; i < 5; ++i)
            if (!store->ingest(textClip(QStringLiteral("small clip %1").arg(i), 1'700'000'000.0 + i)))
                std::abort();
        auto large = store->ingest(textClip(largeText(), 1'700'001'000.0));
        if (!large) std::abort();
        largeID = large->id;

        defaults = std::make_unique<tulvo::UserDefaults>(folder.filePath(QStringLiteral("settings.json")));
        settings = std::make_unique<tulvo::SettingsStore>(*defaults);
        tulvo::PanelServices services;
        services.store = store;
        services.settingsStore = settings.get();
        services.clock = clock;
        services.mainQueue = std::make_shared<tulvo::QtMainQueue>();
        services.executor = std::make_shared<tulvo::ThreadPoolExecutor>();
        model = std::make_unique<tulvo::ClipboardPanelViewModel>(std::move(services));
        waitFor([this] { return model->items().size() == 6; });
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

Preview& preview()
{
    static int argc = 1;
    static char name[] = "bench_PreviewLoadBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QGuiApplication(argc, argv);
    (void)application;
    static Preview* made = new Preview;
    return *made;
}

void SelectLargeTextFirstChunk(benchmark::State& state)
{
    Preview& p = preview();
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
BENCHMARK(SelectLargeTextFirstChunk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The store's part of it: reading the first piece directly, on the calling thread.
void StoreFirstChunk(benchmark::State& state)
{
    Preview& p = preview();
    for (auto _ : state) {
        auto chunk = p.store->plainTextChunk(p.largeID, 0, 8192);
        if (!chunk || !*chunk) std::abort();
        benchmark::DoNotOptimize(chunk);
    }
}
BENCHMARK(StoreFirstChunk)->Unit(benchmark::kMillisecond);

} // namespace
