#include "platform/postgres/PostgresServerProbe.h"

#include "platform/postgres/PostgresConnectionParameters.h"

#include <QRegularExpression>
#include <QStringList>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tulvo {

namespace {

using Outcome = PostgresServerProbeResult::Outcome;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct ProbeConnectionDeleter {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using ProbeConnection = std::unique_ptr<PGconn, ProbeConnectionDeleter>;

struct ProbeResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ProbeResult = std::unique_ptr<PGresult, ProbeResultDeleter>;

// With verbose errors libpq puts the server's SQLSTATE after the severity and its two spaces
// ("FATAL:  28P01: ..."), which tells a refused login apart in whatever language the server speaks.
const QRegularExpression& sqlStatePattern()
{
    static const QRegularExpression pattern(QStringLiteral(":  ([0-9A-Z]{5}): "));
    return pattern;
}

// libpq's error text without the source location lines and the SQLSTATE, on one line.
QString readableMessage(const QString& raw)
{
    QStringList kept;
    for (const QString& line : raw.split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("LOCATION:"))) continue;
        QString shown = trimmed;
        if (const auto match = sqlStatePattern().match(shown); match.hasMatch())
            shown.remove(match.capturedStart(1), match.capturedLength(1) + 1);
        kept.push_back(shown.simplified());
    }
    return kept.join(u' ');
}

bool isRefusedLogin(PGconn* conn, const QString& raw)
{
    const auto match = sqlStatePattern().match(raw);
    const QString state = match.hasMatch() ? match.captured(1) : QString();
    return state == u"28P01" || state == u"28000" ||
           raw.contains(QLatin1String("password authentication failed")) || PQconnectionNeedsPassword(conn);
}

} // namespace

PostgresServerProbeResult PostgresServerProbe::probe(const PostgresConnectionSettings& settings,
                                                     milliseconds timeout)
{
    if (!PostgresConnectionParameters::namesOneHost(settings))
        return {Outcome::unreachable, QStringLiteral("one server host, not a list")};
    const int timeoutSeconds =
        int(std::max<qint64>(1, std::chrono::ceil<std::chrono::seconds>(timeout).count()));
    ProbeConnection conn;
    {
        const PostgresConnectionParameters parameters(settings, timeoutSeconds);
        conn.reset(PQconnectStartParams(parameters.keys(), parameters.values(), 0));
    }
    if (!conn) return {Outcome::unreachable, QStringLiteral("out of memory")};
    PQsetErrorVerbosity(conn.get(), PQERRORS_VERBOSE);

    // The connection is driven here rather than by PQconnectdbParams, to see the stage at which it
    // failed: a failure while TLS is negotiated is the server's TLS, not its reachability.
    const auto deadline = steady_clock::now() + timeout;
    ConnStatusType stage = PQstatus(conn.get());
    PostgresPollingStatusType polling =
        stage == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) {
            return {Outcome::unreachable,
                    QStringLiteral("no answer from the server within %1 seconds").arg(timeoutSeconds)};
        }
        pollfd watched{PQsocket(conn.get()), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&watched, 1, int(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {Outcome::unreachable, QString::fromLocal8Bit(std::strerror(errno))};
        }
        if (ready == 0) continue;
        stage = PQstatus(conn.get());
        polling = PQconnectPoll(conn.get());
    }

    if (polling == PGRES_POLLING_FAILED) {
        const QString raw = QString::fromUtf8(PQerrorMessage(conn.get()));
        const QString message = readableMessage(raw);
        if (stage == CONNECTION_SSL_STARTUP) return {Outcome::tlsRefused, message};
        if (isRefusedLogin(conn.get(), raw)) return {Outcome::authenticationFailed, message};
        return {Outcome::unreachable, message};
    }

    const char* schema[] = {kSyncSchema};
    const ProbeResult found(PQexecParams(conn.get(),
                                         "SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", 1,
                                         nullptr, schema, nullptr, nullptr, 0));
    if (!found || PQresultStatus(found.get()) != PGRES_TUPLES_OK)
        return {Outcome::unreachable, readableMessage(QString::fromUtf8(PQerrorMessage(conn.get())))};
    if (PQntuples(found.get()) == 0) {
        return {
            Outcome::schemaMissing,
            QStringLiteral("the database \"%1\" has no sync schema \"%2\"; run scripts/sync-server-setup on "
                           "the server")
                .arg(settings.database, QLatin1String(kSyncSchema))};
    }
    return {Outcome::reachable, {}};
}

} // namespace tulvo
