#include "SyncOriginalsFixture.h"

#include "core/ContentHash.h"
#include "syncdata/SyncItemSnapshot.h"

namespace tulvo::testing {
namespace sync_apply_test {

const QString kThisDevice = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString kOtherDevice = QStringLiteral("99999999-9999-9999-9999-999999999999");

class ClipStoreSyncApplyTest : public SyncOriginalsFixture {
protected:
    // A text clip as another device sends it: complete, with its text inline.
    static SyncItemSnapshot remoteText(const QString& uuid, const QString& text, TimePoint at)
    {
        SyncItemSnapshot snapshot;
        snapshot.syncUUID = uuid;
        snapshot.kind = QStringLiteral("text");
        snapshot.subkind = QStringLiteral("none");
        snapshot.preview = text;
        snapshot.plainText = text;
        snapshot.contentHash = ContentHash::text(text);
        snapshot.byteSize = text.toUtf8().size();
        snapshot.createdAt = at;
        snapshot.updatedAt = at;
        snapshot.lastUsedAt = at;
        snapshot.originDevice = kOtherDevice;
        snapshot.reps = {SyncRep{UTI::plainText, text.toUtf8(), false}};
        snapshot.contentComplete = true;
        return snapshot;
    }

    SyncApplyReport apply(const std::vector<SyncItemSnapshot>& snapshots)
    {
        auto report = store->applyRemoteChanges(snapshots, kThisDevice);
        EXPECT_TRUE(report.has_value()) << (report ? "" : failureText(report.error()));
        return report ? *report : SyncApplyReport{};
    }

    std::optional<std::int64_t> idOf(const QString& uuid) const
    {
        auto value = scalar("SELECT id FROM clip_item WHERE sync_uuid = ?", {uuid});
        if (!value) return std::nullopt;
        return std::get<std::int64_t>(*value);
    }

    // A live snippet that expands `abbreviation`, its metadata last changed at `metadataAt`.
    std::int64_t expandingSnippet(const QString& text, const QString& abbreviation, TimePoint metadataAt)
    {
        const std::int64_t id = ingestText(text, kStartTime).id;
        EXPECT_TRUE(store->setSnippet(id, true));
        EXPECT_TRUE(store->setTextExpansion(id, abbreviation, true));
        set(id, "field_clocks = ?, sync_state = 0",
            {SyncClocks{std::nullopt, metadataAt, std::nullopt}.encoded().value()});
        return id;
    }

    static SyncItemSnapshot expanding(SyncItemSnapshot snapshot, const QString& abbreviation,
                                      TimePoint metadataAt)
    {
        snapshot.isSnippet = true;
        snapshot.snippetAbbreviation = abbreviation;
        snapshot.snippetExpansionEnabled = true;
        snapshot.clocks.metadata = metadataAt;
        return snapshot;
    }

    SyncClocks clocksOf(std::int64_t id) const { return SyncClocks::decode(textColumn(id, "field_clocks")); }

    QStringList texts(std::int64_t id) const
    {
        QStringList found;
        auto reps = store->representations(id);
        EXPECT_TRUE(reps.has_value());
        for (const Representation& rep : reps.value_or(std::vector<Representation>()))
            found << QString::fromUtf8(rep.data);
        return found;
    }

    QString thumbFile(const QString& contentHash) const
    {
        return QDir(thumbsPath()).filePath(contentHash + QStringLiteral(".png"));
    }
};

TEST_F(ClipStoreSyncApplyTest, AnEmptyBatchReportsNothing)
{
    auto report = store->applyRemoteChanges({}, kThisDevice);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, SyncApplyReport{});
}

TEST_F(ClipStoreSyncApplyTest, ANewSnapshotIsStoredCleanWithItsContentAndThumbnail)
{
    SyncItemSnapshot snapshot = remoteText(QStringLiteral("A1"), QStringLiteral("hello"), kStartTime);
    snapshot.snippetFolderID = QStringLiteral("folder"); // not a snippet: no folder
    snapshot.customTitle = QStringLiteral("Greeting");
    snapshot.clocks = SyncClocks{kStartTime + 1, kStartTime + 2, std::nullopt};
    snapshot.thumbPNG = QByteArray("PNG-hello");
    snapshot.assetKey = keyOf(QStringLiteral("A1"));
    snapshot.assetState = 1;
    snapshot.assetByteSize = 77;

    EXPECT_EQ(apply({snapshot}), (SyncApplyReport{1, 0, 0, 0, 0, {}}));
    const std::optional<std::int64_t> id = idOf(QStringLiteral("A1"));
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(texts(*id), QStringList{"hello"});
    EXPECT_EQ(intColumn(*id, "sync_state"), 0);
    EXPECT_EQ(textColumn(*id, "origin_device"), kOtherDevice);
    EXPECT_EQ(textColumn(*id, "custom_title"), QStringLiteral("Greeting"));
    EXPECT_TRUE(isNull(*id, "snippet_folder_id"));
    EXPECT_EQ(clocksOf(*id), snapshot.clocks);
    EXPECT_EQ(blobColumn(*id, "sync_asset_key"), keyOf(QStringLiteral("A1")));
    EXPECT_EQ(intColumn(*id, "sync_asset_state"), 1);
    EXPECT_EQ(intColumn(*id, "sync_asset_bytes"), 77);
    EXPECT_EQ(textColumn(*id, "thumb_path"), thumbFile(snapshot.contentHash));
    QFile thumb(thumbFile(snapshot.contentHash));
    ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
    EXPECT_EQ(thumb.readAll(), QByteArray("PNG-hello"));
}

TEST_F(ClipStoreSyncApplyTest, ARemoteTombstoneWithNothingHereIsSkipped)
{
    SyncItemSnapshot snapshot = remoteText(QStringLiteral("A1"), QStringLiteral("gone"), kStartTime);
    snapshot.deletedAt = kStartTime;
    EXPECT_EQ(apply({snapshot}), (SyncApplyReport{0, 0, 0, 1, 0, {}}));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 0);
}

TEST_F(ClipStoreSyncApplyTest, ASnapshotMergesIntoItsSoftDeletedClip)
{
    const std::int64_t id = ingestText(QStringLiteral("kept"), kStartTime).id;
    set(id, "sync_uuid = 'A1', deleted_at = ?, field_clocks = ?",
        {kStartTime + 5, SyncClocks{std::nullopt, std::nullopt, kStartTime + 5}.encoded().value()});
    SyncItemSnapshot snapshot = remoteText(QStringLiteral("A1"), QStringLiteral("kept"), kStartTime);
    snapshot.customTitle = QStringLiteral("Later title");
    snapshot.clocks.metadata = kStartTime + 9;

    EXPECT_EQ(apply({snapshot}), (SyncApplyReport{0, 1, 0, 0, 0, {}}));
    EXPECT_EQ(textColumn(id, "custom_title"), QStringLiteral("Later title"));
    EXPECT_FALSE(isNull(id, "deleted_at"));
    // A clip made here enters the merge with this device as its origin.
    EXPECT_EQ(textColumn(id, "origin_device"), kThisDevice);
    // The deletion is newer here: the merged clip goes out again.
    EXPECT_EQ(intColumn(id, "sync_state"), 1);
}

TEST_F(ClipStoreSyncApplyTest, ATombstoneOfTheSameContentAsALiveClipMergesIntoIt)
{
    const std::int64_t id = ingestText(QStringLiteral("shared"), kStartTime).id;
    SyncItemSnapshot snapshot = remoteText(QStringLiteral("A1"), QStringLiteral("shared"), kStartTime + 10);
    snapshot.deletedAt = kStartTime + 10;

    EXPECT_EQ(apply({snapshot}), (SyncApplyReport{0, 1, 1, 0, 0, {}}));
    EXPECT_EQ(textColumn(id, "sync_uuid"), QStringLiteral("A1"));
    EXPECT_FALSE(isNull(id, "deleted_at"));
}

TEST_F(ClipStoreSyncApplyTest, TwoRecordsForOneContentKeepTheSmallerName)
{
    struct Case {
        QString rowName;
        QString snapshotName;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("B1"), QStringLiteral("A7")},
        {QStringLiteral("A7"), QStringLiteral("B1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowName.toStdString());
        const std::int64_t id = ingestText(QStringLiteral("same"), kStartTime).id;
        set(id, "sync_uuid = ?, sync_state = 0", {c.rowName});
        const SyncApplyReport report =
            apply({remoteText(c.snapshotName, QStringLiteral("same"), kStartTime)});
        EXPECT_EQ(report.deduplicated, 1);
        EXPECT_EQ(report.merged, 1);
        EXPECT_EQ(textColumn(id, "sync_uuid"), QStringLiteral("A7"));
        EXPECT_EQ(queuedDeletes(), QStringList{"B1"});
        EXPECT_EQ(intColumn(id, "sync_state"), 1);
        ASSERT_TRUE(store->hardDelete({id}));
        exec("DELETE FROM sync_pending_delete");
    }
}

TEST_F(ClipStoreSyncApplyTest, ARecordThatBringsBackAClipCopiedAgainSinceEndsInTheLiveClip)
{
    // Deleted here under A5, then copied again; elsewhere A5 was brought back (or changed) after the
    // deletion, so the merge keeps it alive.
    struct Case {
        const char* name;
        std::optional<QString> liveName;
        QString survivor;
        QStringList queued;
    };
    const std::vector<Case> cases = {
        {"the live clip's record sorts after", QStringLiteral("B1"), QStringLiteral("A5"), {"B1"}},
        {"the live clip's record sorts first", QStringLiteral("A0"), QStringLiteral("A0"), {"A5"}},
        {"the live clip was never sent", std::nullopt, QStringLiteral("A5"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t deleted = ingestText(QStringLiteral("again"), kStartTime).id;
        set(deleted, "sync_uuid = 'A5', deleted_at = ?, sync_state = 0, field_clocks = ?",
            {kStartTime + 5, SyncClocks{std::nullopt, std::nullopt, kStartTime + 5}.encoded().value()});
        const std::int64_t live = ingestText(QStringLiteral("again"), kStartTime + 6).id;
        ASSERT_NE(live, deleted);
        if (c.liveName) set(live, "sync_uuid = ?, sync_state = 0", {*c.liveName});
        SyncItemSnapshot snapshot = remoteText(QStringLiteral("A5"), QStringLiteral("again"), kStartTime);
        snapshot.customTitle = QStringLiteral("Titled elsewhere");
        snapshot.clocks = SyncClocks{std::nullopt, kStartTime + 9, kStartTime + 9};

        const SyncApplyReport report = apply({snapshot});
        EXPECT_EQ(report.deduplicated, 1);
        EXPECT_EQ(report.merged, 1);
        EXPECT_FALSE(exists(deleted));
        ASSERT_TRUE(exists(live));
        EXPECT_TRUE(isNull(live, "deleted_at"));
        EXPECT_EQ(textColumn(live, "sync_uuid"), c.survivor);
        EXPECT_EQ(textColumn(live, "custom_title"), QStringLiteral("Titled elsewhere"));
        EXPECT_EQ(texts(live), QStringList{"again"});
        EXPECT_EQ(queuedDeletes(), c.queued);
        if (!c.queued.isEmpty()) {
            EXPECT_EQ(intColumn(live, "sync_state"), 1) << "goes out under the survivor";
        }

        // Fetched again, the record lands in the same clip.
        EXPECT_EQ(apply({snapshot}).inserted, 0);
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 1);
        ASSERT_TRUE(store->hardDelete({live}));
        exec("DELETE FROM sync_pending_delete");
    }
}

TEST_F(ClipStoreSyncApplyTest, TheEarlierClaimOnAnAbbreviationKeepsIt)
{
    // Equal times: the snippet already stored keeps it.
    const std::int64_t stored =
        expandingSnippet(QStringLiteral("Best regards"), QStringLiteral("Signature"), kStartTime);
    SyncApplyReport report =
        apply({expanding(remoteText(QStringLiteral("A1"), QStringLiteral("Cheers"), kStartTime),
                         QStringLiteral("sig"), kStartTime)});
    EXPECT_EQ(report.abbreviationConflicts, std::vector<QString>{"sig"});
    const std::int64_t incoming = idOf(QStringLiteral("A1")).value();
    EXPECT_EQ(intColumn(incoming, "snippet_expansion_enabled"), 0);
    EXPECT_EQ(intColumn(incoming, "sync_state"), 1);
    EXPECT_EQ(intColumn(stored, "snippet_expansion_enabled"), 1);
    EXPECT_EQ(intColumn(stored, "sync_state"), 0);

    // An older claim from elsewhere: the stored snippet gives way and takes that claim's time.
    const std::int64_t later =
        expandingSnippet(QStringLiteral("Thanks"), QStringLiteral("thx"), kStartTime + 50);
    report = apply({expanding(remoteText(QStringLiteral("B1"), QStringLiteral("Thank you"), kStartTime + 60),
                              QStringLiteral("THX"), kStartTime + 20)});
    EXPECT_EQ(report.abbreviationConflicts, std::vector<QString>{"THX"});
    EXPECT_EQ(intColumn(later, "snippet_expansion_enabled"), 0);
    EXPECT_EQ(intColumn(later, "sync_state"), 1);
    EXPECT_EQ(clocksOf(later).metadata, kStartTime + 20);
    const std::int64_t winner = idOf(QStringLiteral("B1")).value();
    EXPECT_EQ(intColumn(winner, "snippet_expansion_enabled"), 1);
    EXPECT_EQ(intColumn(winner, "sync_state"), 0);
}

TEST_F(ClipStoreSyncApplyTest, AnAbbreviationIsComparedAsTextNeverAsAPattern)
{
    // Each would clash with one of these if "%" or "_" acted as wildcards.
    expandingSnippet(QStringLiteral("Sign here"), QStringLiteral("sign"), kStartTime);
    expandingSnippet(QStringLiteral("About"), QStringLiteral("a_c"), kStartTime);
    const QStringList incoming = {QStringLiteral("s%"), QStringLiteral("_ign"), QStringLiteral("abc"),
                                  QStringLiteral("%")};
    std::vector<SyncItemSnapshot> batch;
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        batch.push_back(
            expanding(remoteText(QStringLiteral("A%1").arg(i), QStringLiteral("text %1").arg(i), kStartTime),
                      incoming[i], kStartTime));
    }
    const SyncApplyReport report = apply(batch);
    EXPECT_TRUE(report.abbreviationConflicts.empty());
    EXPECT_EQ(report.inserted, 4);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE snippet_expansion_enabled = 1"), 6);
    // A real prefix still clashes, whatever the case.
    EXPECT_EQ(apply({expanding(remoteText(QStringLiteral("C1"), QStringLiteral("other"), kStartTime),
                               QStringLiteral("SIGNATURE"), kStartTime)})
                  .abbreviationConflicts,
              std::vector<QString>{"SIGNATURE"});
}

TEST_F(ClipStoreSyncApplyTest, AMergedClipThatLosesAnAbbreviationClashGoesOutWithoutIt)
{
    const std::int64_t stored =
        expandingSnippet(QStringLiteral("Best regards"), QStringLiteral("sig"), kStartTime);
    const std::int64_t id = ingestText(QStringLiteral("Cheers"), kStartTime).id;
    set(id, "sync_uuid = 'A1', sync_state = 0");
    SyncItemSnapshot snapshot =
        expanding(remoteText(QStringLiteral("A1"), QStringLiteral("Cheers"), kStartTime),
                  QStringLiteral("sig"), kStartTime + 30);

    const SyncApplyReport report = apply({snapshot});
    EXPECT_EQ(report.abbreviationConflicts, std::vector<QString>{"sig"});
    EXPECT_EQ(intColumn(id, "is_snippet"), 1);
    EXPECT_EQ(intColumn(id, "snippet_expansion_enabled"), 0);
    EXPECT_EQ(intColumn(id, "sync_state"), 1);
    EXPECT_EQ(clocksOf(id).metadata, kStartTime + 30);
    EXPECT_EQ(intColumn(stored, "snippet_expansion_enabled"), 1);
}

TEST_F(ClipStoreSyncApplyTest, ANewerRemoteContentReplacesOursAndKeepsItsThumbnail)
{
    const std::int64_t id = ingestText(QStringLiteral("old"), kStartTime).id;
    const QString oldThumb = writeFile(QStringLiteral("thumbs/old.png"), "PNG-old");
    set(id, "sync_uuid = 'A1', sync_state = 0, thumb_path = ?", {oldThumb});
    SyncItemSnapshot snapshot = remoteText(QStringLiteral("A1"), QStringLiteral("new"), kStartTime + 10);
    snapshot.clocks.content = kStartTime + 10;
    snapshot.thumbPNG = QByteArray("PNG-new");

    EXPECT_EQ(apply({snapshot}), (SyncApplyReport{0, 1, 0, 0, 0, {}}));
    EXPECT_EQ(texts(id), QStringList{"new"});
    EXPECT_EQ(textColumn(id, "content_hash"), ContentHash::text(QStringLiteral("new")));
    EXPECT_EQ(textColumn(id, "thumb_path"), thumbFile(snapshot.contentHash));
    QFile thumb(thumbFile(snapshot.contentHash));
    ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
    EXPECT_EQ(thumb.readAll(), QByteArray("PNG-new"));
    // The old content's thumbnail went with the sweep after the swap.
    EXPECT_FALSE(QFileInfo::exists(oldThumb));
}

TEST_F(ClipStoreSyncApplyTest, ANewerRemoteContentWithoutRepresentationsLeavesTheClipEmpty)
{
    const std::int64_t id = ingestText(QStringLiteral("old"), kStartTime).id;
    set(id, "sync_uuid = 'A1', sync_state = 0");
    SyncItemSnapshot snapshot = remoteText(QStringLiteral("A1"), QStringLiteral("new"), kStartTime + 10);
    snapshot.reps.clear();
    snapshot.contentComplete = false;

    apply({snapshot});
    EXPECT_EQ(representationCount(id), 0);
    EXPECT_TRUE(isNull(id, "thumb_path"));
}

TEST_F(ClipStoreSyncApplyTest, ARemoteContentThatAnotherClipHoldsLeavesOursWithItsOwnOriginal)
{
    const std::int64_t mine = ingestText(QStringLiteral("mine"), kStartTime).id;
    set(mine,
        "sync_uuid = 'A1', sync_state = 0, sync_asset_key = ?, sync_asset_state = 1, sync_asset_bytes = 10",
        {keyOf(QStringLiteral("mine"))});
    const std::int64_t other = ingestText(QStringLiteral("theirs"), kStartTime).id;
    SyncItemSnapshot snapshot = remoteText(QStringLiteral("A1"), QStringLiteral("theirs"), kStartTime + 10);
    snapshot.clocks.content = kStartTime + 10;
    snapshot.assetKey = keyOf(QStringLiteral("theirs"));
    snapshot.assetState = 1;
    snapshot.assetByteSize = 20;
    snapshot.thumbPNG = QByteArray("PNG-theirs");

    const SyncApplyReport report = apply({snapshot});
    EXPECT_EQ(report.hashCollisionsKeptLocal, 1);
    EXPECT_EQ(report.merged, 1);
    EXPECT_EQ(textColumn(mine, "content_hash"), ContentHash::text(QStringLiteral("mine")));
    EXPECT_EQ(textColumn(mine, "preview"), QStringLiteral("mine"));
    EXPECT_EQ(texts(mine), QStringList{"mine"});
    // The original of our content, not of the other one.
    EXPECT_EQ(blobColumn(mine, "sync_asset_key"), keyOf(QStringLiteral("mine")));
    EXPECT_EQ(intColumn(mine, "sync_asset_state"), 1);
    EXPECT_EQ(intColumn(mine, "sync_asset_bytes"), 10);
    EXPECT_TRUE(isNull(mine, "thumb_path"));
    EXPECT_FALSE(QFileInfo::exists(thumbFile(ContentHash::text(QStringLiteral("mine")))));
    EXPECT_EQ(intColumn(mine, "sync_state"), 1);
    EXPECT_EQ(texts(other), QStringList{"theirs"});
}

TEST_F(ClipStoreSyncApplyTest, TwoSnapshotsOfOneRecordInABatchEndInOneClip)
{
    SyncItemSnapshot first = remoteText(QStringLiteral("A1"), QStringLiteral("first"), kStartTime);
    SyncItemSnapshot second = remoteText(QStringLiteral("A1"), QStringLiteral("second"), kStartTime + 5);
    second.clocks.content = kStartTime + 5;

    EXPECT_EQ(apply({first, second}), (SyncApplyReport{1, 1, 0, 0, 0, {}}));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 1);
    const std::int64_t id = idOf(QStringLiteral("A1")).value();
    EXPECT_EQ(texts(id), QStringList{"second"});
    EXPECT_EQ(textColumn(id, "preview"), QStringLiteral("second"));
}

TEST_F(ClipStoreSyncApplyTest, AFailureKeepsNothingOfTheBatch)
{
    const std::int64_t id = ingestText(QStringLiteral("same"), kStartTime).id;
    set(id, "sync_uuid = 'B1', sync_state = 0");
    refuse("INSERT", "sync_pending_delete");

    auto report =
        store->applyRemoteChanges({remoteText(QStringLiteral("C1"), QStringLiteral("new"), kStartTime),
                                   remoteText(QStringLiteral("A7"), QStringLiteral("same"), kStartTime)},
                                  kThisDevice);
    ASSERT_FALSE(report.has_value());
    EXPECT_FALSE(idOf(QStringLiteral("C1")).has_value());
    EXPECT_EQ(textColumn(id, "sync_uuid"), QStringLiteral("B1"));
}

} // namespace sync_apply_test
} // namespace tulvo::testing
