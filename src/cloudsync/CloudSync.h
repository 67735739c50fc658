#pragma once

// The cloud sync of the process: the sync engine over the history, the configured server and the
// keyring, made once per process where the desktop can sync at all (it has a keyring and a way to
// the server). The engine connects to the server the settings name at every start, so a server set
// or changed on the sync page is used without a restart: a change of the server while sync runs
// stops the engine and starts it again on the new one. Without a server a start stops with
// "no-server".
//
// The server's password and the account's sync key are read from the keyring on the engine's
// queue, as is every database call; the GUI thread never waits for the server.
//
// Main thread, apart from what its header says of the engine.

#include "core/Subscription.h"
#include "sync/SyncServerIdentity.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace tulvo {

class BackgroundExecutor;
class ClipStoreSQLite;
class Clock;
class CloudSyncEngine;
class NetworkReachability;
class SecretStore;
class SettingsService;
class SyncEngine;
class SyncPlatform;

class CloudSync {
public:
    // The stop reason of a restart on another server.
    static constexpr auto kStopServerChanged = u"server-changed";

    // Each reference must outlive the object; `platform` must outlive the engine too.
    struct Deps {
        std::shared_ptr<ClipStoreSQLite> store;
        std::shared_ptr<SecretStore> secrets;
        // Opens the cloud on a server (it connects on its first call, on the sync queue) and the
        // listener for the account's other devices' changes (none: the poll alone brings them).
        SyncPlatform& platform;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<BackgroundExecutor> executor;
        std::shared_ptr<NetworkReachability> network;
        SettingsService& settings;
        QString deviceName;
        QString appVersion;
    };

    explicit CloudSync(Deps deps);
    // Stops following the settings. The engine stays as long as its users hold it.
    ~CloudSync();

    CloudSync(const CloudSync&) = delete;
    CloudSync& operator=(const CloudSync&) = delete;

    // The engine; it holds the history and the adapters it uses for as long as it lives.
    std::shared_ptr<SyncEngine> engine() const;

    // Runs the smoke test (SyncSmokeTest.h) against the configured server on the background executor;
    // `done` gets its line there.
    void runSmokeTest(std::function<void(QString)> done) const;

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<BackgroundExecutor> m_executor;
    Subscription m_following;
};

} // namespace tulvo
