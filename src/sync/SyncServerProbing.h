#pragma once

// A check of the sync server with the entered password: can it be reached, does it take the login,
// does it offer checked TLS. The check blocks for the length of a connection attempt: call it off
// the GUI thread.

#include "sync/SyncServerIdentity.h"

#include <QString>

namespace tulvo {

struct SyncServerProbe {
    enum class Outcome {
        reachable,
        authenticationFailed,
        // The server offers no TLS, or its certificate does not match the host.
        tlsRefused,
        unreachable,
    };
    Outcome outcome = Outcome::unreachable;
    // The server's or the client library's own words; never the password.
    QString message;
    bool operator==(const SyncServerProbe&) const = default;
};

class SyncServerProbing {
public:
    virtual ~SyncServerProbing() = default;

    // Connects once to the complete `server` with `password` and reports how it went.
    virtual SyncServerProbe probe(const SyncServerSettings& server, const QString& password) = 0;

protected:
    SyncServerProbing() = default;
    SyncServerProbing(const SyncServerProbing&) = default;
    SyncServerProbing& operator=(const SyncServerProbing&) = default;
};

} // namespace tulvo
