// The PostgreSQL cloud over a private cluster: what only a real server shows (other accounts, other
// devices of the same account, the connection, the setup script).

#include "platform/postgres/PostgresCloudDatabase.h"
#include "NoTlsServer.h"
#include "PostgresTestServer.h"
#include "fakes/XvfbSession.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <thread>

namespace tulvo_postgres_cloud {

using namespace tulvo;
using tulvo::testing::PostgresTestServer;

const QString kZone = QStringLiteral("ClipHistory");

CloudRecord clip(const QString& name, QByteArray sealed = "sealed")
{
    return CloudRecord{kZone, QStringLiteral("ClipItem"),        name,
                       {},    QJsonObject{{"schemaVersion", 1}}, std::move(sealed)};
}

class PostgresCloudDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TULVO_REQUIRE_POSTGRES();
        auto database = server().freshDatabase();
        ASSERT_TRUE(database) << database.error().toStdString();
        m_database = *database;
    }

    static PostgresTestServer& server() { return PostgresTestServer::instance(); }

    std::unique_ptr<PostgresCloudDatabase> device(const QString& account = QStringLiteral("alice"))
    {
        return std::make_unique<PostgresCloudDatabase>(server().settings(m_database, account));
    }

    std::expected<QByteArray, QString> sqlAs(const QString& role, const QByteArray& statements)
    {
        const QString password = QString::fromUtf8(role == u"alice" ? tulvo::testing::kAlicePassword
                                                                    : tulvo::testing::kBobPassword);
        return server().cluster().sql(m_database, statements, role, password);
    }

    QString m_database;
};

TEST_F(PostgresCloudDatabaseTest, AnAccountSeesAndChangesOnlyItsOwnRows)
{
    auto alice = device();
    ASSERT_TRUE(alice->saveZone(kZone));
    ASSERT_TRUE(alice->saveZone(QStringLiteral("ClipAssets")));
    auto saved = alice->modifyRecords({clip(QStringLiteral("A"), "alice's")}, {}, CloudSavePolicy::allKeys);
    ASSERT_TRUE(saved);
    const CloudRecord original = saved->saves.at(0).result.value();
    ASSERT_TRUE(
        alice->putAsset({QStringLiteral("ClipAssets"), QStringLiteral("A")}, "alice's asset", {}, {}));

    // Through the interface, bob's cloud holds none of it.
    auto bob = device(QStringLiteral("bob"));
    EXPECT_EQ(bob->fetchRecord({kZone, QStringLiteral("A")}).error().number(), 28);
    EXPECT_EQ(bob->deleteZone(kZone).error().number(), 28);
    ASSERT_TRUE(bob->saveZone(kZone));
    EXPECT_EQ(bob->fetchRecord({kZone, QStringLiteral("A")}).error().number(), 11);
    EXPECT_TRUE(bob->fetchZoneChanges(kZone, {})->modified.empty());

    // Nor by hand-written SQL: reads find only bob's own rows, writes reach none of alice's, and the
    // books are out of his reach.
    struct Case {
        const char* sql;
        const char* output; // nullptr: the statement must fail
    };
    const Case cases[] = {
        {"SELECT count(*) FROM tulvo_sync.records", "0\n"},
        {"SELECT count(*) FROM tulvo_sync.changes", "0\n"},
        {"SELECT count(*) FROM tulvo_sync.assets", "0\n"},
        {"SELECT count(*) FROM tulvo_sync.asset_chunks", "0\n"},
        {"SELECT string_agg(zone_name, ',') FROM tulvo_sync.zones", "ClipHistory\n"},
        {"SELECT string_agg(account, ',') FROM tulvo_sync.accounts", "bob\n"},
        {"WITH u AS (UPDATE tulvo_sync.records SET sealed = 'x' RETURNING 1) SELECT count(*) FROM u", "0\n"},
        {"WITH d AS (DELETE FROM tulvo_sync.records RETURNING 1) SELECT count(*) FROM d", "0\n"},
        {"WITH d AS (DELETE FROM tulvo_sync.asset_chunks RETURNING 1) SELECT count(*) FROM d", "0\n"},
        {"INSERT INTO tulvo_sync.records (account, zone_name, record_type, record_name) "
         "VALUES ('alice', 'ClipHistory', 'ClipItem', 'forged')",
         nullptr},
        {"INSERT INTO tulvo_sync.zones (account, zone_name) VALUES ('alice', 'Forged')", nullptr},
        {"INSERT INTO tulvo_sync.changes (account, zone_name, record_name, record_type, deleted, seq) "
         "VALUES ('alice', 'ClipHistory', 'A', 'ClipItem', true, 999999)",
         nullptr},
        {"UPDATE tulvo_sync.accounts SET quota_bytes = 0", nullptr},
        {"SELECT max(version) FROM tulvo_sync.schema_version", "1\n"},
        {"INSERT INTO tulvo_sync.schema_version (version) VALUES (99)", nullptr},
        {"SELECT tulvo_sync.count_usage('alice', -1000000)", nullptr},
        {"SELECT nextval('tulvo_sync.change_seq')", nullptr},
        {"ALTER TABLE tulvo_sync.records DISABLE ROW LEVEL SECURITY", nullptr},
        {"SET ROLE alice", nullptr},
    };
    for (const Case& c : cases) {
        auto run = sqlAs(QStringLiteral("bob"), c.sql);
        if (c.output) {
            ASSERT_TRUE(run) << c.sql << ": " << run.error().toStdString();
            EXPECT_EQ(run->toStdString(), c.output) << c.sql;
        } else {
            EXPECT_FALSE(run) << c.sql << " succeeded";
        }
    }

    EXPECT_EQ(alice->fetchRecord({kZone, QStringLiteral("A")}).value(), original);
    EXPECT_EQ(alice->getAsset({QStringLiteral("ClipAssets"), QStringLiteral("A")}, {}, {}).value(),
              "alice's asset");
    const auto changes = alice->fetchZoneChanges(kZone, {});
    ASSERT_TRUE(changes);
    EXPECT_TRUE(changes->deletions.empty());
}

TEST_F(PostgresCloudDatabaseTest, TheServerSetsChangeTagsItself)
{
    auto alice = device();
    ASSERT_TRUE(alice->saveZone(kZone));
    ASSERT_TRUE(alice->modifyRecords({clip(QStringLiteral("A"))}, {}, CloudSavePolicy::allKeys));
    ASSERT_TRUE(
        sqlAs(QStringLiteral("alice"), "UPDATE tulvo_sync.records SET change_tag = 'chosen', sealed = 'x'"));
    const CloudRecord now = alice->fetchRecord({kZone, QStringLiteral("A")}).value();
    EXPECT_EQ(now.sealed, "x");
    EXPECT_NE(now.changeTag, "chosen")
        << "a writer cannot pick a tag another device's conditional save expects";
}

TEST_F(PostgresCloudDatabaseTest, AWriteWakesTheAccountsOtherDevices)
{
    auto writer = device();
    auto listener = device();
    ASSERT_TRUE(writer->saveZone(kZone));
    ASSERT_TRUE(writer->saveZone(QStringLiteral("Other")));
    ASSERT_TRUE(listener->connect());

    std::jthread waiting;
    CloudResult<std::vector<QString>> woken = std::vector<QString>{};
    waiting = std::jthread([&] { woken = listener->waitForChanges({}, std::chrono::minutes(2)); });
    ASSERT_TRUE(writer->modifyRecords({clip(QStringLiteral("A"))}, {}, CloudSavePolicy::allKeys));
    waiting.join();
    ASSERT_TRUE(woken) << woken.error().message.toStdString();
    EXPECT_EQ(*woken, std::vector<QString>{kZone});

    // Its own writes do not wake a device: after its own save it is woken by the other device's
    // write to "Other" alone.
    ASSERT_TRUE(listener->modifyRecords({clip(QStringLiteral("B"))}, {}, CloudSavePolicy::allKeys));
    CloudRecord other = clip(QStringLiteral("C"));
    other.zone = QStringLiteral("Other");
    ASSERT_TRUE(writer->modifyRecords({other}, {}, CloudSavePolicy::allKeys));
    auto next = listener->waitForChanges({}, std::chrono::minutes(2));
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, std::vector<QString>{QStringLiteral("Other")});

    // Another account's writes wake no one here: bob's write comes first, alice's second, and the
    // wait answers with alice's zone only.
    auto bob = device(QStringLiteral("bob"));
    ASSERT_TRUE(bob->saveZone(QStringLiteral("BobsZone")));
    CloudRecord bobs = clip(QStringLiteral("D"));
    bobs.zone = QStringLiteral("BobsZone");
    ASSERT_TRUE(bob->modifyRecords({bobs}, {}, CloudSavePolicy::allKeys));
    ASSERT_TRUE(writer->modifyRecords({clip(QStringLiteral("E"))}, {}, CloudSavePolicy::allKeys));
    auto third = listener->waitForChanges({}, std::chrono::minutes(2));
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, std::vector<QString>{kZone});
}

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};

bool execute(PGconn* connection, const char* sql)
{
    PGresult* result = PQexec(connection, sql);
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return done;
}

TEST_F(PostgresCloudDatabaseTest, AChangeThatCommitsLateIsNotSkippedByAFetchMeanwhile)
{
    auto reader = device();
    ASSERT_TRUE(reader->saveZone(kZone));
    const QByteArray start = reader->fetchZoneChanges(kZone, {}).value().newToken;

    // One writer has written a record and not committed yet.
    const PostgresConnectionSettings settings = server().settings(m_database, QStringLiteral("alice"));
    const QByteArray host = settings.host.toUtf8(), database = settings.database.toUtf8(),
                     password = settings.password.toUtf8();
    const char* keys[] = {"host", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(), database.constData(), "alice", password.constData(), nullptr};
    std::unique_ptr<PGconn, ConnectionCloser> slow(PQconnectdbParams(keys, values, 0));
    ASSERT_EQ(PQstatus(slow.get()), CONNECTION_OK) << PQerrorMessage(slow.get());
    ASSERT_TRUE(execute(slow.get(), "BEGIN"));
    ASSERT_TRUE(execute(slow.get(), "INSERT INTO tulvo_sync.records (zone_name, record_type, record_name) "
                                    "VALUES ('ClipHistory', 'ClipItem', 'slow')"));

    // Another device's save waits for it, so that a fetch meanwhile cannot move past the first one's.
    auto fast = device();
    CloudResult<CloudModifyResults> saved = std::unexpected(CloudError{});
    std::jthread writing(
        [&] { saved = fast->modifyRecords({clip(QStringLiteral("fast"))}, {}, CloudSavePolicy::allKeys); });
    // However the test ends, the open transaction goes before the writer waiting for it is joined.
    const auto endTransaction = qScopeGuard([&] { slow.reset(); });
    ASSERT_TRUE(waitUntil([&] {
        auto waiting =
            server().cluster().sql(m_database, "SELECT count(*) FROM pg_stat_activity "
                                               "WHERE usename = 'alice' AND wait_event_type = 'Lock';");
        return waiting && *waiting == "1\n";
    }));
    auto meanwhile = reader->fetchZoneChanges(kZone, start);
    ASSERT_TRUE(meanwhile);
    EXPECT_TRUE(meanwhile->modified.empty());

    ASSERT_TRUE(execute(slow.get(), "COMMIT"));
    writing.join();
    ASSERT_TRUE(saved);
    auto after = reader->fetchZoneChanges(kZone, meanwhile->newToken);
    ASSERT_TRUE(after);
    std::vector<QString> names;
    for (const CloudRecord& record : after->modified)
        names.push_back(record.recordName);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("slow"), QStringLiteral("fast")}));
}

TEST_F(PostgresCloudDatabaseTest, AStopRequestEndsTheWait)
{
    auto listener = device();
    std::stop_source stop;
    std::jthread stopper([&] { stop.request_stop(); });
    auto waited = listener->waitForChanges(stop.get_token(), std::chrono::minutes(10));
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().code, CloudErrorCode::operationCancelled);
    EXPECT_GE(listener->socket(), 0);
}

TEST_F(PostgresCloudDatabaseTest, ConnectionFailuresAreTheEnginesKindsOfError)
{
    PostgresConnectionSettings wrong = server().settings(m_database, QStringLiteral("alice"));
    wrong.password = QStringLiteral("not it");
    EXPECT_EQ(PostgresCloudDatabase(wrong).accountIdentity().error().code, CloudErrorCode::notAuthenticated);

    QTemporaryDir nowhere;
    PostgresConnectionSettings absent = server().settings(m_database, QStringLiteral("alice"));
    absent.host = nowhere.path();
    EXPECT_EQ(PostgresCloudDatabase(absent).saveZone(kZone).error().code, CloudErrorCode::networkUnavailable);

    // A connection the server ends fails the call it was in, and the next call connects again.
    auto alice = device();
    ASSERT_TRUE(alice->saveZone(kZone));
    ASSERT_TRUE(server().cluster().sql(m_database, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                   "WHERE usename = 'alice';"));
    auto broken = alice->fetchRecord({kZone, QStringLiteral("A")});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().code, CloudErrorCode::networkFailure);
    EXPECT_EQ(alice->fetchRecord({kZone, QStringLiteral("A")}).error().number(), 11);
}

PostgresConnectionSettings at(const QString& host, int port = 5432)
{
    PostgresConnectionSettings settings;
    settings.host = host;
    settings.port = port;
    settings.database = QStringLiteral("tulvo");
    settings.user = QStringLiteral("alice");
    settings.password = QStringLiteral("secret");
    return settings;
}

TEST(PostgresConnectionTest, AnythingButALocalSocketIsReachedOnlyOverVerifiedTls)
{
    EXPECT_TRUE(PostgresCloudDatabase::isLocalSocket(at({})));
    EXPECT_TRUE(PostgresCloudDatabase::isLocalSocket(at(QStringLiteral("/run/postgresql"))));
    EXPECT_FALSE(PostgresCloudDatabase::isLocalSocket(at(QStringLiteral("localhost"))));
    EXPECT_FALSE(PostgresCloudDatabase::isLocalSocket(at(QStringLiteral("127.0.0.1"))));

    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        tulvo::testing::NoTlsServer server;
        PostgresConnectionSettings settings = at(host, server.port());
        auto connected = PostgresCloudDatabase(settings).connect();
        ASSERT_FALSE(connected);
        EXPECT_EQ(connected.error().code, CloudErrorCode::networkUnavailable);
        const QByteArray sslRequest("\x00\x00\x00\x08\x04\xd2\x16\x2f", 8);
        EXPECT_EQ(server.firstPacket(), sslRequest) << "no login is sent before TLS: " << host.toStdString();
    }

    const PostgresConnectionSettings list = at(QStringLiteral("/tmp,evil.example.org"));
    EXPECT_EQ(PostgresCloudDatabase(list).connect().error().code, CloudErrorCode::invalidArguments);
}

TEST_F(PostgresCloudDatabaseTest, TheSetupScriptRunAgainChangesNothing)
{
    auto alice = device();
    ASSERT_TRUE(alice->saveZone(kZone));
    ASSERT_TRUE(alice->modifyRecords({clip(QStringLiteral("A"))}, {}, CloudSavePolicy::allKeys));
    const QString dump = PostgresTestServer::instance().cluster().binaryFolder() + QStringLiteral("/pg_dump");
    auto snapshot = [&] {
        tulvo::testing::CommandRun run = server().cluster().runAsServerUser(
            dump, {QStringLiteral("--schema-only"), QStringLiteral("-d"), m_database});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        auto rows =
            server().cluster().sql(m_database, "SELECT version FROM tulvo_sync.schema_version; "
                                               "SELECT account, quota_bytes FROM tulvo_sync.accounts "
                                               "ORDER BY 1; SELECT count(*) FROM tulvo_sync.records;");
        // pg_dump guards its output with a random key each run; the rest must be the same.
        QByteArray schema;
        for (const QByteArray& line : run.output.split('\n'))
            if (!line.startsWith("\\restrict") && !line.startsWith("\\unrestrict")) schema += line + '\n';
        return schema + rows.value_or("failed");
    };
    const QByteArray before = snapshot();
    tulvo::testing::CommandRun again = server().runSetupScript({QStringLiteral("-d"), m_database});
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_TRUE(again.output.contains("version 1")) << again.output.toStdString();
    EXPECT_EQ(snapshot().toStdString(), before.toStdString());

    // Adding an account that exists sets its password: the old one no longer logs in.
    tulvo::testing::CommandRun changed = server().runSetupScript(
        {QStringLiteral("-d"), m_database, QStringLiteral("add-account"), QStringLiteral("bob")},
        "new bob\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.output.toStdString();
    PostgresConnectionSettings bob = server().settings(m_database, QStringLiteral("bob"));
    EXPECT_EQ(PostgresCloudDatabase(bob).connect().error().code, CloudErrorCode::notAuthenticated);
    bob.password = QStringLiteral("new bob");
    EXPECT_TRUE(PostgresCloudDatabase(bob).connect());
    ASSERT_EQ(server()
                  .runSetupScript({QStringLiteral("-d"), m_database, QStringLiteral("add-account"),
                                   QStringLiteral("bob")},
                                  QByteArray(tulvo::testing::kBobPassword) + "\n")
                  .exitCode,
              0);
}

TEST_F(PostgresCloudDatabaseTest, TheSetupScriptRefusesBadAccountsWithoutTouchingTheServer)
{
    struct Case {
        QStringList arguments;
        QByteArray input;
    };
    const Case cases[] = {
        {{QStringLiteral("add-account"), QStringLiteral("Robert'); DROP TABLE x; --")}, "pw\n"},
        {{QStringLiteral("add-account"), QStringLiteral("tulvo_sync_owner")}, "pw\n"},
        {{QStringLiteral("add-account"), QStringLiteral("carol")}, ""},
        {{QStringLiteral("add-account"), QStringLiteral("carol"), QStringLiteral("--quota"),
          QStringLiteral("lots")},
         "pw\n"},
    };
    for (const Case& c : cases) {
        tulvo::testing::CommandRun run =
            server().runSetupScript(QStringList{QStringLiteral("-d"), m_database} + c.arguments, c.input);
        EXPECT_NE(run.exitCode, 0) << c.arguments.join(u' ').toStdString();
    }
    auto roles =
        server().cluster().sql(m_database, "SELECT count(*) FROM pg_roles WHERE rolname IN ('carol') "
                                           "OR rolname LIKE 'Robert%';");
    ASSERT_TRUE(roles);
    EXPECT_EQ(*roles, "0\n");
}

} // namespace tulvo_postgres_cloud
