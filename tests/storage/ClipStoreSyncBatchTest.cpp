#include "ClipStoreSyncFixture.h"

#include "syncdata/SyncContentPolicy.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace sync_batch_test {

const QString kDevice = QStringLiteral("DEVICE-ME");

QByteArray bytesOf(std::int64_t size, char fill)
{
    return QByteArray(static_cast<qsizetype>(size), fill);
}

std::vector<std::int64_t> repSizes(const SyncItemSnapshot& snapshot)
{
    std::vector<std::int64_t> sizes;
    for (const SyncRep& rep : snapshot.reps)
        sizes.push_back(rep.data.size());
    return sizes;
}

} // namespace sync_batch_test

class ClipStoreSyncBatchTest : public ClipStoreSyncFixture {
protected:
    std::vector<SyncItemSnapshot> batch(int limit = 400)
    {
        auto taken = store->pendingSyncBatch(limit, sync_batch_test::kDevice);
        EXPECT_TRUE(taken.has_value()) << (taken ? "" : failureText(taken.error()));
        return taken ? *taken : std::vector<SyncItemSnapshot>{};
    }

    // A dirty text clip whose representations have the given sizes (each filled with its own letter),
    // stored inline or as attachments by size as any copy is.
    std::int64_t textWithReps(const std::vector<std::int64_t>& sizes, TimePoint at)
    {
        auto builder =
            ClipBuilder::text(QStringLiteral("t") + QString::number(at, 'f', 3)).noRepresentations();
        char fill = 'a';
        for (const std::int64_t size : sizes) {
            builder.representation(QStringLiteral("public.rep-%1").arg(QLatin1Char(fill)),
                                   sync_batch_test::bytesOf(size, fill));
            ++fill;
        }
        auto stored = store->ingest(builder.capturedAt(at));
        EXPECT_TRUE(stored.has_value());
        return stored ? stored->id : 0;
    }

    std::int64_t image(TimePoint at, char fill = 'i')
    {
        auto stored = store->ingest(
            ClipBuilder::data(UTI::png, sync_batch_test::bytesOf(64, fill), ClipKind::image).capturedAt(at));
        EXPECT_TRUE(stored.has_value());
        return stored ? stored->id : 0;
    }

    // Writes a thumbnail file of `size` bytes for the clip and records it in the row.
    QString giveThumbnail(std::int64_t id, std::int64_t size)
    {
        QDir().mkpath(thumbsPath());
        const QString path = QDir(thumbsPath()).filePath(QStringLiteral("thumb-%1.png").arg(id));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sync_batch_test::bytesOf(size, 'p'));
        file.close();
        set(id, "thumb_path = ?", {path});
        return path;
    }

    const SyncItemSnapshot* find(const std::vector<SyncItemSnapshot>& snapshots, std::int64_t id) const
    {
        const std::optional<QString> uuid = textColumn(id, "sync_uuid");
        for (const SyncItemSnapshot& snapshot : snapshots) {
            if (uuid && snapshot.syncUUID == *uuid) return &snapshot;
        }
        return nullptr;
    }
};

TEST_F(ClipStoreSyncBatchTest, ASnapshotCarriesEveryFieldOfItsRow)
{
    auto stored = store->ingest(ClipBuilder::text(QStringLiteral("hello"))
                                    .source(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"))
                                    .capturedAt(kStartTime));
    ASSERT_TRUE(stored.has_value());
    const std::int64_t id = stored->id;
    const QByteArray key(32, '\x05');
    const SyncClocks clocks{kStartTime + 1, kStartTime + 2.5, std::nullopt};
    set(id,
        "sync_uuid = 'U-1', is_snippet = 1, snippet_order = 3, custom_title = 'Title', "
        "manual_category_id = 'cat', snippet_folder_id = 'folder', snippet_abbreviation = 'hi', "
        "snippet_expansion_enabled = 1, ocr_text = 'ocr', ocr_status = 2, created_at = ?, updated_at = ?, "
        "last_used_at = ?, origin_device = 'DEVICE-OTHER', field_clocks = ?, sync_asset_key = ?, "
        "sync_asset_state = 1, sync_asset_bytes = 77",
        {kStartTime - 10.25, kStartTime + 3.125, kStartTime + 4.5, *clocks.encoded(), key});

    SyncItemSnapshot expected;
    expected.syncUUID = QStringLiteral("U-1");
    expected.kind = QStringLiteral("text");
    expected.subkind = textColumn(id, "subkind");
    expected.sourceBundle = QStringLiteral("org.example.Editor");
    expected.sourceName = QStringLiteral("Editor");
    expected.preview = QStringLiteral("hello");
    expected.plainText = QStringLiteral("hello");
    expected.contentHash = ContentHash::text(QStringLiteral("hello"));
    expected.byteSize = 5;
    expected.isSnippet = true;
    expected.snippetOrder = 3;
    expected.customTitle = QStringLiteral("Title");
    expected.manualCategoryID = QStringLiteral("cat");
    expected.snippetFolderID = QStringLiteral("folder");
    expected.snippetAbbreviation = QStringLiteral("hi");
    expected.snippetExpansionEnabled = true;
    expected.ocrText = QStringLiteral("ocr");
    expected.ocrStatus = 2;
    expected.createdAt = kStartTime - 10.25;
    expected.updatedAt = kStartTime + 3.125;
    expected.lastUsedAt = kStartTime + 4.5;
    expected.originDevice = QStringLiteral("DEVICE-OTHER");
    expected.clocks = clocks;
    expected.reps = {SyncRep{UTI::plainText, QByteArray("hello"), false}};
    expected.contentComplete = true;
    expected.assetKey = key;
    expected.assetState = 1;
    expected.assetByteSize = 77;

    countMutationsFromNow();
    EXPECT_EQ(batch(), std::vector<SyncItemSnapshot>{expected});
    // Taking a batch changes no state and calls nothing.
    EXPECT_EQ(intColumn(id, "sync_state"), 1);
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStoreSyncBatchTest, AClipGetsItsRecordNameOnceAndKeepsIt)
{
    const std::int64_t id = ingestText(QStringLiteral("first"), kStartTime).id;
    ASSERT_TRUE(isNull(id, "sync_uuid"));

    const auto first = batch();
    ASSERT_EQ(first.size(), 1u);
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(form.match(first[0].syncUUID).hasMatch()) << first[0].syncUUID.toStdString();
    EXPECT_EQ(textColumn(id, "sync_uuid"), first[0].syncUUID);

    const auto second = batch();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].syncUUID, first[0].syncUUID);
}

TEST_F(ClipStoreSyncBatchTest, OnlyLiveImagesWithoutAKeyAreGivenOne)
{
    const std::int64_t liveImage = image(kStartTime, 'a');
    const std::int64_t deletedImage = image(kStartTime + 1, 'b');
    set(deletedImage, "deleted_at = ?", {kStartTime + 2});
    const std::int64_t text = ingestText(QStringLiteral("text"), kStartTime + 3).id;
    const std::int64_t keyedImage = image(kStartTime + 4, 'c');
    const QByteArray existing(32, '\x01');
    set(keyedImage, "sync_asset_key = ?", {existing});

    const auto snapshots = batch();
    ASSERT_EQ(snapshots.size(), 4u);

    const auto stored = [&](std::int64_t id) -> std::optional<QByteArray> {
        auto value = scalar("SELECT sync_asset_key FROM clip_item WHERE id = ?", {id});
        if (!value) return std::nullopt;
        return std::get<QByteArray>(*value);
    };
    ASSERT_TRUE(stored(liveImage).has_value());
    EXPECT_EQ(stored(liveImage)->size(), 32);
    EXPECT_EQ(find(snapshots, liveImage)->assetKey, stored(liveImage));
    EXPECT_EQ(stored(deletedImage), std::nullopt);
    EXPECT_EQ(find(snapshots, deletedImage)->assetKey, std::nullopt);
    EXPECT_EQ(stored(text), std::nullopt);
    EXPECT_EQ(stored(keyedImage), existing);
    EXPECT_EQ(find(snapshots, keyedImage)->assetKey, existing);
    // Images travel as assets: nothing inline.
    EXPECT_TRUE(find(snapshots, liveImage)->reps.empty());
    EXPECT_FALSE(find(snapshots, liveImage)->contentComplete);
}

TEST_F(ClipStoreSyncBatchTest, RepresentationsTravelSmallestFirstWithinTheBudget)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> sizes;
        std::vector<std::int64_t> carried;
        bool complete;
    };
    const std::int64_t budget = SyncContentPolicy::repsBudgetBytes;
    const std::vector<Case> cases{
        {"the largest does not fit", {500000, 100, 200000}, {100, 200000}, false},
        {"the last one fills the budget exactly", {100, budget - 100}, {100, budget - 100}, true},
        {"one byte over", {101, budget - 100}, {101}, false},
        {"every one fits", {10, 20, 30}, {10, 20, 30}, true},
        {"none fits", {budget + 1}, {}, false},
    };
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < cases.size(); ++i)
        ids.push_back(textWithReps(cases[i].sizes, kStartTime + static_cast<double>(i)));

    const auto snapshots = batch();
    ASSERT_EQ(snapshots.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const SyncItemSnapshot* snapshot = find(snapshots, ids[i]);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(sync_batch_test::repSizes(*snapshot), cases[i].carried);
        EXPECT_EQ(snapshot->contentComplete, cases[i].complete);
        for (const SyncRep& rep : snapshot->reps)
            EXPECT_FALSE(rep.isCanonical);
    }
}

TEST_F(ClipStoreSyncBatchTest, AnUnreadableAttachmentLeavesOnlyThatRepresentationOut)
{
    // 40,000 and 50,000 bytes are kept as attachment files; 10 bytes inline.
    const std::int64_t damaged = textWithReps({10, 40000, 50000}, kStartTime);
    const std::int64_t intact = textWithReps({20, 60000}, kStartTime + 1);
    const auto path =
        scalarText("SELECT file_path FROM clip_rep WHERE item_id = ? AND byte_size = 40000", {damaged});
    ASSERT_TRUE(path.has_value());
    ASSERT_TRUE(QFile::remove(QDir(attachmentsPath()).filePath(*path)));

    const auto snapshots = batch();
    ASSERT_EQ(snapshots.size(), 2u);
    const SyncItemSnapshot* withHole = find(snapshots, damaged);
    ASSERT_NE(withHole, nullptr);
    EXPECT_EQ(sync_batch_test::repSizes(*withHole), (std::vector<std::int64_t>{10, 50000}));
    EXPECT_EQ(withHole->reps[1].data, sync_batch_test::bytesOf(50000, 'c'));
    EXPECT_FALSE(withHole->contentComplete);
    const SyncItemSnapshot* whole = find(snapshots, intact);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(sync_batch_test::repSizes(*whole), (std::vector<std::int64_t>{20, 60000}));
    EXPECT_TRUE(whole->contentComplete);
}

TEST_F(ClipStoreSyncBatchTest, WithoutAnAttachmentStoreFileRepresentationsAreLeftOut)
{
    const std::int64_t id = textWithReps({10, 40000}, kStartTime);
    auto bare = makeStore(nullptr);
    auto snapshots = bare->pendingSyncBatch(10, sync_batch_test::kDevice);
    ASSERT_TRUE(snapshots.has_value());
    ASSERT_EQ(snapshots->size(), 1u);
    EXPECT_EQ(sync_batch_test::repSizes(snapshots->front()), std::vector<std::int64_t>{10});
    EXPECT_FALSE(snapshots->front().contentComplete);
    EXPECT_EQ(textColumn(id, "sync_uuid"), snapshots->front().syncUUID);
}

TEST_F(ClipStoreSyncBatchTest, ThumbnailsTravelUpToTheirBudget)
{
    const std::int64_t small = image(kStartTime, 'a');
    giveThumbnail(small, 1000);
    const std::int64_t atBudget = image(kStartTime + 1, 'b');
    giveThumbnail(atBudget, SyncContentPolicy::thumbBudgetBytes);
    const std::int64_t tooLarge = image(kStartTime + 2, 'c');
    giveThumbnail(tooLarge, SyncContentPolicy::thumbBudgetBytes + 1);
    const std::int64_t missing = image(kStartTime + 3, 'd');
    ASSERT_TRUE(QFile::remove(giveThumbnail(missing, 10)));
    const std::int64_t deleted = image(kStartTime + 4, 'e');
    giveThumbnail(deleted, 10);
    set(deleted, "deleted_at = ?", {kStartTime + 5});

    const auto snapshots = batch();
    ASSERT_EQ(snapshots.size(), 5u);
    EXPECT_EQ(find(snapshots, small)->thumbPNG, sync_batch_test::bytesOf(1000, 'p'));
    EXPECT_EQ(find(snapshots, atBudget)->thumbPNG->size(), SyncContentPolicy::thumbBudgetBytes);
    EXPECT_EQ(find(snapshots, tooLarge)->thumbPNG, std::nullopt);
    EXPECT_EQ(find(snapshots, missing)->thumbPNG, std::nullopt);
    EXPECT_EQ(find(snapshots, deleted)->thumbPNG, std::nullopt);
}

TEST_F(ClipStoreSyncBatchTest, ATombstoneCarriesItsDeletionAndNoContent)
{
    const std::int64_t id = textWithReps({10, 20}, kStartTime);
    ASSERT_TRUE(store->softDelete({id}).has_value());

    const auto snapshots = batch();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].deletedAt, kStartTime);
    EXPECT_TRUE(snapshots[0].reps.empty());
    EXPECT_FALSE(snapshots[0].contentComplete);
    EXPECT_EQ(snapshots[0].clocks.lifecycle, kStartTime);
}

TEST_F(ClipStoreSyncBatchTest, AClipMadeHereNamesThisDeviceWhileItsRowKeepsNoOrigin)
{
    const std::int64_t local = ingestText(QStringLiteral("local"), kStartTime).id;
    const std::int64_t remote = ingestText(QStringLiteral("remote"), kStartTime + 1).id;
    set(remote, "origin_device = 'DEVICE-OTHER'");

    const auto snapshots = batch();
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(find(snapshots, local)->originDevice, sync_batch_test::kDevice);
    EXPECT_TRUE(isNull(local, "origin_device"));
    EXPECT_EQ(find(snapshots, remote)->originDevice, QStringLiteral("DEVICE-OTHER"));
}

TEST_F(ClipStoreSyncBatchTest, TheBatchTakesTheMostRecentlyUsedDirtyClipsUpToItsLimit)
{
    const std::int64_t older = ingestText(QStringLiteral("older"), kStartTime).id;
    const std::int64_t tieLow = ingestText(QStringLiteral("tie low"), kStartTime + 5).id;
    const std::int64_t tieHigh = ingestText(QStringLiteral("tie high"), kStartTime + 5).id;
    const std::int64_t newest = ingestText(QStringLiteral("newest"), kStartTime + 9).id;
    const std::int64_t clean = cleanText(QStringLiteral("clean"), kStartTime + 20);
    const std::int64_t excluded = ingestText(QStringLiteral("excluded"), kStartTime + 30).id;
    set(excluded, "sync_excluded = 1");

    EXPECT_TRUE(batch(0).empty());
    EXPECT_TRUE(isNull(newest, "sync_uuid"));

    const auto three = batch(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].syncUUID, textColumn(newest, "sync_uuid"));
    EXPECT_EQ(three[1].syncUUID, textColumn(tieHigh, "sync_uuid"));
    EXPECT_EQ(three[2].syncUUID, textColumn(tieLow, "sync_uuid"));
    // Rows outside the batch get no name yet.
    EXPECT_TRUE(isNull(older, "sync_uuid"));

    EXPECT_EQ(batch().size(), 4u);
    EXPECT_TRUE(isNull(clean, "sync_uuid"));
    EXPECT_TRUE(isNull(excluded, "sync_uuid"));
}

TEST_F(ClipStoreSyncBatchTest, AFailedBatchAssignsNothing)
{
    ingestText(QStringLiteral("one"), kStartTime);
    const std::int64_t second = image(kStartTime + 1);
    // The image's key is written after its name: the failure must undo the name too.
    exec("CREATE TRIGGER refuse_key BEFORE UPDATE OF sync_asset_key ON clip_item "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(store->pendingSyncBatch(10, sync_batch_test::kDevice).has_value());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE sync_uuid IS NOT NULL"), 0);
    EXPECT_TRUE(isNull(second, "sync_asset_key"));
}

TEST_F(ClipStoreSyncBatchTest, ConfirmationCleansOnlyClipsUnchangedSinceTheirSnapshot)
{
    const std::int64_t unchanged = ingestText(QStringLiteral("unchanged"), kStartTime).id;
    const std::int64_t usedAgain = ingestText(QStringLiteral("used again"), kStartTime + 1).id;
    const std::int64_t edited = ingestText(QStringLiteral("edited"), kStartTime + 2).id;
    const std::int64_t titled = ingestText(QStringLiteral("titled"), kStartTime + 3).id;
    ASSERT_TRUE(store->setCustomTitle(titled, QStringLiteral("before")).has_value());
    const std::int64_t removed = ingestText(QStringLiteral("removed"), kStartTime + 4).id;
    const std::int64_t notSent = ingestText(QStringLiteral("not sent"), kStartTime + 5).id;

    std::vector<SyncItemSnapshot> sent;
    for (const SyncItemSnapshot& snapshot : batch()) {
        if (snapshot.syncUUID != textColumn(notSent, "sync_uuid")) sent.push_back(snapshot);
    }
    ASSERT_EQ(sent.size(), 5u);

    // Meanwhile: a use, an edit of the row, a newer metadata clock, and a removal.
    clock->advance(10);
    set(usedAgain, "last_used_at = ?", {kStartTime + 50});
    set(edited, "updated_at = ?", {kStartTime + 60});
    ASSERT_TRUE(store->setSnippet(titled, true).has_value());
    ASSERT_TRUE(store->hardDelete({removed}).has_value());
    countMutationsFromNow();

    ASSERT_TRUE(store->confirmSynced(sent).has_value());
    EXPECT_EQ(intColumn(unchanged, "sync_state"), 0);
    EXPECT_EQ(intColumn(usedAgain, "sync_state"), 1);
    EXPECT_EQ(intColumn(edited, "sync_state"), 1);
    EXPECT_EQ(intColumn(titled, "sync_state"), 1);
    EXPECT_EQ(intColumn(notSent, "sync_state"), 1);
    EXPECT_FALSE(exists(removed));
    EXPECT_EQ(mutations, 0);
}

TEST_F(ClipStoreSyncBatchTest, AClipWithoutClocksIsConfirmed)
{
    const std::int64_t id = ingestText(QStringLiteral("plain"), kStartTime).id;
    ASSERT_TRUE(isNull(id, "field_clocks"));
    const auto sent = batch();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].clocks, SyncClocks{});
    ASSERT_TRUE(store->confirmSynced(sent).has_value());
    EXPECT_EQ(intColumn(id, "sync_state"), 0);
}

TEST_F(ClipStoreSyncBatchTest, AFailedConfirmationLeavesEveryClipDirty)
{
    ingestText(QStringLiteral("one"), kStartTime);
    const std::int64_t second = ingestText(QStringLiteral("two"), kStartTime + 1).id;
    const auto sent = batch();
    ASSERT_EQ(sent.size(), 2u);
    // "two" comes first in the batch (used last); confirmed after "one", it fails, and "one" must
    // not stay confirmed either.
    exec("CREATE TRIGGER refuse_clean BEFORE UPDATE OF sync_state ON clip_item WHEN OLD.id = " +
         std::to_string(second) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::vector<SyncItemSnapshot> ordered{sent[1], sent[0]};
    EXPECT_FALSE(store->confirmSynced(ordered).has_value());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE sync_state = 1"), 2);

    // An empty confirmation runs no statement, so the trigger cannot fail it.
    refuse("UPDATE", "clip_item");
    EXPECT_TRUE(store->confirmSynced({}).has_value());
}

} // namespace tulvo::testing
