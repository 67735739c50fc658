#include "SyncOriginalsFixture.h"

namespace tulvo::testing {
namespace sync_remote_deletions_test {

class ClipStoreSyncRemoteDeletionsTest : public SyncOriginalsFixture {
protected:
    // A thumbnail file no row refers to: it stays until an orphan sweep runs.
    QString orphanThumbnail() { return writeFile(QStringLiteral("thumbs/orphan.png"), "PNG"); }
};

TEST_F(ClipStoreSyncRemoteDeletionsTest, AnEmptyListDoesNothingNotEvenTheSweep)
{
    const QString orphan = orphanThumbnail();
    ASSERT_TRUE(store->applyRemoteDeletions({}));
    EXPECT_TRUE(QFileInfo::exists(orphan));
}

TEST_F(ClipStoreSyncRemoteDeletionsTest, ALiveClipOnlyLosesItsRecordName)
{
    const std::int64_t id =
        imageClip({{UTI::png, filled(ClipStoreSQLite::inlineLimit + 1, 'p')}}, kStartTime);
    const QString thumb = writeFile(QStringLiteral("thumbs/live.png"), "PNG");
    set(id,
        "sync_uuid = 'A1', sync_state = 0, sync_asset_key = ?, sync_asset_state = 1, sync_asset_bytes = 9, "
        "field_clocks = '{\"m\":5}', origin_device = 'OTHER', thumb_path = ?",
        {keyOf(QStringLiteral("A1")), thumb});
    const QString attachment = attachmentFile(id, UTI::png);
    const QString orphan = orphanThumbnail();

    ASSERT_TRUE(
        store->applyRemoteDeletions({QStringLiteral("A1"), QStringLiteral("A1"), QStringLiteral("unknown")}));
    EXPECT_TRUE(isNull(id, "sync_uuid"));
    EXPECT_EQ(intColumn(id, "sync_state"), 1);
    EXPECT_EQ(blobColumn(id, "sync_asset_key"), keyOf(QStringLiteral("A1")));
    EXPECT_EQ(intColumn(id, "sync_asset_state"), 1);
    EXPECT_EQ(intColumn(id, "sync_asset_bytes"), 9);
    EXPECT_EQ(textColumn(id, "field_clocks"), QStringLiteral("{\"m\":5}"));
    EXPECT_EQ(textColumn(id, "origin_device"), QStringLiteral("OTHER"));
    EXPECT_EQ(representationCount(id), 1);
    EXPECT_TRUE(QFileInfo::exists(attachment));
    EXPECT_TRUE(QFileInfo::exists(thumb));
    // The call swept once.
    EXPECT_FALSE(QFileInfo::exists(orphan));
}

TEST_F(ClipStoreSyncRemoteDeletionsTest, ASoftDeletedClipGoesForGoodWithItsFiles)
{
    struct Case {
        const char* what;
        bool snippet;
    };
    for (const Case& c : {Case{"clip", false}, Case{"snippet", true}}) {
        SCOPED_TRACE(c.what);
        const std::int64_t id =
            imageClip({{UTI::png, filled(ClipStoreSQLite::inlineLimit + 1, 'p')}}, kStartTime);
        const QString attachment = attachmentFile(id, UTI::png);
        set(id, "sync_uuid = 'A1', deleted_at = 5, is_snippet = ?", {std::int64_t{c.snippet}});

        ASSERT_TRUE(store->applyRemoteDeletions({QStringLiteral("A1")}));
        EXPECT_FALSE(exists(id));
        EXPECT_EQ(representationCount(id), 0);
        EXPECT_FALSE(QFileInfo::exists(attachment));
        EXPECT_TRUE(queuedDeletes().isEmpty());
    }
}

TEST_F(ClipStoreSyncRemoteDeletionsTest, AFailureAppliesNoneOfTheNamesAndSkipsTheSweep)
{
    const std::int64_t live = ingestText(QStringLiteral("live"), kStartTime).id;
    set(live, "sync_uuid = 'A1', sync_state = 0");
    const std::int64_t deleted = ingestText(QStringLiteral("deleted"), kStartTime).id;
    set(deleted, "sync_uuid = 'B1', deleted_at = 5");
    const QString orphan = orphanThumbnail();
    refuse("DELETE", "clip_item");

    EXPECT_FALSE(store->applyRemoteDeletions({QStringLiteral("A1"), QStringLiteral("B1")}).has_value());
    EXPECT_EQ(textColumn(live, "sync_uuid"), QStringLiteral("A1"));
    EXPECT_EQ(intColumn(live, "sync_state"), 0);
    EXPECT_TRUE(exists(deleted));
    EXPECT_TRUE(QFileInfo::exists(orphan));
}

} // namespace sync_remote_deletions_test
} // namespace tulvo::testing
