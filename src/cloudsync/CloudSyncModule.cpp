#include "cloudsync/CloudSyncModule.h"

#include "cloudsync/CloudSync.h"
#include "cloudsync/EngineClipSyncing.h"
#include "cloudsync/SyncSmokeTest.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/SecretStore.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "product/AppVersion.h"
#include "settings/SettingsService.h"
#include "storage/ClipStoreSQLite.h"
#include "sync/QtNetworkReachability.h"
#include "sync/SyncEngine.h"
#include "sync/SyncPlatform.h"

#include <QDebug>
#include <QSysInfo>

#include <utility>

namespace tulvo {

CloudSyncModule::CloudSyncModule(Deps deps) : m_deps(std::move(deps))
{
    std::shared_ptr<SecretStore> keyring = m_deps.platform.syncSecrets();
    if (m_deps.engine) {
        m_engine = m_deps.engine;
    } else if (keyring && m_deps.platform.offersSyncCloud() && m_deps.store) {
        std::shared_ptr<NetworkReachability> network = m_deps.network;
        if (!network) network = std::make_shared<QtNetworkReachability>();
        m_cloud = std::make_unique<CloudSync>(CloudSync::Deps{
            .store = m_deps.store,
            .secrets = keyring,
            .platform = m_deps.platform,
            .clock = m_deps.clock,
            .executor = m_deps.executor,
            .network = std::move(network),
            .settings = m_deps.settings,
            .deviceName = QSysInfo::machineHostName(),
            .appVersion = AppVersion::shortVersion().value_or(QString()),
        });
        m_engine = m_cloud->engine();
    } else {
        m_engine = std::make_shared<UnavailableSyncEngine>();
    }
    if (m_deps.store)
        m_clipSyncing = std::make_unique<EngineClipSyncing>(EngineClipSyncing::Deps{
            .engine = m_engine,
            .store = m_deps.store,
            .executor = m_deps.executor,
            .mainQueue = m_deps.mainQueue,
            .texts = m_deps.texts,
        });
}

CloudSyncModule::~CloudSyncModule()
{
    stop();
}

void CloudSyncModule::start()
{
    if (m_started) return;
    m_started = true;
    // The panel's upload and download of originals, and the sync's settings, are there with an engine.
    if (m_engine->isAvailable()) m_registrations.push_back(m_deps.commands.provide(Feature::sync));
    if (m_cloud && SyncSmokeTest::requested()) {
        m_cloud->runSmokeTest([](const QString& line) {
            const QString logged = QStringLiteral("[TulvoSync] smoke test: ") + line;
            LaunchDiagnostics::log(logged);
            qInfo().noquote() << logged;
        });
    }
}

void CloudSyncModule::stop()
{
    m_registrations.clear();
}

void CloudSyncModule::loadSituations(std::vector<ClipID> ids, std::function<void(Situations)> done)
{
    if (!m_clipSyncing) return done({});
    m_clipSyncing->loadSituations(std::move(ids), std::move(done));
}

void CloudSyncModule::uploadOriginal(ClipID id, std::function<void(double)> progress,
                                     std::function<void(bool)> done)
{
    if (!m_clipSyncing) return done(false);
    m_clipSyncing->uploadOriginal(id, std::move(progress), std::move(done));
}

void CloudSyncModule::downloadOriginal(ClipID id, std::function<void(double)> progress,
                                       std::function<void(bool)> done)
{
    if (!m_clipSyncing) return done(false);
    m_clipSyncing->downloadOriginal(id, std::move(progress), std::move(done));
}

void CloudSyncModule::canDownload(ClipID id, std::function<void(bool)> done)
{
    if (!m_clipSyncing) return done(false);
    m_clipSyncing->canDownload(id, std::move(done));
}

void CloudSyncModule::resolveRemoteNote(ClipID id, std::function<void(std::optional<QString>)> done)
{
    if (!m_clipSyncing) return done(std::nullopt);
    m_clipSyncing->resolveRemoteNote(id, std::move(done));
}

void CloudSyncModule::resolveRemoteByteSize(ClipID id, std::function<void(std::optional<std::int64_t>)> done)
{
    if (!m_clipSyncing) return done(std::nullopt);
    m_clipSyncing->resolveRemoteByteSize(id, std::move(done));
}

ModuleResolver::Factory<CloudSyncModule>
CloudSyncModule::factory(std::shared_ptr<SyncEngine> engine, std::shared_ptr<NetworkReachability> network)
{
    return [engine, network](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<CloudSyncModule>(CloudSyncModule::Deps{
            .clock = resolved.need<std::shared_ptr<const Clock>>(),
            .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
            .executor = resolved.need<std::shared_ptr<BackgroundExecutor>>(),
            .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
            .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
            .settings = resolved.need<SettingsService>(),
            .platform = resolved.need<SyncPlatform>(),
            .store = resolved.need<CaptureServices>().store(),
            .engine = engine,
            .network = network,
        });
    };
}

} // namespace tulvo
