#include "history/HistoryUpkeepModule.h"

#include "history/CaptureServices.h"
#include "history/HistorySettings.h"
#include "history/HistoryUpkeep.h"
#include "settings/SettingsService.h"

namespace tulvo {

std::unique_ptr<HistoryUpkeepModule> HistoryUpkeepModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<HistoryUpkeepModule>(
        std::make_unique<HistoryUpkeep>(resolved.need<CaptureServices>().store(),
                                        resolved.need<std::shared_ptr<SecurityScopedFileAccess>>(),
                                        resolved.need<std::shared_ptr<BackgroundExecutor>>(),
                                        resolved.need<std::shared_ptr<const Clock>>()),
        resolved.need<SettingsService>());
}

HistoryUpkeepModule::HistoryUpkeepModule(std::unique_ptr<HistoryUpkeep> upkeep,
                                         const SettingsService& settings)
    : m_upkeep(std::move(upkeep)), m_settings(settings)
{
}

HistoryUpkeepModule::~HistoryUpkeepModule() = default;

void HistoryUpkeepModule::start()
{
    m_upkeep->prune(m_settings.current<HistorySettings>().retentionPolicy());
    // Disk upkeep waits until the program is up.
    m_upkeep->scheduleOrphanReclaim();
}

std::vector<Subscription> HistoryUpkeepModule::followSettings(SettingsService& settings)
{
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(
        settings.subscribe<HistorySettings>([this](const HistorySettings&, const HistorySettings& current) {
            m_upkeep->prune(current.retentionPolicy());
        }));
    return subscriptions;
}

} // namespace tulvo
