#pragma once

// The sync server as the application reaches it: the settings page's connection check, the cloud
// the sync engine works on and the listener that hears of the account's other devices' changes, all
// through the PostgreSQL client module, loaded by the first of them
// (platform/postgres/PostgresClientModule.h). Without the module the check says sync is not
// available, the cloud answers every call serviceUnavailable with the same reason and there is no
// listener.

#include "sync/SyncServerProbing.h"

#include <QString>

#include <memory>

namespace tulvo {

class CloudChangeWaiting;
class CloudDatabase;
class PostgresClientModule;
struct PostgresConnectionSettings;

// How the client connects to `server` with `password`.
PostgresConnectionSettings postgresConnectionSettings(const SyncServerSettings& server,
                                                      const QString& password);

// A cloud on `server` with `password`, made through `client`; it connects on its first call, which
// blocks: use it on the sync's own thread. Never null.
std::unique_ptr<CloudDatabase> openPostgresCloud(PostgresClientModule& client,
                                                 const SyncServerSettings& server, const QString& password);

// The other devices' announcements on `server` with `password`, on a connection of its own made
// through `client` now (it blocks: on the sync's own thread); none without the module.
std::unique_ptr<CloudChangeWaiting>
openPostgresChanges(PostgresClientModule& client, const SyncServerSettings& server, const QString& password);

// The server check. A database the setup script never ran in is reachable but useless for sync, so
// it is told as unreachable with what to do about it.
class PostgresSyncServerProbing final : public SyncServerProbing {
public:
    explicit PostgresSyncServerProbing(std::shared_ptr<PostgresClientModule> client);

    SyncServerProbe probe(const SyncServerSettings& server, const QString& password) override;

private:
    std::shared_ptr<PostgresClientModule> m_client;
};

} // namespace tulvo
