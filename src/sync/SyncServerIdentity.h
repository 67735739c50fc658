#pragma once

// The sync server as the settings name it, and what follows from it: whether it is complete, where
// it is, and the server identity that sync keeps its state under (switching to
// another server starts sync's state afresh, as a change of cloud environment does).
//
// A host starting with "/" is the folder of a local server's Unix socket; any other host is reached
// over TCP and only with TLS whose certificate is checked against the host name
// (sslmode=verify-full; the PostgreSQL client's connection parameters see to it): there is no way to
// connect to a remote server in the clear. The fields are handed to the client library as separate
// parameters, never pasted into a connection string, and a host that holds spaces, quotes, "=", or a URI is
// refused, so no field can add parameters of its own.

#include "sync/SyncSettings.h"

#include <QString>

#include <cstdint>
#include <expected>

namespace tulvo {

struct SyncServerSettings {
    QString host;
    std::int64_t port = kDefaultPort;
    QString database;
    QString user;

    static constexpr std::int64_t kDefaultPort = SyncSettings::kDefaultServerPort;
    // The secret service's service for the server's password and the account's sync key.
    static constexpr auto kSecretService = u"app.tulvo.sync";

    enum class Problem {
        hostMissing,
        // Spaces, quotes, backslashes, "=" or a URI in the host.
        hostInvalid,
        portOutOfRange,
        databaseMissing,
        userMissing,
    };

    bool operator==(const SyncServerSettings&) const = default;

    static SyncServerSettings of(const SyncSettings& settings);

    // Nothing entered at all: sync has no server.
    bool isEmpty() const;
    // The host names a local socket folder.
    bool isLocalSocket() const;
    // The first problem of the fields, in the order the form shows them.
    std::expected<void, Problem> check() const;
    bool isComplete() const { return check().has_value(); }

    // The server identity: "user@host/database". Empty when the settings are not complete.
    QString identity() const;
    // The secret service's "account" of the password: "user@host:port/database".
    QString passwordAccount() const;
    // The secret service's "account" of the sync key: the identity followed by "#key".
    QString keyAccount() const;
};

// The server identity of the settings: empty while no complete server is set.
QString syncServerIdentity(const SyncSettings& settings);

} // namespace tulvo
