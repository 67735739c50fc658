#pragma once

// The history's upkeep as the application runs it: when it starts, the history is pruned to the
// retention in force and its unreferenced files are reclaimed a while later (HistoryUpkeep); while
// it runs, a change of the retention prunes again. It goes after the modules that use the history
// and before the history itself; going waits for the pruning under way.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "settings/SettingsFollowing.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class CaptureServices;
class Clock;
class HistoryUpkeep;
class SecurityScopedFileAccess;
class SettingsService;

class HistoryUpkeepModule final : public Module, public SettingsFollowing {
public:
    using Offers = ModuleTypes<HistoryUpkeepModule>;
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::historyUpkeep;
    using Needs = ModuleTypes<CaptureServices, SettingsService, std::shared_ptr<SecurityScopedFileAccess>,
                              std::shared_ptr<BackgroundExecutor>, std::shared_ptr<const Clock>>;
    // Made from the services it declares.
    static std::unique_ptr<HistoryUpkeepModule> make(const ModuleResolver::Resolved& resolved);

    // `settings` must outlive the module.
    HistoryUpkeepModule(std::unique_ptr<HistoryUpkeep> upkeep, const SettingsService& settings);
    ~HistoryUpkeepModule() override;
    HistoryUpkeepModule(const HistoryUpkeepModule&) = delete;
    HistoryUpkeepModule& operator=(const HistoryUpkeepModule&) = delete;

    // Prunes to the retention in force and schedules the reclaiming of unreferenced files.
    void start() override;
    // A pruning under way finishes when the module goes; a reclaim not begun by then does not run.
    void stop() override {}
    // A new retention prunes the history to it.
    std::vector<Subscription> followSettings(SettingsService& settings) override;

private:
    std::unique_ptr<HistoryUpkeep> m_upkeep;
    const SettingsService& m_settings;
};

} // namespace tulvo
