#pragma once

// Devices for the sync engine's tests: each one its own history on a fresh database in a temporary
// folder, its keyring, its network and its engine, all sharing one hand-run executor, one hand-driven
// clock and one cloud, so that two devices sync with each other as two computers would.

#include "core/SerialQueue.h"
#include "fakes/FakeNetworkReachability.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/InMemoryCloudDatabase.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "storage/StoreFixture.h"
#include "sync/CloudSyncEngine.h"
#include "sync/SyncAuxRecordHandling.h"
#include "sync/SyncStoreAdapters.h"
#include "syncdata/SyncKey.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace tulvo::cloud_sync_engine_testing {

inline const QString kKeyAccount = QStringLiteral("tester@memory/tulvo#key");

// One connection's view of the shared cloud: each device talks to the same server. While the flag it
// is given (a device's `offline`) is set, every call fails as an unreachable server does and changes
// nothing.
class RigCloudConnection final : public CloudDatabase {
public:
    explicit RigCloudConnection(CloudDatabase& cloud, const std::atomic<bool>* offline = nullptr)
        : m_cloud(cloud), m_offline(offline)
    {
    }
    CloudResult<void> saveZone(const QString& zone) override
    {
        if (offline()) return unreachable();
        return m_cloud.saveZone(zone);
    }
    CloudResult<void> deleteZone(const QString& zone) override
    {
        if (offline()) return unreachable();
        return m_cloud.deleteZone(zone);
    }
    CloudResult<CloudModifyResults> modifyRecords(const std::vector<CloudRecord>& saves,
                                                  const std::vector<CloudRecordID>& deletions,
                                                  CloudSavePolicy policy) override
    {
        if (offline()) return unreachable();
        return m_cloud.modifyRecords(saves, deletions, policy);
    }
    CloudResult<CloudRecord> fetchRecord(const CloudRecordID& id) override
    {
        if (offline()) return unreachable();
        return m_cloud.fetchRecord(id);
    }
    CloudResult<CloudZoneChanges> fetchZoneChanges(const QString& zone, const QByteArray& token) override
    {
        if (offline()) return unreachable();
        return m_cloud.fetchZoneChanges(zone, token);
    }
    CloudResult<void> putAsset(const CloudAssetID& id, const QByteArray& data, const CloudProgress& progress,
                               std::stop_token stop) override
    {
        if (offline()) return unreachable();
        return m_cloud.putAsset(id, data, progress, stop);
    }
    CloudResult<QByteArray> getAsset(const CloudAssetID& id, const CloudProgress& progress,
                                     std::stop_token stop) override
    {
        if (offline()) return unreachable();
        return m_cloud.getAsset(id, progress, stop);
    }
    CloudResult<void> deleteAsset(const CloudAssetID& id) override
    {
        if (offline()) return unreachable();
        return m_cloud.deleteAsset(id);
    }
    CloudResult<CloudAccountIdentity> accountIdentity() override
    {
        if (offline()) return unreachable();
        return m_cloud.accountIdentity();
    }

private:
    static std::unexpected<CloudError> unreachable()
    {
        return std::unexpected(CloudError{CloudErrorCode::networkUnavailable, QStringLiteral("offline"), {}});
    }

    bool offline() const { return m_offline && m_offline->load(); }

    CloudDatabase& m_cloud;
    const std::atomic<bool>* m_offline; // none: always reachable
};

// Announcements the test makes by hand. A wait blocks until one comes, a failure is injected, or it is
// stopped; its time-out never passes (the test's time is not the wall clock's).
class FakeChangeWaiting {
public:
    void announce(std::vector<QString> zones)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(zones));
        m_changed.notify_all();
    }
    void failNext(CloudError error)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::unexpected(std::move(error)));
        m_changed.notify_all();
    }
    int waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }
    int waitsWithoutTimeout() const
    {
        std::lock_guard lock(m_mutex);
        return m_zeroWaits;
    }
    // True once `count` waits have begun, within a generous real time.
    bool waitForWaits(int count) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waits >= count; });
    }

    CloudResult<std::vector<QString>> wait(std::stop_token stop, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        ++m_waits;
        if (timeout.count() == 0) ++m_zeroWaits;
        m_changed.notify_all();
        if (timeout.count() == 0 && m_answers.empty()) return std::vector<QString>();
        if (!m_changed.wait(lock, stop, [&] { return !m_answers.empty(); }))
            return std::unexpected(
                CloudError{CloudErrorCode::operationCancelled, QStringLiteral("stopped"), {}});
        auto answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_changed;
    std::deque<CloudResult<std::vector<QString>>> m_answers;
    int m_waits = 0;
    int m_zeroWaits = 0;
};

class RigChangeWaiting final : public CloudChangeWaiting {
public:
    explicit RigChangeWaiting(FakeChangeWaiting& waiting) : m_waiting(waiting) {}
    CloudResult<std::vector<QString>> waitForChanges(std::stop_token stop,
                                                     std::chrono::milliseconds timeout) override
    {
        return m_waiting.wait(stop, timeout);
    }

private:
    FakeChangeWaiting& m_waiting;
};

// What every device shares: the executor that runs all sync queues, the clock and the cloud.
struct World {
    ManualExecutor executor;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000.0);
    InMemoryCloudDatabase cloud;

    void run() { executor.runAll(); }
    // Moves time on and runs what it woke, then what that posted.
    void advance(double seconds)
    {
        clock->advance(seconds);
        run();
    }
};

// One computer.
class Device {
public:
    explicit Device(World& world, const QString& name = QStringLiteral("Desk"),
                    std::optional<SyncKey> key = SyncKey::generate())
        : world(world)
    {
        EXPECT_TRUE(m_folder.isValid());
        auto opened = TulvoDatabase::makePool(m_folder.filePath(QStringLiteral("Tulvo.sqlite")));
        EXPECT_TRUE(opened.has_value());
        pool = *opened;
        EXPECT_TRUE(Migrations::migrate(*pool).has_value());
        auto attachmentStore = AttachmentStore::open(m_folder.filePath(QStringLiteral("attachments")));
        EXPECT_TRUE(attachmentStore.has_value());
        store = std::make_unique<ClipStoreSQLite>(
            pool, world.clock, m_folder.filePath(QStringLiteral("thumbs")), *attachmentStore);
        folders = std::make_unique<StoreSnippetFolderSync>(*store);
        changes = std::make_unique<StoreSyncChangeSource>(*store);
        if (key) setKey(*key);
        makeEngine(name);
    }

    ~Device()
    {
        engine.reset();
        store.reset();
        pool.reset();
    }

    void makeEngine(const QString& name = QStringLiteral("Desk"))
    {
        engine.reset();
        engine = std::make_unique<CloudSyncEngine>(CloudSyncEngine::Deps{
            .store = *store,
            .snippetFolders = *folders,
            .storeChanges = *changes,
            .connect = [this]() -> std::optional<SyncCloudConnection> {
                ++connections;
                if (!configured) return std::nullopt;
                if (connection) return connection();
                SyncCloudConnection connection;
                connection.database =
                    std::make_unique<RigCloudConnection>(server ? *server : world.cloud, &offline);
                if (announcements) connection.changes = std::make_unique<RigChangeWaiting>(*announcements);
                connection.keyAccount = kKeyAccount;
                return connection;
            },
            .secrets = secrets,
            .clock = world.clock,
            .network = network,
            .executor = world.executor,
            .deviceName = name,
            .appVersion = QStringLiteral("1.2"),
        });
    }

    void setKey(const SyncKey& key)
    {
        const auto bytes = key.bytes();
        const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        ASSERT_TRUE(secrets->write(kKeyAccount, QString::fromLatin1(raw.toBase64())));
    }

    // Starts the engine and lets its first round (fetch, then the automatic send) finish.
    void startAndSettle()
    {
        engine->start();
        world.run();
        settle();
    }
    // Lets the driver's automatic send and what follows it run.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            world.advance(1.0);
    }
    // A forced round trip: queue, fetch, send.
    void syncNow()
    {
        engine->syncNow();
        world.run();
        settle();
    }

    ClipItem copyText(const QString& text)
    {
        auto stored = store->ingest(testing::ClipBuilder::text(text).capturedAt(world.clock->now()));
        EXPECT_TRUE(stored.has_value());
        return stored ? *stored : ClipItem{};
    }

    std::vector<QString> texts()
    {
        std::vector<QString> found;
        auto page = store->page(SearchQuery{}, std::nullopt, false, 100, std::nullopt);
        EXPECT_TRUE(page.has_value());
        if (page)
            for (const ClipItem& item : page->items)
                found.push_back(item.preview);
        return found;
    }

    std::optional<QString> meta(const QString& key)
    {
        auto value = store->syncMeta(key);
        EXPECT_TRUE(value.has_value());
        if (!value || !*value) return std::nullopt;
        return QString::fromUtf8(**value);
    }

    // The clip's record name; empty while it has none.
    QString recordName(std::int64_t clipID)
    {
        auto rows = pool->read<std::vector<db::Row>>([&](db::Connection& c) {
            return c.fetchAll("SELECT sync_uuid FROM clip_item WHERE id = ?", {clipID});
        });
        EXPECT_TRUE(rows.has_value());
        if (!rows || rows->empty() || rows->front().isNull(0)) return {};
        return rows->front().text(0);
    }

    SyncEngine::Status status() const { return engine->status(); }

    std::vector<SyncDeviceInfo> knownDevices()
    {
        std::vector<SyncDeviceInfo> devices;
        engine->knownDevices([&](std::vector<SyncDeviceInfo> known) { devices = std::move(known); });
        world.run();
        return devices;
    }

    World& world;
    QTemporaryDir m_folder;
    std::shared_ptr<db::Pool> pool;
    std::unique_ptr<ClipStoreSQLite> store;
    std::unique_ptr<StoreSnippetFolderSync> folders;
    std::unique_ptr<StoreSyncChangeSource> changes;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakeNetworkReachability> network = std::make_shared<FakeNetworkReachability>();
    // How the engine connects instead of to the shared cloud, when set.
    std::function<std::optional<SyncCloudConnection>()> connection;
    // Another server than the shared one; none: the shared one.
    InMemoryCloudDatabase* server = nullptr;
    FakeChangeWaiting* announcements = nullptr;
    bool configured = true;
    // This device alone cannot reach the server (its connection's calls fail) while set.
    std::atomic<bool> offline = false;
    int connections = 0;
    std::unique_ptr<CloudSyncEngine> engine;
};

} // namespace tulvo::cloud_sync_engine_testing
