#pragma once

// The panel's root view over a real view model: the in-memory history, time, main queue and
// background work in the test's hands, the shipped English texts, a widget application offscreen.

#include "fakes/FakeMemoryPressure.h"
#include "fakes/FakePanelRequests.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ClipboardPanelView.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo::chrome_testing {

class ChromeFixture : public ::testing::Test {
protected:
    ChromeFixture()
    {
        testing::widgetApplication();
        executor->setRunsAtOnce(true);
        defaults = std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("settings.json")));
        settingsStore = std::make_unique<SettingsStore>(*defaults);
    }

    ~ChromeFixture() override
    {
        view.reset();
        model.reset();
        // Work still scheduled (a query's debounce) ends with the model and lets go of what it holds.
        clock->advance(3600);
        mainQueue->runPending();
    }

    // The view model (settings changed first by `adjust`, the look stored first when `storedLook`
    // holds one) and its first page.
    void makeModel(const std::function<void(PanelSettings&)>& adjust = {})
    {
        if (adjust) {
            PanelSettings settings = recordDefaults<PanelSettings>();
            adjust(settings);
            settingsStore->save(settings);
        }
        if (storedLook) settingsStore->save(*storedLook);
        // The settings as stored by now.
        settingsService = std::make_unique<SettingsService>(*settingsStore);
        PanelServices services;
        services.store = storeForModel ? storeForModel : store;
        services.settings = settingsService.get();
        services.clock = clock;
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.memoryPressure = memoryPressure;
        services.texts = texts.get();
        model = std::make_unique<ClipboardPanelViewModel>(std::move(services), requests.requests(features));
        settle();
    }

    // The model and the root view over it, sized and shown.
    void makeView(const std::function<void(PanelSettings&)>& adjust = {}, QSize size = {760, 480})
    {
        makeModel(adjust);
        view = std::make_unique<ClipboardPanelView>(*model);
        view->resize(size);
        view->show();
        view->activateWindow();
        settle();
    }

    // A change of the panel's settings, as the panel makes it.
    void changeSettings(const std::function<void(PanelSettings&)>& change)
    {
        settingsService->update<PanelSettings>(change);
        settle();
    }

    // A change of an area's settings record, as its area makes it.
    template <typename R> void changeRecord(const std::function<void(R&)>& change)
    {
        settingsService->update<R>(change);
        settle();
    }

    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            executor->runAll();
            mainQueue->runPending();
            QCoreApplication::processEvents();
        }
    }

    QString text(const char* key) const { return texts->text(QString::fromLatin1(key)); }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<SettingsService> settingsService;
    // The look makeModel() stores before it makes the model; none: what the store holds.
    std::optional<LookSettings> storedLook;
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>(clock);
    // The store the view model uses, when not `store` itself.
    std::shared_ptr<ClipStore> storeForModel;
    std::shared_ptr<FakeMemoryPressure> memoryPressure = std::make_shared<FakeMemoryPressure>();
    // What the model asks of the application, and the features it is built with.
    FakePanelRequests requests;
    FeatureSet features = FakePanelRequests::allFeatures();
    std::unique_ptr<ClipboardPanelViewModel> model;
    std::unique_ptr<ClipboardPanelView> view;
};

} // namespace tulvo::chrome_testing
