#include "sync/CloudSyncEngineTestRig.h"

#include "fakes/LogCapture.h"
#include "sync/AuxRecordMapper.h"
#include "sync/SyncConfig.h"
#include "sync/SyncRegistry.h"
#include "sync/SyncScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tulvo {
namespace cloudsyncenginetest {

using cloud_sync_engine_testing::Device;
using cloud_sync_engine_testing::FakeChangeWaiting;
using cloud_sync_engine_testing::World;

const QString kHistory = SyncConfig::historyZoneName.toString();
const QString kAssets = SyncConfig::assetsZoneName.toString();

CloudError failure(CloudErrorCode code)
{
    return {code, QStringLiteral("injected"), std::nullopt};
}

bool contains(const std::vector<QString>& list, const QString& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

class CloudSyncEngineTest : public ::testing::Test {
protected:
    void TearDown() override { world.clock->close(); }

    World world;
};

TEST_F(CloudSyncEngineTest, ANewEngineIsIdleWithNoDeviceIDYet)
{
    Device device(world);
    EXPECT_EQ(device.status().state, SyncEngine::State::idle);
    EXPECT_EQ(device.engine->currentDeviceID(), QStringLiteral("unassigned"));
    EXPECT_EQ(device.connections, 0) << "construction touches neither the store nor the server";
    std::int64_t image = 0, prefetch = 0, file = -1;
    device.engine->assetLimits(
        [&](std::int64_t i, std::int64_t p, std::int64_t f) { image = i, prefetch = p, file = f; });
    world.run();
    EXPECT_EQ(image, 20'971'520);
    EXPECT_EQ(prefetch, 10'485'760);
    EXPECT_EQ(file, 0);
}

TEST_F(CloudSyncEngineTest, AStartThatCannotSyncStopsWithItsReasonAndSendsNothing)
{
    struct Case {
        const char* name;
        std::function<void(Device&)> arrange;
        QString reason;
        std::optional<QString> errorStart; // none: no error text
    };
    const std::vector<Case> cases = {
        {"no server", [](Device& d) { d.configured = false; }, QStringLiteral("no-server"), std::nullopt},
        {"no key", [](Device& d) { ASSERT_TRUE(d.secrets->remove(cloud_sync_engine_testing::kKeyAccount)); },
         QStringLiteral("no-key"), QStringLiteral("sync-key: ")},
        {"a damaged key",
         [](Device& d) {
             ASSERT_TRUE(d.secrets->write(cloud_sync_engine_testing::kKeyAccount, QStringLiteral("AAAA")));
         },
         QStringLiteral("no-key"), QStringLiteral("sync-key: ")},
        {"an unreadable keyring", [](Device& d) { d.secrets->readFailure = QStringLiteral("locked"); },
         QStringLiteral("no-key"), QStringLiteral("sync-key: locked")},
        {"an unreachable server", [](Device& d) { d.world.cloud.setNetworkDown(true); },
         QStringLiteral("unreachable"), QStringLiteral("connect: ")},
        {"a refused login",
         [](Device& d) {
             d.world.cloud.failNext(CloudCall::accountIdentity, failure(CloudErrorCode::notAuthenticated));
         },
         QStringLiteral("start-failed"), QStringLiteral("connect: injected")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World fresh;
        Device device(fresh);
        c.arrange(device);
        device.engine->start();
        fresh.run();
        fresh.cloud.setNetworkDown(false);
        fresh.advance(5);
        const SyncEngine::Status status = device.status();
        EXPECT_EQ(status.state, SyncEngine::State::stopped);
        EXPECT_EQ(status.stopReason, c.reason);
        if (c.errorStart) {
            ASSERT_TRUE(status.lastError.has_value());
            EXPECT_TRUE(status.lastError->startsWith(*c.errorStart)) << status.lastError->toStdString();
        } else {
            EXPECT_FALSE(status.lastError.has_value());
        }
        EXPECT_TRUE(fresh.cloud.zoneNames().empty()) << "nothing reached the server";
        EXPECT_EQ(fresh.cloud.callCount(CloudCall::modifyRecords), 0);
        fresh.clock->close();
    }
}

TEST_F(CloudSyncEngineTest, TheFirstStartKeepsItsDeviceAndServerAndSendsTheHistory)
{
    Device device(world);
    device.copyText(QStringLiteral("before sync was on"));
    device.startAndSettle();

    const SyncEngine::Status status = device.status();
    EXPECT_EQ(status.state, SyncEngine::State::running);
    const QString id = device.engine->currentDeviceID();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(device.meta(QStringLiteral("deviceID")), id);
    EXPECT_EQ(device.meta(QStringLiteral("cloudEnvironment")), QStringLiteral("tester@memory"));
    EXPECT_TRUE(device.meta(QStringLiteral("engineState")).has_value());

    EXPECT_TRUE(contains(world.cloud.zoneNames(), kHistory));
    EXPECT_TRUE(
        world.cloud.storedRecord(kHistory, AuxRecordMapper::devicePrefix.toString() + id).has_value());
    auto pending = device.store->pendingSyncCount();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(*pending, 0) << "the clip went out and is clean";
    auto counts = device.store->syncCounts();
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ(counts->synced, 1);

    // A second start changes nothing; a restart keeps the id.
    const int connections = device.connections;
    device.engine->start();
    world.run();
    EXPECT_EQ(device.connections, connections);
    device.engine->stop(QStringLiteral("gated-off"));
    world.run();
    device.startAndSettle();
    EXPECT_EQ(device.engine->currentDeviceID(), id);
}

TEST_F(CloudSyncEngineTest, AStoredDeviceIDThatIsNoTextIsReplaced)
{
    Device device(world);
    ASSERT_TRUE(device.store->setSyncMeta(QStringLiteral("deviceID"), QByteArray("\xff\xfe")));
    device.engine->start();
    world.run();
    const QString id = device.engine->currentDeviceID();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(device.meta(QStringLiteral("deviceID")), id);
}

TEST_F(CloudSyncEngineTest, AnotherServerOrAccountSendsTheWholeHistoryAgain)
{
    Device device(world);
    const ClipItem clip = device.copyText(QStringLiteral("sent to the first server"));
    device.startAndSettle();
    ASSERT_EQ(*device.store->pendingSyncCount(), 0);
    device.engine->stop(QStringLiteral("gated-off"));
    world.run();

    InMemoryCloudDatabase otherServer;
    otherServer.setIdentity({QStringLiteral("other:5432/tulvo"), QStringLiteral("tester")});
    device.server = &otherServer;
    device.engine->start();
    world.run(); // the start, without the send that follows a second later

    EXPECT_EQ(device.status().state, SyncEngine::State::running);
    EXPECT_EQ(device.meta(QStringLiteral("cloudEnvironment")), QStringLiteral("tester@other:5432/tulvo"));
    EXPECT_EQ(*device.store->pendingSyncCount(), 1) << "the clip waits to go to the new server";

    device.settle();
    EXPECT_TRUE(otherServer.storedRecord(kHistory, device.recordName(clip.id)).has_value())
        << "the new server holds the clip";

    // Back on the same server as now: nothing is reset.
    ASSERT_EQ(*device.store->pendingSyncCount(), 0);
    device.engine->stop(QStringLiteral("gated-off"));
    world.run();
    device.engine->start();
    world.run();
    EXPECT_EQ(*device.store->pendingSyncCount(), 0);
}

TEST_F(CloudSyncEngineTest, AStoppedEngineHearsNothingAndKeepsWhatItKnows)
{
    Device device(world);
    device.startAndSettle();
    const QString id = device.engine->currentDeviceID();
    const auto lastSync = device.status().lastSyncAt;
    const int sends = world.cloud.callCount(CloudCall::modifyRecords);
    ASSERT_TRUE(device.network->isMonitored());

    device.engine->stop(QStringLiteral("gated-off"));
    world.run();
    EXPECT_EQ(device.status().state, SyncEngine::State::stopped);
    EXPECT_EQ(device.status().stopReason, QStringLiteral("gated-off"));
    EXPECT_EQ(device.status().lastSyncAt, lastSync);
    EXPECT_EQ(device.engine->currentDeviceID(), id);
    EXPECT_FALSE(device.network->isMonitored());

    // Local changes, the network's return and the poll all find nothing to do.
    device.copyText(QStringLiteral("while stopped"));
    device.network->setUsable(false);
    device.network->setUsable(true);
    world.advance(SyncScheduler::kFallbackPollSeconds + 10);
    EXPECT_EQ(world.cloud.callCount(CloudCall::modifyRecords), sends);
    EXPECT_EQ(*device.store->pendingSyncCount(), 1);
}

TEST_F(CloudSyncEngineTest, EraseRemovesTheRecordsAndTheOriginalsAndStops)
{
    Device other(world, QStringLiteral("Laptop"));
    Device device(world);
    device.copyText(QStringLiteral("to be erased"));
    device.startAndSettle();
    other.setKey(SyncKey::generate());
    // An original in the assets zone, as an upload leaves it.
    ASSERT_TRUE(world.cloud.saveZone(kAssets));
    ASSERT_TRUE(world.cloud.putAsset({kAssets, QStringLiteral("ORIGINAL")}, QByteArray("sealed"), {}, {}));
    ASSERT_TRUE(device.meta(QStringLiteral("deviceRegistry")).has_value());
    const QString id = device.engine->currentDeviceID();

    device.engine->eraseCloudDataAndStop();
    world.run();

    EXPECT_TRUE(world.cloud.zoneNames().empty()) << "both zones are gone, with what they held";
    EXPECT_FALSE(world.cloud.storedAsset({kAssets, QStringLiteral("ORIGINAL")}).has_value());
    EXPECT_EQ(device.status().state, SyncEngine::State::stopped);
    EXPECT_EQ(device.status().stopReason, QStringLiteral("erase"));
    EXPECT_FALSE(device.status().lastError.has_value());
    EXPECT_FALSE(device.meta(QStringLiteral("engineState")).has_value());
    EXPECT_FALSE(device.meta(QStringLiteral("deviceRegistry")).has_value());
    EXPECT_EQ(device.meta(QStringLiteral("deviceID")), id);
    EXPECT_EQ(device.meta(QStringLiteral("cloudEnvironment")), QStringLiteral("tester@memory"));
    EXPECT_EQ(*device.store->pendingSyncCount(), 1) << "the history waits to be sent afresh";

    // Nothing more goes out after the erase.
    world.advance(10);
    EXPECT_TRUE(world.cloud.zoneNames().empty());
}

TEST_F(CloudSyncEngineTest, EraseThatCouldNotReachTheServerSaysSo)
{
    Device device(world);
    device.startAndSettle();
    world.cloud.failNext(CloudCall::deleteZone, failure(CloudErrorCode::networkFailure));
    device.engine->eraseCloudDataAndStop();
    world.run();
    EXPECT_EQ(device.status().stopReason, QStringLiteral("erase"));
    ASSERT_TRUE(device.status().lastError.has_value());
    EXPECT_TRUE(device.status().lastError->startsWith(QStringLiteral("erase: ClipHistory")));
}

TEST_F(CloudSyncEngineTest, EraseBeforeAnyStartDoesNothing)
{
    Device device(world);
    device.engine->eraseCloudDataAndStop();
    world.run();
    EXPECT_EQ(device.status().state, SyncEngine::State::idle);
    EXPECT_EQ(device.connections, 0);
    EXPECT_FALSE(device.meta(QStringLiteral("deviceID")).has_value());
}

TEST_F(CloudSyncEngineTest, ForgettingADeviceRemovesItsRecordAndItsEntry)
{
    Device laptop(world, QStringLiteral("Laptop"));
    Device desk(world, QStringLiteral("Desk"));
    // Both hold the account's key.
    const SyncKey key = SyncKey::generate();
    laptop.setKey(key);
    desk.setKey(key);
    laptop.startAndSettle();
    desk.startAndSettle();
    const QString laptopID = laptop.engine->currentDeviceID();
    const QString deskID = desk.engine->currentDeviceID();
    const QString laptopRecord = AuxRecordMapper::devicePrefix.toString() + laptopID;
    ASSERT_TRUE(world.cloud.storedRecord(kHistory, laptopRecord).has_value());
    auto known = desk.knownDevices();
    ASSERT_EQ(known.size(), 2u);

    // Its own entry stays.
    desk.engine->forgetDevice(deskID);
    world.run();
    EXPECT_EQ(desk.knownDevices().size(), 2u);

    // While stopped too: the record goes straight to the server.
    desk.engine->stop(QStringLiteral("gated-off"));
    world.run();
    desk.engine->forgetDevice(laptopID);
    world.run();
    EXPECT_FALSE(world.cloud.storedRecord(kHistory, laptopRecord).has_value());
    known = desk.knownDevices();
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known[0].deviceID, deskID);
}

TEST_F(CloudSyncEngineTest, ForgettingADeviceBeforeAnyStartAsksNoServer)
{
    Device device(world);
    ASSERT_TRUE(device.store->setSyncMeta(
        QStringLiteral("deviceRegistry"),
        syncMetaJson(std::vector<SyncDeviceInfo>{
            {QStringLiteral("OLD"), QStringLiteral("Old"), QStringLiteral("1"), 5}})));
    device.engine->forgetDevice(QStringLiteral("OLD"));
    world.run();
    EXPECT_TRUE(device.knownDevices().empty());
    EXPECT_EQ(device.connections, 0);
    EXPECT_EQ(world.cloud.callCount(CloudCall::modifyRecords), 0);
}

// --- Scheduling ---

TEST_F(CloudSyncEngineTest, ABurstOfChangesGoesOutOnceTwoSecondsAfterTheLast)
{
    Device device(world);
    device.startAndSettle();
    const int sends = world.cloud.callCount(CloudCall::modifyRecords);

    device.copyText(QStringLiteral("one"));
    world.advance(1);
    device.copyText(QStringLiteral("two"));
    world.advance(1);
    device.copyText(QStringLiteral("three"));
    world.advance(SyncScheduler::kSendDebounceSeconds - 0.1);
    EXPECT_EQ(world.cloud.callCount(CloudCall::modifyRecords), sends) << "not before the debounce ran out";
    EXPECT_EQ(*device.store->pendingSyncCount(), 3);

    world.advance(0.1);
    EXPECT_EQ(world.cloud.callCount(CloudCall::modifyRecords), sends + 1) << "one send for the three";
    EXPECT_EQ(*device.store->pendingSyncCount(), 0);
    world.advance(5);
    EXPECT_EQ(world.cloud.callCount(CloudCall::modifyRecords), sends + 1);
}

TEST_F(CloudSyncEngineTest, AStopDuringTheDebounceSendsNothing)
{
    Device device(world);
    device.startAndSettle();
    const int sends = world.cloud.callCount(CloudCall::modifyRecords);
    device.copyText(QStringLiteral("changed, then stopped"));
    world.advance(1);
    device.engine->stop(QStringLiteral("gated-off"));
    world.run();
    world.advance(10);
    EXPECT_EQ(world.cloud.callCount(CloudCall::modifyRecords), sends);
    EXPECT_EQ(*device.store->pendingSyncCount(), 1);
}

TEST_F(CloudSyncEngineTest, ThePollFetchesEveryHalfHour)
{
    const SyncKey key = SyncKey::generate();
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    laptop.startAndSettle();
    desk.startAndSettle();

    laptop.copyText(QStringLiteral("from the laptop"));
    world.advance(SyncScheduler::kSendDebounceSeconds);
    ASSERT_TRUE(contains(laptop.texts(), QStringLiteral("from the laptop")));

    const double sinceStart = 3 + SyncScheduler::kSendDebounceSeconds;
    world.advance(SyncScheduler::kFallbackPollSeconds - sinceStart - 2);
    EXPECT_FALSE(contains(desk.texts(), QStringLiteral("from the laptop"))) << "no poll yet";
    world.advance(2);
    EXPECT_TRUE(contains(desk.texts(), QStringLiteral("from the laptop")));
    EXPECT_TRUE(desk.status().lastSyncAt.has_value());
}

TEST_F(CloudSyncEngineTest, AnotherDevicesAnnouncedChangeIsFetchedAtOnce)
{
    const SyncKey key = SyncKey::generate();
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    FakeChangeWaiting announcements;
    desk.announcements = &announcements;
    laptop.startAndSettle();
    desk.startAndSettle();
    ASSERT_TRUE(announcements.waitForWaits(1));

    laptop.copyText(QStringLiteral("announced"));
    world.advance(SyncScheduler::kSendDebounceSeconds);
    EXPECT_FALSE(contains(desk.texts(), QStringLiteral("announced")));

    announcements.announce({kHistory});
    // The listener's next wait begins once it has handed the fetch to the sync queue.
    ASSERT_TRUE(announcements.waitForWaits(2));
    world.run();
    EXPECT_TRUE(contains(desk.texts(), QStringLiteral("announced")));

    // A broken listening connection: once it is back, what it missed is fetched.
    laptop.copyText(QStringLiteral("missed"));
    world.advance(SyncScheduler::kSendDebounceSeconds);
    announcements.failNext(failure(CloudErrorCode::networkFailure));
    ASSERT_TRUE(world.clock->waitForSleepers(1));
    world.run();
    EXPECT_FALSE(contains(desk.texts(), QStringLiteral("missed")));
    world.clock->advance(CloudSyncEngine::kListenRetrySeconds);
    ASSERT_TRUE(announcements.waitForWaits(4)); // the one that reconnects, then the long one
    EXPECT_EQ(announcements.waitsWithoutTimeout(), 1);
    world.run();
    EXPECT_TRUE(contains(desk.texts(), QStringLiteral("missed")));

    desk.engine->stop(QStringLiteral("gated-off"));
    world.run();
}

TEST_F(CloudSyncEngineTest, WhatCouldNotGoOutGoesAsSoonAsTheServerAnswersAgain)
{
    const SyncKey key = SyncKey::generate();
    FakeChangeWaiting announcements; // outlives the listener
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    laptop.announcements = &announcements;
    laptop.startAndSettle();
    desk.startAndSettle();
    ASSERT_TRUE(announcements.waitForWaits(1));

    world.cloud.setNetworkDown(true);
    const ClipItem copied = laptop.copyText(QStringLiteral("copied while the server was away"));
    world.advance(SyncScheduler::kSendDebounceSeconds);
    world.cloud.setNetworkDown(false);
    world.run();
    ASSERT_FALSE(world.cloud.storedRecord(kHistory, laptop.recordName(copied.id)).has_value());

    // The first call that reaches the server again is only a fetch (an announcement of nothing new);
    // the waiting copy goes with it, long before the retry was due.
    announcements.announce({kHistory});
    ASSERT_TRUE(announcements.waitForWaits(2));
    world.run();
    desk.syncNow();
    EXPECT_TRUE(contains(desk.texts(), QStringLiteral("copied while the server was away")));
}

// What a computer's history holds, as a user compares two: each live clip's text and title.
std::vector<std::string> historyOf(Device& device)
{
    std::vector<std::string> clips;
    auto page = device.store->page(SearchQuery{}, std::nullopt, false, 1000, std::nullopt);
    EXPECT_TRUE(page.has_value());
    if (page)
        for (const ClipItem& item : page->items)
            clips.push_back(
                (item.preview + QStringLiteral(" | ") + item.customTitle.value_or(QString())).toStdString());
    std::sort(clips.begin(), clips.end());
    return clips;
}

bool hasEntry(const std::vector<std::string>& history, const std::function<bool(const std::string&)>& test)
{
    return std::any_of(history.begin(), history.end(), test);
}

// Copies (from a small pool of texts, so that computers copy the same text too), titles and deletions
// at random on three computers, one of them offline all the while; once it is back and each synced a
// few times, all three show the same history.
TEST(CloudSyncEngineConvergence, ThreeComputersEndWithTheSameHistoryAfterRandomEditsWhileOneWasOffline)
{
    for (const unsigned seed : {7u, 9u, 20240607u}) {
        SCOPED_TRACE(seed);
        World world;
        {
            const SyncKey key = SyncKey::generate();
            Device a(world, QStringLiteral("A"), key);
            Device b(world, QStringLiteral("B"), key);
            Device c(world, QStringLiteral("C"), key);
            Device* devices[] = {&a, &b, &c};
            for (Device* device : devices) {
                device->network->setUsable(true);
                device->startAndSettle();
                ASSERT_EQ(device->status().state, SyncEngine::State::running);
            }
            c.offline = true;
            c.network->setUsable(false);

            std::mt19937 random(seed);
            std::vector<std::string> copied;
            for (int step = 0; step < 80; ++step) {
                Device& device = *devices[random() % 3];
                std::vector<ClipItem> live;
                if (auto page = device.store->page(SearchQuery{}, std::nullopt, false, 1000, std::nullopt))
                    live = page->items;
                const unsigned action = random() % 4;
                if (action <= 1 || live.empty()) {
                    const QString text = QStringLiteral("clip %1").arg(random() % 25);
                    device.copyText(text);
                    copied.push_back(text.toStdString());
                } else if (action == 2) {
                    const ClipItem& clip = live[random() % live.size()];
                    ASSERT_TRUE(device.store->setCustomTitle(clip.id, QStringLiteral("title %1").arg(step)));
                } else {
                    const ClipItem& clip = live[random() % live.size()];
                    ASSERT_TRUE(device.store->softDelete({clip.id}));
                }
                world.advance(random() % 2 == 0 ? 0.5 : SyncScheduler::kSendDebounceSeconds);
            }
            const ClipItem offlineCopy = c.copyText(QStringLiteral("copied on C while offline"));
            ASSERT_TRUE(c.store->setCustomTitle(offlineCopy.id, QStringLiteral("titled on C")));
            world.advance(SyncScheduler::kSendDebounceSeconds);
            EXPECT_GT(c.store->pendingSyncCount().value_or(0), 0) << "nothing of C's went out while offline";

            c.offline = false;
            c.network->setUsable(true);
            for (int round = 0; round < 4; ++round)
                for (Device* device : devices)
                    device->syncNow();

            const auto history = historyOf(a);
            EXPECT_EQ(historyOf(b), history);
            EXPECT_EQ(historyOf(c), history);
            for (Device* device : devices) {
                EXPECT_EQ(device->store->pendingSyncCount().value_or(-1), 0);
                const QString error = device->status().lastError.value_or(QString());
                EXPECT_FALSE(error.startsWith(u"apply-fetch")) << error.toStdString();
            }
            // What the edits did is in it: C's offline copy with its title, titles, and deletions.
            EXPECT_TRUE(hasEntry(history, [](const std::string& e) {
                return e == "copied on C while offline | titled on C";
            }));
            EXPECT_TRUE(hasEntry(
                history, [](const std::string& e) { return e.find("| title ") != std::string::npos; }));
            EXPECT_TRUE(std::any_of(copied.begin(), copied.end(), [&](const std::string& text) {
                return !hasEntry(history, [&](const std::string& e) { return e.starts_with(text + " | "); });
            })) << "some copied text is deleted everywhere";
        }
        world.clock->close();
    }
}

TEST_F(CloudSyncEngineTest, TheNetworksReturnFetches)
{
    const SyncKey key = SyncKey::generate();
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    laptop.startAndSettle();
    desk.startAndSettle();
    const int fetches = world.cloud.callCount(CloudCall::fetchZoneChanges);

    // The first report of a usable network does nothing: it was taken to be there.
    desk.network->setUsable(true);
    world.run();
    EXPECT_EQ(world.cloud.callCount(CloudCall::fetchZoneChanges), fetches);

    laptop.copyText(QStringLiteral("while the desk was offline"));
    world.advance(SyncScheduler::kSendDebounceSeconds);
    desk.network->setUsable(false);
    world.run();
    EXPECT_FALSE(contains(desk.texts(), QStringLiteral("while the desk was offline")));
    desk.network->setUsable(true);
    world.run();
    EXPECT_TRUE(contains(desk.texts(), QStringLiteral("while the desk was offline")));
}

TEST_F(CloudSyncEngineTest, AfterAFailureToReachTheServerItIsTriedAgain)
{
    const SyncKey key = SyncKey::generate();
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    laptop.startAndSettle();
    desk.startAndSettle();

    laptop.copyText(QStringLiteral("first"));
    world.advance(SyncScheduler::kSendDebounceSeconds);
    world.cloud.setNetworkDown(true);
    desk.syncNow();
    EXPECT_FALSE(contains(desk.texts(), QStringLiteral("first")));
    world.cloud.setNetworkDown(false);

    // The network went and came back: the server is tried again at once.
    desk.network->setUsable(false);
    desk.network->setUsable(true);
    world.run();
    EXPECT_TRUE(contains(desk.texts(), QStringLiteral("first")));

    // Without any report, a retry follows after a while.
    laptop.copyText(QStringLiteral("second"));
    world.advance(SyncScheduler::kSendDebounceSeconds);
    world.cloud.setNetworkDown(true);
    desk.syncNow();
    world.cloud.setNetworkDown(false);
    EXPECT_FALSE(contains(desk.texts(), QStringLiteral("second")));
    world.advance(SyncScheduler::kFirstRetrySeconds);
    EXPECT_TRUE(contains(desk.texts(), QStringLiteral("second")));
}

TEST_F(CloudSyncEngineTest, AStartThatCouldNotReachTheServerRunsOnceItCan)
{
    Device device(world);
    world.cloud.setNetworkDown(true);
    device.network->setUsable(true);
    device.engine->start();
    world.run();
    ASSERT_EQ(device.status().stopReason, QStringLiteral("unreachable"));

    world.cloud.setNetworkDown(false);
    device.network->setUsable(false);
    device.network->setUsable(true);
    world.run();
    EXPECT_EQ(device.status().state, SyncEngine::State::running);
    EXPECT_FALSE(device.status().lastError.has_value()) << "the start's error went with the start";

    // A stop ends the waiting: an engine stopped by the user does not start by itself.
    device.engine->stop(QStringLiteral("gated-off"));
    world.run();
    world.cloud.setNetworkDown(true);
    device.engine->start();
    world.run();
    device.engine->stop(QStringLiteral("gated-off"));
    world.run();
    world.cloud.setNetworkDown(false);
    world.advance(SyncScheduler::kFallbackPollSeconds);
    EXPECT_EQ(device.status().stopReason, QStringLiteral("gated-off"));
}

TEST_F(CloudSyncEngineTest, DebugLinesAreWrittenOnlyWithTheSwitchExactlyOne)
{
    // Checked through the environment the engine reads at every line.
    for (const char* value : {"true", "01", "1"}) {
        SCOPED_TRACE(value);
        qputenv("TULVO_SYNC_DEBUG", value);
        World fresh;
        Device device(fresh);
        LogCapture capture(QStringLiteral("tulvo.sync"));
        device.engine->start();
        fresh.run();
        device.engine->syncNow();
        fresh.run();
        const std::vector<QString> lines = capture.lines();
        const bool wrote = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("[TulvoSync] syncNow: fetching"));
        });
        EXPECT_EQ(wrote, QByteArray(value) == "1");
        fresh.clock->close();
    }
    qunsetenv("TULVO_SYNC_DEBUG");
}

} // namespace cloudsyncenginetest
} // namespace tulvo
