// A sync server that accepts the connection and never answers: the connection attempt is given up
// on when its owner goes, instead of being waited for until the attempt's own time-out.

#include "platform/postgres/PostgresCloudDatabase.h"
#include "sync/CloudSyncEngineTestRig.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace tulvo {
namespace silent_server_test {

using namespace std::chrono_literals;

// How long an abandoned attempt may take to give up: a few of its looks, with room for a busy machine.
constexpr auto kGivesUpWithin = 1500ms;

// A loopback port that completes every connection and says nothing on it.
class SilentServer {
public:
    SilentServer()
    {
        m_listening = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (m_listening < 0 ||
            ::bind(m_listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listening, 4) != 0)
            return;
        socklen_t size = sizeof address;
        ::getsockname(m_listening, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_accepted >= 0) ::close(m_accepted);
        if (m_listening >= 0) ::close(m_listening);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return m_port; }

    // Takes the next connection and waits for the client's first bytes: from then on the client waits
    // for an answer. Whether that happened within `timeout`.
    bool clientWaits(std::chrono::milliseconds timeout)
    {
        pollfd incoming{m_listening, POLLIN, 0};
        if (::poll(&incoming, 1, int(timeout.count())) != 1) return false;
        m_accepted = ::accept(m_listening, nullptr, nullptr);
        if (m_accepted < 0) return false;
        pollfd sent{m_accepted, POLLIN, 0};
        return ::poll(&sent, 1, int(timeout.count())) == 1;
    }

    PostgresConnectionSettings settings() const
    {
        PostgresConnectionSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = m_port;
        settings.database = QStringLiteral("tulvo");
        settings.user = QStringLiteral("alice");
        settings.password = QStringLiteral("alice-password");
        return settings;
    }

private:
    int m_listening = -1;
    int m_accepted = -1;
    int m_port = 0;
};

TEST(SilentServerTest, AnAbandonedConnectionAttemptGivesUpAtOnceAndNoLaterCallConnects)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    PostgresCloudDatabase cloud(server.settings());
    auto identity = std::async(std::launch::async, [&] { return cloud.accountIdentity(); });
    ASSERT_TRUE(server.clientWaits(10s)) << "the client did not connect";
    // Still waiting for the server's answer.
    ASSERT_EQ(identity.wait_for(100ms), std::future_status::timeout);

    const auto abandoned = std::chrono::steady_clock::now();
    cloud.abandon();
    ASSERT_EQ(identity.wait_for(kGivesUpWithin), std::future_status::ready)
        << "the attempt waited for the server";
    EXPECT_LT(std::chrono::steady_clock::now() - abandoned, kGivesUpWithin);
    const auto answer = identity.get();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code, CloudErrorCode::operationCancelled);

    // Nothing connects again.
    const auto again = cloud.accountIdentity();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, CloudErrorCode::operationCancelled);
}

// The engine goes (the program quits) while its start waits for the server: it does not wait for it.
TEST(SilentServerTest, AnEngineThatGoesWhileItsStartConnectsDoesNotWaitForTheServer)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    cloud_sync_engine_testing::World world;
    cloud_sync_engine_testing::Device device(world);
    device.connection = [&]() -> std::optional<SyncCloudConnection> {
        SyncCloudConnection connection;
        connection.database = std::make_unique<PostgresCloudDatabase>(server.settings());
        connection.keyAccount = cloud_sync_engine_testing::kKeyAccount;
        return connection;
    };
    device.engine->start();
    // The sync queue runs on a thread of its own, as the executor's threads run it.
    std::thread queue([&] {
        while (world.executor.runNext()) {
        }
    });
    const bool waiting = server.clientWaits(10s);
    const auto quitting = std::chrono::steady_clock::now();
    auto ended = std::async(std::launch::async, [&] { device.engine.reset(); });
    const bool endedInTime = ended.wait_for(kGivesUpWithin) == std::future_status::ready;
    ended.wait();
    queue.join();
    ASSERT_TRUE(waiting) << "the engine did not connect";
    EXPECT_TRUE(endedInTime) << "the engine's end waited for the server";
    EXPECT_LT(std::chrono::steady_clock::now() - quitting, kGivesUpWithin);
}

} // namespace silent_server_test
} // namespace tulvo
