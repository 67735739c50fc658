// The sync server check over a private cluster: how each way a connection can go wrong is told apart.

#include "platform/postgres/PostgresServerProbe.h"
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

// A server on a loopback TCP port that turns down the TLS request every client here opens with.
class NoTlsServer {
public:
    NoTlsServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::jthread([this] {
            for (;;) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client < 0) return;
                char request[8] = {};
                std::size_t got = 0;
                while (got < sizeof request) {
                    const ssize_t n = ::read(client, request + got, sizeof request - got);
                    if (n <= 0) break;
                    got += std::size_t(n);
                }
                (void)!::write(client, "N", 1);
                ::close(client);
            }
        });
    }
    ~NoTlsServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread = {};
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::jthread m_thread;
};

TEST(PostgresServerProbeTest, ARemoteServerWithoutTlsIsRefusedAndANonListeningPortIsUnreachable)
{
    NoTlsServer noTls;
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
