#include "cloudsync/PostgresSyncServerProbing.h"

#include "platform/postgres/PostgresClientModule.h"
#include "sync/CloudSyncEngine.h"

#include <utility>

namespace tulvo {

namespace {

// The module's listener as the engine waits on it.
class PostgresChangeWaiting final : public CloudChangeWaiting {
public:
    explicit PostgresChangeWaiting(std::unique_ptr<PostgresChangeListening> listener)
        : m_listener(std::move(listener))
    {
    }

    CloudResult<std::vector<QString>> waitForChanges(std::stop_token stop,
                                                     std::chrono::milliseconds timeout) override
    {
        return m_listener->waitForChanges(std::move(stop), timeout);
    }

private:
    std::unique_ptr<PostgresChangeListening> m_listener;
};

} // namespace

PostgresConnectionSettings postgresConnectionSettings(const SyncServerSettings& server,
                                                      const QString& password)
{
    PostgresConnectionSettings settings;
    settings.host = server.host;
    settings.port = int(server.port);
    settings.database = server.database;
    settings.user = server.user;
    settings.password = password;
    return settings;
}

std::unique_ptr<CloudDatabase> openPostgresCloud(PostgresClientModule& client,
                                                 const SyncServerSettings& server, const QString& password)
{
    return client.openCloud(postgresConnectionSettings(server, password));
}

std::unique_ptr<CloudChangeWaiting>
openPostgresChanges(PostgresClientModule& client, const SyncServerSettings& server, const QString& password)
{
    std::unique_ptr<PostgresChangeListening> listener =
        client.openListener(postgresConnectionSettings(server, password));
    if (!listener) return nullptr;
    return std::make_unique<PostgresChangeWaiting>(std::move(listener));
}

PostgresSyncServerProbing::PostgresSyncServerProbing(std::shared_ptr<PostgresClientModule> client)
    : m_client(std::move(client))
{
}

SyncServerProbe PostgresSyncServerProbing::probe(const SyncServerSettings& server, const QString& password)
{
    using Outcome = PostgresServerProbeResult::Outcome;
    const PostgresServerProbeResult result = m_client->probe(postgresConnectionSettings(server, password));
    switch (result.outcome) {
    case Outcome::reachable: return {SyncServerProbe::Outcome::reachable, result.message};
    case Outcome::authenticationFailed:
        return {SyncServerProbe::Outcome::authenticationFailed, result.message};
    case Outcome::tlsRefused: return {SyncServerProbe::Outcome::tlsRefused, result.message};
    case Outcome::unreachable:
    case Outcome::schemaMissing: break;
    }
    return {SyncServerProbe::Outcome::unreachable, result.message};
}

} // namespace tulvo
