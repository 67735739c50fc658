#include "SyncOriginalsFixture.h"

#include "storage/FileArchive.h"
#include "storage/PrivateTempDir.h"

#include <archive.h>
#include <archive_entry.h>

#include <QTemporaryDir>

#include <string>

namespace tulvo::testing {
namespace sync_downloads_test {

// One entry of a hand-made archive.
struct Entry {
    std::string path;
    unsigned type = AE_IFREG;
    QByteArray data;
    std::string symlink;
    std::string hardlink;
};

Entry file(std::string path, QByteArray data)
{
    return {std::move(path), AE_IFREG, std::move(data), {}, {}};
}

// Writes an archive in the format FileArchive reads, with whatever entries a sender chose.
QByteArray archiveOf(const std::vector<Entry>& entries)
{
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("made.aar"));
    struct archive* writer = archive_write_new();
    archive_write_set_format_pax(writer);
    archive_write_add_filter_zstd(writer);
    EXPECT_EQ(archive_write_open_filename(writer, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Entry& wanted : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, wanted.path.c_str());
        archive_entry_set_filetype(entry, wanted.type);
        archive_entry_set_perm(entry, 0644);
        if (!wanted.symlink.empty()) archive_entry_set_symlink(entry, wanted.symlink.c_str());
        if (!wanted.hardlink.empty()) archive_entry_set_hardlink(entry, wanted.hardlink.c_str());
        archive_entry_set_size(entry, wanted.data.size());
        EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
        if (!wanted.data.isEmpty()) archive_write_data(writer, wanted.data.constData(), wanted.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    QFile made(path);
    EXPECT_TRUE(made.open(QIODevice::ReadOnly));
    return made.readAll();
}

class ClipStoreSyncDownloadsTest : public SyncOriginalsFixture {
protected:
    // A file clip from another device whose original is in the cloud and not here.
    std::int64_t remoteFileClip(const QString& name, TimePoint at)
    {
        const std::int64_t id = fileClip({QStringLiteral("/elsewhere/") + name}, at);
        exec("DELETE FROM clip_rep WHERE item_id = ?", {id});
        set(id, "sync_uuid = ?, origin_device = 'OTHER', sync_asset_state = 1",
            {QStringLiteral("R%1").arg(id)});
        return id;
    }

    std::int64_t remoteImageClip(const QByteArray& bytes, TimePoint at)
    {
        const std::int64_t id = imageClip({{UTI::png, bytes}}, at);
        exec("DELETE FROM clip_rep WHERE item_id = ?", {id});
        set(id, "sync_uuid = ?, origin_device = 'OTHER', sync_asset_state = 1",
            {QStringLiteral("R%1").arg(id)});
        return id;
    }

    QString clipFolder(std::int64_t id) const
    {
        return QDir(syncedFilesPath()).filePath(textColumn(id, "content_hash").value_or(QString()));
    }

    QStringList entriesOf(const QString& path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name);
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Private temporary folders this store's downloads left behind.
    static QStringList leftoverDownloads()
    {
        auto base = PrivateTempDir::baseDirectory();
        if (!base) return {};
        return QDir(*base).entryList({QStringLiteral("tulvo-download-*")},
                                     QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

TEST_F(ClipStoreSyncDownloadsTest, ADownloadedFileLandsInTheClipsFolderWithItsRepresentation)
{
    const std::int64_t id = remoteFileClip(QStringLiteral("report.pdf"), kStartTime);
    ASSERT_TRUE(store->storeDownloadedFile(id, QStringLiteral("report.pdf"), "pdf bytes"));

    const QString path = QDir(clipFolder(id)).filePath(QStringLiteral("report.pdf"));
    EXPECT_EQ(contents(path), QByteArray("pdf bytes"));
    EXPECT_EQ(representationURLs(id), QStringList{urlOf(path)});
    EXPECT_EQ(scalarInt("SELECT byte_size FROM clip_rep WHERE item_id = ?", {id}),
              urlOf(path).toUtf8().size());
    // The row itself is not changed by a download.
    EXPECT_EQ(intColumn(id, "sync_asset_state"), 1);

    // A clip with content already only gets the file; an earlier file stays beside it.
    ASSERT_TRUE(store->storeDownloadedFile(id, QString(), "unnamed"));
    EXPECT_EQ(contents(QDir(clipFolder(id)).filePath(QStringLiteral("file"))), QByteArray("unnamed"));
    EXPECT_EQ(entriesOf(clipFolder(id)), (QStringList{"file", "report.pdf"}));
    EXPECT_EQ(representationCount(id), 1);
}

TEST_F(ClipStoreSyncDownloadsTest, AFileNameThatIsNoPlainNameIsRefusedAndNothingIsWritten)
{
    const std::int64_t id = remoteFileClip(QStringLiteral("x"), kStartTime);
    const QString outside = writeFile(QStringLiteral("outside/keep.txt"), "mine");
    const QStringList hostile = {
        QStringLiteral("."),
        QStringLiteral(".."),
        QStringLiteral("../outside/keep.txt"),
        QStringLiteral("sub/name.txt"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("..\\..\\evil.txt"),
        QStringLiteral("name") + QChar(u'\0') + QStringLiteral(".txt"),
    };
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        auto stored = store->storeDownloadedFile(id, name, "evil");
        ASSERT_FALSE(stored.has_value());
        ASSERT_NE(stored.error().lowerLayer(), nullptr);
        EXPECT_EQ(stored.error().lowerLayer()->code, EINVAL);
    }
    EXPECT_EQ(contents(outside), QByteArray("mine"));
    EXPECT_TRUE(entriesOf(syncedFilesPath()).isEmpty());
    EXPECT_EQ(representationCount(id), 0);
}

TEST_F(ClipStoreSyncDownloadsTest, AContentHashThatIsNoPlainNameNeverNamesAFolder)
{
    // A content hash arrives with a record from elsewhere; it names the clip's folder.
    const std::int64_t id = remoteFileClip(QStringLiteral("x"), kStartTime);
    writeFile(QStringLiteral("outside/keep.txt"), "mine");
    set(id, "content_hash = '../outside'");

    for (const auto& stored : {store->storeDownloadedFile(id, QStringLiteral("keep.txt"), "evil"),
                               store->storeDownloadedArchive(id, archiveOf({file("keep.txt", "evil")}))}) {
        ASSERT_FALSE(stored.has_value());
        ASSERT_NE(stored.error().lowerLayer(), nullptr);
        EXPECT_EQ(stored.error().lowerLayer()->code, EINVAL);
    }
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("outside/keep.txt"))), QByteArray("mine"));
    EXPECT_EQ(representationCount(id), 0);
}

TEST_F(ClipStoreSyncDownloadsTest, AClipWithoutARowGetsAFreshFolderAndNoRepresentation)
{
    EXPECT_FALSE(store->storeDownloadedFile(4242, QStringLiteral("a.txt"), "a").has_value());
    const QStringList folders = entriesOf(syncedFilesPath());
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders.front(), folders.front().toUpper());
    EXPECT_EQ(folders.front().size(), 36);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_rep WHERE item_id = 4242"), 0);
    // No row has that name: the sweep removes the folder.
    ASSERT_TRUE(store->reclaimOrphans());
    EXPECT_TRUE(entriesOf(syncedFilesPath()).isEmpty());
}

TEST_F(ClipStoreSyncDownloadsTest, AnArchiveIsUnpackedIntoTheClipsFolderReplacingWhatItHeld)
{
    const std::int64_t id = remoteFileClip(QStringLiteral("2 items"), kStartTime);
    const QByteArray first = archiveOf({file("b.txt", "bee"), file("a/inner.txt", "inner")});
    ASSERT_TRUE(store->storeDownloadedArchive(id, first));

    const QDir clip(clipFolder(id));
    EXPECT_EQ(contents(clip.filePath(QStringLiteral("a/inner.txt"))), QByteArray("inner"));
    EXPECT_EQ(representationURLs(id), (QStringList{urlOf(clip.filePath(QStringLiteral("a"))),
                                                   urlOf(clip.filePath(QStringLiteral("b.txt")))}));
    EXPECT_TRUE(leftoverDownloads().isEmpty());

    // A second download replaces the folder's contents but adds no rows.
    ASSERT_TRUE(store->storeDownloadedArchive(id, archiveOf({file("c.txt", "sea")})));
    EXPECT_EQ(entriesOf(clip.path()), QStringList{"c.txt"});
    EXPECT_EQ(representationCount(id), 2);
}

TEST_F(ClipStoreSyncDownloadsTest, AnEmptyArchiveLeavesAnEmptyFolderAndNoRepresentation)
{
    const std::int64_t id = remoteFileClip(QStringLiteral("none"), kStartTime);
    ASSERT_TRUE(store->storeDownloadedArchive(id, archiveOf({})));
    EXPECT_TRUE(QFileInfo(clipFolder(id)).isDir());
    EXPECT_TRUE(entriesOf(clipFolder(id)).isEmpty());
    EXPECT_EQ(representationCount(id), 0);
}

TEST_F(ClipStoreSyncDownloadsTest, AHostileArchiveIsRefusedWithNothingWrittenOutsideOrLeftInside)
{
    const QString outside = folder.filePath(QStringLiteral("outside"));
    writeFile(QStringLiteral("outside/secret"), "secret");
    const std::string outsidePath = outside.toStdString();
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {"absolute path", {file("ok.txt", "ok"), file(outsidePath + "/absolute", "x")}},
        {"parent component", {file("ok.txt", "ok"), file("../../../outside/climbed", "x")}},
        {"symbolic link out", {{"link", AE_IFLNK, {}, outsidePath, {}}, file("link/planted", "x")}},
        {"hard link out", {{"hard", AE_IFREG, {}, {}, outsidePath + "/secret"}}},
        {"character device", {{"dev", AE_IFCHR, {}, {}, {}}}},
        {"fifo", {{"fifo", AE_IFIFO, {}, {}, {}}}},
    };
    const std::int64_t id = remoteFileClip(QStringLiteral("hostile"), kStartTime);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stored = store->storeDownloadedArchive(id, archiveOf(c.entries));
        ASSERT_FALSE(stored.has_value());
        ASSERT_NE(stored.error().lowerLayer(), nullptr);
        EXPECT_EQ(stored.error().lowerLayer()->message, QStringLiteral("archive extraction failed"));
        EXPECT_EQ(entriesOf(outside), QStringList{"secret"});
        EXPECT_EQ(contents(QDir(outside).filePath(QStringLiteral("secret"))), QByteArray("secret"));
        EXPECT_FALSE(QFileInfo::exists(clipFolder(id)));
        EXPECT_EQ(representationCount(id), 0);
        EXPECT_TRUE(leftoverDownloads().isEmpty());
    }
}

TEST_F(ClipStoreSyncDownloadsTest, ADownloadedImageIsStoredInlineOrAsAnAttachment)
{
    const QByteArray small = filled(100, 's');
    const QByteArray large = filled(ClipStoreSQLite::inlineLimit + 1, 'l');
    const std::int64_t inlineClip = remoteImageClip(small, kStartTime);
    const std::int64_t fileBacked = remoteImageClip(large, kStartTime + 1);

    ASSERT_TRUE(store->storeDownloadedAsset(inlineClip, UTI::png, small));
    ASSERT_TRUE(store->storeDownloadedAsset(fileBacked, UTI::png, large));
    auto inlineReps = store->representations(inlineClip);
    auto fileReps = store->representations(fileBacked);
    ASSERT_TRUE(inlineReps && fileReps);
    EXPECT_EQ(*inlineReps, (std::vector<Representation>{{UTI::png, small}}));
    EXPECT_EQ(*fileReps, (std::vector<Representation>{{UTI::png, large}}));
    EXPECT_TRUE(QFileInfo::exists(attachmentFile(fileBacked, UTI::png)));

    // A second download adds nothing.
    ASSERT_TRUE(store->storeDownloadedAsset(inlineClip, UTI::tiff, small));
    EXPECT_EQ(representationCount(inlineClip), 1);
}

TEST_F(ClipStoreSyncDownloadsTest, PrefetchOffersOnlyLiveRemoteOnlyImagesWithinTheSize)
{
    const std::int64_t older = remoteImageClip(filled(100, 'a'), kStartTime);
    const std::int64_t newer = remoteImageClip(filled(100, 'b'), kStartTime + 1);
    const std::int64_t local = imageClip({{UTI::png, filled(100, 'c')}}, kStartTime + 2);
    set(local, "sync_asset_state = 1");
    const std::int64_t deleted = remoteImageClip(filled(100, 'd'), kStartTime + 3);
    set(deleted, "deleted_at = 1");
    const std::int64_t undecryptable = remoteImageClip(filled(100, 'e'), kStartTime + 4);
    set(undecryptable, "sync_asset_state = 9");
    const std::int64_t big = remoteImageClip(filled(101, 'f'), kStartTime + 5);
    const std::int64_t aFile = remoteFileClip(QStringLiteral("f"), kStartTime + 6);
    set(aFile, "byte_size = 1");

    auto candidates = store->assetPrefetchCandidates(12, 100);
    ASSERT_TRUE(candidates.has_value());
    EXPECT_EQ(*candidates, (std::vector<std::int64_t>{newer, older}));
    EXPECT_EQ(*store->assetPrefetchCandidates(1, 100), std::vector<std::int64_t>{newer});
    EXPECT_EQ(store->assetPrefetchCandidates(12, 101)->front(), big);
}

TEST_F(ClipStoreSyncDownloadsTest, PruningEvictsTheLeastRecentlyUsedOriginalsBeyondTheCap)
{
    const std::int64_t oldest = remoteImageClip(filled(100, 'a'), kStartTime);
    const std::int64_t fileClip = remoteFileClip(QStringLiteral("f"), kStartTime + 1);
    const std::int64_t newest = remoteImageClip(filled(100, 'c'), kStartTime + 2);
    ASSERT_TRUE(store->storeDownloadedAsset(oldest, UTI::png, filled(100, 'a')));
    // The file clip's folder counts its top-level files only: 300 bytes, not the sub-folder's 5000.
    ASSERT_TRUE(store->storeDownloadedArchive(
        fileClip, archiveOf({file("one.bin", filled(300, 'x')), file("sub/deep.bin", filled(5000, 'y'))})));
    ASSERT_TRUE(store->storeDownloadedAsset(newest, UTI::png, filled(100, 'c')));
    // Never pruned: a clip made here, and one whose original is not in the cloud.
    const std::int64_t madeHere = imageClip({{UTI::png, filled(5000, 'h')}}, kStartTime - 10);
    set(madeHere, "sync_asset_state = 1");
    const std::int64_t notUploaded = imageClip({{UTI::png, filled(5000, 'n')}}, kStartTime - 9);
    set(notUploaded, "origin_device = 'OTHER', sync_asset_state = 0");

    ASSERT_TRUE(store->pruneDownloadedAssetCache(500));
    EXPECT_EQ(representationCount(oldest), 1);

    ASSERT_TRUE(store->pruneDownloadedAssetCache(499));
    EXPECT_EQ(representationCount(oldest), 0);
    EXPECT_EQ(representationCount(fileClip), 2);

    ASSERT_TRUE(store->pruneDownloadedAssetCache(100));
    EXPECT_EQ(representationCount(fileClip), 0);
    EXPECT_FALSE(QFileInfo::exists(clipFolder(fileClip)));
    EXPECT_EQ(representationCount(newest), 1);
    EXPECT_EQ(representationCount(madeHere), 1);
    EXPECT_EQ(representationCount(notUploaded), 1);
    // An evicted clip keeps its row as it was and can be fetched again.
    EXPECT_EQ(intColumn(oldest, "sync_asset_state"), 1);
    EXPECT_EQ(*store->assetPrefetchCandidates(12, 1000), (std::vector<std::int64_t>{oldest}));
}

} // namespace sync_downloads_test
} // namespace tulvo::testing
