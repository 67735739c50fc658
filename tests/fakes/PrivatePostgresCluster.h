#pragma once

// A PostgreSQL server of a test's own: a cluster made with initdb in a temporary folder, listening
// only on a Unix socket in that folder (no TCP port), stopped and removed when the object goes. When
// the test runs as root, the server runs as the "postgres" system user, who is handed the folder.
//
// The cluster's superuser "postgres" logs in without a password over the socket; every other role
// logs in with its password (SCRAM), so tests see refused logins too.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <optional>

namespace tulvo::testing {

struct CommandRun {
    bool finished = false; // false when it could not start or did not end in time
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

class PrivatePostgresCluster {
public:
    // Where the server programs are (Debian's postgresql-15).
    static QString binaryFolder();
    // Why no cluster can be made here (the server programs are not installed), or nothing.
    static std::optional<QString> unavailableReason();

    static std::expected<std::unique_ptr<PrivatePostgresCluster>, QString> start();
    ~PrivatePostgresCluster();
    PrivatePostgresCluster(const PrivatePostgresCluster&) = delete;
    PrivatePostgresCluster& operator=(const PrivatePostgresCluster&) = delete;

    QString socketFolder() const { return m_folder; }
    int port() const { return 5432; } // names the socket file only

    // Stops the server as an administrator would ("fast": its clients lose their connections, what
    // was committed stays for the next start; "immediate" may lose the last commits of this
    // cluster, which does not wait for its disk); false when it did not stop.
    bool stopServer(const QString& mode = QStringLiteral("fast"));
    // Starts the stopped server again on the same data and socket; why not, when it did not come up.
    std::expected<void, QString> startServer();

    // Runs a program (psql, pg_dump, a script) against the cluster as the server's system user, with
    // PGHOST and PGPORT set to this cluster, feeding it `input`.
    CommandRun runAsServerUser(const QString& program, const QStringList& arguments,
                               const QByteArray& input = {}, const QStringList& environment = {}) const;
    // Runs SQL in `database` with psql, as `role` (the superuser by default; another role's password
    // in `password`). Fails with psql's output when a statement fails.
    std::expected<QByteArray, QString> sql(const QString& database, const QByteArray& statements,
                                           const QString& role = QStringLiteral("postgres"),
                                           const QString& password = {}) const;

private:
    PrivatePostgresCluster() = default;
    QString m_folder;
    bool m_running = false;
};

} // namespace tulvo::testing
