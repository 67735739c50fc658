// The clip list with 100,000 clips listed: what one page of rows costs to paint, standing still and
// while scrolling page by page. Goal on a developer machine: a page of rows paints in under 8 ms.
// The clips come from the in-memory history of the test helpers, paged in until all are listed;
// the list paints offscreen at a device pixel ratio of 2.
//
//     cmake --build build/bench --target bench_ClipListBench
//     build/bench/bench/bench_ClipListBench

#include "BenchApplication.h"
#include "fakes/FakeMemoryPressure.h"
#include "fakes/FakePanelRequests.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ClipListPane.h"
#include "panelview/ListScrollController.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kClipCount = 100'000;
constexpr int kWidth = 340;
constexpr int kHeight = 440;
constexpr double kPixelRatio = 2;

QApplication& application()
{
    return tulvo::bench::application<QApplication>("bench_ClipListBench");
}

// A view model over 100,000 clips of every kind, all of them listed, and the pane over it.
struct ListedHistory {
    QTemporaryDir folder;
    std::shared_ptr<tulvo::ManualClock> clock = std::make_shared<tulvo::ManualClock>();
    std::shared_ptr<tulvo::ManualMainQueue> mainQueue = std::make_shared<tulvo::ManualMainQueue>(clock);
    std::shared_ptr<tulvo::ManualExecutor> executor = std::make_shared<tulvo::ManualExecutor>();
    std::shared_ptr<tulvo::InMemoryClipStore> store = std::make_shared<tulvo::InMemoryClipStore>(clock);
    std::unique_ptr<tulvo::LocalizationManager> texts = tulvo::testing::shippedLocalization();
    std::unique_ptr<tulvo::UserDefaults> defaults;
    std::unique_ptr<tulvo::SettingsStore> settingsStore;
    std::unique_ptr<tulvo::SettingsService> settings;
    tulvo::FakePanelRequests requests;
    std::unique_ptr<tulvo::ClipboardPanelViewModel> model;
    std::unique_ptr<tulvo::ClipListPane> pane;

    ListedHistory()
    {
        application();
        executor->setRunsAtOnce(true);
        defaults = std::make_unique<tulvo::UserDefaults>(folder.filePath(QStringLiteral("settings.json")));
        settingsStore = std::make_unique<tulvo::SettingsStore>(*defaults);
        settings = std::make_unique<tulvo::SettingsService>(*settingsStore);
        addClips();
        tulvo::PanelServices services;
        services.store = store;
        services.settings = settings.get();
        services.clock = clock;
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.memoryPressure = std::make_shared<tulvo::FakeMemoryPressure>();
        services.texts = texts.get();
        model = std::make_unique<tulvo::ClipboardPanelViewModel>(std::move(services), requests.requests());
        settle();
        while (model->canLoadMore()) {
            model->list().loadMore();
            settle();
        }
        if (model->items().size() != static_cast<std::size_t>(kClipCount)) {
            std::fprintf(stderr, "listed %zu clips instead of %d\n", model->items().size(), kClipCount);
            std::abort();
        }
        pane = std::make_unique<tulvo::ClipListPane>(*model);
        pane->resize(kWidth, kHeight);
        pane->show();
        QCoreApplication::processEvents();
    }

    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            executor->runAll();
            mainQueue->runPending();
        }
    }

    void addClips()
    {
        using tulvo::ClipKind;
        using tulvo::ClipSubkind;
        for (int i = 0; i < kClipCount; ++i) {
            tulvo::ClipItem clip;
            clip.id = i + 1;
            switch (i % 6) {
            case 0: clip.kind = ClipKind::text; break;
            case 1:
                clip.kind = ClipKind::text;
                clip.subkind = ClipSubkind::code;
                break;
            case 2:
                clip.kind = ClipKind::link;
                clip.subkind = ClipSubkind::link;
                break;
            case 3:
                clip.kind = ClipKind::image;
                clip.byteSize = 200'000;
                break;
            case 4:
                clip.kind = ClipKind::fileURL;
                clip.subkind = ClipSubkind::documentFile;
                break;
            default:
                clip.kind = ClipKind::color;
                clip.subkind = ClipSubkind::color;
                break;
            }
            clip.preview =
                clip.kind == ClipKind::color
                    ? QStringLiteral("#3B82F6")
                    : QStringLiteral("Clip %1 with a line of text long enough to be cut at the edge").arg(i);
            if (i % 5 == 0)
                clip.source = tulvo::SourceApp{QStringLiteral("org.example.App"), QStringLiteral("App")};
            clip.contentHash = QStringLiteral("bench-%1").arg(i);
            clip.createdAt = clip.updatedAt = clip.lastUsedAt = 1'000'000.0 - i;
            store->add(clip);
        }
    }

    void paintPage(QImage& target) { pane->render(&target, QPoint(), QRegion(), QWidget::DrawChildren); }
};

ListedHistory& history()
{
    static ListedHistory listed;
    return listed;
}

QImage pageImage()
{
    QImage image(QSize(kWidth, kHeight) * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPixelRatio);
    image.fill(Qt::white);
    return image;
}

// One page of rows in the middle of the list, painted again and again.
void BM_PaintPage(benchmark::State& state)
{
    ListedHistory& listed = history();
    listed.pane->scrollController().scrollTo(tulvo::ClipListPane::rowTop(kClipCount / 2));
    QImage image = pageImage();
    listed.paintPage(image); // images asked for once
    listed.settle();
    for (auto _ : state) {
        listed.paintPage(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMillisecond);

// Paging down through the list: each step scrolls a page and paints the rows it brings in view.
void BM_ScrollPageAndPaint(benchmark::State& state)
{
    ListedHistory& listed = history();
    QImage image = pageImage();
    double offset = tulvo::ClipListPane::rowTop(1000);
    for (auto _ : state) {
        offset += kHeight;
        if (offset > listed.pane->contentHeight() - 2 * kHeight) offset = tulvo::ClipListPane::rowTop(1000);
        listed.pane->scrollController().scrollTo(offset);
        listed.paintPage(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScrollPageAndPaint)->Unit(benchmark::kMillisecond);

} // namespace
