#include "ClipStoreSyncFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace tulvo::testing {

namespace sync_deletions_test {

constexpr double kMonth = 30 * 86400.0;
constexpr double kHour = 3600.0;

QStringList sorted(std::vector<QString> names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

} // namespace sync_deletions_test

class ClipStoreSyncDeletionsTest : public ClipStoreSyncFixture {
protected:
    // A clean clip with a record name, optionally deleted `deletedDaysAgo` days before the clock.
    std::int64_t sent(const QString& text, const QString& uuid,
                      std::optional<double> deletedDaysAgo = std::nullopt)
    {
        const std::int64_t id = cleanText(text, kStartTime);
        set(id, "sync_uuid = ?", {uuid});
        if (deletedDaysAgo) set(id, "deleted_at = ?", {clock->now() - *deletedDaysAgo * kDay});
        return id;
    }
};

TEST_F(ClipStoreSyncDeletionsTest, RemovalsForGoodQueueTheRecordsOfClipsThatHaveOne)
{
    const std::int64_t named = sent(QStringLiteral("named"), QStringLiteral("U-NAMED"));
    const std::int64_t unnamed = cleanText(QStringLiteral("unnamed"), kStartTime);
    queueDelete(QStringLiteral("U-NAMED"));

    ASSERT_TRUE(store->hardDelete({named, unnamed}).has_value());
    // Queued once, and nothing for the clip that never had a record.
    EXPECT_EQ(queuedDeletes(), QStringList{QStringLiteral("U-NAMED")});
    EXPECT_EQ(store->pendingSyncDeletions().value(), std::vector<QString>{QStringLiteral("U-NAMED")});
}

TEST_F(ClipStoreSyncDeletionsTest, ConfirmedDeletionsLeaveTheQueueAndOthersStay)
{
    for (const char* name : {"A", "B", "C"})
        queueDelete(QString::fromLatin1(name));

    ASSERT_TRUE(
        store->confirmSyncDeletions({QStringLiteral("A"), QStringLiteral("unknown"), QStringLiteral("C")})
            .has_value());
    EXPECT_EQ(sync_deletions_test::sorted(store->pendingSyncDeletions().value()),
              QStringList{QStringLiteral("B")});

    // An empty confirmation runs no statement: a refusing trigger cannot fail it.
    refuse("DELETE", "sync_pending_delete");
    EXPECT_TRUE(store->confirmSyncDeletions({}).has_value());
    EXPECT_FALSE(store->confirmSyncDeletions({QStringLiteral("B")}).has_value());
    EXPECT_EQ(queuedDeletes(), QStringList{QStringLiteral("B")});
}

TEST_F(ClipStoreSyncDeletionsTest, ManyConfirmationsAreBoundInSlices)
{
    std::vector<QString> names;
    for (int i = 0; i < 1200; ++i) {
        names.push_back(QStringLiteral("R%1").arg(i));
        queueDelete(names.back());
    }
    queueDelete(QStringLiteral("kept"));
    ASSERT_TRUE(store->confirmSyncDeletions(names).has_value());
    EXPECT_EQ(queuedDeletes(), QStringList{QStringLiteral("kept")});
}

TEST_F(ClipStoreSyncDeletionsTest, OldTombstonesBecomeQueuedDeletions)
{
    struct Case {
        const char* name;
        std::optional<double> deletedDaysAgo;
        bool snippet;
        bool named;
        bool removed;
    };
    const std::vector<Case> cases{
        {"deleted 31 days ago", 31.0, false, true, true},
        {"deleted 29 days ago", 29.0, false, true, false},
        {"exactly at the cut-off", 30.0, false, true, false},
        {"snippet deleted a year ago", 365.0, true, true, false},
        {"live", std::nullopt, false, true, false},
        {"never sent, deleted 40 days ago", 40.0, false, false, true},
    };
    std::vector<std::int64_t> ids;
    QStringList expectedQueue;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString uuid = QStringLiteral("U%1").arg(i);
        const std::int64_t id = c.named ? sent(QString::fromLatin1(c.name), uuid, c.deletedDaysAgo)
                                        : cleanText(QString::fromLatin1(c.name), kStartTime);
        if (!c.named && c.deletedDaysAgo)
            set(id, "deleted_at = ?", {clock->now() - *c.deletedDaysAgo * kDay});
        if (c.snippet) set(id, "is_snippet = 1");
        if (c.removed && c.named) expectedQueue << uuid;
        ids.push_back(id);
    }

    countMutationsFromNow();
    const auto removed = store->reclaimSyncTombstones(sync_deletions_test::kMonth);
    ASSERT_TRUE(removed.has_value()) << failureText(removed.error());
    EXPECT_EQ(*removed, 2);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(exists(ids[i]), !cases[i].removed);
    }
    EXPECT_EQ(queuedDeletes(), expectedQueue);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_rep WHERE item_id NOT IN (SELECT id FROM clip_item)"), 0);
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStoreSyncDeletionsTest, AReclaimSweepsTheFilesItFreedAndOnlyThen)
{
    // A representation large enough to be an attachment file.
    auto stored = store->ingest(ClipBuilder::data(QStringLiteral("public.data"), QByteArray(40000, 'x')));
    ASSERT_TRUE(stored.has_value());
    const auto path = scalarText("SELECT file_path FROM clip_rep WHERE item_id = ?", {stored->id});
    ASSERT_TRUE(path.has_value());
    const QString file = QDir(attachmentsPath()).filePath(*path);
    ASSERT_TRUE(QFile::exists(file));
    // A stray file no row names: a sweep would remove it.
    const QString stray = QDir(attachmentsPath()).filePath(QStringLiteral("stray"));
    {
        QFile out(stray);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
    }

    // Deleted only a day ago: nothing is reclaimed and nothing swept.
    set(stored->id, "deleted_at = ?", {clock->now() - kDay});
    EXPECT_EQ(store->reclaimSyncTombstones(sync_deletions_test::kMonth).value(), 0);
    EXPECT_TRUE(QFile::exists(stray));
    EXPECT_TRUE(QFile::exists(file));

    clock->advance(sync_deletions_test::kMonth);
    EXPECT_EQ(store->reclaimSyncTombstones(sync_deletions_test::kMonth).value(), 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(stray));
}

TEST_F(ClipStoreSyncDeletionsTest, AFailedReclaimNeitherQueuesNorDeletes)
{
    const std::int64_t old = sent(QStringLiteral("old"), QStringLiteral("U-OLD"), 40.0);
    refuse("DELETE", "clip_item");
    EXPECT_FALSE(store->reclaimSyncTombstones(sync_deletions_test::kMonth).has_value());
    EXPECT_TRUE(exists(old));
    EXPECT_TRUE(queuedDeletes().isEmpty());
}

TEST_F(ClipStoreSyncDeletionsTest, UploadedOriginalsOfClipsDeletedOverAnHourAgoAreReclaimed)
{
    struct Case {
        const char* name;
        double deletedHoursAgo; // negative: live
        int assetState;
        bool snippet;
        bool listed;
    };
    const std::vector<Case> cases{
        {"deleted two hours ago", 2.0, 1, false, true},
        {"deleted ten minutes ago", 10.0 / 60.0, 1, false, false},
        {"original still pending", 2.0, 0, false, false},
        {"snippet", 2.0, 1, true, false},
        {"live", -1.0, 1, false, false},
    };
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::int64_t id = sent(QString::fromLatin1(c.name), QStringLiteral("U%1").arg(i));
        set(id, "sync_asset_state = ?, sync_asset_bytes = 900, is_snippet = ?",
            {std::int64_t{c.assetState}, std::int64_t{c.snippet}});
        if (c.deletedHoursAgo >= 0)
            set(id, "deleted_at = ?", {clock->now() - c.deletedHoursAgo * sync_deletions_test::kHour});
        ids.push_back(id);
    }

    countMutationsFromNow();
    const auto listed = store->deletedAssetRecordsToReclaim(sync_deletions_test::kHour);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, std::vector<QString>{QStringLiteral("U0")});

    ASSERT_TRUE(store->markDeletedAssetsReclaimed(*listed).has_value());
    EXPECT_EQ(intColumn(ids[0], "sync_asset_state"), 0);
    EXPECT_EQ(intColumn(ids[0], "sync_asset_bytes"), 0);
    EXPECT_EQ(intColumn(ids[4], "sync_asset_state"), 1);
    EXPECT_TRUE(store->deletedAssetRecordsToReclaim(sync_deletions_test::kHour).value().empty());

    refuse("UPDATE", "clip_item");
    EXPECT_TRUE(store->markDeletedAssetsReclaimed({}).has_value());
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStoreSyncDeletionsTest, TheStatusNumbersCountWhatSyncStillOwesAndHolds)
{
    // Three live clips: never sent, sent and clean, sent and dirty again.
    ingestText(QStringLiteral("never sent"), kStartTime);
    sent(QStringLiteral("clean"), QStringLiteral("U-CLEAN"));
    const std::int64_t dirty = sent(QStringLiteral("dirty"), QStringLiteral("U-DIRTY"));
    set(dirty, "sync_state = 1");
    // Not live or not taking part.
    const std::int64_t tombstone = sent(QStringLiteral("tombstone"), QStringLiteral("U-TOMB"), 1.0);
    set(tombstone, "sync_state = 1");
    const std::int64_t excluded = sent(QStringLiteral("excluded"), QStringLiteral("U-EXCL"));
    set(excluded, "sync_state = 1, sync_excluded = 1");
    queueDelete(QStringLiteral("GONE-1"));
    queueDelete(QStringLiteral("GONE-2"));

    // Dirty: never sent, dirty, tombstone; plus two queued deletions.
    EXPECT_EQ(store->pendingSyncCount().value(), 5);
    EXPECT_EQ(store->syncCounts().value(), (ClipSyncStoring::SyncCounts{1, 3}));
}

TEST_F(ClipStoreSyncDeletionsTest, TheCloudEstimateCountsInlineContentAndUploadedOriginals)
{
    struct Case {
        const char* name;
        const char* kind;
        std::int64_t byteSize;
        int assetState;
        std::optional<std::int64_t> assetBytes;
        bool named;
        bool deleted;
        bool excluded;
        std::int64_t counted;
    };
    const std::vector<Case> cases{
        {"text", "text", 100, 0, std::nullopt, true, false, false, 100},
        {"text with an uploaded asset", "html", 50, 1, 7, true, false, false, 57},
        {"image, uploaded", "image", 5000, 1, 4000, true, false, false, 4000},
        {"image, pending", "image", 5000, 0, 4000, true, false, false, 0},
        {"file, uploaded", "fileURL", 9000, 1, 8000, true, false, false, 8000},
        {"uploaded asset of unknown size", "image", 5000, 1, std::nullopt, true, false, false, 0},
        {"never sent", "text", 300, 0, std::nullopt, false, false, false, 0},
        {"deleted", "text", 300, 0, std::nullopt, true, true, false, 0},
        {"excluded", "text", 300, 0, std::nullopt, true, false, true, 0},
    };
    std::int64_t expected = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::int64_t id = cleanText(QString::fromLatin1(c.name), kStartTime);
        set(id,
            "kind = ?, byte_size = ?, sync_asset_state = ?, sync_asset_bytes = ?, sync_uuid = ?, deleted_at "
            "= ?, "
            "sync_excluded = ?",
            {QString::fromLatin1(c.kind), c.byteSize, std::int64_t{c.assetState},
             c.assetBytes ? db::Value(*c.assetBytes) : db::Value(nullptr),
             c.named ? db::Value(QStringLiteral("U%1").arg(i)) : db::Value(nullptr),
             c.deleted ? db::Value(kStartTime) : db::Value(nullptr), std::int64_t{c.excluded}});
        expected += c.counted;
    }
    EXPECT_EQ(store->syncedCloudByteEstimate().value(), expected);
}

TEST_F(ClipStoreSyncDeletionsTest, AnEmptyHistoryCountsNothing)
{
    EXPECT_EQ(store->pendingSyncCount().value(), 0);
    EXPECT_EQ(store->syncCounts().value(), (ClipSyncStoring::SyncCounts{0, 0}));
    EXPECT_EQ(store->syncedCloudByteEstimate().value(), 0);
    EXPECT_TRUE(store->pendingSyncDeletions().value().empty());
    EXPECT_EQ(store->reclaimSyncTombstones(sync_deletions_test::kMonth).value(), 0);
}

} // namespace tulvo::testing
