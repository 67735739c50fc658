#pragma once

// One connection attempt to a sync server, to tell the person setting it up what is wrong: the
// server cannot be reached, refuses the login, offers no checked TLS, or was never set up for sync
// (scripts/sync-server-setup makes the schema "tulvo_sync"). It blocks for at most the connect
// time-out: call it off the GUI thread. The connection is closed again before it returns.

#include "platform/postgres/PostgresCloudDatabase.h"

#include <QString>

#include <chrono>

namespace tulvo {

struct PostgresServerProbeResult {
    enum class Outcome {
        reachable,
        authenticationFailed,
        // The server offers no TLS, or its certificate is not trusted or not for the host.
        tlsRefused,
        unreachable,
        // Connected and logged in, but the database holds no sync schema.
        schemaMissing,
    };
    Outcome outcome = Outcome::unreachable;
    // The server's or libpq's words, or what to do; never the password.
    QString message;
};

class PostgresServerProbe {
public:
    // A server that has not finished the connection within this long counts as unreachable.
    static constexpr std::chrono::seconds kConnectTimeout{5};
    // The schema the setup script makes.
    static constexpr auto kSyncSchema = "tulvo_sync";

    static PostgresServerProbeResult probe(const PostgresConnectionSettings& settings,
                                           std::chrono::milliseconds timeout = kConnectTimeout);
};

} // namespace tulvo
