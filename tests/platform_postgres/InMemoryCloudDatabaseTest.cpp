// The failures the in-memory cloud plays for the engine's tests: each is the one asked for, on the call
// asked for, and a failed call changes nothing.

#include "fakes/InMemoryCloudDatabase.h"

#include <gtest/gtest.h>

namespace tulvo_in_memory_cloud {

using namespace tulvo;

const QString kZone = QStringLiteral("ClipHistory");

CloudRecord clip(const QString& name)
{
    return CloudRecord{kZone, QStringLiteral("ClipItem"), name, {}, {}, "sealed"};
}

CloudError failure(CloudErrorCode code)
{
    return CloudError{code, QStringLiteral("injected"), std::nullopt};
}

class InMemoryCloudDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cloud.saveZone(kZone)); }
    InMemoryCloudDatabase cloud;
};

TEST_F(InMemoryCloudDatabaseTest, AnInjectedFailureIsUsedOnceByItsKindOfCallAndChangesNothing)
{
    cloud.failNext(CloudCall::modifyRecords, failure(CloudErrorCode::serviceUnavailable));
    cloud.failNext(CloudCall::modifyRecords, failure(CloudErrorCode::quotaExceeded));

    EXPECT_TRUE(cloud.fetchZoneChanges(kZone, {})) << "other kinds of call are not affected";
    auto first = cloud.modifyRecords({clip(QStringLiteral("A"))}, {}, CloudSavePolicy::allKeys);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().code, CloudErrorCode::serviceUnavailable);
    auto second = cloud.modifyRecords({clip(QStringLiteral("A"))}, {}, CloudSavePolicy::allKeys);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, CloudErrorCode::quotaExceeded);
    EXPECT_FALSE(cloud.storedRecord(kZone, QStringLiteral("A")));

    EXPECT_TRUE(cloud.modifyRecords({clip(QStringLiteral("A"))}, {}, CloudSavePolicy::allKeys));
    EXPECT_TRUE(cloud.storedRecord(kZone, QStringLiteral("A")));
    EXPECT_EQ(cloud.callCount(CloudCall::modifyRecords), 3);
}

TEST_F(InMemoryCloudDatabaseTest, AnInjectedSaveFailureFailsThatRecordAlone)
{
    cloud.failNextSave(QStringLiteral("B"), failure(CloudErrorCode::quotaExceeded));
    auto results =
        cloud.modifyRecords({clip(QStringLiteral("A")), clip(QStringLiteral("B")), clip(QStringLiteral("C"))},
                            {}, CloudSavePolicy::allKeys);
    ASSERT_TRUE(results);
    EXPECT_TRUE(results->saves[0].result);
    EXPECT_EQ(results->saves[1].result.error().code, CloudErrorCode::quotaExceeded);
    EXPECT_TRUE(results->saves[2].result);
    EXPECT_FALSE(cloud.storedRecord(kZone, QStringLiteral("B")));

    auto again = cloud.modifyRecords({clip(QStringLiteral("B"))}, {}, CloudSavePolicy::allKeys);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->saves[0].result) << "the failure was for the next save only";
}

TEST_F(InMemoryCloudDatabaseTest, WhileTheNetworkIsDownEveryCallFails)
{
    ASSERT_TRUE(cloud.putAsset({kZone, QStringLiteral("A")}, "bytes", {}, {}));
    cloud.setNetworkDown(true);
    const CloudErrorCode down = CloudErrorCode::networkUnavailable;
    EXPECT_EQ(cloud.saveZone(QStringLiteral("Other")).error().code, down);
    EXPECT_EQ(cloud.deleteZone(kZone).error().code, down);
    EXPECT_EQ(cloud.modifyRecords({clip(QStringLiteral("A"))}, {}, CloudSavePolicy::allKeys).error().code,
              down);
    EXPECT_EQ(cloud.fetchRecord({kZone, QStringLiteral("A")}).error().code, down);
    EXPECT_EQ(cloud.fetchZoneChanges(kZone, {}).error().code, down);
    EXPECT_EQ(cloud.putAsset({kZone, QStringLiteral("B")}, "bytes", {}, {}).error().code, down);
    EXPECT_EQ(cloud.getAsset({kZone, QStringLiteral("A")}, {}, {}).error().code, down);
    EXPECT_EQ(cloud.deleteAsset({kZone, QStringLiteral("A")}).error().code, down);
    EXPECT_EQ(cloud.accountIdentity().error().code, down);
    EXPECT_EQ(cloud.zoneNames(), std::vector<QString>{kZone});
    EXPECT_EQ(cloud.storedAsset({kZone, QStringLiteral("A")}), QByteArray("bytes"));

    cloud.setNetworkDown(false);
    EXPECT_TRUE(cloud.fetchRecord({kZone, QStringLiteral("A")}).error().code == CloudErrorCode::unknownItem);
}

} // namespace tulvo_in_memory_cloud
