#include "StoreFixture.h"

#include "fakes/TestFiles.h"
#include "storage/StoreFileGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tulvo::testing {
namespace pruning_test {

constexpr double kDay = 86400;

class ClipStorePruningTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setOnLocalMutation([this] { ++mutations; });
    }

    // Ordinary clips inserted directly: ingest would be much slower for hundreds of rows.
    ClipStore::ClipID insertClip(const QString& hash, TimePoint createdAt, TimePoint lastUsedAt,
                                 bool snippet = false)
    {
        ClipStore::ClipID id = 0;
        auto done = pool->write<void>([&](db::Connection& c) -> db::Result<void> {
            auto inserted =
                c.execute("INSERT INTO clip_item (kind, preview, content_hash, byte_size, is_snippet, "
                          "created_at, updated_at, last_used_at) VALUES ('text', 'p', ?, 1, ?, ?, ?, ?)",
                          {hash, std::int64_t{snippet ? 1 : 0}, createdAt, createdAt, lastUsedAt});
            id = c.lastInsertRowID();
            return inserted;
        });
        EXPECT_TRUE(done.has_value());
        return id;
    }

    bool exists(ClipStore::ClipID id) const
    {
        return scalarInt("SELECT COUNT(*) FROM clip_item WHERE id = ?", {id}) == 1;
    }

    static RetentionPolicy policy(RetentionPolicy::Count count, RetentionPolicy::Age age)
    {
        return {count, age, RetentionPolicy::kDefaultAttachmentByteCap};
    }

    QString thumb(const QString& name) const { return QDir(thumbsPath()).filePath(name); }
    QString synced(const QString& name) const
    {
        return folder.filePath(QStringLiteral("SyncedFiles/") + name);
    }

    std::atomic<int> mutations{0};
};

// --- pruneHistory ---

TEST_F(ClipStorePruningTest, KeepingEverythingDoesNothing)
{
    insertClip(QStringLiteral("h"), kStartTime - 1000 * kDay, kStartTime - 1000 * kDay);

    ASSERT_TRUE(store->pruneHistory(RetentionPolicy::standard()));

    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 1);
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStorePruningTest, CountCapKeepsTheMostRecentlyUsedOrdinaryClips)
{
    std::vector<ClipStore::ClipID> ordinary;
    for (int i = 0; i < 150; ++i) {
        // Last use runs backwards against the id, so last use (not the id) must decide.
        ordinary.push_back(insertClip(QStringLiteral("o%1").arg(i), kStartTime, kStartTime - i));
    }
    std::vector<ClipStore::ClipID> snippets;
    for (int i = 0; i < 30; ++i)
        snippets.push_back(insertClip(QStringLiteral("s%1").arg(i), 0, 0, true));
    const ClipStore::ClipID filed = insertClip(QStringLiteral("filed"), 0, 0);
    exec("UPDATE clip_item SET manual_category_id = 'work' WHERE id = ?", {filed});
    const ClipStore::ClipID deleted = insertClip(QStringLiteral("deleted"), 0, 0);
    exec("UPDATE clip_item SET deleted_at = 1 WHERE id = ?", {deleted});

    ASSERT_TRUE(store->pruneHistory(policy(RetentionPolicy::Count::n100, RetentionPolicy::Age::forever)));

    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(exists(ordinary[static_cast<std::size_t>(i)]), i < 100) << i;
    for (const auto id : snippets)
        EXPECT_TRUE(exists(id));
    EXPECT_TRUE(exists(filed));
    EXPECT_TRUE(exists(deleted));
    EXPECT_EQ(mutations, 1);
}

TEST_F(ClipStorePruningTest, EqualLastUseAtTheBoundaryDropsTheSmallerId)
{
    const ClipStore::ClipID smaller = insertClip(QStringLiteral("tie-1"), kStartTime, kStartTime - 500);
    const ClipStore::ClipID larger = insertClip(QStringLiteral("tie-2"), kStartTime, kStartTime - 500);
    for (int i = 0; i < 99; ++i)
        insertClip(QStringLiteral("n%1").arg(i), kStartTime, kStartTime - i);

    ASSERT_TRUE(store->pruneHistory(policy(RetentionPolicy::Count::n100, RetentionPolicy::Age::forever)));

    EXPECT_FALSE(exists(smaller));
    EXPECT_TRUE(exists(larger));
}

TEST_F(ClipStorePruningTest, AgeCapTestsCreationNotLastUse)
{
    const ClipStore::ClipID oldButUsed =
        insertClip(QStringLiteral("old"), kStartTime - 40 * kDay, kStartTime);
    const ClipStore::ClipID young =
        insertClip(QStringLiteral("young"), kStartTime - 29 * kDay, kStartTime - 29 * kDay);
    const ClipStore::ClipID oldSnippet =
        insertClip(QStringLiteral("snippet"), kStartTime - 40 * kDay, 0, true);
    const ClipStore::ClipID oldDeleted = insertClip(QStringLiteral("deleted"), kStartTime - 40 * kDay, 0);
    exec("UPDATE clip_item SET deleted_at = 1 WHERE id = ?", {oldDeleted});

    ASSERT_TRUE(store->pruneHistory(policy(RetentionPolicy::Count::unlimited, RetentionPolicy::Age::d30)));

    EXPECT_FALSE(exists(oldButUsed));
    EXPECT_TRUE(exists(young));
    EXPECT_TRUE(exists(oldSnippet));
    EXPECT_TRUE(exists(oldDeleted));
}

TEST_F(ClipStorePruningTest, CountCapCountsWhatTheAgeCapLeft)
{
    std::vector<ClipStore::ClipID> recent;
    for (int i = 0; i < 100; ++i) {
        recent.push_back(insertClip(QStringLiteral("r%1").arg(i), kStartTime - kDay, kStartTime - i));
    }
    // Most recently used, yet too old: the age cap takes it, so none of the others goes for the count.
    const ClipStore::ClipID old = insertClip(QStringLiteral("old"), kStartTime - 10 * kDay, kStartTime + 1);

    ASSERT_TRUE(store->pruneHistory(policy(RetentionPolicy::Count::n100, RetentionPolicy::Age::d7)));

    EXPECT_FALSE(exists(old));
    for (const auto id : recent)
        EXPECT_TRUE(exists(id));
}

TEST_F(ClipStorePruningTest, PrunedClipsQueueTheirCloudRecordsOnce)
{
    const ClipStore::ClipID byAge = insertClip(QStringLiteral("aged"), kStartTime - 100 * kDay, kStartTime);
    const ClipStore::ClipID local = insertClip(QStringLiteral("local"), kStartTime - 100 * kDay, kStartTime);
    std::vector<ClipStore::ClipID> recent;
    for (int i = 0; i < 101; ++i)
        recent.push_back(insertClip(QStringLiteral("r%1").arg(i), kStartTime, kStartTime - i));
    exec("UPDATE clip_item SET sync_uuid = 'uuid-aged' WHERE id = ?", {byAge});
    exec("UPDATE clip_item SET sync_uuid = 'uuid-counted' WHERE id = ?", {recent.back()});
    exec("INSERT INTO sync_pending_delete (record_name) VALUES ('uuid-aged')");

    ASSERT_TRUE(store->pruneHistory(policy(RetentionPolicy::Count::n100, RetentionPolicy::Age::d90)));

    EXPECT_FALSE(exists(byAge));
    EXPECT_FALSE(exists(local));
    EXPECT_FALSE(exists(recent.back()));
    QStringList queued;
    for (const db::Row& row : rows("SELECT record_name FROM sync_pending_delete ORDER BY record_name")) {
        queued << row.text(0);
    }
    EXPECT_EQ(queued, (QStringList{QStringLiteral("uuid-aged"), QStringLiteral("uuid-counted")}));
}

TEST_F(ClipStorePruningTest, PruningLeavesFilesToTheNextReclaim)
{
    auto stored = store->ingest(ClipBuilder::text(QStringLiteral("old"))
                                    .thumbnail(QByteArray("png"))
                                    .capturedAt(kStartTime - 2 * kDay));
    ASSERT_TRUE(stored && stored->thumbPath);

    ASSERT_TRUE(store->pruneHistory(policy(RetentionPolicy::Count::unlimited, RetentionPolicy::Age::d1)));
    EXPECT_FALSE(exists(stored->id));
    EXPECT_TRUE(QFileInfo::exists(*stored->thumbPath));

    auto reclaimed = store->reclaimOrphans();
    ASSERT_TRUE(reclaimed);
    EXPECT_EQ(*reclaimed, 1);
    EXPECT_FALSE(QFileInfo::exists(*stored->thumbPath));
}

// --- reclaimOrphans ---

TEST_F(ClipStorePruningTest, ReclaimDeletesUnreferencedFilesAndKeepsEveryRowsFiles)
{
    const QByteArray large(40'000, 'a');
    auto live = store->ingest(ClipBuilder::data(QStringLiteral("public.png"), large, ClipKind::image)
                                  .thumbnail(QByteArray("live png"))
                                  .capturedAt(kStartTime));
    ASSERT_TRUE(live);
    auto softDeleted = store->ingest(ClipBuilder::data(QStringLiteral("public.png"), QByteArray(40'000, 'b'))
                                         .thumbnail(QByteArray("deleted png"))
                                         .capturedAt(kStartTime));
    ASSERT_TRUE(softDeleted);
    ASSERT_TRUE(store->softDelete({softDeleted->id}));
    const QString orphanHash = AttachmentStore::hash(QByteArray("orphan"));
    ASSERT_TRUE(attachments->put(QByteArray("orphan"), orphanHash));

    writeFile(thumb(QStringLiteral("orphan.png")), "x");
    writeFile(thumb(QStringLiteral(".hidden")), "x");
    writeFile(thumb(QStringLiteral("stray folder/inside.png")), "x");
    writeFile(synced(live->contentHash + QStringLiteral("/file.txt")), "x");
    writeFile(synced(softDeleted->contentHash + QStringLiteral("/file.txt")), "x");
    writeFile(synced(QStringLiteral("gone-hash/file.txt")), "x");
    writeFile(synced(QStringLiteral("loose-file")), "x");
    writeFile(synced(QStringLiteral(".DS_Store")), "x");
    mutations = 0;

    auto reclaimed = store->reclaimOrphans();

    ASSERT_TRUE(reclaimed);
    // One attachment, two thumbnail entries, two synced entries.
    EXPECT_EQ(*reclaimed, 5);
    EXPECT_TRUE(QFileInfo::exists(*live->thumbPath));
    EXPECT_TRUE(QFileInfo::exists(*softDeleted->thumbPath));
    EXPECT_FALSE(QFileInfo::exists(thumb(QStringLiteral("orphan.png"))));
    EXPECT_FALSE(QFileInfo::exists(thumb(QStringLiteral("stray folder"))));
    EXPECT_TRUE(QFileInfo::exists(thumb(QStringLiteral(".hidden"))));
    EXPECT_TRUE(QFileInfo::exists(synced(live->contentHash + QStringLiteral("/file.txt"))));
    EXPECT_TRUE(QFileInfo::exists(synced(softDeleted->contentHash + QStringLiteral("/file.txt"))));
    EXPECT_FALSE(QFileInfo::exists(synced(QStringLiteral("gone-hash"))));
    EXPECT_FALSE(QFileInfo::exists(synced(QStringLiteral("loose-file"))));
    EXPECT_TRUE(QFileInfo::exists(synced(QStringLiteral(".DS_Store"))));
    for (const auto id : {live->id, softDeleted->id}) {
        auto reps = store->representations(id);
        ASSERT_TRUE(reps) << reps.error().description().toStdString();
        EXPECT_EQ(reps->size(), 1u);
    }
    // The reclaim changes no row.
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStorePruningTest, ReclaimWithoutAttachmentStoreSweepsOnlyItsFolders)
{
    const QString orphanHash = AttachmentStore::hash(QByteArray("orphan"));
    auto orphan = attachments->put(QByteArray("orphan"), orphanHash);
    ASSERT_TRUE(orphan);
    writeFile(thumb(QStringLiteral("orphan.png")), "x");
    auto bare = makeStore(nullptr);

    auto reclaimed = bare->reclaimOrphans();

    ASSERT_TRUE(reclaimed);
    EXPECT_EQ(*reclaimed, 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(attachmentsPath()).filePath(*orphan)));
    // No "SyncedFiles" folder at all is no error.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("SyncedFiles"))));
}

TEST_F(ClipStorePruningTest, ReclaimKeepsAThumbnailReferencedThroughAnotherPath)
{
    auto stored = store->ingest(ClipBuilder::text(QStringLiteral("t")).thumbnail(QByteArray("png")));
    ASSERT_TRUE(stored && stored->thumbPath);
    // The same folder reached through a detour.
    const QString detour =
        QDir(thumbsPath()).filePath(QStringLiteral("../thumbs/") + QFileInfo(*stored->thumbPath).fileName());
    exec("UPDATE clip_item SET thumb_path = ? WHERE id = ?", {detour, stored->id});

    auto reclaimed = store->reclaimOrphans();

    ASSERT_TRUE(reclaimed);
    EXPECT_EQ(*reclaimed, 0);
    EXPECT_TRUE(QFileInfo::exists(*stored->thumbPath));
}

TEST_F(ClipStorePruningTest, ReclaimRemovesALinkButNotWhatItPointsTo)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    writeFile(outside.filePath(QStringLiteral("precious.txt")), "x");
    QDir().mkpath(thumbsPath());
    ASSERT_TRUE(QFile::link(outside.path(), thumb(QStringLiteral("link"))));

    auto reclaimed = store->reclaimOrphans();

    ASSERT_TRUE(reclaimed);
    EXPECT_EQ(*reclaimed, 1);
    EXPECT_FALSE(QFileInfo(thumb(QStringLiteral("link"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("precious.txt"))));
}

TEST_F(ClipStorePruningTest, ReclaimFailsWhenTheReferencesCannotBeRead)
{
    writeFile(thumb(QStringLiteral("orphan.png")), "x");
    exec("ALTER TABLE clip_rep RENAME TO clip_rep_moved");

    auto reclaimed = store->reclaimOrphans();

    ASSERT_FALSE(reclaimed);
    EXPECT_TRUE(QFileInfo::exists(thumb(QStringLiteral("orphan.png"))));
}

TEST_F(ClipStorePruningTest, ReclaimWaitsForFilesOfRowsNotCommittedYet)
{
    // An operation has written a thumbnail for a row it has not committed.
    auto inFlight = storefiles::holdUncommittedFiles();
    writeFile(thumb(QStringLiteral("pending.png")), "x");

    auto reclaim = std::async(std::launch::async, [&] { return store->reclaimOrphans(); });
    EXPECT_EQ(reclaim.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_TRUE(QFileInfo::exists(thumb(QStringLiteral("pending.png"))));

    // The row commits and the operation lets go.
    exec("INSERT INTO clip_item (kind, preview, content_hash, thumb_path, byte_size, created_at, updated_at, "
         "last_used_at) VALUES ('image', 'p', 'pending', ?, 1, 0, 0, 0)",
         {thumb(QStringLiteral("pending.png"))});
    inFlight.unlock();

    auto reclaimed = reclaim.get();
    ASSERT_TRUE(reclaimed);
    EXPECT_EQ(*reclaimed, 0);
    EXPECT_TRUE(QFileInfo::exists(thumb(QStringLiteral("pending.png"))));
}

} // namespace pruning_test
} // namespace tulvo::testing
