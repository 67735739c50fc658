#include "sync/SyncModule.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "storage/ClipStoreSQLite.h"
#include "sync/OwnerAuthentication.h"
#include "sync/SyncEngine.h"
#include "sync/SyncEngineAccess.h"
#include "sync/SyncSettings.h"
#include "sync/SyncStatusModel.h"
#include "sync/SyncWiring.h"

namespace tulvo {

SyncModule::SyncModule(Deps deps) : m_deps(std::move(deps)), m_status(std::make_unique<SyncStatusModel>()) {}

SyncModule::~SyncModule()
{
    stop();
}

void SyncModule::start()
{
    if (m_wiring) return;
    SyncPanel* panel = m_deps.panel;
    m_wiring = std::make_unique<SyncWiring>(m_deps.engine, *m_status,
                                            std::make_shared<PolkitOwnerAuthentication>(QString::fromLatin1(
                                                PolkitOwnerAuthentication::kEraseCloudDataAction)),
                                            m_deps.clock, m_deps.mainQueue, m_deps.localization,
                                            m_deps.settings, panel, m_deps.store);
    if (panel) panel->attachSync(this);
    m_wiring->reevaluate();
}

void SyncModule::stop()
{
    if (!m_wiring) return;
    if (m_deps.panel) m_deps.panel->attachSync(nullptr);
    m_wiring.reset();
}

std::vector<Subscription> SyncModule::followSettings(SettingsService& settings)
{
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(
        settings.subscribe<HistorySettings>([this](const HistorySettings&, const HistorySettings& current) {
            if (m_wiring) m_wiring->publishRetentionPolicyIfNeeded(current);
        }));
    subscriptions.push_back(
        settings.subscribe<SyncSettings>([this](const SyncSettings&, const SyncSettings&) {
            if (m_wiring) m_wiring->reevaluate();
        }));
    return subscriptions;
}

void SyncModule::panelWillOpen()
{
    if (!m_wiring) return;
    const double now = m_deps.clock->now();
    if (now - m_lastPanelKick <= kPanelSyncKickIntervalSeconds) return;
    m_lastPanelKick = now;
    // Opening does not wait for it.
    m_deps.mainQueue->async(m_lifetime, [this] {
        m_deps.engine->syncNow();
        if (m_wiring) m_wiring->refreshStatus();
    });
}

void SyncModule::manualCategoriesUpserted(const std::vector<FilterCategory>& categories)
{
    if (m_wiring) m_wiring->manualCategoriesChanged(categories);
}

void SyncModule::manualCategoryDeleted(const QString& categoryID)
{
    if (m_wiring) m_wiring->manualCategoryDeleted(categoryID);
}

std::unique_ptr<SyncModule> SyncModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<SyncModule>(SyncModule::Deps{
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .localization = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .settings = resolved.need<SettingsService>(),
        .engine = resolved.need<SyncEngineAccess>().syncEngine(),
        .panel = resolved.want<SyncPanel>(),
        .store = resolved.need<CaptureServices>().store().get(),
    });
}

} // namespace tulvo
