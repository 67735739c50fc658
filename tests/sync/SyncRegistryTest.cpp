#include "sync/SyncRegistry.h"

#include "fakes/ManualClock.h"
#include "storage/StoreFixture.h"
#include "sync/AuxRecordMapper.h"
#include "sync/CloudSyncEngineTestRig.h"
#include "sync/SyncConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {
namespace syncregistrytest {

using cloud_sync_engine_testing::Device;
using cloud_sync_engine_testing::World;

const QString kHistory = SyncConfig::historyZoneName.toString();

SyncedCategory category(const QString& id, const QString& name, double updatedAt,
                        std::optional<QString> tint = std::nullopt)
{
    return {id, name, QStringLiteral("star"), std::move(tint), updatedAt};
}

// The registry alone over a real store, with the engine's side played by hand.
class SyncRegistryTest : public testing::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        registry = std::make_unique<SyncRegistry>(SyncRegistry::Deps{
            .store = *store,
            .clock = *clock,
            .deviceName = QStringLiteral("Desk"),
            .appVersion = QStringLiteral("1.2"),
            .isRunning = [this] { return running; },
            .addPendingChanges =
                [this](std::vector<PendingRecordZoneChange> changes) {
                    queued.push_back(std::move(changes));
                },
        });
        registry->setDeviceID(QStringLiteral("SELF"));
        registry->setOnPolicyChanged([this](SyncedPolicy policy) { policies.push_back(policy); });
        registry->setOnCategoryChanged([this](SyncedCategory changed) { categories.push_back(changed); });
        registry->setOnCategoryDeleted([this](QString id) { deletedCategories.push_back(id); });
    }

    void TearDown() override
    {
        registry.reset();
        StoreFixture::TearDown();
    }

    std::optional<QByteArray> meta(const QString& key)
    {
        auto value = store->syncMeta(key);
        EXPECT_TRUE(value.has_value());
        return value ? *value : std::nullopt;
    }

    std::vector<QString> deviceIDs()
    {
        std::vector<QString> ids;
        for (const SyncDeviceInfo& device : registry->knownDevices())
            ids.push_back(device.deviceID);
        return ids;
    }

    bool running = false;
    std::vector<std::vector<PendingRecordZoneChange>> queued;
    std::vector<SyncedPolicy> policies;
    std::vector<SyncedCategory> categories;
    std::vector<QString> deletedCategories;
    std::unique_ptr<SyncRegistry> registry;
};

TEST_F(SyncRegistryTest, CategoriesAreKeptAlwaysAndQueuedOnlyWhileRunning)
{
    registry->publishCategories({});
    EXPECT_TRUE(queued.empty());

    registry->publishCategories(
        {category(QStringLiteral("a"), QStringLiteral("Work"), 10),
         category(QStringLiteral("b"), QStringLiteral("Home"), 11, QStringLiteral("#FF0000"))});
    EXPECT_TRUE(queued.empty()) << "stopped: nothing is queued";
    EXPECT_EQ(registry->storedCategory(QStringLiteral("b")),
              category(QStringLiteral("b"), QStringLiteral("Home"), 11, QStringLiteral("#FF0000")));

    running = true;
    registry->publishCategories({category(QStringLiteral("a"), QStringLiteral("Work"), 10),
                                 category(QStringLiteral("c"), QStringLiteral("Code"), 12)});
    ASSERT_EQ(queued.size(), 1u) << "one call for all of them";
    EXPECT_EQ(queued[0], (std::vector<PendingRecordZoneChange>{
                             PendingRecordZoneChange::save(kHistory, QStringLiteral("category-a")),
                             PendingRecordZoneChange::save(kHistory, QStringLiteral("category-c"))}));

    registry->deleteCategory(QStringLiteral("a"));
    EXPECT_FALSE(meta(QStringLiteral("category-a")).has_value());
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[1], (std::vector<PendingRecordZoneChange>{
                             PendingRecordZoneChange::deletion(kHistory, QStringLiteral("category-a"))}));
    EXPECT_FALSE(registry->categoryToSend(QStringLiteral("a")).has_value()) << "its pending save is dropped";
}

TEST_F(SyncRegistryTest, AFetchedPolicyWinsOnlyWhenStrictlyNewer)
{
    const SyncedPolicy first{QStringLiteral("30"), QStringLiteral("500"), 100};
    registry->handleFetchedPolicy(first);
    EXPECT_EQ(registry->currentPolicy(), first) << "with none stored, any policy is taken";
    ASSERT_EQ(policies.size(), 1u);

    registry->handleFetchedPolicy({QStringLiteral("7"), QStringLiteral("100"), 100});
    EXPECT_EQ(registry->currentPolicy(), first) << "the same time keeps the stored one";
    EXPECT_EQ(policies.size(), 1u);

    const SyncedPolicy newer{QStringLiteral("7"), QStringLiteral("100"), 101};
    registry->handleFetchedPolicy(newer);
    EXPECT_EQ(registry->currentPolicy(), newer);
    ASSERT_EQ(policies.size(), 2u);
    EXPECT_EQ(policies[1], newer);

    // Our own publication is dated now and not announced back to us.
    running = true;
    registry->publishPolicy(QStringLiteral("90"), QStringLiteral("2000"));
    EXPECT_EQ(registry->currentPolicy(),
              (SyncedPolicy{QStringLiteral("90"), QStringLiteral("2000"), clock->now()}));
    EXPECT_EQ(policies.size(), 2u);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0][0], PendingRecordZoneChange::save(kHistory, QStringLiteral("global-policy")));

    // A stored policy that does not read counts as none.
    ASSERT_TRUE(store->setSyncMeta(QStringLiteral("syncedPolicy"), QByteArray("{\"retentionAgeRaw\":3}")));
    EXPECT_FALSE(registry->currentPolicy().has_value());
}

TEST_F(SyncRegistryTest, TheDeviceRegistryListsNewestFirstAndFetchedEntriesReplace)
{
    registry->mergeDeviceRegistry({{QStringLiteral("A"), QStringLiteral("Old name"), QStringLiteral("1"), 50},
                                   {QStringLiteral("B"), QStringLiteral("Laptop"), QStringLiteral("1"), 70},
                                   {QStringLiteral("C"), QStringLiteral("Tower"), QStringLiteral("1"), 70}});
    EXPECT_EQ(deviceIDs(), (std::vector<QString>{"B", "C", "A"})) << "equal times keep their stored order";

    // An older sighting still replaces the stored one.
    registry->mergeDeviceRegistry(
        {{QStringLiteral("B"), QStringLiteral("Laptop 2"), QStringLiteral("2"), 10}});
    EXPECT_EQ(deviceIDs(), (std::vector<QString>{"C", "A", "B"}));
    EXPECT_EQ(registry->deviceName(QStringLiteral("B")), QStringLiteral("Laptop 2"));
    EXPECT_FALSE(registry->deviceName(QStringLiteral("Z")).has_value());

    registry->removeDevice(QStringLiteral("C"));
    EXPECT_EQ(deviceIDs(), (std::vector<QString>{"A", "B"}));

    // A registry that does not read is empty, and the next merge starts a fresh one.
    ASSERT_TRUE(store->setSyncMeta(QStringLiteral("deviceRegistry"), QByteArray("[{\"deviceID\":1}]")));
    EXPECT_TRUE(registry->knownDevices().empty());
    registry->mergeDeviceRegistry({{QStringLiteral("D"), QStringLiteral("New"), QStringLiteral("1"), 1}});
    EXPECT_EQ(deviceIDs(), (std::vector<QString>{"D"}));
}

TEST_F(SyncRegistryTest, FetchedRecordsAreKeptAndAnnounced)
{
    const SyncedCategory work = category(QStringLiteral("w"), QStringLiteral("Work"), 5);
    const SyncedPolicy policy{QStringLiteral("30"), QStringLiteral("500"), 9};
    const SyncDeviceInfo laptop{QStringLiteral("L"), QStringLiteral("Laptop"), QStringLiteral("1"), 3};
    registry->applyFetchedAuxRecords({work, policy, laptop});
    EXPECT_EQ(categories, (std::vector<SyncedCategory>{work}));
    EXPECT_EQ(registry->storedCategory(QStringLiteral("w")), work);
    EXPECT_EQ(policies, (std::vector<SyncedPolicy>{policy}));
    EXPECT_EQ(deviceIDs(), (std::vector<QString>{"L"}));

    registry->applyDeletedCategories({QStringLiteral("w")});
    EXPECT_EQ(deletedCategories, (std::vector<QString>{"w"}));
    EXPECT_FALSE(registry->storedCategory(QStringLiteral("w")).has_value());
}

TEST_F(SyncRegistryTest, AConflictKeepsTheNewerCopy)
{
    struct Case {
        const char* name;
        SyncAuxRecord serverCopy;
        bool localGoesAgain;
    };
    registry->publishCategories({category(QStringLiteral("k"), QStringLiteral("Local"), 20)});
    registry->publishPolicy(QStringLiteral("30"), QStringLiteral("500")); // dated now
    const double now = clock->now();
    const std::vector<Case> cases = {
        {"an older category", category(QStringLiteral("k"), QStringLiteral("Server"), 19), true},
        {"a category of the same time", category(QStringLiteral("k"), QStringLiteral("Server"), 20), true},
        {"a newer category", category(QStringLiteral("k"), QStringLiteral("Server"), 21), false},
        {"a category unknown here", category(QStringLiteral("n"), QStringLiteral("New"), 1), false},
        {"an older policy", SyncedPolicy{QStringLiteral("7"), QStringLiteral("100"), now - 1}, true},
        {"a newer policy", SyncedPolicy{QStringLiteral("7"), QStringLiteral("100"), now + 1}, false},
        {"this device's entry", SyncDeviceInfo{QStringLiteral("SELF"), QStringLiteral("?"), {}, now + 9},
         true},
        {"another device's entry", SyncDeviceInfo{QStringLiteral("X"), QStringLiteral("X"), {}, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry->resolveAuxConflict(c.serverCopy), c.localGoesAgain);
    }
    EXPECT_EQ(registry->storedCategory(QStringLiteral("k"))->name, QStringLiteral("Server"));
    EXPECT_EQ(registry->currentPolicy()->retentionAgeRaw, QStringLiteral("7"));
    EXPECT_EQ(deviceIDs(), (std::vector<QString>{"X"}));
    EXPECT_EQ(categories.size(), 2u) << "the two categories taken were announced";
    EXPECT_EQ(policies.size(), 1u);

    const SyncDeviceInfo self = registry->localDeviceToSend();
    EXPECT_EQ(self,
              (SyncDeviceInfo{QStringLiteral("SELF"), QStringLiteral("Desk"), QStringLiteral("1.2"), now}));
}

// --- Between two devices, through the cloud ---

class SyncRegistryRoundTripTest : public ::testing::Test {
protected:
    void TearDown() override { world.clock->close(); }

    World world;
};

TEST_F(SyncRegistryRoundTripTest, CategoriesPolicyAndDevicesReachTheOtherDevice)
{
    const SyncKey key = SyncKey::generate();
    Device laptop(world, QStringLiteral("Laptop"), key);
    Device desk(world, QStringLiteral("Desk"), key);
    std::vector<SyncedCategory> deskCategories;
    std::vector<QString> deskDeletions;
    std::vector<SyncedPolicy> deskPolicies, laptopPolicies;
    desk.engine->setOnCategoryChanged([&](SyncedCategory c) { deskCategories.push_back(c); });
    desk.engine->setOnCategoryDeleted([&](QString id) { deskDeletions.push_back(id); });
    desk.engine->setOnPolicyChanged([&](SyncedPolicy p) { deskPolicies.push_back(p); });
    laptop.engine->setOnPolicyChanged([&](SyncedPolicy p) { laptopPolicies.push_back(p); });
    laptop.startAndSettle();
    desk.startAndSettle();

    const SyncedCategory work =
        category(QStringLiteral("work"), QStringLiteral("Work"), 100, QStringLiteral("#00FF00"));
    const SyncedCategory home = category(QStringLiteral("home"), QStringLiteral("Home"), 101);
    laptop.engine->publishCategories({work, home});
    laptop.engine->publishPolicy(QStringLiteral("30"), QStringLiteral("500"));
    world.run();
    laptop.settle();
    ASSERT_TRUE(world.cloud.storedRecord(kHistory, QStringLiteral("category-work")).has_value());
    ASSERT_TRUE(world.cloud.storedRecord(kHistory, QStringLiteral("global-policy")).has_value());

    desk.syncNow();
    EXPECT_EQ(deskCategories, (std::vector<SyncedCategory>{work, home}));
    ASSERT_EQ(deskPolicies.size(), 1u);
    EXPECT_EQ(deskPolicies[0].retentionAgeRaw, QStringLiteral("30"));
    EXPECT_EQ(deskPolicies[0].retentionCountRaw, QStringLiteral("500"));
    std::optional<SyncedPolicy> deskPolicy;
    desk.engine->currentPolicy([&](std::optional<SyncedPolicy> p) { deskPolicy = p; });
    world.run();
    EXPECT_EQ(deskPolicy, deskPolicies[0]);

    // Each device knows both, by name and version.
    laptop.syncNow();
    desk.syncNow();
    for (Device* device : {&laptop, &desk}) {
        const auto known = device->knownDevices();
        ASSERT_EQ(known.size(), 2u);
        std::vector<QString> names{known[0].name, known[1].name};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<QString>{"Desk", "Laptop"}));
        EXPECT_EQ(known[0].appVersion, QStringLiteral("1.2"));
    }

    // A deletion and a later policy travel too; the desk's newer policy wins on the laptop.
    laptop.engine->deleteCategory(QStringLiteral("home"));
    world.run();
    laptop.settle();
    desk.syncNow();
    EXPECT_EQ(deskDeletions, (std::vector<QString>{"home"}));

    world.advance(1);
    desk.engine->publishPolicy(QStringLiteral("7"), QStringLiteral("100"));
    world.run();
    desk.settle();
    laptop.syncNow();
    ASSERT_EQ(laptopPolicies.size(), 1u);
    EXPECT_EQ(laptopPolicies[0].retentionAgeRaw, QStringLiteral("7"));
    EXPECT_TRUE(deskPolicies.size() == 1u) << "a device's own publication is not announced to it";
}

} // namespace syncregistrytest
} // namespace tulvo
