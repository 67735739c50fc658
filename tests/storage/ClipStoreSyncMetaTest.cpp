#include "ClipStoreSyncFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace tulvo::testing {

class ClipStoreSyncMetaTest : public ClipStoreSyncFixture {};

TEST_F(ClipStoreSyncMetaTest, ValuesAreWrittenReplacedAndRemovedByKey)
{
    countMutationsFromNow();
    const QString key = QStringLiteral("engineState");
    // Removing a key that was never written succeeds and leaves nothing.
    ASSERT_TRUE(store->setSyncMeta(key, std::nullopt).has_value());
    EXPECT_EQ(store->syncMeta(key).value(), std::nullopt);

    ASSERT_TRUE(store->setSyncMeta(key, QByteArray("first")).has_value());
    ASSERT_TRUE(store->setSyncMeta(key, QByteArray("second")).has_value());
    EXPECT_EQ(store->syncMeta(key).value(), QByteArray("second"));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM sync_meta WHERE key = ?", {key}), 1);

    // An empty value is a value: the row holds zero bytes, never NULL.
    ASSERT_TRUE(store->setSyncMeta(QStringLiteral("empty"), QByteArray()).has_value());
    EXPECT_EQ(store->syncMeta(QStringLiteral("empty")).value(), QByteArray(""));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM sync_meta WHERE key = 'empty' AND value IS NOT NULL"), 1);

    ASSERT_TRUE(store->setSyncMeta(key, std::nullopt).has_value());
    EXPECT_EQ(store->syncMeta(key).value(), std::nullopt);
    EXPECT_EQ(store->syncMeta(QStringLiteral("empty")).value(), QByteArray(""));
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStoreSyncMetaTest, SystemFieldsAreKeptByRecordNameAndReadForTheNamesThatHaveThem)
{
    countMutationsFromNow();
    ASSERT_TRUE(store
                    ->saveCKSystemFields({{QStringLiteral("A"), QByteArray("a1")},
                                          {QStringLiteral("B"), QByteArray("b1")},
                                          {QStringLiteral("A"), QByteArray("a2")}})
                    .has_value());
    const std::map<QString, QByteArray> expected{{QStringLiteral("A"), QByteArray("a2")},
                                                 {QStringLiteral("B"), QByteArray("b1")}};
    EXPECT_EQ(
        store->ckSystemFields({QStringLiteral("A"), QStringLiteral("missing"), QStringLiteral("B")}).value(),
        expected);

    ASSERT_TRUE(store->deleteCKSystemFields({QStringLiteral("A"), QStringLiteral("missing")}).has_value());
    EXPECT_EQ(store->ckSystemFields({QStringLiteral("A"), QStringLiteral("B")}).value(),
              (std::map<QString, QByteArray>{{QStringLiteral("B"), QByteArray("b1")}}));
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStoreSyncMetaTest, SystemFieldsOfMoreNamesThanOneStatementBindsAreAllRead)
{
    std::vector<ClipSyncStoring::RecordSystemFields> fields;
    std::vector<QString> names;
    for (int i = 0; i < 1234; ++i) {
        names.push_back(QStringLiteral("record-%1").arg(i));
        fields.push_back({names.back(), QByteArray::number(i)});
    }
    ASSERT_TRUE(store->saveCKSystemFields(fields).has_value());
    names.push_back(QStringLiteral("not-stored"));
    const auto read = store->ckSystemFields(names);
    ASSERT_TRUE(read.has_value()) << failureText(read.error());
    ASSERT_EQ(read->size(), 1234u);
    EXPECT_EQ(read->at(QStringLiteral("record-0")), QByteArray("0"));
    EXPECT_EQ(read->at(QStringLiteral("record-1233")), QByteArray("1233"));
}

TEST_F(ClipStoreSyncMetaTest, EmptyNameListsDoNotReachTheDatabase)
{
    // Without the table every statement on it fails; an empty list must not run one.
    exec("DROP TABLE sync_ckrecord");
    EXPECT_EQ(store->ckSystemFields({}).value(), (std::map<QString, QByteArray>{}));
    EXPECT_TRUE(store->saveCKSystemFields({}).has_value());
    EXPECT_TRUE(store->deleteCKSystemFields({}).has_value());
    EXPECT_FALSE(store->ckSystemFields({QStringLiteral("A")}).has_value());
    EXPECT_FALSE(store->saveCKSystemFields({{QStringLiteral("A"), QByteArray("a")}}).has_value());
}

TEST_F(ClipStoreSyncMetaTest, SavingSystemFieldsIsAllOrNothing)
{
    // The second pair fails: the first must not stay behind.
    exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON sync_ckrecord WHEN NEW.record_name = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(store
                     ->saveCKSystemFields({{QStringLiteral("good"), QByteArray("g")},
                                           {QStringLiteral("bad"), QByteArray("b")}})
                     .has_value());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM sync_ckrecord"), 0);
}

TEST_F(ClipStoreSyncMetaTest, AnEraseGivesEveryClipANewIdentityAndForgetsTheCloud)
{
    const std::int64_t live = cleanText(QStringLiteral("live"), kStartTime);
    const std::int64_t deleted = cleanText(QStringLiteral("deleted"), kStartTime);
    const QByteArray key(32, '\x07');
    const QString clocks = QStringLiteral(R"({"m":1700000000})");
    set(live,
        "sync_uuid = 'U-LIVE', sync_asset_key = ?, sync_asset_state = 1, sync_asset_bytes = 500, "
        "field_clocks = ?, origin_device = 'OTHER'",
        {key, clocks});
    set(deleted, "sync_uuid = 'U-DEL', sync_state = 1, deleted_at = ?, sync_asset_state = 1", {kStartTime});
    queueDelete(QStringLiteral("GONE"));
    ASSERT_TRUE(store->saveCKSystemFields({{QStringLiteral("U-LIVE"), QByteArray("f")}}).has_value());
    ASSERT_TRUE(store->setSyncMeta(QStringLiteral("deviceID"), QByteArray("ME")).has_value());

    countMutationsFromNow();
    ASSERT_TRUE(store->resetSyncIdentity().has_value());

    // Live clips go out again under new names; deleted ones send no tombstone to the emptied cloud.
    EXPECT_TRUE(isNull(live, "sync_uuid"));
    EXPECT_EQ(intColumn(live, "sync_state"), 1);
    EXPECT_TRUE(isNull(deleted, "sync_uuid"));
    EXPECT_EQ(intColumn(deleted, "sync_state"), 0);
    for (const std::int64_t id : {live, deleted}) {
        EXPECT_EQ(intColumn(id, "sync_asset_state"), 0);
        EXPECT_EQ(intColumn(id, "sync_asset_bytes"), 0);
    }
    // What the clip is stays: its key, clocks and origin.
    EXPECT_EQ(std::get<QByteArray>(*scalar("SELECT sync_asset_key FROM clip_item WHERE id = ?", {live})),
              key);
    EXPECT_EQ(textColumn(live, "field_clocks"), clocks);
    EXPECT_EQ(textColumn(live, "origin_device"), QStringLiteral("OTHER"));
    EXPECT_TRUE(queuedDeletes().isEmpty());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM sync_ckrecord"), 0);
    EXPECT_EQ(store->syncMeta(QStringLiteral("deviceID")).value(), QByteArray("ME"));
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStoreSyncMetaTest, AFailedEraseChangesNothing)
{
    const std::int64_t live = cleanText(QStringLiteral("live"), kStartTime);
    set(live, "sync_uuid = 'U-LIVE', sync_asset_state = 1");
    queueDelete(QStringLiteral("GONE"));
    ASSERT_TRUE(store->saveCKSystemFields({{QStringLiteral("U-LIVE"), QByteArray("f")}}).has_value());
    // The last of the three steps fails.
    refuse("DELETE", "sync_ckrecord");

    EXPECT_FALSE(store->resetSyncIdentity().has_value());
    EXPECT_EQ(textColumn(live, "sync_uuid"), QStringLiteral("U-LIVE"));
    EXPECT_EQ(intColumn(live, "sync_state"), 0);
    EXPECT_EQ(intColumn(live, "sync_asset_state"), 1);
    EXPECT_EQ(queuedDeletes(), QStringList{QStringLiteral("GONE")});
}

TEST_F(ClipStoreSyncMetaTest, AnotherCloudGetsEverySentClipAgainAndThisDevicesOriginals)
{
    struct Case {
        const char* name;
        std::optional<QString> syncUUID;
        std::optional<QString> origin;
        bool excluded;
        bool deleted;
        int assetStateBefore;
        int syncStateAfter;
        int assetStateAfter;
    };
    const QString me = QStringLiteral("ME");
    const std::vector<Case> cases{
        {"made here, uploaded", QStringLiteral("U1"), std::nullopt, false, false, 1, 1, 0},
        {"named after this device", QStringLiteral("U2"), me, false, false, 1, 1, 0},
        {"from another device", QStringLiteral("U3"), QStringLiteral("OTHER"), false, false, 1, 1, 1},
        {"tombstone, sent before", QStringLiteral("U4"), std::nullopt, false, true, 1, 1, 0},
        {"excluded", QStringLiteral("U5"), std::nullopt, true, false, 1, 0, 1},
        {"never sent", std::nullopt, std::nullopt, false, false, 0, 0, 0},
        {"undecryptable here", QStringLiteral("U7"), QStringLiteral("OTHER"), false, false, 9, 1, 9},
    };
    std::vector<std::int64_t> ids;
    for (const Case& c : cases) {
        const std::int64_t id = cleanText(QString::fromLatin1(c.name), kStartTime);
        set(id, "sync_uuid = ?, origin_device = ?, sync_excluded = ?, sync_asset_state = ?, deleted_at = ?",
            {clipsql::textOrNull(c.syncUUID), clipsql::textOrNull(c.origin), std::int64_t{c.excluded},
             std::int64_t{c.assetStateBefore}, c.deleted ? db::Value(kStartTime) : db::Value(nullptr)});
        ids.push_back(id);
    }
    queueDelete(QStringLiteral("GONE"));
    ASSERT_TRUE(store->saveCKSystemFields({{QStringLiteral("U1"), QByteArray("f")}}).has_value());

    countMutationsFromNow();
    ASSERT_TRUE(store->forgetCloudStateForEnvironmentChange(me).has_value());

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(intColumn(ids[i], "sync_state"), cases[i].syncStateAfter);
        EXPECT_EQ(intColumn(ids[i], "sync_asset_state"), cases[i].assetStateAfter);
        EXPECT_EQ(textColumn(ids[i], "sync_uuid"), cases[i].syncUUID);
    }
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM sync_ckrecord"), 0);
    // Deletions still owed to the cloud stay owed.
    EXPECT_EQ(queuedDeletes(), QStringList{QStringLiteral("GONE")});
    EXPECT_EQ(mutations, 0);
}

} // namespace tulvo::testing
