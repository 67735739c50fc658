#include "ClipStoreSyncFixture.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tulvo::testing {

namespace sync_status_test {

std::vector<ClipSyncStoring::SyncItemStatusRow> byID(std::vector<ClipSyncStoring::SyncItemStatusRow> rows)
{
    std::ranges::sort(rows, {}, &ClipSyncStoring::SyncItemStatusRow::id);
    return rows;
}

std::vector<std::int64_t> ids(const std::vector<ClipSyncStoring::SyncItemStatusRow>& rows)
{
    std::vector<std::int64_t> out;
    for (const auto& row : rows)
        out.push_back(row.id);
    return out;
}

QByteArray fileURL(const QString& path)
{
    return QUrl::fromLocalFile(path).toEncoded();
}

} // namespace sync_status_test

class ClipStoreSyncStatusTest : public ClipStoreSyncFixture {
protected:
    std::vector<ClipSyncStoring::SyncItemStatusRow> rowsFor(const std::vector<std::int64_t>& ids)
    {
        auto read = store->syncStatusRows(ids);
        EXPECT_TRUE(read.has_value());
        return read ? sync_status_test::byID(*read) : std::vector<ClipSyncStoring::SyncItemStatusRow>{};
    }

    // A live file clip naming the given paths, one file URL each.
    std::int64_t fileClip(const QStringList& paths, TimePoint at)
    {
        auto builder =
            ClipBuilder::data(UTI::fileURL, sync_status_test::fileURL(paths.front()), ClipKind::fileURL);
        for (qsizetype i = 1; i < paths.size(); ++i)
            builder.representation(UTI::fileURL, sync_status_test::fileURL(paths[i]));
        auto stored = store->ingest(builder.capturedAt(at));
        EXPECT_TRUE(stored.has_value()) << (stored ? "" : failureText(stored.error()));
        return stored ? stored->id : 0;
    }

    QString writeFile(const QString& name, qsizetype size)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'f'));
        return path;
    }
};

TEST_F(ClipStoreSyncStatusTest, ARowDescribesTheClipsRecordOriginalAndOrigin)
{
    using Row = ClipSyncStoring::SyncItemStatusRow;
    const std::int64_t fresh = ingestText(QStringLiteral("fresh"), kStartTime).id;
    const std::int64_t emptyTitle = cleanText(QStringLiteral("empty title"), kStartTime);
    set(emptyTitle, "custom_title = '', sync_uuid = 'U2'");
    const std::int64_t spaceTitle = cleanText(QStringLiteral("space title"), kStartTime);
    set(spaceTitle, "custom_title = ' ', sync_uuid = 'U3', sync_excluded = 1, sync_state = 1");
    const std::int64_t received = cleanText(QStringLiteral("received"), kStartTime);
    // From another device, its original not downloaded yet.
    set(received, "kind = 'image', subkind = 'screenshot', sync_uuid = 'U4', origin_device = 'OTHER', "
                  "sync_asset_state = 1, sync_asset_bytes = 1234, byte_size = 99");
    exec("DELETE FROM clip_rep WHERE item_id = ?", {received});

    const std::vector<Row> expected{
        {fresh, QStringLiteral("text"), textColumn(fresh, "subkind"), QStringLiteral("fresh"), true, true,
         false, true, std::nullopt, true, 0, std::nullopt, 5},
        {emptyTitle, QStringLiteral("text"), textColumn(emptyTitle, "subkind"), QStringLiteral("empty title"),
         false, false, false, true, std::nullopt, true, 0, std::nullopt, 11},
        {spaceTitle, QStringLiteral("text"), textColumn(spaceTitle, "subkind"), QStringLiteral(" "), false,
         true, true, true, std::nullopt, true, 0, std::nullopt, 11},
        {received, QStringLiteral("image"), QStringLiteral("screenshot"), QStringLiteral("received"), false,
         false, false, false, QStringLiteral("OTHER"), false, 1, 1234, 99},
    };
    EXPECT_EQ(rowsFor({fresh, emptyTitle, spaceTitle, received}), expected);
}

TEST_F(ClipStoreSyncStatusTest, StatusRowsAreForLiveClipsWhileAvailabilityAnswersForDeletedOnes)
{
    const std::int64_t live = cleanText(QStringLiteral("live"), kStartTime);
    const std::int64_t deleted = cleanText(QStringLiteral("deleted"), kStartTime);
    set(deleted, "deleted_at = ?, origin_device = 'OTHER', sync_asset_state = 1, sync_asset_bytes = 10",
        {kStartTime});

    EXPECT_EQ(sync_status_test::ids(rowsFor({live, deleted, 9999})), std::vector<std::int64_t>{live});
    EXPECT_EQ(store->remoteAvailability(deleted).value(),
              (ClipSyncStoring::RemoteAvailability{QStringLiteral("OTHER"), true, 1, 10}));
    EXPECT_EQ(store->remoteAvailability(live).value(),
              (ClipSyncStoring::RemoteAvailability{std::nullopt, true, 0, std::nullopt}));
    EXPECT_EQ(store->remoteAvailability(9999).value(), std::nullopt);
}

TEST_F(ClipStoreSyncStatusTest, ManyIdsAreReadInSlices)
{
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 620; ++i)
        ids.push_back(cleanText(QStringLiteral("clip %1").arg(i), kStartTime));
    EXPECT_EQ(sync_status_test::ids(rowsFor(ids)), ids);
    exec("DROP TABLE clip_rep");
    // An empty list reads nothing, so the missing table cannot fail it.
    EXPECT_TRUE(store->syncStatusRows({}).value().empty());
    EXPECT_TRUE(store->onDiskFileSizes({}).value().empty());
}

TEST_F(ClipStoreSyncStatusTest, TheDetailsListShowsTheMostRecentlyUsedLiveClipsOfAKind)
{
    const std::int64_t oldText = ingestText(QStringLiteral("old"), kStartTime).id;
    const std::int64_t tieLow = ingestText(QStringLiteral("tie low"), kStartTime + 5).id;
    const std::int64_t tieHigh = ingestText(QStringLiteral("tie high"), kStartTime + 5).id;
    const std::int64_t picture = ingestText(QStringLiteral("picture"), kStartTime + 7).id;
    set(picture, "kind = 'image'");
    const std::int64_t deleted = ingestText(QStringLiteral("deleted"), kStartTime + 9).id;
    set(deleted, "deleted_at = ?", {kStartTime + 9});

    const auto all = store->syncStatusItems(std::nullopt, 5000);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(sync_status_test::ids(*all), (std::vector<std::int64_t>{picture, tieHigh, tieLow, oldText}));

    EXPECT_EQ(sync_status_test::ids(store->syncStatusItems(QStringLiteral("text"), 2).value()),
              (std::vector<std::int64_t>{tieHigh, tieLow}));
    EXPECT_EQ(sync_status_test::ids(store->syncStatusItems(QStringLiteral("image"), 10).value()),
              std::vector<std::int64_t>{picture});
    EXPECT_TRUE(store->syncStatusItems(std::nullopt, 0).value().empty());
}

TEST_F(ClipStoreSyncStatusTest, OnlyAFileClipNamingOneFileHasASizeOnDisk)
{
    const QString one = writeFile(QStringLiteral("one.bin"), 4321);
    const QString two = writeFile(QStringLiteral("two.bin"), 10);
    const QString subfolder = folder.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(subfolder));

    const std::int64_t single = fileClip({one}, kStartTime);
    const std::int64_t pair = fileClip({one, two}, kStartTime + 1);
    const std::int64_t directory = fileClip({subfolder}, kStartTime + 2);
    const std::int64_t missing = fileClip({folder.filePath(QStringLiteral("gone.bin"))}, kStartTime + 3);
    const std::int64_t deleted = fileClip({two}, kStartTime + 4);
    set(deleted, "deleted_at = ?", {kStartTime});
    auto picture = store->ingest(ClipBuilder::data(UTI::png, QByteArray(20, 'p'), ClipKind::image));
    ASSERT_TRUE(picture.has_value());
    // An image whose representations would decode to a path is still no file clip.
    exec("INSERT INTO clip_rep (item_id, uti, inline, byte_size) VALUES (?, ?, ?, 1)",
         {picture->id, UTI::fileURL, sync_status_test::fileURL(one)});

    const auto sizes = store->onDiskFileSizes({single, pair, directory, missing, deleted, picture->id, 9999});
    ASSERT_TRUE(sizes.has_value());
    EXPECT_EQ(*sizes, (std::map<std::int64_t, std::int64_t>{{single, 4321}}));
}

} // namespace tulvo::testing
