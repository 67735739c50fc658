#pragma once

// The panel's view model over a real SQLite history in a folder of its own, with the store calls on
// the thread pool and the answers through the Qt main queue, for the benchmarks of the panel.

#include "BenchTextClip.h"
#include "core/Clock.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/FakePanelRequests.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace tulvo::bench {

// Long enough for any answer of the store; reached only when one is missing.
inline constexpr qint64 kAnswerTimeoutMs = 30'000;

// Handles the main thread's events until `condition` holds; ends the process when `who` (what is
// waited on) does not answer in time.
inline void waitFor(const std::function<bool()>& condition, const char* who)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kAnswerTimeoutMs) {
            std::fprintf(stderr, "%s did not answer in time\n", who);
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The program's application object on the offscreen platform (unless another is asked for), made
// on first use and never destroyed: the process ends with it.
template <class Application> void startApplication(const char* programName)
{
    static std::string name(programName);
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new Application(argc, argv);
    (void)application;
}

// The history, its settings and the panel's view model. The history is filled through `store`
// before makeModel().
struct PanelHistory {
    QTemporaryDir folder;
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<ClipStoreSQLite> store;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<SettingsService> settings;
    // The panel's texts, when the benchmark shows them.
    std::unique_ptr<LocalizationManager> texts;
    FakePanelRequests requests;
    // One pool for every view model, as in the application.
    std::shared_ptr<ThreadPoolExecutor> executor = std::make_shared<ThreadPoolExecutor>();
    std::unique_ptr<ClipboardPanelViewModel> model;

    PanelHistory()
    {
        auto opened = TulvoDatabase::makePool(folder.filePath(QStringLiteral("Tulvo.sqlite")));
        if (!opened || !Migrations::migrate(**opened)) {
            std::fprintf(stderr, "cannot open the benchmark database\n");
            std::abort();
        }
        pool = *opened;
        store = std::make_shared<ClipStoreSQLite>(pool, clock, folder.filePath(QStringLiteral("thumbs")));
    }

    // The view model over the history, once its first page of `listed` clips is in.
    void makeModel(std::size_t listed)
    {
        defaults = std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("settings.json")));
        settingsStore = std::make_unique<SettingsStore>(*defaults);
        settings = std::make_unique<SettingsService>(*settingsStore);
        model = makeUnloadedModel();
        waitFor([this, listed] { return model->items().size() == listed; }, "the panel");
    }

    // Another view model over the history, as the application makes it at launch: its first page is
    // asked for and not in yet. After makeModel().
    std::unique_ptr<ClipboardPanelViewModel> makeUnloadedModel()
    {
        PanelServices services;
        services.store = store;
        services.settings = settings.get();
        services.clock = clock;
        services.mainQueue = std::make_shared<QtMainQueue>(clock);
        services.executor = executor;
        services.texts = texts.get();
        return std::make_unique<ClipboardPanelViewModel>(std::move(services), requests.requests());
    }
};

} // namespace tulvo::bench
