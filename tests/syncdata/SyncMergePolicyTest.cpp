#include "syncdata/SyncMergePolicy.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace syncmergepolicytest {

using SyncMergePolicy::merge;
using SyncMergePolicy::Resolution;

const QString kClipUUID = QStringLiteral("5D0C2B8E-7A41-4F3E-9B6D-0A1C2E3F4B5A");
const QString kDeviceA = QStringLiteral("1A2B3C4D-0000-4000-8000-000000000001");
const QString kDeviceB = QStringLiteral("9F8E7D6C-0000-4000-8000-000000000002");

// A text clip as device A holds it.
SyncItemSnapshot clip()
{
    SyncItemSnapshot s;
    s.syncUUID = kClipUUID;
    s.kind = QStringLiteral("text");
    s.preview = QStringLiteral("hello");
    s.plainText = QStringLiteral("hello");
    s.contentHash = QStringLiteral("hash-hello");
    s.byteSize = 5;
    s.createdAt = 1000;
    s.updatedAt = 2000;
    s.lastUsedAt = 1500;
    s.originDevice = kDeviceA;
    s.reps = {{QStringLiteral("public.utf8-plain-text"), "hello", false}};
    s.contentComplete = true;
    return s;
}

// The same clip with other content.
SyncItemSnapshot withContent(SyncItemSnapshot s, const QString& text)
{
    s.preview = text;
    s.plainText = text;
    s.contentHash = QStringLiteral("hash-") + text;
    s.byteSize = text.size();
    s.reps = {{QStringLiteral("public.utf8-plain-text"), text.toUtf8(), false}};
    s.thumbPNG = QByteArray("png of ") + text.toUtf8();
    return s;
}

SyncItemSnapshot clocked(SyncItemSnapshot s, SyncFieldGroup group, TimePoint at)
{
    s.clocks = s.clocks.bumping(group, at);
    return s;
}

} // namespace syncmergepolicytest

using namespace syncmergepolicytest;

TEST(SyncMergePolicyWinsTest, LaterClockWinsAndTiesGoToTheFirstJoinedKey)
{
    struct Side {
        std::optional<TimePoint> clock;
        TimePoint updatedAt;
        QString device;
        QString uuid;
    };
    const struct {
        const char* name;
        Side a;
        Side b;
        bool aWins;
    } cases[] = {
        {"later clock", {300, 0, kDeviceB, kClipUUID}, {200, 900, kDeviceA, kClipUUID}, true},
        {"earlier clock", {200, 900, kDeviceA, kClipUUID}, {300, 0, kDeviceB, kClipUUID}, false},
        {"absent clock counts as updatedAt",
         {std::nullopt, 400, kDeviceB, kClipUUID},
         {300, 500, kDeviceA, kClipUUID},
         true},
        {"both absent: later updatedAt",
         {std::nullopt, 400, kDeviceB, kClipUUID},
         {std::nullopt, 500, kDeviceA, kClipUUID},
         false},
        {"tie: device sorting first", {300, 0, kDeviceA, kClipUUID}, {300, 0, kDeviceB, kClipUUID}, true},
        {"tie: device sorting last", {300, 0, kDeviceB, kClipUUID}, {300, 0, kDeviceA, kClipUUID}, false},
        {"tie, same device: uuid sorting first",
         {300, 0, kDeviceA, "1" + kClipUUID.mid(1)},
         {300, 0, kDeviceA, kClipUUID},
         true},
        {"tie with equal keys", {300, 0, kDeviceA, kClipUUID}, {300, 0, kDeviceA, kClipUUID}, false},
        // The joined keys decide, not the device ids alone: "ABZ" sorts after "ABCA".
        {"ids of other lengths", {300, 0, "AB", "Z"}, {300, 0, "ABC", "A"}, false},
        {"ids of other lengths, reversed", {300, 0, "ABC", "A"}, {300, 0, "AB", "Z"}, true},
    };
    for (const auto& c : cases) {
        for (SyncFieldGroup group : kAllSyncFieldGroups) {
            auto make = [&](const Side& side) {
                SyncItemSnapshot s = clip();
                s.updatedAt = side.updatedAt;
                s.originDevice = side.device;
                s.syncUUID = side.uuid;
                if (side.clock) s.clocks = s.clocks.bumping(group, *side.clock);
                return s;
            };
            EXPECT_EQ(SyncMergePolicy::wins(make(c.a), make(c.b), group), c.aWins)
                << c.name << " in " << rawName(group).toStdString();
        }
    }
}

TEST(SyncMergePolicyDiffersTest, EachGroupComparesItsOwnFields)
{
    using Change = void (*)(SyncItemSnapshot&);
    const struct {
        const char* name;
        Change change;
        bool content;
        bool metadata;
        bool lifecycle;
    } cases[] = {
        {"content hash", [](SyncItemSnapshot& s) { s.contentHash = "other"; }, true, false, false},
        {"preview", [](SyncItemSnapshot& s) { s.preview = "other"; }, true, false, false},
        {"kind", [](SyncItemSnapshot& s) { s.kind = "html"; }, true, false, false},
        {"subkind present", [](SyncItemSnapshot& s) { s.subkind = ""; }, true, false, false},
        // Content fields that are carried but not compared.
        {"plain text", [](SyncItemSnapshot& s) { s.plainText = "other"; }, false, false, false},
        {"reps", [](SyncItemSnapshot& s) { s.reps.clear(); }, false, false, false},
        {"asset state", [](SyncItemSnapshot& s) { s.assetState = 1; }, false, false, false},
        {"snippet", [](SyncItemSnapshot& s) { s.isSnippet = true; }, false, true, false},
        {"snippet order", [](SyncItemSnapshot& s) { s.snippetOrder = 0; }, false, true, false},
        {"title", [](SyncItemSnapshot& s) { s.customTitle = "t"; }, false, true, false},
        {"category", [](SyncItemSnapshot& s) { s.manualCategoryID = "c"; }, false, true, false},
        {"folder", [](SyncItemSnapshot& s) { s.snippetFolderID = "f"; }, false, true, false},
        {"abbreviation", [](SyncItemSnapshot& s) { s.snippetAbbreviation = ";h"; }, false, true, false},
        {"expansion", [](SyncItemSnapshot& s) { s.snippetExpansionEnabled = true; }, false, true, false},
        {"deleted", [](SyncItemSnapshot& s) { s.deletedAt = 3000; }, false, false, true},
        {"use date", [](SyncItemSnapshot& s) { s.lastUsedAt = 9999; }, false, false, false},
        {"ocr", [](SyncItemSnapshot& s) { s.ocrText = "x"; }, false, false, false},
    };
    for (const auto& c : cases) {
        const SyncItemSnapshot a = clip();
        SyncItemSnapshot b = a;
        c.change(b);
        EXPECT_EQ(SyncMergePolicy::differs(a, b, SyncFieldGroup::content), c.content) << c.name;
        EXPECT_EQ(SyncMergePolicy::differs(a, b, SyncFieldGroup::metadata), c.metadata) << c.name;
        EXPECT_EQ(SyncMergePolicy::differs(a, b, SyncFieldGroup::lifecycle), c.lifecycle) << c.name;
    }

    SyncItemSnapshot deletedAt3000 = clip();
    deletedAt3000.deletedAt = 3000;
    SyncItemSnapshot deletedAt3001 = deletedAt3000;
    deletedAt3001.deletedAt = 3000.5;
    EXPECT_TRUE(SyncMergePolicy::differs(deletedAt3000, deletedAt3001, SyncFieldGroup::lifecycle));
    EXPECT_FALSE(SyncMergePolicy::differs(deletedAt3000, deletedAt3000, SyncFieldGroup::lifecycle));
}

TEST(SyncMergePolicyTest, IdenticalRemoteChangesNothing)
{
    const SyncItemSnapshot local = clocked(clip(), SyncFieldGroup::metadata, 1800);
    EXPECT_EQ(merge(local, local), (Resolution{local, false, false}));

    // A non-snippet in a snippet folder is the one exception: the folder goes, and so must the remote's.
    SyncItemSnapshot inFolder = local;
    inFolder.snippetFolderID = QStringLiteral("folder");
    SyncItemSnapshot expected = inFolder;
    expected.snippetFolderID.reset();
    EXPECT_EQ(merge(inFolder, inFolder), (Resolution{expected, true, false}));
}

TEST(SyncMergePolicyTest, ContentGoesToTheLaterClock)
{
    const SyncItemSnapshot local = clocked(clip(), SyncFieldGroup::content, 2000);

    // The remote's clock is later: its content and clock are taken.
    const SyncItemSnapshot laterRemote =
        clocked(withContent(clip(), QStringLiteral("world")), SyncFieldGroup::content, 2500);
    Resolution taken = merge(local, laterRemote);
    EXPECT_TRUE(taken.remoteWonContent);
    EXPECT_FALSE(taken.localWon);
    EXPECT_EQ(taken.merged.preview, "world");
    EXPECT_EQ(taken.merged.plainText, "world");
    EXPECT_EQ(taken.merged.reps, laterRemote.reps);
    EXPECT_EQ(taken.merged.thumbPNG, laterRemote.thumbPNG);
    EXPECT_EQ(taken.merged.byteSize, 5);
    EXPECT_EQ(taken.merged.clocks.content, 2500);

    // The remote has no content clock: its updatedAt competes and becomes the merged clock.
    SyncItemSnapshot unclockedRemote = withContent(clip(), QStringLiteral("world"));
    unclockedRemote.updatedAt = 2600;
    taken = merge(local, unclockedRemote);
    EXPECT_TRUE(taken.remoteWonContent);
    EXPECT_EQ(taken.merged.clocks.content, 2600);

    // The local clock is later: the local content stays and must be sent.
    SyncItemSnapshot earlierRemote = withContent(clip(), QStringLiteral("world"));
    earlierRemote.updatedAt = 1900;
    const Resolution kept = merge(local, earlierRemote);
    EXPECT_TRUE(kept.localWon);
    EXPECT_FALSE(kept.remoteWonContent);
    EXPECT_EQ(kept.merged.preview, "hello");
    EXPECT_EQ(kept.merged.reps, local.reps);
    EXPECT_EQ(kept.merged.clocks.content, 2000);

    // Both unclocked: the later updatedAt decides.
    SyncItemSnapshot newerUnclocked = withContent(clip(), QStringLiteral("world"));
    newerUnclocked.updatedAt = 2100;
    EXPECT_EQ(merge(clip(), newerUnclocked).merged.preview, "world");
    // The other groups it wins (with equal values) take its updatedAt as their clock.
    EXPECT_EQ(merge(clip(), newerUnclocked).merged.clocks.metadata, 2100);
}

TEST(SyncMergePolicyTest, RemoteWinningWithTheSameContentDoesNotReplaceIt)
{
    const SyncItemSnapshot local = clip();
    SyncItemSnapshot remote = clocked(clip(), SyncFieldGroup::content, 2500);
    remote.sourceName = QStringLiteral("Editor");
    remote.plainText = QStringLiteral("hello (as the other device saw it)");
    const Resolution resolution = merge(local, remote);
    EXPECT_FALSE(resolution.remoteWonContent);
    EXPECT_FALSE(resolution.localWon);
    EXPECT_EQ(resolution.merged.sourceName, "Editor");
    EXPECT_EQ(resolution.merged.plainText, remote.plainText);
    EXPECT_EQ(resolution.merged.clocks.content, 2500);
}

TEST(SyncMergePolicyTest, TiedContentClocksGoToTheDeviceSortingFirst)
{
    const struct {
        QString localDevice;
        QString remoteDevice;
        bool remoteContentTaken;
    } cases[] = {
        {kDeviceA, kDeviceB, false},
        {kDeviceB, kDeviceA, true},
        {kDeviceA, kDeviceA, false},
    };
    for (const auto& c : cases) {
        SyncItemSnapshot local = clocked(clip(), SyncFieldGroup::content, 2000);
        local.originDevice = c.localDevice;
        SyncItemSnapshot remote =
            clocked(withContent(clip(), QStringLiteral("world")), SyncFieldGroup::content, 2000);
        remote.originDevice = c.remoteDevice;
        const Resolution resolution = merge(local, remote);
        EXPECT_EQ(resolution.merged.preview, c.remoteContentTaken ? "world" : "hello");
        EXPECT_EQ(resolution.remoteWonContent, c.remoteContentTaken);
        EXPECT_EQ(resolution.localWon, !c.remoteContentTaken);
    }
}

TEST(SyncMergePolicyTest, AssetFieldsFollowTheirOwnRules)
{
    const QByteArray localKey(32, 'L');
    const QByteArray remoteKey(32, 'R');
    const struct {
        const char* name;
        bool remoteWins;
        bool contentDiffers;
        int localState;
        int remoteState;
        std::optional<QByteArray> localKey;
        std::optional<QByteArray> remoteKey;
        std::optional<std::int64_t> localSize;
        std::optional<std::int64_t> remoteSize;
        int state;
        std::optional<QByteArray> key;
        std::optional<std::int64_t> size;
        bool localWon;
    } cases[] = {
        {"remote wins: its asset", true, true, 1, 0, localKey, remoteKey, 10, 20, 0, remoteKey, 20, false},
        {"remote wins without key or size", true, true, 1, 0, localKey, std::nullopt, 10, std::nullopt, 0,
         std::nullopt, 10, false},
        {"remote wins the same content this device cannot open", true, false, 9, 1, localKey, remoteKey, 10,
         20, 9, remoteKey, 20, false},
        {"remote wins other content this device could not open", true, true, 9, 1, localKey, remoteKey, 10,
         20, 1, remoteKey, 20, false},
        {"local content differs: all local", false, true, 0, 1, localKey, remoteKey, 10, 20, 0, localKey, 10,
         true},
        {"same content uploaded elsewhere", false, false, 0, 1, std::nullopt, remoteKey, std::nullopt, 20, 1,
         remoteKey, 20, false},
        {"same content uploaded elsewhere, no key or size given", false, false, 0, 1, localKey, std::nullopt,
         10, std::nullopt, 1, localKey, 10, false},
        // This device's own earlier record, read back before the one saying the original is up went out:
        // that record must still go.
        {"uploaded here, the record not yet sent", false, false, 1, 0, localKey, remoteKey, 10, 20, 1,
         localKey, 10, true},
        {"remote unopenable state never spreads", false, false, 0, 9, localKey, remoteKey, 10, 20, 0,
         localKey, 10, false},
        {"local unopenable state stays", false, false, 9, 1, localKey, remoteKey, 10, 20, 9, localKey, 10,
         false},
        {"local unopenable state is not sent", false, false, 9, 0, localKey, remoteKey, 10, 20, 9, localKey,
         10, false},
    };
    for (const auto& c : cases) {
        SyncItemSnapshot local = clocked(clip(), SyncFieldGroup::content, 2000);
        local.assetState = c.localState;
        local.assetKey = c.localKey;
        local.assetByteSize = c.localSize;
        SyncItemSnapshot remote = c.contentDiffers ? withContent(clip(), QStringLiteral("world")) : clip();
        remote = clocked(remote, SyncFieldGroup::content, c.remoteWins ? 2500 : 1500);
        remote.assetState = c.remoteState;
        remote.assetKey = c.remoteKey;
        remote.assetByteSize = c.remoteSize;
        const Resolution resolution = merge(local, remote);
        EXPECT_EQ(resolution.merged.assetState, c.state) << c.name;
        EXPECT_EQ(resolution.merged.assetKey, c.key) << c.name;
        EXPECT_EQ(resolution.merged.assetByteSize, c.size) << c.name;
        EXPECT_EQ(resolution.localWon, c.localWon) << c.name;
        EXPECT_EQ(resolution.remoteWonContent, c.remoteWins && c.contentDiffers) << c.name;
    }
}

TEST(SyncMergePolicyTest, MetadataGoesToItsOwnLaterClock)
{
    SyncItemSnapshot local = clocked(clip(), SyncFieldGroup::metadata, 2000);
    local.customTitle = QStringLiteral("mine");
    SyncItemSnapshot remote = clocked(clip(), SyncFieldGroup::metadata, 2500);
    remote.isSnippet = true;
    remote.snippetOrder = 3;
    remote.customTitle = QStringLiteral("theirs");
    remote.manualCategoryID = QStringLiteral("work");
    remote.snippetFolderID = QStringLiteral("folder");
    remote.snippetAbbreviation = QStringLiteral(";sig");
    remote.snippetExpansionEnabled = true;

    const Resolution taken = merge(local, remote);
    EXPECT_FALSE(taken.localWon);
    EXPECT_FALSE(SyncMergePolicy::differs(taken.merged, remote, SyncFieldGroup::metadata));
    EXPECT_EQ(taken.merged.clocks.metadata, 2500);
    // Content did not change and keeps the local (absent) clock.
    EXPECT_FALSE(taken.merged.clocks.content.has_value());

    remote.clocks = {};
    remote.updatedAt = 1900;
    const Resolution kept = merge(local, remote);
    EXPECT_TRUE(kept.localWon);
    EXPECT_EQ(kept.merged.customTitle, "mine");
    EXPECT_FALSE(kept.merged.isSnippet);
    EXPECT_EQ(kept.merged.clocks.metadata, 2000);
}

TEST(SyncMergePolicyTest, WinningMetadataOfANonSnippetLosesItsFolder)
{
    SyncItemSnapshot remote = clocked(clip(), SyncFieldGroup::metadata, 2500);
    remote.snippetFolderID = QStringLiteral("folder");
    const Resolution resolution = merge(clip(), remote);
    EXPECT_FALSE(resolution.merged.snippetFolderID.has_value());
    EXPECT_TRUE(resolution.localWon);
}

TEST(SyncMergePolicyTest, LaterDeletionSurvivesALaterTitle)
{
    SyncItemSnapshot local = clocked(clip(), SyncFieldGroup::lifecycle, 3000);
    local.deletedAt = 3000;
    SyncItemSnapshot remote = clocked(clip(), SyncFieldGroup::metadata, 2800);
    remote.customTitle = QStringLiteral("named elsewhere");
    remote = clocked(remote, SyncFieldGroup::lifecycle, 2500);

    const Resolution resolution = merge(local, remote);
    EXPECT_EQ(resolution.merged.customTitle, "named elsewhere");
    EXPECT_EQ(resolution.merged.deletedAt, 3000);
    EXPECT_EQ(resolution.merged.clocks.lifecycle, 3000);
    EXPECT_TRUE(resolution.localWon);

    // A later restore elsewhere brings the clip back, with the restore's clock.
    SyncItemSnapshot restored = clocked(clip(), SyncFieldGroup::lifecycle, 3500);
    const Resolution back = merge(local, restored);
    EXPECT_FALSE(back.merged.deletedAt.has_value());
    EXPECT_EQ(back.merged.clocks.lifecycle, 3500);
    EXPECT_FALSE(back.localWon);

    // A remote deletion without a lifecycle clock competes with its updatedAt.
    SyncItemSnapshot unclockedDeletion = clip();
    unclockedDeletion.deletedAt = 2400;
    unclockedDeletion.updatedAt = 2400;
    const Resolution deleted = merge(clip(), unclockedDeletion);
    EXPECT_EQ(deleted.merged.deletedAt, 2400);
    EXPECT_EQ(deleted.merged.clocks.lifecycle, 2400);
}

TEST(SyncMergePolicyTest, RecognisedTextFollowsItsOwnRule)
{
    const std::optional<QString> none;
    const struct {
        const char* name;
        int localStatus;
        std::optional<QString> localText;
        int remoteStatus;
        std::optional<QString> remoteText;
        bool remoteNewerContent;
        bool contentDiffers;
        int status;
        std::optional<QString> text;
        bool localWon;
    } cases[] = {
        {"remote recognised, local pending", 0, none, 1, QString("words"), false, false, 1, QString("words"),
         false},
        {"remote failed, local pending", 0, none, 2, none, false, false, 2, none, false},
        // Taken even though the local content won with other content.
        {"remote recognised other content", 0, none, 1, QString("words"), false, true, 1, QString("words"),
         true},
        {"local recognised, remote pending", 1, QString("mine"), 0, none, true, false, 1, QString("mine"),
         true},
        {"both done, content differs", 1, QString("mine"), 1, QString("theirs"), false, true, 1,
         QString("mine"), true},
        {"both done, same text", 1, QString("same"), 1, QString("same"), true, false, 1, QString("same"),
         false},
        {"both done, remote content newer", 1, QString("mine"), 1, QString("theirs"), true, false, 1,
         QString("theirs"), false},
        {"both done, local content newer", 1, QString("mine"), 1, QString("theirs"), false, false, 1,
         QString("mine"), false},
        {"done against failed, remote newer", 1, QString("mine"), 2, none, true, false, 2, none, false},
        {"remote content won with other content", 1, QString("mine"), 1, QString("theirs"), true, true, 1,
         QString("theirs"), false},
    };
    for (const auto& c : cases) {
        SyncItemSnapshot local = clocked(clip(), SyncFieldGroup::content, 2000);
        local.ocrStatus = c.localStatus;
        local.ocrText = c.localText;
        SyncItemSnapshot remote = c.contentDiffers ? withContent(clip(), QStringLiteral("world")) : clip();
        remote = clocked(remote, SyncFieldGroup::content, c.remoteNewerContent ? 2500 : 1500);
        remote.ocrStatus = c.remoteStatus;
        remote.ocrText = c.remoteText;
        const Resolution resolution = merge(local, remote);
        EXPECT_EQ(resolution.merged.ocrStatus, c.status) << c.name;
        EXPECT_EQ(resolution.merged.ocrText, c.text) << c.name;
        EXPECT_EQ(resolution.localWon, c.localWon) << c.name;
    }
}

TEST(SyncMergePolicyTest, DatesAndOriginDeviceCombine)
{
    SyncItemSnapshot local = clip();
    local.lastUsedAt = 1800;
    local.originDevice = kDeviceB;
    SyncItemSnapshot remote = clip();
    remote.createdAt = 900;
    remote.lastUsedAt = 1600;
    remote.updatedAt = 1950;
    remote.originDevice = kDeviceA;

    const Resolution resolution = merge(local, remote);
    EXPECT_EQ(resolution.merged.lastUsedAt, 1800);
    EXPECT_TRUE(resolution.localWon);
    EXPECT_EQ(resolution.merged.createdAt, 900);
    EXPECT_EQ(resolution.merged.updatedAt, 2000);
    EXPECT_EQ(resolution.merged.originDevice, kDeviceA);
    EXPECT_EQ(resolution.merged.syncUUID, kClipUUID);

    // A later use elsewhere is simply taken.
    remote.lastUsedAt = 1900;
    remote.updatedAt = 2100;
    remote.createdAt = 1100;
    const Resolution later = merge(local, remote);
    EXPECT_EQ(later.merged.lastUsedAt, 1900);
    EXPECT_EQ(later.merged.createdAt, 1000);
    EXPECT_EQ(later.merged.updatedAt, 2100);
    EXPECT_FALSE(later.localWon);
}

TEST(SyncMergePolicyTest, DedupKeepsTheUUIDSortingFirst)
{
    const QString first = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000000");
    const QString second = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001");
    EXPECT_EQ(SyncMergePolicy::dedupWinner(first, second), first);
    EXPECT_EQ(SyncMergePolicy::dedupWinner(second, first), first);
    EXPECT_EQ(SyncMergePolicy::dedupWinner(first, first), first);
}

TEST(SyncMergePolicyTest, IdentifiersCompareByScalarValuesAfterNormalization)
{
    // UTF-16 code units would put U+1F600 (a surrogate pair) below U+FFFD.
    EXPECT_LT(SyncMergePolicy::compareIdentifiers(QStringLiteral("\uFFFD"), QString::fromUcs4(U"\U0001F600")),
              0);
    // A composed and a decomposed é are the same identifier.
    EXPECT_EQ(SyncMergePolicy::compareIdentifiers(QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301")),
              0);
    EXPECT_LT(SyncMergePolicy::compareIdentifiers(QStringLiteral("A"), QStringLiteral("a")), 0);
    EXPECT_GT(SyncMergePolicy::compareIdentifiers(QStringLiteral("AB"), QStringLiteral("A")), 0);
}

TEST(SyncMergePolicyTest, ResolutionsHashByValue)
{
    const Resolution first{clip(), true, false};
    Resolution second = first;
    EXPECT_EQ(qHash(first), qHash(second));
    second.remoteWonContent = true;
    EXPECT_NE(first, second);
    EXPECT_NE(qHash(first), qHash(second));
}

} // namespace tulvo
