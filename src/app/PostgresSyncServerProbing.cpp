#include "app/PostgresSyncServerProbing.h"

#include "platform/postgres/PostgresClientModule.h"

#include <utility>

namespace tulvo {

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
