#pragma once

// Cloud sync's engine as the application runs it: one engine per process, chosen when the module is
// made, whether or not sync is on (turning sync on, or setting a server, starts it without a
// restart). It is the one the environment hands in (tests), else the cloud's over the history
// (CloudSync.h) where the desktop has a sync keyring and offers the cloud, else UnavailableSyncEngine.
// The module offers it to the sync's other parts, and the panel's sync of its listed clips over it
// (EngineClipSyncing.h). While it runs, the program has sync (Feature::sync) where the engine is
// available, and with TULVO_SYNC_SMOKETEST=1 the cloud's launch-time smoke test logs its line
// (SyncSmokeTest.h).
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "panel/ClipSyncing.h"
#include "sync/SyncEngineAccess.h"

#include <memory>
#include <vector>

namespace tulvo {

class CaptureServices;
class LocalizationManager;

class BackgroundExecutor;
class ClipStoreSQLite;
class Clock;
class CloudSync;
class CommandRegistry;
class EngineClipSyncing;
class Localizer;
class MainQueue;
class NetworkReachability;
class SettingsService;
class SyncEngine;
class SyncPlatform;

class CloudSyncModule final : public Module, public SyncEngineAccess, public ClipSyncing {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<CloudSyncModule, SyncEngineAccess, ClipSyncing>;
    // The desktop's keyring and its ways to a sync server.
    using Needs = ModuleTypes<SyncPlatform, CaptureServices, SettingsService, std::shared_ptr<const Clock>,
                              std::shared_ptr<MainQueue>, std::shared_ptr<BackgroundExecutor>,
                              std::shared_ptr<LocalizationManager>, std::shared_ptr<CommandRegistry>>;
    // Its factory: made from the services and modules it declares, over what the application opened
    // or chose for it.
    static ModuleResolver::Factory<CloudSyncModule> factory(std::shared_ptr<SyncEngine> engine,
                                                            std::shared_ptr<NetworkReachability> network);

    // Each reference must outlive the module, and `platform` the engine too.
    struct Deps {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<BackgroundExecutor> executor;
        const Localizer& texts;
        CommandRegistry& commands;
        SettingsService& settings;
        SyncPlatform& platform;
        // The history the cloud's engine syncs and the panel's clips are read from; none: neither.
        std::shared_ptr<ClipStoreSQLite> store;
        // The engine to run; none: chosen as the top says.
        std::shared_ptr<SyncEngine> engine;
        // The network the cloud's engine follows; none: the desktop's network service.
        std::shared_ptr<NetworkReachability> network;
    };

    explicit CloudSyncModule(Deps deps);
    // The engine stays as long as its users hold it.
    ~CloudSyncModule() override;

    CloudSyncModule(const CloudSyncModule&) = delete;
    CloudSyncModule& operator=(const CloudSyncModule&) = delete;

    // Offers sync where the engine is available and runs the smoke test when asked for.
    void start() override;
    void stop() override;

    // SyncEngineAccess
    std::shared_ptr<SyncEngine> syncEngine() const override { return m_engine; }

    // ClipSyncing: over the engine and the history; without a history nothing is known of any clip
    // and nothing moves.
    void loadSituations(std::vector<ClipID> ids, std::function<void(Situations)> done) override;
    void uploadOriginal(ClipID id, std::function<void(double)> progress,
                        std::function<void(bool)> done) override;
    void downloadOriginal(ClipID id, std::function<void(double)> progress,
                          std::function<void(bool)> done) override;
    void canDownload(ClipID id, std::function<void(bool)> done) override;
    void resolveRemoteNote(ClipID id, std::function<void(std::optional<QString>)> done) override;
    void resolveRemoteByteSize(ClipID id, std::function<void(std::optional<std::int64_t>)> done) override;

private:
    Deps m_deps;
    // The cloud where the desktop reaches a sync server, and the engine: the environment's, the
    // cloud's or the one of a build without sync. They go in reverse: the panel's side, then the
    // engine, then the cloud.
    std::unique_ptr<CloudSync> m_cloud;
    std::shared_ptr<SyncEngine> m_engine;
    std::unique_ptr<EngineClipSyncing> m_clipSyncing;
    // Its feature, while it runs.
    std::vector<Subscription> m_registrations;
    bool m_started = false;
};

} // namespace tulvo
