#pragma once

// The one way this program describes a connection to its sync server to libpq, shared by the cloud
// and the connection check: a local Unix socket is used as it is, anything else only over TLS with
// the server's certificate checked against its host name (sslmode=verify-full). Every field is a
// separate parameter, so none is ever read as a connection string.

#include "platform/postgres/PostgresCloudDatabase.h"

#include <QByteArray>

#include <vector>

namespace tulvo {

class PostgresConnectionParameters {
public:
    // Where libpq looks for the socket when no folder is given (Debian's PostgreSQL). Named outright
    // so that a PGHOST in the environment cannot turn an unencrypted local connection into a remote one.
    static constexpr const char* kDefaultSocketFolder = "/var/run/postgresql";

    PostgresConnectionParameters(const PostgresConnectionSettings& settings, int connectTimeoutSeconds);
    // Overwrites its copy of the password.
    ~PostgresConnectionParameters();
    PostgresConnectionParameters(const PostgresConnectionParameters&) = delete;
    PostgresConnectionParameters& operator=(const PostgresConnectionParameters&) = delete;

    // False for a host that is a list ("a,b"), which libpq would try one after the other.
    static bool namesOneHost(const PostgresConnectionSettings& settings);

    // Null-terminated keywords and values, for PQconnectdbParams or PQconnectStartParams with
    // expand_dbname 0. Valid while this object lives.
    const char* const* keys() const { return m_keys.data(); }
    const char* const* values() const { return m_values.data(); }

private:
    std::vector<QByteArray> m_held;
    QByteArray m_password;
    std::vector<const char*> m_keys;
    std::vector<const char*> m_values;
};

} // namespace tulvo
