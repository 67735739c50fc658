#include "cloudsync/CloudSync.h"

#include "cloudsync/SyncSmokeTest.h"
#include "core/BackgroundExecutor.h"
#include "core/SecretStore.h"
#include "settings/SettingsService.h"
#include "storage/ClipStoreSQLite.h"
#include "sync/SyncPlatform.h"
#include "sync/SyncSettings.h"
#include "sync/SyncStoreAdapters.h"
#include "syncdata/CloudDatabase.h"
#include "syncdata/SyncKey.h"

#include <utility>

namespace tulvo {

// What the engine works over; it goes with the engine's last user.
struct CloudSync::Shared {
    explicit Shared(std::shared_ptr<ClipStoreSQLite> history, std::shared_ptr<SecretStore> keyring,
                    SyncPlatform& desktop, const SyncServerSettings& configured)
        : store(std::move(history)), secrets(std::move(keyring)), platform(desktop), folders(*store),
          changes(*store), server(configured)
    {
    }

    SyncServerSettings currentServer() const
    {
        std::lock_guard lock(serverMutex);
        return server;
    }

    // The configured server, its password from the keyring and the cloud on them; none while no
    // complete server is set. Blocks: on the sync queue or the background executor.
    std::optional<SyncCloudConnection> connect() const
    {
        const SyncServerSettings configured = currentServer();
        if (!configured.isComplete()) return std::nullopt;
        QString password;
        if (secrets) {
            // A local server may take no password; a missing one then reads as empty.
            if (auto stored = secrets->read(configured.passwordAccount()); stored && *stored)
                password = **stored;
        }
        std::unique_ptr<CloudDatabase> database = platform.openSyncCloud(configured, password);
        if (!database) return std::nullopt;
        SyncCloudConnection connection;
        connection.database = std::move(database);
        connection.changes = platform.openSyncChanges(configured, password);
        connection.keyAccount = configured.keyAccount();
        return connection;
    }

    // The sync key of `account` as the key set-up keeps it (its bytes in base64).
    std::optional<SyncKey> syncKey(const QString& account) const
    {
        if (!secrets) return std::nullopt;
        const auto stored = secrets->read(account);
        if (!stored || !*stored) return std::nullopt;
        const auto decoded =
            QByteArray::fromBase64Encoding((**stored).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        auto key = SyncKey::fromBytes(*decoded);
        if (!key) return std::nullopt;
        return *key;
    }

    const std::shared_ptr<ClipStoreSQLite> store;
    const std::shared_ptr<SecretStore> secrets;
    SyncPlatform& platform;
    StoreSnippetFolderSync folders;
    StoreSyncChangeSource changes;

    mutable std::mutex serverMutex;
    SyncServerSettings server; // guarded by serverMutex

    std::unique_ptr<CloudSyncEngine> engine; // last: goes first
};

CloudSync::CloudSync(Deps deps)
    : m_shared(std::make_shared<Shared>(deps.store, deps.secrets, deps.platform,
                                        SyncServerSettings::of(deps.settings.current<SyncSettings>())))
{
    Shared* shared = m_shared.get();
    m_shared->engine = std::make_unique<CloudSyncEngine>(CloudSyncEngine::Deps{
        .store = *shared->store,
        .snippetFolders = shared->folders,
        .storeChanges = shared->changes,
        .connect = [shared] { return shared->connect(); },
        .secrets = deps.secrets,
        .clock = deps.clock,
        .network = deps.network,
        .executor = *deps.executor,
        .deviceName = deps.deviceName,
        .appVersion = deps.appVersion,
    });
    // The sync wiring starts and stops the engine as the sync settings say; a start while it runs
    // does nothing, so another server needs a stop first.
    m_following = deps.settings.subscribe<SyncSettings>(
        [shared](const SyncSettings& previous, const SyncSettings& current) {
            const SyncServerSettings next = SyncServerSettings::of(current);
            {
                std::lock_guard lock(shared->serverMutex);
                if (shared->server == next) return;
                shared->server = next;
            }
            if (!previous.enabled || !current.enabled) return;
            shared->engine->stop(QString::fromUtf16(kStopServerChanged));
            shared->engine->start();
        });
    m_executor = deps.executor;
}

CloudSync::~CloudSync() = default;

std::shared_ptr<SyncEngine> CloudSync::engine() const
{
    return std::shared_ptr<SyncEngine>(m_shared, m_shared->engine.get());
}

void CloudSync::runSmokeTest(std::function<void(QString)> done) const
{
    m_executor->post([shared = m_shared, done = std::move(done)] {
        std::optional<SyncCloudConnection> connection = shared->connect();
        std::optional<SyncKey> key = connection ? shared->syncKey(connection->keyAccount) : std::nullopt;
        done(SyncSmokeTest::run(connection ? connection->database.get() : nullptr, key));
    });
}

} // namespace tulvo
