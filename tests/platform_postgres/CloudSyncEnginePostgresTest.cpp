// The sync engine over a real PostgreSQL server: two devices of one account, each with its own
// history, its connection and its listening connection.

#include "PostgresTestServer.h"
#include "platform/postgres/PostgresCloudDatabase.h"
#include "sync/CloudSyncEngineTestRig.h"
#include "sync/SyncConfig.h"
#include "sync/SyncScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tulvo {
namespace cloudsyncenginepostgrestest {

using cloud_sync_engine_testing::Device;
using cloud_sync_engine_testing::World;
using tulvo::testing::PostgresTestServer;

const QString kHistory = SyncConfig::historyZoneName.toString();
const QString kAssets = SyncConfig::assetsZoneName.toString();

// The listening side of a second connection of the account.
class PostgresChangeWaiting final : public CloudChangeWaiting {
public:
    explicit PostgresChangeWaiting(std::unique_ptr<PostgresCloudDatabase> database)
        : m_database(std::move(database))
    {
    }
    CloudResult<std::vector<QString>> waitForChanges(std::stop_token stop,
                                                     std::chrono::milliseconds timeout) override
    {
        return m_database->waitForChanges(stop, timeout);
    }

private:
    std::unique_ptr<PostgresCloudDatabase> m_database;
};

bool contains(const std::vector<QString>& list, const QString& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

class CloudSyncEnginePostgresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TULVO_REQUIRE_POSTGRES();
        auto database = PostgresTestServer::instance().freshDatabase();
        ASSERT_TRUE(database) << database.error().toStdString();
        m_database = *database;
    }
    void TearDown() override { world.clock->close(); }

    PostgresConnectionSettings settings() const
    {
        return PostgresTestServer::instance().settings(m_database, QStringLiteral("alice"));
    }

    void connectToServer(Device& device)
    {
        device.connection = [this]() -> std::optional<SyncCloudConnection> {
            SyncCloudConnection connection;
            connection.database = std::make_unique<PostgresCloudDatabase>(settings());
            auto listening = std::make_unique<PostgresCloudDatabase>(settings());
            // Listening before the engine runs, so no announcement made from here on is missed.
            EXPECT_TRUE(listening->connect());
            connection.changes = std::make_unique<PostgresChangeWaiting>(std::move(listening));
            connection.keyAccount = cloud_sync_engine_testing::kKeyAccount;
            return connection;
        };
    }

    // Runs the sync queues until `done` holds, within a generous real time; the test's clock stands
    // still meanwhile, so only the server's announcements can make it hold.
    bool runUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            world.run();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Lets announcements arrive and the sends and fetches they cause run, with time moving on.
    void settleForAWhile()
    {
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            world.advance(1);
        }
    }

    World world;
    QString m_database;
};

TEST_F(CloudSyncEnginePostgresTest, TwoDevicesSyncThroughTheServerAndWakeEachOtherAtOnce)
{
    const SyncKey key = SyncKey::generate();
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    connectToServer(laptop);
    connectToServer(desk);
    laptop.copyText(QStringLiteral("copied before sync"));
    laptop.startAndSettle();
    desk.startAndSettle();
    ASSERT_EQ(laptop.status().state, SyncEngine::State::running)
        << laptop.status().lastError.value_or(QString()).toStdString();
    ASSERT_EQ(desk.status().state, SyncEngine::State::running);
    EXPECT_TRUE(contains(desk.texts(), QStringLiteral("copied before sync"))) << "the start fetches";
    EXPECT_EQ(laptop.meta(QStringLiteral("cloudEnvironment"))->section(u'@', 0, 0), QStringLiteral("alice"));

    // A copy on the laptop reaches the desk through the laptop's send and the server's announcement,
    // with no poll.
    laptop.copyText(QStringLiteral("announced by the server"));
    world.advance(SyncScheduler::kSendDebounceSeconds);
    EXPECT_TRUE(runUntil([&] { return contains(desk.texts(), QStringLiteral("announced by the server")); }));

    // Both devices are in each one's registry.
    EXPECT_TRUE(runUntil([&] { return desk.knownDevices().size() == 2u; }));

    // Each device hears of its own writes too (its listening connection is another connection):
    // fetching them back changes nothing and sends nothing again, so the change log stands still.
    PostgresCloudDatabase observer(settings());
    settleForAWhile();
    QByteArray token;
    for (;;) {
        const auto page = observer.fetchZoneChanges(kHistory, token);
        ASSERT_TRUE(page.has_value());
        token = page->newToken;
        if (!page->moreComing) break;
    }
    settleForAWhile();
    const auto later = observer.fetchZoneChanges(kHistory, token);
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(later->modified.empty()) << later->modified.size() << " records went out again, first "
                                         << later->modified.front().recordName.toStdString();

    // Erasing from the desk leaves nothing of the history on the server.
    ASSERT_TRUE(PostgresCloudDatabase(settings()).saveZone(kAssets));
    desk.engine->eraseCloudDataAndStop();
    world.run();
    EXPECT_EQ(desk.status().stopReason, QStringLiteral("erase"));
    PostgresCloudDatabase check(settings());
    const auto history = check.fetchZoneChanges(kHistory, {});
    ASSERT_FALSE(history.has_value());
    EXPECT_EQ(history.error().number(), 28);
    EXPECT_EQ(check.fetchZoneChanges(kAssets, {}).error().number(), 28);
}

} // namespace cloudsyncenginepostgrestest
} // namespace tulvo
