#include "sync/SyncDriverState.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace syncdriverstatetest {

using Change = PendingRecordZoneChange;
using ZoneChange = PendingDatabaseChange;

SyncDriverState fullState()
{
    SyncDriverState state;
    state.setChangeToken(QStringLiteral("ClipHistory"), QByteArray("\x00\xff token", 8));
    state.setChangeToken(QStringLiteral("Empty"), QByteArray());
    state.addPendingRecordZoneChanges({Change::save(QStringLiteral("ClipHistory"), QStringLiteral("b")),
                                       Change::deletion(QStringLiteral("ClipHistory"), QStringLiteral("a")),
                                       Change::save(QStringLiteral("Other"), QStringLiteral("ü-name"))});
    state.addPendingDatabaseChanges(
        {ZoneChange::save(QStringLiteral("ClipHistory")), ZoneChange::deletion(QStringLiteral("Old"))});
    state.setAccount(
        CloudAccountIdentity{QStringLiteral("db.example.org:5432/tulvo"), QStringLiteral("ann")});
    return state;
}

TEST(SyncDriverStateTest, RoundTripsThroughJson)
{
    const SyncDriverState state = fullState();
    const SyncDriverStateReading read = SyncDriverState::fromJson(state.toJson());
    EXPECT_FALSE(read.damaged()) << read.problem.value_or(QString()).toStdString();
    EXPECT_EQ(read.state, state);
    ASSERT_EQ(read.state.pendingRecordZoneChanges().size(), 3u);
    EXPECT_EQ(read.state.pendingRecordZoneChanges()[1],
              Change::deletion(QStringLiteral("ClipHistory"), QStringLiteral("a")));
    EXPECT_EQ(read.state.changeToken(QStringLiteral("ClipHistory")), QByteArray("\x00\xff token", 8));
    EXPECT_EQ(read.state.changeToken(QStringLiteral("Empty")), QByteArray());
    EXPECT_EQ(read.state.changeToken(QStringLiteral("Never")), std::nullopt);

    const SyncDriverStateReading fresh = SyncDriverState::fromJson(SyncDriverState().toJson());
    EXPECT_FALSE(fresh.damaged());
    EXPECT_EQ(fresh.state, SyncDriverState());
    EXPECT_FALSE(fresh.state.account().has_value());
}

TEST(SyncDriverStateTest, AnEmptyTextIsAFreshState)
{
    const SyncDriverStateReading read = SyncDriverState::fromJson(QString());
    EXPECT_FALSE(read.damaged());
    EXPECT_EQ(read.state, SyncDriverState());
}

TEST(SyncDriverStateTest, ADamagedTextGivesAnEmptyStateAndSaysSo)
{
    const QString valid = fullState().toJson();
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"cut short", valid.left(valid.size() / 2)},
        {"not JSON", QStringLiteral("engine state")},
        {"a list", QStringLiteral("[1, 2]")},
        {"no version", QStringLiteral(R"({"zoneTokens":{}})")},
        {"a later version", QStringLiteral(R"({"version":2})")},
        {"tokens not a map", QStringLiteral(R"({"version":1,"zoneTokens":[]})")},
        {"token not base64", QStringLiteral(R"({"version":1,"zoneTokens":{"z":"#not base64#"}})")},
        {"token not a text", QStringLiteral(R"({"version":1,"zoneTokens":{"z":7}})")},
        {"unknown change kind",
         QStringLiteral(
             R"({"version":1,"pendingRecordZoneChanges":[{"kind":"move","zone":"z","recordName":"a"}]})")},
        {"change without name",
         QStringLiteral(R"({"version":1,"pendingRecordZoneChanges":[{"kind":"saveRecord","zone":"z"}]})")},
        {"changes not a list", QStringLiteral(R"({"version":1,"pendingRecordZoneChanges":{}})")},
        {"unknown zone change kind",
         QStringLiteral(R"({"version":1,"pendingDatabaseChanges":[{"kind":"renameZone","zone":"z"}]})")},
        {"account without a name", QStringLiteral(R"({"version":1,"account":{"server":"s"}})")},
        {"account not a map", QStringLiteral(R"({"version":1,"account":"ann"})")},
    };
    for (const auto& c : cases) {
        const SyncDriverStateReading read = SyncDriverState::fromJson(c.text);
        EXPECT_TRUE(read.damaged()) << c.what;
        EXPECT_EQ(read.state, SyncDriverState()) << c.what;
    }
}

TEST(SyncDriverStateTest, PendingRecordChangesKeepTheirOrderAndTheLaterOfSaveAndDeleteWins)
{
    const QString zone = QStringLiteral("ClipHistory");
    const Change saveA = Change::save(zone, QStringLiteral("a"));
    const Change saveB = Change::save(zone, QStringLiteral("b"));
    const Change deleteA = Change::deletion(zone, QStringLiteral("a"));
    const Change saveAElsewhere = Change::save(QStringLiteral("Other"), QStringLiteral("a"));
    const struct {
        const char* what;
        std::vector<std::vector<Change>> adds;
        std::vector<Change> removes;
        std::vector<Change> expected;
    } cases[] = {
        {"in order", {{saveA, saveB}}, {}, {saveA, saveB}},
        {"a repeat keeps its first place", {{saveA, saveB}, {saveA}}, {}, {saveA, saveB}},
        {"a repeat within one call", {{saveA, saveB, saveA}}, {}, {saveA, saveB}},
        {"a later delete replaces the save", {{saveA, saveB}, {deleteA}}, {}, {saveB, deleteA}},
        {"a later save replaces the delete", {{deleteA, saveB}, {saveA}}, {}, {saveB, saveA}},
        {"zones keep names apart", {{saveA, saveAElsewhere}}, {}, {saveA, saveAElsewhere}},
        {"removal is of that change only", {{saveA, saveB}}, {deleteA, saveB}, {saveA}},
    };
    for (const auto& c : cases) {
        SyncDriverState state;
        for (const auto& add : c.adds)
            state.addPendingRecordZoneChanges(add);
        state.removePendingRecordZoneChanges(c.removes);
        EXPECT_EQ(state.pendingRecordZoneChanges(), c.expected) << c.what;
    }

    SyncDriverState state;
    EXPECT_TRUE(state.addPendingRecordZoneChanges({saveA}));
    EXPECT_FALSE(state.addPendingRecordZoneChanges({saveA}));
    EXPECT_FALSE(state.removePendingRecordZoneChanges({deleteA}));
    EXPECT_TRUE(state.removePendingRecordZoneChanges({saveA}));
}

TEST(SyncDriverStateTest, PendingZoneChangesFollowTheSameRules)
{
    const ZoneChange saveX = ZoneChange::save(QStringLiteral("X"));
    const ZoneChange deleteX = ZoneChange::deletion(QStringLiteral("X"));
    const ZoneChange saveY = ZoneChange::save(QStringLiteral("Y"));

    SyncDriverState state;
    EXPECT_TRUE(state.addPendingDatabaseChanges({saveX, saveY}));
    EXPECT_FALSE(state.addPendingDatabaseChanges({saveX}));
    EXPECT_TRUE(state.addPendingDatabaseChanges({deleteX}));
    EXPECT_EQ(state.pendingDatabaseChanges(), (std::vector<ZoneChange>{saveY, deleteX}));
    EXPECT_FALSE(state.removePendingDatabaseChanges({saveX}));
    EXPECT_TRUE(state.removePendingDatabaseChanges({deleteX}));
    EXPECT_EQ(state.pendingDatabaseChanges(), (std::vector<ZoneChange>{saveY}));
}

} // namespace syncdriverstatetest
} // namespace tulvo
