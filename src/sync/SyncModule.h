#pragma once

// The history's sync as the application runs it: the engine (SyncEngineAccess), the status
// the panel shows and the wiring between them and the settings. It follows the sync settings (which
// re-decide whether it runs) and the history group (whose retention it publishes), hears of the
// panel's manual category changes and starts a run when the panel opens, at most once a minute.
//
// Main thread.

#include "core/Lifetime.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "settings/SettingsFollowing.h"
#include "sync/PanelSyncLink.h"

#include <memory>

namespace tulvo {

class CaptureServices;

class ClipSyncStoring;
class Clock;
class LocalizationManager;
class MainQueue;
class SettingsService;
class SyncEngine;
class SyncEngineAccess;
class SyncStatusModel;
class SyncWiring;

class SyncModule final : public Module, public SettingsFollowing, public PanelSyncing {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::sync;
    using Offers = ModuleTypes<SyncModule>;
    // The engine it runs.
    using Needs =
        ModuleTypes<SyncEngineAccess, CaptureServices, SettingsService, std::shared_ptr<const Clock>,
                    std::shared_ptr<MainQueue>, std::shared_ptr<LocalizationManager>>;
    // The panel the sync shows its state in; none: no panel.
    using Wants = ModuleTypes<SyncPanel>;
    // Made from the services and modules it declares.
    static std::unique_ptr<SyncModule> make(const ModuleResolver::Resolved& resolved);

    // A panel opened sooner than this after the last sync it started starts none.
    static constexpr double kPanelSyncKickIntervalSeconds = 60.0;

    // Each reference and pointer must outlive the module.
    struct Deps {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        LocalizationManager& localization;
        SettingsService& settings;
        std::shared_ptr<SyncEngine> engine;
        SyncPanel* panel = nullptr;
        // The history, whose sync counts the status shows; none shows them as 0.
        ClipSyncStoring* store = nullptr;
    };

    explicit SyncModule(Deps deps);
    ~SyncModule() override;

    SyncModule(const SyncModule&) = delete;
    SyncModule& operator=(const SyncModule&) = delete;

    // Wires the engine, attaches to the panel and decides whether sync runs.
    void start() override;
    void stop() override;
    // The retention policy is published again when the history's limits change, and whether sync
    // runs is decided again when its own settings do.
    std::vector<Subscription> followSettings(SettingsService& settings) override;

    // PanelSyncing
    void panelWillOpen() override;
    void manualCategoriesUpserted(const std::vector<FilterCategory>& categories) override;
    void manualCategoryDeleted(const QString& categoryID) override;

    // Null before start and after stop.
    SyncWiring* wiring() const { return m_wiring.get(); }
    // The published status, for the module's whole life.
    const SyncStatusModel& statusModel() const { return *m_status; }
    SyncEngine& engine() const { return *m_deps.engine; }

private:
    Deps m_deps;
    std::unique_ptr<SyncStatusModel> m_status;
    std::unique_ptr<SyncWiring> m_wiring;
    // When the panel last started a sync run (seconds since 1970; 0: never).
    double m_lastPanelKick = 0;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
