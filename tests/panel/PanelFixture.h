#pragma once

// A view model over the in-memory store, with time, main queue and background work in the test's
// hands, and counters of the signals it emits.

#include "fakes/FakeMemoryPressure.h"
#include "fakes/FakePanelRequests.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "panel/ClipboardPanelViewModel.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tulvo::panel_testing {

class PanelFixture : public ::testing::Test {
protected:
    PanelFixture()
    {
        executor->setRunsAtOnce(true);
        defaults = std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("settings.json")));
        settingsStore = std::make_unique<SettingsStore>(*defaults);
    }

    // Builds the view model and lets its first observed page arrive.
    void makeModel()
    {
        // The settings as stored by then (tests store some before the model is made).
        if (!settings) settings = std::make_unique<SettingsService>(*settingsStore);
        PanelServices services;
        services.store = storeForModel ? storeForModel : store;
        services.settings = settings.get();
        services.clock = clock;
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.memoryPressure = memoryPressure;
        services.setPointerHidden = [this](bool hidden) { pointerHiddenCalls.push_back(hidden); };
        if (adjustServices) adjustServices(services);
        model = std::make_unique<ClipboardPanelViewModel>(std::move(services), requests.requests(features));
        const auto count = [this](const char* name) { return [this, name] { ++signals[name]; }; };
        QObject::connect(model.get(), &ClipboardPanelViewModel::itemsChanged, count("items"));
        QObject::connect(model.get(), &ClipboardPanelViewModel::selectionChanged, count("selection"));
        QObject::connect(model.get(), &ClipboardPanelViewModel::revealRequested, count("reveal"));
        QObject::connect(model.get(), &ClipboardPanelViewModel::pagingChanged, count("paging"));
        QObject::connect(model.get(), &ClipboardPanelViewModel::settingsChanged, count("settings"));
        QObject::connect(model.get(), &ClipboardPanelViewModel::queryChanged, count("query"));
        QObject::connect(model.get(), &ClipboardPanelViewModel::selectedCategoryChanged, count("category"));
        settle();
    }

    // Runs the background work and the main queue's due work until neither has anything left;
    // time does not move.
    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            executor->runAll();
            mainQueue->runPending();
        }
    }

    const PanelState& state() const { return model->state(); }
    std::vector<ClipID> itemIDs() const
    {
        std::vector<ClipID> ids;
        for (const ClipItem& clip : state().list.items)
            ids.push_back(clip.id);
        return ids;
    }
    // The id listed at `index`.
    ClipID idAt(std::size_t index) const { return state().list.items.at(index).id; }
    const ClipItem& clipAt(std::size_t index) const { return state().list.items.at(index); }
    std::optional<ClipID> selectedID() const { return state().selection.selection.selectedID; }
    int revealToken() const { return state().selection.selection.revealToken; }

    // A clip that becomes the newest of the history.
    ClipItem newestClip(ClipID id) const
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = ClipKind::text;
        clip.preview = QStringLiteral("new %1").arg(id);
        clip.lastUsedAt = clip.createdAt = clip.updatedAt = 1'000'000.0;
        return clip;
    }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<SettingsService> settings;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>(clock);
    // The store the view model uses, when not `store` itself (the real store, for tests over it).
    std::shared_ptr<ClipStore> storeForModel;
    std::shared_ptr<FakeMemoryPressure> memoryPressure = std::make_shared<FakeMemoryPressure>();
    // Runs on the services just before the view model is made, for tests that need more of them.
    std::function<void(PanelServices&)> adjustServices;
    std::vector<bool> pointerHiddenCalls;
    // What the model asks of the application, and the features it is built with.
    FakePanelRequests requests;
    FeatureSet features = FakePanelRequests::allFeatures();
    std::map<std::string, int> signals;
    std::unique_ptr<ClipboardPanelViewModel> model;
};

} // namespace tulvo::panel_testing
