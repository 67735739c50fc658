// The sync server check over a private cluster: how each way a connection can go wrong is told apart.

#include "platform/postgres/PostgresServerProbe.h"
#include "NoTlsServer.h"
#include "PostgresTestServer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace tulvo_postgres_probe {

using namespace tulvo;
using Outcome = PostgresServerProbeResult::Outcome;
using tulvo::testing::PostgresTestServer;

PostgresTestServer& server()
{
    return PostgresTestServer::instance();
}

TEST(PostgresServerProbeTest, TellsALoginARefusalAMissingServerAndAMissingSchemaApart)
{
    TULVO_REQUIRE_POSTGRES();
    auto synced = server().freshDatabase();
    ASSERT_TRUE(synced) << synced.error().toStdString();
    // A database the setup script never ran in.
    ASSERT_TRUE(server().cluster().sql(QStringLiteral("postgres"), "CREATE DATABASE probe_plain;"));
    QTemporaryDir noServer;
    ASSERT_TRUE(noServer.isValid());
    const QString wrongPassword = QStringLiteral("not-alices-password");

    struct Case {
        const char* name;
        std::function<void(PostgresConnectionSettings&)> change;
        Outcome outcome;
        QString inMessage;
    };
    const std::vector<Case> cases{
        {"right password", [](PostgresConnectionSettings&) {}, Outcome::reachable, {}},
        {"wrong password", [&](PostgresConnectionSettings& s) { s.password = wrongPassword; },
         Outcome::authenticationFailed, QStringLiteral("password authentication failed")},
        {"no password",
         [](PostgresConnectionSettings& s) { s.password.clear(); },
         Outcome::authenticationFailed,
         {}},
        {"unknown role",
         [](PostgresConnectionSettings& s) { s.user = QStringLiteral("mallory"); },
         Outcome::authenticationFailed,
         {}},
        {"no server in the folder", [&](PostgresConnectionSettings& s) { s.host = noServer.path(); },
         Outcome::unreachable, noServer.path()},
        {"no such database", [](PostgresConnectionSettings& s) { s.database = QStringLiteral("nowhere"); },
         Outcome::unreachable, QStringLiteral("nowhere")},
        {"database without the schema",
         [](PostgresConnectionSettings& s) { s.database = QStringLiteral("probe_plain"); },
         Outcome::schemaMissing, QStringLiteral("scripts/sync-server-setup")},
        {"host list", [](PostgresConnectionSettings& s) { s.host += QStringLiteral(",evil.example.org"); },
         Outcome::unreachable, QStringLiteral("one server host")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostgresConnectionSettings settings = server().settings(*synced, QStringLiteral("alice"));
        c.change(settings);
        const PostgresServerProbeResult result = PostgresServerProbe::probe(settings);
        EXPECT_EQ(result.outcome, c.outcome) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(c.inMessage)) << result.message.toStdString();
        EXPECT_FALSE(result.message.contains(QString::fromUtf8(tulvo::testing::kAlicePassword)));
        EXPECT_FALSE(result.message.contains(wrongPassword));
        // The server's error codes and source locations are for us, not for the settings page.
        EXPECT_FALSE(result.message.contains(QStringLiteral("28P01"))) << result.message.toStdString();
        EXPECT_FALSE(result.message.contains(QStringLiteral("LOCATION")));
    }
}

TEST(PostgresServerProbeTest, ARemoteServerWithoutTlsIsRefusedAndANonListeningPortIsUnreachable)
{
    tulvo::testing::NoTlsServer noTls;
    PostgresConnectionSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = noTls.port();
    settings.database = QStringLiteral("tulvo");
    settings.user = QStringLiteral("alice");
    settings.password = QStringLiteral("secret");
    const PostgresServerProbeResult refused = PostgresServerProbe::probe(settings);
    EXPECT_EQ(refused.outcome, Outcome::tlsRefused) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(QStringLiteral("SSL"))) << refused.message.toStdString();
    EXPECT_FALSE(refused.message.contains(settings.password));

    // A port nothing listens on: bound for a moment to find a free one, then let go.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    settings.port = ntohs(address.sin_port);
    EXPECT_EQ(PostgresServerProbe::probe(settings).outcome, Outcome::unreachable);
}

} // namespace tulvo_postgres_probe
