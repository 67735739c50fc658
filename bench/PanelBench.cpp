// The clipboard panel over a history of 100,000 clips in the real SQLite store, on the offscreen
// platform, with the store calls on the thread pool and the answers through the Qt main queue:
//   - PanelShow: the hotkey's work on a made panel: the view model prepares for the show (the history
//     did not change), the panel comes on screen and its first page is painted. Goal: under 50 ms.
//   - PanelFirstShow: the same for a panel made anew over the loaded view model.
//   - PanelShowAtLaunch: the hotkey on a view model just made, whose first page is still on its
//     way (the panel waits for it, so that its first frame has the rows), until that frame is
//     painted. Goal: under 50 ms.
// Each reports the rows the first painted frame listed (`rows`): never 0.
//   - KeystrokeToFilteredList: one key typed into the search field (completing a one-term query) until
//     the filtered first page is listed and painted. The typing debounce (0.2 s, which waits for the
//     next keystroke) is left out: the restart runs as soon as the key is in. Goal: under 50 ms.
// The clip list here is the window layout's own list; the figures cover the whole panel as built.

#include "PanelBenchFixture.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ClipboardPanelView.h"
#include "panelview/PanelTopBar.h"
#include "product/BuildTarget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kClipCount = 100'000;

const QStringList kWords = {u"invoice"_qs, u"meeting"_qs,  u"release"_qs, u"kernel"_qs,   u"budget"_qs,
                            u"travel"_qs,  u"deploy"_qs,   u"review"_qs,  u"notes"_qs,    u"server"_qs,
                            u"design"_qs,  u"customer"_qs, u"report"_qs,  u"schedule"_qs, u"archive"_qs};

// Handles the main thread's events until `condition` holds.
void waitFor(const std::function<bool()>& condition)
{
    tulvo::bench::waitFor(condition, "the panel");
}

// The application, the filled history and the panel's view model, made once per run.
struct Panel : tulvo::bench::PanelHistory {
    Panel()
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> wordCount(3, 40);
        std::uniform_int_distribution<int> word(0, static_cast<int>(kWords.size()) - 1);
        for (int i = 0; i < kClipCount; ++i) {
            QString text = QStringLiteral("#%1 ").arg(i);
            for (int n = wordCount(random); n > 0; --n)
                text += kWords[word(random)] + u' ';
            // One clip in 50 holds the search word.
            if (i % 50 == 0) text += u"quarterly"_qs;
            if (!store->ingest(tulvo::bench::textClip(text, 1'700'000'000.0 + i * 30.0))) std::abort();
        }

        texts = std::make_unique<tulvo::LocalizationManager>(
            tulvo::LocalizationManager::defaultTableFolders(), tulvo::BuildTarget::current().displayName());
        makeModel(tulvo::HistoryList::kPageSize);
    }
};

Panel& panel()
{
    tulvo::bench::startApplication<QApplication>("bench_PanelBench");
    static Panel* made = new Panel;
    return *made;
}

std::unique_ptr<tulvo::ClipboardPanelView> makeView(Panel& p)
{
    auto view = std::make_unique<tulvo::ClipboardPanelView>(*p.model);
    view->resize(760, 480);
    return view;
}

// The hotkey on a panel that exists: prepare, show, paint. The rows listed when it was painted.
std::size_t showAndPaint(tulvo::ClipboardPanelViewModel& model, tulvo::ClipboardPanelView& view)
{
    bool prepared = false;
    model.prepareForPanelShow([&prepared] { prepared = true; });
    waitFor([&prepared] { return prepared; });
    view.show();
    view.repaint();
    return model.items().size();
}

void BM_PanelShow(benchmark::State& state)
{
    Panel& p = panel();
    auto view = makeView(p);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = showAndPaint(*p.model, *view);
        state.PauseTiming();
        view->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PanelShow)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PanelFirstShow(benchmark::State& state)
{
    Panel& p = panel();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto view = makeView(p);
        rows = showAndPaint(*p.model, *view);
        state.PauseTiming();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PanelFirstShow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PanelShowAtLaunch(benchmark::State& state)
{
    Panel& p = panel();
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A view model just made, as at launch: its first page is asked for and not in yet.
        auto model = p.makeUnloadedModel();
        auto view = std::make_unique<tulvo::ClipboardPanelView>(*model);
        view->resize(760, 480);
        state.ResumeTiming();

        bool loaded = false;
        model->list().whenLoaded([&loaded] { loaded = true; });
        waitFor([&loaded] { return loaded; });
        rows = showAndPaint(*model, *view);

        state.PauseTiming();
        view.reset();
        model.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PanelShowAtLaunch)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_KeystrokeToFilteredList(benchmark::State& state)
{
    Panel& p = panel();
    auto view = makeView(p);
    view->show();
    QLineEdit* field = view->searchField()->lineEdit();
    const auto restartAndWait = [&p] {
        const int version = p.model->state().list.itemIDsVersion;
        // Where the debounce would restart the query.
        p.model->list().restartObservation();
        waitFor([&] { return p.model->state().list.itemIDsVersion != version; });
    };
    std::size_t filtered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The whole history listed, the field one letter short of the term.
        if (!p.model->query().isEmpty()) {
            p.model->setQuery(QString());
            restartAndWait();
        }
        field->setText(u"quarterl"_qs);
        state.ResumeTiming();

        QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, u"y"_qs);
        QCoreApplication::sendEvent(field, &press);
        restartAndWait();
        view->repaint();
        filtered = p.model->items().size();
    }
    if (p.model->query() != u"quarterly"_qs) state.SkipWithError("the keystroke did not reach the query");
    state.counters["listed"] = static_cast<double>(filtered);
}
BENCHMARK(BM_KeystrokeToFilteredList)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
