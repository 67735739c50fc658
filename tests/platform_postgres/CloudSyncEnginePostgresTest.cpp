// The sync engine over a real PostgreSQL server: two devices of one account, each with its own
// history, its connection and its listening connection.

#include "PostgresTestServer.h"
#include "core/UTI.h"
#include "fakes/PostgresChangeWaiting.h"
#include "platform/postgres/PostgresCloudDatabase.h"
#include "sync/CloudSyncEngineTestRig.h"
#include "sync/SyncConfig.h"
#include "sync/SyncScheduler.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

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

bool contains(const std::vector<QString>& list, const QString& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A square PNG of noise, `side` pixels wide: noise hardly compresses, so its size follows the side.
QByteArray noisePicture(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Whether the device holds a clip with exactly this picture as one of its representations.
bool holdsPicture(Device& device, const QByteArray& png)
{
    auto page = device.store->page(SearchQuery{}, std::nullopt, false, 100, std::nullopt);
    if (!page) return false;
    for (const ClipItem& item : page->items) {
        const auto representations = device.store->representations(item.id);
        if (!representations) continue;
        for (const Representation& representation : *representations)
            if (representation.data == png) return true;
    }
    return false;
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

    // Connects with the account's password, or with `password` while it is set.
    void connectToServer(Device& device, const QString* password = nullptr)
    {
        device.connection = [this, password]() -> std::optional<SyncCloudConnection> {
            PostgresConnectionSettings login = settings();
            if (password) login.password = *password;
            SyncCloudConnection connection;
            connection.database = std::make_unique<PostgresCloudDatabase>(login);
            auto listening = std::make_unique<PostgresCloudDatabase>(login);
            // Listening before the engine runs, so no announcement made from here on is missed.
            (void)listening->connect();
            connection.changes = std::make_unique<PostgresChangeWaiting>(std::move(listening));
            connection.keyAccount = cloud_sync_engine_testing::kKeyAccount;
            return connection;
        };
    }

    // Connects both to the server and starts them, each running.
    void startOnTheServer(Device& laptop, Device& desk)
    {
        for (Device* device : {&laptop, &desk}) {
            connectToServer(*device);
            device->startAndSettle();
            ASSERT_EQ(device->status().state, SyncEngine::State::running)
                << device->status().lastError.value_or(QString()).toStdString();
        }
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

    // As runUntil, with the test's clock moving on by `step` each round for at most `seconds`, then
    // standing still: what the engine does within that time, and what the server announces.
    bool runWithTimeUntil(const std::function<bool()>& done, double seconds, double step = 0.5)
    {
        double moved = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (moved + step <= seconds) {
                world.advance(step);
                moved += step;
            } else {
                world.run();
            }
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

TEST_F(CloudSyncEnginePostgresTest, PicturesCopiedOnOneComputerAreWholeOnTheOther)
{
    const SyncKey key = SyncKey::generate();
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    startOnTheServer(laptop, desk);
    if (HasFatalFailure()) return;

    // Each computer hears its own writes: the record it reads back from before its original went up
    // must not stand in for the one saying the original is there. Sizes the prefetch takes.
    const struct {
        int side;
        std::int64_t atLeast;
        std::int64_t atMost;
    } pictures[] = {{45, 5'000, 9'500}, {110, 30'000, 45'000}};
    quint32 seed = 1;
    for (const auto& picture : pictures) {
        const QByteArray png = noisePicture(picture.side, seed++);
        ASSERT_GE(png.size(), picture.atLeast);
        ASSERT_LE(png.size(), picture.atMost);
        SCOPED_TRACE(png.size());
        auto copied = laptop.store->ingest(
            testing::ClipBuilder::data(UTI::png, png, ClipKind::image).capturedAt(world.clock->now()));
        ASSERT_TRUE(copied.has_value());
        // The send delay, the upload, the record carrying it, and the other's prefetch: within a minute.
        EXPECT_TRUE(runWithTimeUntil([&] { return holdsPicture(desk, png); }, 60))
            << "last error on the laptop: " << laptop.status().lastError.value_or(QString()).toStdString()
            << ", on the desk: " << desk.status().lastError.value_or(QString()).toStdString();
    }
}

TEST_F(CloudSyncEnginePostgresTest, ACorrectedPasswordResumesSync)
{
    Device laptop(world, QStringLiteral("Laptop"));
    QString password = QStringLiteral("not the password");
    connectToServer(laptop, &password);
    laptop.copyText(QStringLiteral("copied before the password was right"));
    laptop.startAndSettle();
    ASSERT_EQ(laptop.status().state, SyncEngine::State::stopped);
    EXPECT_EQ(laptop.status().stopReason, QString::fromUtf16(CloudSyncEngine::kStopStartFailed));
    ASSERT_TRUE(laptop.status().lastError.has_value());

    // As the sync page has it restarted once the corrected password is stored.
    password = QString::fromLatin1(testing::kAlicePassword);
    laptop.engine->stop(QStringLiteral("password-changed"));
    laptop.startAndSettle();
    EXPECT_EQ(laptop.status().state, SyncEngine::State::running)
        << laptop.status().lastError.value_or(QString()).toStdString();
    EXPECT_FALSE(laptop.status().lastError.has_value()) << "the old error went with the failed start";
    EXPECT_TRUE(runWithTimeUntil([&] { return laptop.store->pendingSyncCount().value_or(-1) == 0; }, 10));
}

TEST_F(CloudSyncEnginePostgresTest, CopiesMadeWhileTheServerIsStoppedArriveSoonAfterItIsBack)
{
    const SyncKey key = SyncKey::generate();
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    startOnTheServer(laptop, desk);
    if (HasFatalFailure()) return;

    auto& cluster = PostgresTestServer::instance().cluster();
    ASSERT_TRUE(cluster.stopServer());
    laptop.copyText(QStringLiteral("copied while the server was down"));
    // A few minutes go by: the sends fail and the retries space out.
    for (int i = 0; i < 40; ++i) {
        world.advance(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(contains(desk.texts(), QStringLiteral("copied while the server was down")));
    const auto restarted = cluster.startServer();
    ASSERT_TRUE(restarted.has_value()) << restarted.error().toStdString();

    EXPECT_TRUE(runWithTimeUntil(
        [&] { return contains(desk.texts(), QStringLiteral("copied while the server was down")); }, 10))
        << "last error on the laptop: " << laptop.status().lastError.value_or(QString()).toStdString();
}

} // namespace cloudsyncenginepostgrestest
} // namespace tulvo
