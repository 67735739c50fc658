#include "platform/postgres/PostgresCloudDatabase.h"
#include "platform/postgres/PostgresConnectionParameters.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtEndian>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <utility>

namespace tulvo {

namespace {

// A server that does not answer the connection within this long counts as unreachable.
constexpr int kConnectTimeoutSeconds = 10;
// Assets travel in chunks of this size, the largest the server takes; progress is told after each.
constexpr qsizetype kAssetChunkBytes = qsizetype(1) << 20;

// The type numbers of the parameters bound (pg_type's oids).
constexpr Oid kTextOid = 25;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;

// The server's own error codes (scripts/sync-server-setup).
constexpr const char* kQuotaExceededState = "TU025";
constexpr const char* kAssetTooLargeState = "TU027";
constexpr const char* kNoAccountState = "TU401";
constexpr const char* kBadWriteState = "TU400";

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Parameters bound to one statement, all in binary form (text as its UTF-8 bytes), so that no value
// is ever parsed as SQL or cut at a NUL.
class Params {
public:
    Params& text(const QString& value) { return add(value.toUtf8(), kTextOid); }
    Params& bytes(const QByteArray& value) { return add(value, kByteaOid); }
    Params& int64(qint64 value)
    {
        QByteArray raw(sizeof(qint64), Qt::Uninitialized);
        qToBigEndian(value, raw.data());
        return add(raw, kInt8Oid);
    }

    int count() const { return int(m_values.size()); }
    const Oid* types() const { return m_types.data(); }
    std::vector<const char*> pointers() const
    {
        std::vector<const char*> pointers;
        for (const QByteArray& value : m_values)
            pointers.push_back(value.constData());
        return pointers;
    }
    std::vector<int> lengths() const
    {
        std::vector<int> lengths;
        for (const QByteArray& value : m_values)
            lengths.push_back(int(value.size()));
        return lengths;
    }

private:
    Params& add(QByteArray value, Oid type)
    {
        m_values.push_back(std::move(value));
        m_types.push_back(type);
        return *this;
    }

    std::vector<QByteArray> m_values;
    std::vector<Oid> m_types;
};

CloudError cloudError(CloudErrorCode code, QString message)
{
    return CloudError{code, std::move(message), std::nullopt};
}

QByteArray value(const PGresult* result, int row, int column)
{
    return QByteArray(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

QString textValue(const PGresult* result, int row, int column)
{
    return QString::fromUtf8(value(result, row, column));
}

bool isConnectionLevel(const CloudError& error)
{
    return error.code == CloudErrorCode::networkFailure || error.code == CloudErrorCode::networkUnavailable ||
           error.code == CloudErrorCode::notAuthenticated || error.code == CloudErrorCode::serviceUnavailable;
}

// What a failed statement means for the engine. Only the primary message is kept: the detail lines
// can quote the values of the row (names, fields), which stay out of logs.
CloudError statementError(const PGresult* result)
{
    const char* stateField = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray state = stateField ? QByteArray(stateField) : QByteArray();
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = QStringLiteral("postgres %1: %2")
                                .arg(QString::fromLatin1(state), QString::fromUtf8(primary ? primary : ""));
    auto code = CloudErrorCode::internalError;
    if (state == kQuotaExceededState)
        code = CloudErrorCode::quotaExceeded;
    else if (state == kAssetTooLargeState || state == "54000")
        code = CloudErrorCode::limitExceeded;
    else if (state == kNoAccountState || state == "42501")
        code = CloudErrorCode::permissionFailure;
    else if (state == kBadWriteState || state.startsWith("22") || state == "23514" || state == "23502")
        code = CloudErrorCode::invalidArguments;
    else if (state == "23503")
        code = CloudErrorCode::userDeletedZone; // the zone a row names is gone
    else if (state.startsWith("08"))
        code = CloudErrorCode::networkFailure;
    else if (state.startsWith("53") || state.startsWith("57") || state == "40001" || state == "40P01")
        code = CloudErrorCode::serviceUnavailable;
    else if (state.startsWith("28"))
        code = CloudErrorCode::notAuthenticated;
    return cloudError(code, message);
}

std::optional<qint64> parseToken(const QByteArray& token)
{
    if (token.isEmpty()) return 0;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(QString::fromLatin1(token)).hasMatch()) return std::nullopt;
    return token.toLongLong();
}

} // namespace

struct PostgresCloudDatabase::Impl {
    PostgresConnectionSettings settings;
    int changesPerFetch;
    PGconn* conn = nullptr;
    int backendPid = 0;
    QString account;
    std::vector<QString> announcedZones; // announcements taken from the connection, not yet given
    int wakeFd = -1;
    // Set from any thread by abandon().
    std::atomic<bool> abandoned = false;

    ~Impl()
    {
        disconnect();
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void disconnect()
    {
        if (conn) PQfinish(conn);
        conn = nullptr;
        backendPid = 0;
    }

    CloudResult<void> ensureConnected()
    {
        if (conn && PQstatus(conn) == CONNECTION_OK) return {};
        disconnect();
        return connect();
    }

    CloudResult<void> connect()
    {
        if (!PostgresConnectionParameters::namesOneHost(settings)) {
            return std::unexpected(
                cloudError(CloudErrorCode::invalidArguments, QStringLiteral("one server host, not a list")));
        }
        if (abandoned)
            return std::unexpected(cloudError(CloudErrorCode::operationCancelled,
                                              QStringLiteral("the connection was abandoned")));
        {
            const PostgresConnectionParameters parameters(settings, kConnectTimeoutSeconds);
            // expand_dbname 0: a database name is a name, never a connection string of its own.
            conn = PQconnectStartParams(parameters.keys(), parameters.values(), 0);
        }
        if (!conn)
            return std::unexpected(
                cloudError(CloudErrorCode::internalError, QStringLiteral("out of memory")));
        // Driven here rather than by PQconnectdbParams, so that a server that accepts and never answers
        // can be given up on when the owner goes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectTimeoutSeconds);
        PostgresPollingStatusType polling =
            PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
        while (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
            if (abandoned) {
                disconnect();
                return std::unexpected(cloudError(CloudErrorCode::operationCancelled,
                                                  QStringLiteral("the connection was abandoned")));
            }
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                disconnect();
                return std::unexpected(
                    cloudError(CloudErrorCode::networkUnavailable,
                               QStringLiteral("no answer from the server within %1 seconds")
                                   .arg(kConnectTimeoutSeconds)));
            }
            pollfd watched{PQsocket(conn), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
            const int ready = ::poll(&watched, 1, int(std::min<std::int64_t>(left.count(), kAbandonLookMs)));
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            polling = PQconnectPoll(conn);
        }
        if (PQstatus(conn) != CONNECTION_OK) {
            const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed().section(u'\n', 0, 0);
            const bool login = PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn);
            disconnect();
            return std::unexpected(cloudError(
                login ? CloudErrorCode::notAuthenticated : CloudErrorCode::networkUnavailable, message));
        }
        backendPid = PQbackendPID(conn);
        auto channel = exec("SELECT current_user::text, channel FROM tulvo_sync.accounts "
                            "WHERE account = current_user",
                            Params());
        if (!channel) {
            disconnect();
            return std::unexpected(channel.error());
        }
        if (PQntuples(channel->get()) != 1) {
            disconnect();
            return std::unexpected(
                cloudError(CloudErrorCode::notAuthenticated,
                           QStringLiteral("the login has no sync account on this server")));
        }
        account = textValue(channel->get(), 0, 0);
        const QByteArray name = value(channel->get(), 0, 1);
        // The server makes these names; an odd one is refused rather than trusted inside the LISTEN.
        static const QRegularExpression channelForm(QStringLiteral("^tulvo_sync_[0-9a-f]{32}$"));
        if (!channelForm.match(QString::fromLatin1(name)).hasMatch()) {
            disconnect();
            return std::unexpected(
                cloudError(CloudErrorCode::internalError,
                           QStringLiteral("the server's announcement channel is malformed")));
        }
        char* quoted = PQescapeIdentifier(conn, name.constData(), size_t(name.size()));
        const QByteArray listen = QByteArray("LISTEN ") + quoted;
        PQfreemem(quoted);
        if (auto listened = exec(listen.constData(), Params()); !listened) {
            disconnect();
            return std::unexpected(listened.error());
        }
        return {};
    }

    // Runs one statement; the connection must be made. A connection that broke is dropped, so that
    // the next call makes a new one.
    CloudResult<Result> exec(const char* sql, const Params& params)
    {
        if (!conn)
            return std::unexpected(
                cloudError(CloudErrorCode::networkFailure, QStringLiteral("not connected")));
        const auto pointers = params.pointers();
        const auto lengths = params.lengths();
        const std::vector<int> formats(std::size_t(params.count()), 1);
        Result result(PQexecParams(conn, sql, params.count(), params.types(), pointers.data(), lengths.data(),
                                   formats.data(), 1));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
        // An error the server did not send (no SQLSTATE) is libpq's own: the connection broke, though
        // libpq may not have marked it so yet (a server stopping mid-call).
        const bool fromServer = result && PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
        if (PQstatus(conn) != CONNECTION_OK || !fromServer) {
            const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed().section(u'\n', 0, 0);
            disconnect();
            return std::unexpected(cloudError(CloudErrorCode::networkFailure, message));
        }
        return std::unexpected(statementError(result.get()));
    }

    CloudResult<Result> run(const char* sql, const Params& params)
    {
        if (auto connected = ensureConnected(); !connected) return std::unexpected(connected.error());
        return exec(sql, params);
    }

    // Ends a transaction that failed; the connection may be gone already.
    void rollback()
    {
        if (conn && PQstatus(conn) == CONNECTION_OK) (void)exec("ROLLBACK", Params());
    }

    CloudResult<bool> zoneExists(const QString& zone)
    {
        auto found = exec("SELECT 1 FROM tulvo_sync.zones WHERE account = current_user AND zone_name = $1",
                          Params().text(zone));
        if (!found) return std::unexpected(found.error());
        return PQntuples(found->get()) > 0;
    }

    // The error for a name that the zone does not hold: the zone itself may be gone.
    CloudError missingItem(const QString& zone, const QString& what)
    {
        auto exists = zoneExists(zone);
        if (!exists) return exists.error();
        if (!*exists)
            return cloudError(CloudErrorCode::userDeletedZone, QStringLiteral("the zone does not exist"));
        return cloudError(CloudErrorCode::unknownItem, QStringLiteral("no such %1").arg(what));
    }

    CloudResult<std::optional<CloudRecord>> readRecord(const CloudRecordID& id)
    {
        auto found =
            exec("SELECT record_type, change_tag, plain_fields::text, sealed FROM tulvo_sync.records "
                 "WHERE account = current_user AND zone_name = $1 AND record_name = $2",
                 Params().text(id.zone).text(id.recordName));
        if (!found) return std::unexpected(found.error());
        if (PQntuples(found->get()) == 0) return std::optional<CloudRecord>();
        const PGresult* row = found->get();
        return CloudRecord{id.zone,
                           textValue(row, 0, 0),
                           id.recordName,
                           value(row, 0, 1),
                           QJsonDocument::fromJson(value(row, 0, 2)).object(),
                           value(row, 0, 3)};
    }

    CloudResult<CloudRecord> saveOne(const CloudRecord& record, CloudSavePolicy policy)
    {
        if (record.zone.isEmpty() || record.recordName.isEmpty() || record.recordType.isEmpty()) {
            return std::unexpected(cloudError(CloudErrorCode::invalidArguments,
                                              QStringLiteral("a record needs a zone, a type and a name")));
        }
        const QByteArray fields = QJsonDocument(record.plainFields).toJson(QJsonDocument::Compact);
        Params params;
        params.text(record.zone)
            .text(record.recordType)
            .text(record.recordName)
            .text(QString::fromUtf8(fields));
        params.bytes(record.sealed);
        CloudResult<Result> saved = std::unexpected(CloudError{});
        if (policy == CloudSavePolicy::allKeys) {
            saved = exec(
                "INSERT INTO tulvo_sync.records (zone_name, record_type, record_name, plain_fields, sealed) "
                "VALUES ($1, $2, $3, $4::jsonb, $5) "
                "ON CONFLICT (account, zone_name, record_name) DO UPDATE SET "
                "record_type = EXCLUDED.record_type, plain_fields = EXCLUDED.plain_fields, "
                "sealed = EXCLUDED.sealed RETURNING change_tag",
                params);
        } else if (record.changeTag.isEmpty()) {
            saved = exec(
                "INSERT INTO tulvo_sync.records (zone_name, record_type, record_name, plain_fields, sealed) "
                "VALUES ($1, $2, $3, $4::jsonb, $5) "
                "ON CONFLICT (account, zone_name, record_name) DO NOTHING RETURNING change_tag",
                params);
        } else {
            // The conditional save: one statement, which writes only over the version the device saw.
            params.bytes(record.changeTag);
            saved =
                exec("UPDATE tulvo_sync.records SET record_type = $2, plain_fields = $4::jsonb, sealed = $5 "
                     "WHERE account = current_user AND zone_name = $1 AND record_name = $3 "
                     "AND convert_to(change_tag, 'UTF8') = $6 RETURNING change_tag",
                     params);
        }
        if (!saved) return std::unexpected(saved.error());
        if (PQntuples(saved->get()) == 1) {
            CloudRecord stored = record;
            stored.changeTag = value(saved->get(), 0, 0);
            return stored;
        }
        auto server = readRecord({record.zone, record.recordName});
        if (!server) return std::unexpected(server.error());
        if (!*server) return std::unexpected(missingItem(record.zone, QStringLiteral("record")));
        CloudError changed = cloudError(CloudErrorCode::serverRecordChanged,
                                        QStringLiteral("the server holds a newer version of the record"));
        changed.serverRecord = std::move(**server);
        return std::unexpected(std::move(changed));
    }

    CloudResult<void> deleteOne(const CloudRecordID& id)
    {
        auto deleted = exec("DELETE FROM tulvo_sync.records WHERE account = current_user AND zone_name = $1 "
                            "AND record_name = $2 RETURNING 1",
                            Params().text(id.zone).text(id.recordName));
        if (!deleted) return std::unexpected(deleted.error());
        if (PQntuples(deleted->get()) == 0)
            return std::unexpected(missingItem(id.zone, QStringLiteral("record")));
        return {};
    }

    // Runs `step` inside a savepoint, so that its failure undoes only its own writes.
    template <typename T> CloudResult<T> inSavepoint(auto step)
    {
        if (auto begun = exec("SAVEPOINT one_record", Params()); !begun)
            return std::unexpected(begun.error());
        CloudResult<T> outcome = step();
        const char* end = outcome ? "RELEASE SAVEPOINT one_record" : "ROLLBACK TO SAVEPOINT one_record";
        if (!conn) return outcome;
        if (auto ended = exec(end, Params()); !ended) return std::unexpected(ended.error());
        return outcome;
    }
};

PostgresCloudDatabase::PostgresCloudDatabase(PostgresConnectionSettings settings, int changesPerFetch)
    : m_d(std::make_unique<Impl>())
{
    m_d->settings = std::move(settings);
    m_d->changesPerFetch = std::max(1, changesPerFetch);
    m_d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PostgresCloudDatabase::~PostgresCloudDatabase() = default;

void PostgresCloudDatabase::abandon()
{
    m_d->abandoned = true;
}

bool PostgresCloudDatabase::isLocalSocket(const PostgresConnectionSettings& settings)
{
    return settings.host.isEmpty() || settings.host.startsWith(u'/');
}

CloudResult<void> PostgresCloudDatabase::connect()
{
    return m_d->ensureConnected();
}

CloudResult<void> PostgresCloudDatabase::saveZone(const QString& zone)
{
    auto saved = m_d->run("INSERT INTO tulvo_sync.zones (zone_name) VALUES ($1) ON CONFLICT DO NOTHING",
                          Params().text(zone));
    if (!saved) return std::unexpected(saved.error());
    return {};
}

CloudResult<void> PostgresCloudDatabase::deleteZone(const QString& zone)
{
    // The zone's records, change log and assets go with it (the schema's cascades).
    auto deleted =
        m_d->run("DELETE FROM tulvo_sync.zones WHERE account = current_user AND zone_name = $1 RETURNING 1",
                 Params().text(zone));
    if (!deleted) return std::unexpected(deleted.error());
    if (PQntuples(deleted->get()) == 0)
        return std::unexpected(
            cloudError(CloudErrorCode::userDeletedZone, QStringLiteral("the zone does not exist")));
    return {};
}

CloudResult<CloudModifyResults>
PostgresCloudDatabase::modifyRecords(const std::vector<CloudRecord>& saves,
                                     const std::vector<CloudRecordID>& deletions, CloudSavePolicy policy)
{
    CloudModifyResults results;
    if (saves.empty() && deletions.empty()) return results;
    // One transaction with a savepoint per record: each record succeeds or fails alone, and the whole
    // request is committed once.
    if (auto begun = m_d->run("BEGIN", Params()); !begun) return std::unexpected(begun.error());
    auto fail = [this](CloudError error) -> CloudResult<CloudModifyResults> {
        m_d->rollback();
        return std::unexpected(std::move(error));
    };
    for (const CloudRecord& record : saves) {
        auto saved = m_d->inSavepoint<CloudRecord>([&] { return m_d->saveOne(record, policy); });
        if (!saved && isConnectionLevel(saved.error())) return fail(saved.error());
        results.saves.push_back({record.recordName, std::move(saved)});
    }
    for (const CloudRecordID& id : deletions) {
        auto deleted = m_d->inSavepoint<void>([&] { return m_d->deleteOne(id); });
        if (!deleted && isConnectionLevel(deleted.error())) return fail(deleted.error());
        results.deletions.push_back({id, std::move(deleted)});
    }
    if (auto committed = m_d->exec("COMMIT", Params()); !committed) return fail(committed.error());
    return results;
}

CloudResult<CloudRecord> PostgresCloudDatabase::fetchRecord(const CloudRecordID& id)
{
    if (auto connected = m_d->ensureConnected(); !connected) return std::unexpected(connected.error());
    auto found = m_d->readRecord(id);
    if (!found) return std::unexpected(found.error());
    if (!*found) return std::unexpected(m_d->missingItem(id.zone, QStringLiteral("record")));
    return std::move(**found);
}

CloudResult<CloudZoneChanges> PostgresCloudDatabase::fetchZoneChanges(const QString& zone,
                                                                      const QByteArray& token)
{
    const std::optional<qint64> after = parseToken(token);
    if (!after) {
        return std::unexpected(cloudError(CloudErrorCode::changeTokenExpired,
                                          QStringLiteral("the change token is not this server's")));
    }
    // One snapshot for the checks and the page. Writers of one account commit in the order of their
    // sequence numbers (the schema serialises them), so nothing below the new token can still appear.
    if (auto begun = m_d->run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", Params()); !begun)
        return std::unexpected(begun.error());
    auto fail = [this](CloudError error) -> CloudResult<CloudZoneChanges> {
        m_d->rollback();
        return std::unexpected(std::move(error));
    };
    auto newest = m_d->exec("SELECT coalesce(max(seq), 0)::text FROM tulvo_sync.changes "
                            "WHERE account = current_user AND zone_name = $1",
                            Params().text(zone));
    if (!newest) return fail(newest.error());
    auto exists = m_d->zoneExists(zone);
    if (!exists) return fail(exists.error());
    if (!*exists)
        return fail(cloudError(CloudErrorCode::userDeletedZone, QStringLiteral("the zone does not exist")));
    if (*after > textValue(newest->get(), 0, 0).toLongLong()) {
        return fail(cloudError(CloudErrorCode::changeTokenExpired,
                               QStringLiteral("the change token is ahead of the zone's change log")));
    }
    auto page =
        m_d->exec("SELECT c.seq::text, c.record_name, c.record_type, c.deleted::text, r.change_tag, "
                  "r.plain_fields::text, r.sealed FROM tulvo_sync.changes c "
                  "LEFT JOIN tulvo_sync.records r ON r.account = c.account AND r.zone_name = c.zone_name "
                  "AND r.record_name = c.record_name "
                  "WHERE c.account = current_user AND c.zone_name = $1 AND c.seq > $2 "
                  "ORDER BY c.seq LIMIT $3",
                  Params().text(zone).int64(*after).int64(m_d->changesPerFetch + 1));
    if (!page) return fail(page.error());
    if (auto ended = m_d->exec("COMMIT", Params()); !ended) return fail(ended.error());

    CloudZoneChanges changes;
    const PGresult* rows = page->get();
    const int count = std::min(PQntuples(rows), m_d->changesPerFetch);
    changes.moreComing = PQntuples(rows) > m_d->changesPerFetch;
    changes.newToken = QByteArray::number(*after);
    for (int row = 0; row < count; ++row) {
        changes.newToken = value(rows, row, 0);
        const QString name = textValue(rows, row, 1);
        const QString type = textValue(rows, row, 2);
        if (value(rows, row, 3) == "true" || PQgetisnull(rows, row, 4)) {
            changes.deletions.push_back({name, type});
            continue;
        }
        changes.modified.push_back(CloudRecord{zone, type, name, value(rows, row, 4),
                                               QJsonDocument::fromJson(value(rows, row, 5)).object(),
                                               value(rows, row, 6)});
    }
    return changes;
}

CloudResult<void> PostgresCloudDatabase::putAsset(const CloudAssetID& id, const QByteArray& data,
                                                  const CloudProgress& progress, std::stop_token stop)
{
    if (id.zone.isEmpty() || id.name.isEmpty()) {
        return std::unexpected(
            cloudError(CloudErrorCode::invalidArguments, QStringLiteral("an asset needs a zone and a name")));
    }
    // One transaction: other devices see the old bytes or all of the new ones, never a part.
    if (auto begun = m_d->run("BEGIN", Params()); !begun) return std::unexpected(begun.error());
    auto fail = [this](CloudError error) -> CloudResult<void> {
        m_d->rollback();
        return std::unexpected(std::move(error));
    };
    const Params name = Params().text(id.zone).text(id.name);
    if (auto removed =
            m_d->exec("DELETE FROM tulvo_sync.assets WHERE account = current_user AND zone_name = $1 "
                      "AND asset_name = $2",
                      name);
        !removed)
        return fail(removed.error());
    if (auto made = m_d->exec("INSERT INTO tulvo_sync.assets (zone_name, asset_name) VALUES ($1, $2)", name);
        !made)
        return fail(made.error());
    const qint64 total = data.size();
    qint64 done = 0;
    for (qint64 index = 0; done < total; ++index) {
        if (stop.stop_requested())
            return fail(
                cloudError(CloudErrorCode::operationCancelled, QStringLiteral("the upload was stopped")));
        const QByteArray chunk = data.mid(done, kAssetChunkBytes);
        auto written =
            m_d->exec("INSERT INTO tulvo_sync.asset_chunks (zone_name, asset_name, chunk_index, bytes) "
                      "VALUES ($1, $2, $3::bigint::integer, $4)",
                      Params().text(id.zone).text(id.name).int64(index).bytes(chunk));
        if (!written) return fail(written.error());
        done += chunk.size();
        if (progress) progress(done, total);
    }
    if (stop.stop_requested())
        return fail(cloudError(CloudErrorCode::operationCancelled, QStringLiteral("the upload was stopped")));
    if (auto committed = m_d->exec("COMMIT", Params()); !committed) return fail(committed.error());
    if (total == 0 && progress) progress(0, 0);
    return {};
}

CloudResult<QByteArray> PostgresCloudDatabase::getAsset(const CloudAssetID& id, const CloudProgress& progress,
                                                        std::stop_token stop)
{
    // One snapshot, so that a replacement saved meanwhile does not mix into the bytes read.
    if (auto begun = m_d->run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", Params()); !begun)
        return std::unexpected(begun.error());
    auto fail = [this](CloudError error) -> CloudResult<QByteArray> {
        m_d->rollback();
        return std::unexpected(std::move(error));
    };
    auto found = m_d->exec(
        "SELECT size::text, (SELECT count(*) FROM tulvo_sync.asset_chunks k WHERE k.account = "
        "a.account AND k.zone_name = a.zone_name AND k.asset_name = a.asset_name)::text "
        "FROM tulvo_sync.assets a WHERE account = current_user AND zone_name = $1 AND asset_name = $2",
        Params().text(id.zone).text(id.name));
    if (!found) return fail(found.error());
    if (PQntuples(found->get()) == 0) return fail(m_d->missingItem(id.zone, QStringLiteral("asset")));
    const qint64 total = textValue(found->get(), 0, 0).toLongLong();
    const qint64 chunks = textValue(found->get(), 0, 1).toLongLong();
    QByteArray data;
    data.reserve(qsizetype(total));
    for (qint64 index = 0; index < chunks; ++index) {
        if (stop.stop_requested())
            return fail(
                cloudError(CloudErrorCode::operationCancelled, QStringLiteral("the download was stopped")));
        auto chunk = m_d->exec("SELECT bytes FROM tulvo_sync.asset_chunks WHERE account = current_user "
                               "AND zone_name = $1 AND asset_name = $2 AND chunk_index = $3::bigint::integer",
                               Params().text(id.zone).text(id.name).int64(index));
        if (!chunk) return fail(chunk.error());
        if (PQntuples(chunk->get()) != 1)
            return fail(
                cloudError(CloudErrorCode::internalError, QStringLiteral("the asset misses a chunk")));
        data.append(value(chunk->get(), 0, 0));
        if (progress) progress(data.size(), total);
    }
    if (auto ended = m_d->exec("COMMIT", Params()); !ended) return fail(ended.error());
    if (data.size() != total)
        return std::unexpected(
            cloudError(CloudErrorCode::internalError, QStringLiteral("the asset is incomplete")));
    if (total == 0 && progress) progress(0, 0);
    return data;
}

CloudResult<void> PostgresCloudDatabase::deleteAsset(const CloudAssetID& id)
{
    auto deleted = m_d->run("DELETE FROM tulvo_sync.assets WHERE account = current_user AND zone_name = $1 "
                            "AND asset_name = $2 RETURNING 1",
                            Params().text(id.zone).text(id.name));
    if (!deleted) return std::unexpected(deleted.error());
    if (PQntuples(deleted->get()) == 0)
        return std::unexpected(m_d->missingItem(id.zone, QStringLiteral("asset")));
    return {};
}

CloudResult<CloudAccountIdentity> PostgresCloudDatabase::accountIdentity()
{
    if (auto connected = m_d->ensureConnected(); !connected) return std::unexpected(connected.error());
    const QString host = m_d->settings.host.isEmpty()
                             ? QString::fromLatin1(PostgresConnectionParameters::kDefaultSocketFolder)
                             : m_d->settings.host;
    return CloudAccountIdentity{
        QStringLiteral("%1:%2/%3").arg(host).arg(m_d->settings.port).arg(m_d->settings.database),
        m_d->account};
}

CloudResult<std::vector<QString>> PostgresCloudDatabase::waitForChanges(std::stop_token stop,
                                                                        std::chrono::milliseconds timeout)
{
    if (auto connected = m_d->ensureConnected(); !connected) return std::unexpected(connected.error());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const int wakeFd = m_d->wakeFd;
    std::stop_callback wake(stop, [wakeFd] {
        const std::uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    });
    auto lost = [this] {
        const QString message = QString::fromUtf8(PQerrorMessage(m_d->conn)).trimmed().section(u'\n', 0, 0);
        m_d->disconnect();
        return std::unexpected(cloudError(CloudErrorCode::networkFailure, message));
    };
    for (;;) {
        if (!PQconsumeInput(m_d->conn)) return lost();
        while (PGnotify* note = PQnotifies(m_d->conn)) {
            const QString zone = QString::fromUtf8(note->extra);
            const bool ours = note->be_pid == m_d->backendPid;
            PQfreemem(note);
            if (!ours && std::find(m_d->announcedZones.begin(), m_d->announcedZones.end(), zone) ==
                             m_d->announcedZones.end())
                m_d->announcedZones.push_back(zone);
        }
        if (!m_d->announcedZones.empty()) return std::exchange(m_d->announcedZones, {});
        if (stop.stop_requested()) {
            std::uint64_t count = 0;
            (void)!::read(wakeFd, &count, sizeof count);
            return std::unexpected(
                cloudError(CloudErrorCode::operationCancelled, QStringLiteral("the wait was stopped")));
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::vector<QString>();
        pollfd fds[2] = {{PQsocket(m_d->conn), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, int(std::min<std::int64_t>(left.count(), 1 << 30)));
        if (ready < 0 && errno != EINTR)
            return std::unexpected(cloudError(CloudErrorCode::internalError, QStringLiteral("poll failed")));
    }
}

int PostgresCloudDatabase::socket() const
{
    return m_d->conn ? PQsocket(m_d->conn) : -1;
}

} // namespace tulvo
