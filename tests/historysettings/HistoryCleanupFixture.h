#pragma once

// The panel view model over the in-memory history, with time, the main queue and background work in
// the test's hands, texts that show their key and arguments ("historyCleanup.rowMeta|2|300 bytes"),
// the toasts the model shows, and the preview controller and cleanup sheet made over it.

#include "fakes/FakePanelRequests.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"
#include "historysettings/CleanupHoverPreview.h"
#include "historysettings/HistoryCleanupSheet.h"
#include "localization/Localizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::cleanup_testing {

class HistoryCleanupFixture : public ::testing::Test {
protected:
    using Operation = InMemoryClipStore::Operation;

    HistoryCleanupFixture()
    {
        tulvo::testing::widgetApplication();
        executor->setRunsAtOnce(true);
        defaults = std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("settings.json")));
        settingsStore = std::make_unique<SettingsStore>(*defaults);
    }

    // The view model with its first page in, and the preview controller over it; over `shared`
    // settings when given (a settings window's).
    void makeModel(SettingsService* shared = nullptr)
    {
        if (!shared) settings = std::make_unique<SettingsService>(*settingsStore);
        PanelServices services;
        services.store = store;
        services.settings = shared ? shared : settings.get();
        services.clock = clock;
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.texts = &texts;
        model = std::make_unique<ClipboardPanelViewModel>(
            std::move(services), requests.requests(FakePanelRequests::allFeatures()));
        QObject::connect(model.get(), &ClipboardPanelViewModel::toastChanged, [this] {
            if (model->toast()) toasts.push_back(*model->toast());
        });
        preview = std::make_unique<CleanupPreviewController>(CleanupPreviewDeps::of(*model));
        settle();
    }

    std::unique_ptr<HistoryCleanupSheet> makeSheet(QWidget* parent = nullptr)
    {
        return std::make_unique<HistoryCleanupSheet>(HistoryCleanupDeps{*model, texts, *preview}, parent);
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

    // A clip of `bytes` bytes, newer than the ones added before it.
    ClipItem addClip(std::int64_t id, ClipKind kind, std::int64_t bytes, const QString& text,
                     std::vector<Representation> representations = {}, bool snippet = false)
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = kind;
        clip.preview = text;
        clip.plainText = text;
        clip.byteSize = bytes;
        clip.isSnippet = snippet;
        clip.lastUsedAt = clip.createdAt = clip.updatedAt = 1'000.0 + static_cast<double>(++m_added);
        store->add(clip, std::move(representations));
        store->setPlainText(id, text);
        return clip;
    }

    bool stored(std::int64_t id) { return store->item(id).value_or(std::nullopt).has_value(); }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<SettingsService> settings;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>(clock);
    FakePanelRequests requests;
    KeyLocalizer texts;
    std::vector<QString> toasts;
    std::unique_ptr<ClipboardPanelViewModel> model;
    std::unique_ptr<CleanupPreviewController> preview;

private:
    int m_added = 0;
};

} // namespace tulvo::cleanup_testing
