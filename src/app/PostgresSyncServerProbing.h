#pragma once

// The sync server as the application reaches it: the settings page's connection check and the
// cloud the sync engine works on, both through the PostgreSQL client module, loaded by the first of
// them (platform/postgres/PostgresClientModule.h). Without the module the check says sync is not
// available and the cloud answers every call serviceUnavailable with the same reason.

#include "sync/SyncServerProbing.h"

#include <QString>

#include <memory>

namespace tulvo {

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
