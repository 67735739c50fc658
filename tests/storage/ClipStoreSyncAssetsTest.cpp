#include "SyncOriginalsFixture.h"

#include "fakes/FakeBookmarkPlatform.h"
#include "storage/FileArchive.h"
#include "storage/FileBookmarkStore.h"

#include <QTemporaryDir>

#include <atomic>

namespace tulvo::testing {
namespace sync_assets_test {

using Upload = ClipSyncStoring::SyncAssetUpload;

// Above the inline limit, so these representations live in the attachment store.
constexpr qsizetype kLarge = 50000;
constexpr qsizetype kMedium = 40000;

class ClipStoreSyncAssetsTest : public SyncOriginalsFixture {
protected:
    void SetUp() override
    {
        SyncOriginalsFixture::SetUp();
        store->setOnLocalMutation([this] { ++mutations; });
    }

    std::vector<Upload> images(int limit, std::int64_t threshold)
    {
        auto uploads = store->pendingAssetUploads(limit, threshold);
        EXPECT_TRUE(uploads.has_value()) << (uploads ? "" : failureText(uploads.error()));
        return uploads ? *uploads : std::vector<Upload>();
    }

    std::vector<Upload> files(int limit, std::int64_t threshold)
    {
        auto uploads = store->pendingFileAssetUploads(limit, threshold);
        EXPECT_TRUE(uploads.has_value()) << (uploads ? "" : failureText(uploads.error()));
        return uploads ? *uploads : std::vector<Upload>();
    }

    std::optional<Upload> manual(std::int64_t id)
    {
        auto upload = store->manualAssetUpload(id);
        EXPECT_TRUE(upload.has_value()) << (upload ? "" : failureText(upload.error()));
        return upload ? *upload : std::nullopt;
    }

    static std::vector<std::int64_t> idsOf(const std::vector<Upload>& uploads)
    {
        std::vector<std::int64_t> ids;
        for (const Upload& upload : uploads)
            ids.push_back(upload.itemID);
        return ids;
    }

    std::atomic<int> mutations{0};
};

TEST_F(ClipStoreSyncAssetsTest, AnImageGoesUpWithItsLargestImageWithinTheThreshold)
{
    const QByteArray tiff = filled(kLarge, 't');
    const QByteArray png = filled(kMedium, 'p');
    const std::int64_t id = imageClip({{UTI::tiff, tiff}, {UTI::png, png}}, kStartTime);
    makeDue(id, QStringLiteral("A1"));

    const std::vector<Upload> within = images(8, kLarge - 1);
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within[0], (Upload{id, QStringLiteral("A1"), keyOf(QStringLiteral("A1")), UTI::png, png,
                                 std::nullopt, false}));
    EXPECT_EQ(images(8, kLarge).at(0).uti, UTI::tiff);
    // Too large for the queue, but the upload on request takes it.
    EXPECT_TRUE(images(8, kMedium - 1).empty());
    ASSERT_TRUE(manual(id).has_value());
    EXPECT_EQ(manual(id)->data, tiff);
    // No byte count is kept for images.
    EXPECT_TRUE(isNull(id, "sync_asset_bytes"));
}

TEST_F(ClipStoreSyncAssetsTest, ARepresentationOfAnotherTypeIsPassedOverForTheClipsNextImage)
{
    const QByteArray png = filled(kMedium, 'p');
    const std::int64_t id = imageClip({{UTI::pdf, filled(kLarge, 'd')}, {UTI::png, png}}, kStartTime);
    makeDue(id, QStringLiteral("A1"));

    const std::vector<Upload> uploads = images(8, kLarge);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].uti, UTI::png);
    EXPECT_EQ(uploads[0].data, png);
}

TEST_F(ClipStoreSyncAssetsTest, OnlyConfirmedLivePendingImagesWithKeysAreQueued)
{
    struct Case {
        const char* what;
        std::string assignments;
    };
    const std::vector<Case> cases = {
        {"record still dirty", "sync_state = 1"},
        {"no record name", "sync_uuid = NULL"},
        {"no key", "sync_asset_key = NULL"},
        {"kept out of sync", "sync_excluded = 1"},
        {"soft-deleted", "deleted_at = 1"},
        {"already uploaded", "sync_asset_state = 1"},
        {"undecryptable here", "sync_asset_state = 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t id = imageClip({{UTI::png, filled(100, 'p')}}, kStartTime);
        makeDue(id, QStringLiteral("A1"));
        ASSERT_EQ(idsOf(images(8, kLarge)), std::vector<std::int64_t>{id});
        set(id, c.assignments);
        EXPECT_TRUE(images(8, kLarge).empty());
        ASSERT_TRUE(store->hardDelete({id}));
        exec("DELETE FROM sync_pending_delete");
    }
}

TEST_F(ClipStoreSyncAssetsTest, TheMostRecentlyUsedImagesGoFirstUpToTheLimit)
{
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back(imageClip({{UTI::png, filled(100 + i, 'p')}}, kStartTime + i));
        makeDue(ids.back(), QStringLiteral("A%1").arg(i));
    }
    EXPECT_EQ(idsOf(images(3, kLarge)), (std::vector<std::int64_t>{ids[3], ids[2], ids[1]}));
    EXPECT_TRUE(images(0, kLarge).empty());
}

TEST_F(ClipStoreSyncAssetsTest, AnUnreadableAttachmentIsLeftOutAndTheQueueGoesOn)
{
    // The most recent clip's only image is gone from the attachment store; the next clip still goes.
    const std::int64_t readable = imageClip({{UTI::png, filled(kLarge, 'r')}}, kStartTime);
    const std::int64_t broken = imageClip({{UTI::png, filled(kLarge, 'b')}}, kStartTime + 1);
    // A clip whose largest image is gone goes up with its next one.
    const QByteArray smaller = filled(kMedium, 's');
    const std::int64_t partly =
        imageClip({{UTI::tiff, filled(kLarge, 'x')}, {UTI::png, smaller}}, kStartTime + 2);
    makeDue(readable, QStringLiteral("R"));
    makeDue(broken, QStringLiteral("B"));
    makeDue(partly, QStringLiteral("P"));
    ASSERT_TRUE(QFile::remove(attachmentFile(broken, UTI::png)));
    ASSERT_TRUE(QFile::remove(attachmentFile(partly, UTI::tiff)));

    const std::vector<Upload> uploads = images(2, kLarge);
    ASSERT_EQ(idsOf(uploads), (std::vector<std::int64_t>{partly, readable}));
    EXPECT_EQ(uploads[0].data, smaller);
    EXPECT_EQ(uploads[1].data, filled(kLarge, 'r'));
    // The clip left out stays pending for a later pass.
    EXPECT_EQ(intColumn(broken, "sync_asset_state"), 0);
}

TEST_F(ClipStoreSyncAssetsTest, AFileGoesUpUpToExactlyTheThresholdWithItsSizeNoted)
{
    const QString path = writeFile(QStringLiteral("files/report.txt"), filled(1000, 'f'));
    const std::int64_t id = fileClip({path}, kStartTime);
    makeDue(id, QStringLiteral("F1"), false);
    set(id, "sync_asset_bytes = 7");

    EXPECT_TRUE(files(4, 999).empty());
    EXPECT_EQ(intColumn(id, "sync_asset_bytes"), 7);
    EXPECT_TRUE(isNull(id, "sync_asset_key"));

    const std::vector<Upload> uploads = files(4, 1000);
    ASSERT_EQ(uploads.size(), 1u);
    const std::optional<QByteArray> key = blobColumn(id, "sync_asset_key");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 32);
    EXPECT_EQ(uploads[0], (Upload{id, QStringLiteral("F1"), *key, UTI::fileURL, filled(1000, 'f'),
                                  QStringLiteral("report.txt"), false}));
    EXPECT_EQ(intColumn(id, "sync_asset_bytes"), 1000);
    // The key stays with the clip.
    EXPECT_EQ(files(4, 1000).at(0).assetKey, *key);
}

TEST_F(ClipStoreSyncAssetsTest, TheFileQueueTakesOnlyClipsNamingOneRegularFile)
{
    const QString a = writeFile(QStringLiteral("files/a.txt"), "a");
    const QString b = writeFile(QStringLiteral("files/b.txt"), "b");
    const QString c = writeFile(QStringLiteral("files/c.mov"), "c");
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("files/folder"))));
    const std::int64_t two = fileClip({a, b}, kStartTime);
    const std::int64_t recording = fileClip({c}, kStartTime + 1, ClipSubkind::recording);
    const std::int64_t directory =
        fileClip({folder.filePath(QStringLiteral("files/folder"))}, kStartTime + 2);
    const std::int64_t missing =
        fileClip({folder.filePath(QStringLiteral("files/gone.txt"))}, kStartTime + 3);
    const std::int64_t dirty = fileClip({a}, kStartTime + 4);
    const std::int64_t single = fileClip({b}, kStartTime + 5);
    for (const std::int64_t id : {two, recording, directory, missing, dirty, single})
        makeDue(id, QStringLiteral("F%1").arg(id));
    set(dirty, "sync_state = 1");

    EXPECT_EQ(idsOf(files(4, 1000)), std::vector<std::int64_t>{single});
}

TEST_F(ClipStoreSyncAssetsTest, AFileReachedThroughABookmarkIsReadWhereTheBookmarkLeadsWithAccessEnded)
{
    auto platform = std::make_shared<FakeBookmarkPlatform>();
    auto bookmarks = std::make_shared<FileBookmarkStore>(pool, clock, platform);
    store = std::make_unique<ClipStoreSQLite>(pool, clock, thumbsPath(), attachments, bookmarks);
    const QString copied = folder.filePath(QStringLiteral("files/old.txt"));
    const QString moved = writeFile(QStringLiteral("files/moved.txt"), "moved");
    const std::int64_t id = fileClip({copied}, kStartTime);
    makeDue(id, QStringLiteral("F1"));
    bookmarks->save({{copied, "fresh:" + moved.toUtf8()}}, kStartTime);

    const std::vector<Upload> uploads = files(4, 1000);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].data, QByteArray("moved"));
    EXPECT_EQ(uploads[0].filename, QStringLiteral("moved.txt"));
    EXPECT_FALSE(platform->starts().empty());
    EXPECT_EQ(platform->starts(), platform->stops());
}

TEST_F(ClipStoreSyncAssetsTest, TheUploadOnRequestPacksSeveralFilesOrAFolderAndSendsAlonePathAsIs)
{
    const QString a = writeFile(QStringLiteral("files/a.txt"), "alpha");
    const QString b = writeFile(QStringLiteral("files/b.txt"), "beta");
    writeFile(QStringLiteral("files/album/one.txt"), "one");
    const QString album = folder.filePath(QStringLiteral("files/album"));
    const QString gone = folder.filePath(QStringLiteral("files/gone.txt"));
    const QString recordingFile = writeFile(QStringLiteral("files/screen.mov"), "movie");

    struct Case {
        const char* what;
        QStringList paths;
        ClipSubkind subkind;
        QString filename;
        bool isArchive;
        QStringList archived; // top-level names unpacked from an archive
        QByteArray data;      // the bytes of a single file
    };
    const std::vector<Case> cases = {
        {"two files", {a, b}, ClipSubkind::none, QStringLiteral("2 items"), true, {"a.txt", "b.txt"}, {}},
        {"one of two gone", {a, gone}, ClipSubkind::none, QStringLiteral("a.txt"), false, {}, "alpha"},
        {"a folder", {album}, ClipSubkind::none, QStringLiteral("album"), true, {"album"}, {}},
        {"a recording",
         {recordingFile},
         ClipSubkind::recording,
         QStringLiteral("screen.mov"),
         false,
         {},
         "movie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t id = fileClip(c.paths, kStartTime, c.subkind);
        makeDue(id, QStringLiteral("F1"));
        const std::optional<Upload> upload = manual(id);
        ASSERT_TRUE(upload.has_value());
        EXPECT_EQ(upload->uti, UTI::fileURL);
        EXPECT_EQ(upload->filename, c.filename);
        EXPECT_EQ(upload->isArchive, c.isArchive);
        EXPECT_EQ(intColumn(id, "sync_asset_bytes"), upload->data.size());
        if (c.isArchive) {
            QTemporaryDir unpacked;
            const QString archivePath = unpacked.filePath(QStringLiteral("in.aar"));
            QFile file(archivePath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(upload->data);
            file.close();
            const QString out = unpacked.filePath(QStringLiteral("out"));
            ASSERT_TRUE(FileArchive::extract(archivePath, out));
            EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), c.archived);
        } else {
            EXPECT_EQ(upload->data, c.data);
        }
        ASSERT_TRUE(store->hardDelete({id}));
        exec("DELETE FROM sync_pending_delete");
    }
}

TEST_F(ClipStoreSyncAssetsTest, TheUploadOnRequestGivesNothingForClipsThatCannotGoUp)
{
    const QString path = writeFile(QStringLiteral("files/a.txt"), "a");
    struct Case {
        const char* what;
        std::string assignments;
    };
    const std::vector<Case> cases = {
        {"already uploaded", "sync_asset_state = 1"}, {"undecryptable", "sync_asset_state = 9"},
        {"soft-deleted", "deleted_at = 1"},           {"kept out of sync", "sync_excluded = 1"},
        {"no record name", "sync_uuid = NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t id = fileClip({path}, kStartTime);
        makeDue(id, QStringLiteral("F1"));
        set(id, c.assignments);
        EXPECT_FALSE(manual(id).has_value());
        ASSERT_TRUE(store->hardDelete({id}));
        exec("DELETE FROM sync_pending_delete");
    }
    EXPECT_FALSE(manual(12345).has_value());
}

TEST_F(ClipStoreSyncAssetsTest, TheUploadOnRequestKeepsTheKeyItMadeEvenWithNothingToUpload)
{
    const std::int64_t text = ingestText(QStringLiteral("plain"), kStartTime).id;
    makeDue(text, QStringLiteral("T1"), false);
    const std::int64_t missing =
        fileClip({folder.filePath(QStringLiteral("files/none.txt"))}, kStartTime + 1);
    makeDue(missing, QStringLiteral("F1"), false);

    for (const std::int64_t id : {text, missing}) {
        EXPECT_FALSE(manual(id).has_value());
        ASSERT_TRUE(blobColumn(id, "sync_asset_key").has_value());
        EXPECT_EQ(blobColumn(id, "sync_asset_key")->size(), 32);
    }
}

TEST_F(ClipStoreSyncAssetsTest, AnUnreadableImageFailsTheUploadOnRequest)
{
    const std::int64_t id = imageClip({{UTI::png, filled(kLarge, 'p')}}, kStartTime);
    makeDue(id, QStringLiteral("A1"));
    ASSERT_TRUE(QFile::remove(attachmentFile(id, UTI::png)));
    EXPECT_FALSE(store->manualAssetUpload(id).has_value());
}

TEST_F(ClipStoreSyncAssetsTest, MarkingUploadedSendsTheRecordAgainAndTellsTheEngine)
{
    const std::int64_t id = imageClip({{UTI::png, filled(100, 'p')}}, kStartTime);
    makeDue(id, QStringLiteral("A1"));
    set(id, "field_clocks = ?", {QStringLiteral("{\"c\":5}")});
    mutations = 0;

    ASSERT_TRUE(store->markAssetsUploaded({}));
    EXPECT_EQ(mutations, 0);

    ASSERT_TRUE(store->markAssetsUploaded({id}));
    EXPECT_EQ(mutations, 1);
    EXPECT_EQ(intColumn(id, "sync_asset_state"), 1);
    EXPECT_EQ(intColumn(id, "sync_state"), 1);
    EXPECT_EQ(textColumn(id, "field_clocks"), QStringLiteral("{\"c\":5}"));

    set(id, "sync_asset_state = 0, sync_state = 0");
    refuse("UPDATE", "clip_item");
    EXPECT_FALSE(store->markAssetsUploaded({id}));
    EXPECT_EQ(mutations, 1);
    EXPECT_EQ(intColumn(id, "sync_asset_state"), 0);
}

TEST_F(ClipStoreSyncAssetsTest, UndecryptableAndBackMoveOnlyTheAssetState)
{
    struct Case {
        int before;
        int afterRestore;
    };
    // Restoring moves only 9 back to 1.
    const std::vector<Case> cases = {{0, 0}, {1, 1}, {9, 1}};
    const std::int64_t id = imageClip({{UTI::png, filled(100, 'p')}}, kStartTime);
    makeDue(id, QStringLiteral("A1"));
    mutations = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        set(id, "sync_asset_state = ?", {std::int64_t{c.before}});
        store->restoreAssetAvailable(id);
        EXPECT_EQ(intColumn(id, "sync_asset_state"), c.afterRestore);
        store->markAssetUndecryptable(id);
        EXPECT_EQ(intColumn(id, "sync_asset_state"), 9);
        EXPECT_EQ(intColumn(id, "sync_state"), 0);
    }
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStoreSyncAssetsTest, TheHandleTellsWhatADownloadNeeds)
{
    const std::int64_t id = imageClip({{UTI::png, filled(100, 'p')}}, kStartTime);
    auto none = store->assetHandle(id);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value()); // no record name yet

    makeDue(id, QStringLiteral("A1"));
    set(id, "sync_asset_state = 9, deleted_at = 5");
    auto handle = store->assetHandle(id);
    ASSERT_TRUE(handle.has_value());
    EXPECT_EQ(*handle, (ClipSyncStoring::SyncAssetHandle{QStringLiteral("A1"), keyOf(QStringLiteral("A1")), 9,
                                                         true, QStringLiteral("image")}));

    exec("DELETE FROM clip_rep WHERE item_id = ?", {id});
    EXPECT_FALSE(store->assetHandle(id)->value().hasLocalContent);
    set(id, "sync_asset_key = NULL");
    EXPECT_FALSE(store->assetHandle(id)->has_value());
    EXPECT_FALSE(store->assetHandle(9999)->has_value());
}

} // namespace sync_assets_test
} // namespace tulvo::testing
