#include "StoreFixture.h"
#include "storage/ClipSyncBookkeeping.h"

#include "core/SyncClocks.h"
#include "fakes/TestFiles.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tulvo::testing {
namespace {
namespace ingest_test {

using ::testing::ElementsAre;

QByteArray filled(qsizetype size, char byte = 'x')
{
    return QByteArray(size, byte);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace ingest_test
} // namespace

using namespace ingest_test;

class ClipStoreIngestTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setOnLocalMutation([this] { ++mutations; });
    }

    std::atomic<int> mutations{0};
};

TEST_F(ClipStoreIngestTest, StoresANewClipWithItsColumnsAndRepresentations)
{
    const CapturedClip clip = ClipBuilder::text(QStringLiteral("hello"))
                                  .representation(UTI::html, QByteArray("<b>hello</b>"))
                                  .source(QStringLiteral("org.example.App"), QStringLiteral("App"))
                                  .subkind(ClipSubkind::code)
                                  .capturedAt(kStartTime + 5);
    auto stored = store->ingest(clip);
    ASSERT_TRUE(stored.has_value()) << stored.error().description().toStdString();

    EXPECT_GT(stored->id, 0);
    EXPECT_EQ(stored->kind, ClipKind::text);
    EXPECT_EQ(stored->subkind, ClipSubkind::code);
    EXPECT_EQ(stored->preview, QStringLiteral("hello"));
    EXPECT_EQ(stored->source, (SourceApp{QStringLiteral("org.example.App"), QStringLiteral("App")}));
    EXPECT_EQ(stored->contentHash, clip.contentHash);
    EXPECT_EQ(stored->byteSize, clip.totalBytes);
    EXPECT_FALSE(stored->plainText.has_value()); // lists never carry the text
    EXPECT_FALSE(stored->isSnippet);
    EXPECT_EQ(stored->createdAt, kStartTime + 5);
    EXPECT_EQ(stored->updatedAt, kStartTime + 5);
    EXPECT_EQ(stored->lastUsedAt, kStartTime + 5);
    EXPECT_EQ(mutations.load(), 1);

    const auto row = rows("SELECT plain_text, sync_state, sync_uuid, field_clocks, ocr_status, is_snippet, "
                          "deleted_at, thumb_path FROM clip_item WHERE id = ?",
                          {stored->id});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].text(0), QStringLiteral("hello"));
    EXPECT_EQ(row[0].int64(1), 1);
    EXPECT_TRUE(row[0].isNull(2));
    EXPECT_TRUE(row[0].isNull(3));
    EXPECT_EQ(row[0].int64(4), 0);
    EXPECT_EQ(row[0].int64(5), 0);
    EXPECT_TRUE(row[0].isNull(6));
    EXPECT_TRUE(row[0].isNull(7));

    const auto reps =
        rows("SELECT uti, inline, file_path, byte_size, is_canonical FROM clip_rep WHERE item_id = ? "
             "ORDER BY id",
             {stored->id});
    ASSERT_EQ(reps.size(), 2u);
    EXPECT_EQ(reps[0].text(0), UTI::plainText);
    EXPECT_EQ(reps[0].blob(1), QByteArray("hello"));
    EXPECT_EQ(reps[1].text(0), UTI::html);
    EXPECT_EQ(reps[1].int64(3), 12);
    EXPECT_EQ(reps[1].int64(4), 0);
    EXPECT_TRUE(reps[1].isNull(2));
}

TEST_F(ClipStoreIngestTest, LargeRepresentationsGoToTheAttachmentStore)
{
    struct Case {
        qsizetype size;
        bool inlined;
    };
    for (const Case c : {Case{32768, true}, Case{32769, false}}) {
        SCOPED_TRACE(c.size);
        const QByteArray payload = filled(c.size, c.inlined ? 'a' : 'b');
        auto stored =
            store->ingest(ClipBuilder::data(UTI::png, payload, ClipKind::image).capturedAt(kStartTime));
        ASSERT_TRUE(stored.has_value());
        const auto rep =
            rows("SELECT inline, file_path, byte_size FROM clip_rep WHERE item_id = ?", {stored->id});
        ASSERT_EQ(rep.size(), 1u);
        EXPECT_EQ(rep[0].int64(2), c.size);
        EXPECT_EQ(rep[0].isNull(0), !c.inlined);
        EXPECT_EQ(rep[0].isNull(1), c.inlined);
        if (!c.inlined) {
            const QString hash = AttachmentStore::hash(payload);
            EXPECT_EQ(rep[0].text(1), hash.left(2) + QLatin1Char('/') + hash);
            EXPECT_EQ(readFile(attachmentsPath() + QLatin1Char('/') + rep[0].text(1)), payload);
        }
        auto read = store->representations(stored->id);
        ASSERT_TRUE(read.has_value());
        EXPECT_THAT(*read, ElementsAre(Representation{UTI::png, payload}));
    }
}

TEST_F(ClipStoreIngestTest, WithoutAnAttachmentStoreEverythingStaysInline)
{
    auto inlineStore = makeStore(nullptr);
    const QByteArray payload = filled(100'000);
    auto stored = inlineStore->ingest(ClipBuilder::data(UTI::png, payload).capturedAt(kStartTime));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_rep WHERE item_id = ? AND file_path IS NULL AND "
                        "length(inline) = 100000",
                        {stored->id}),
              1);
}

TEST_F(ClipStoreIngestTest, ClipWithoutRepresentationsOrSourceOrText)
{
    auto stored = store->ingest(ClipBuilder::text(QStringLiteral("x"))
                                    .noRepresentations()
                                    .plainText(std::nullopt)
                                    .contentHash(QStringLiteral("empty"))
                                    .capturedAt(kStartTime));
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->source.has_value());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_rep WHERE item_id = ?", {stored->id}), 0);
    const auto row =
        rows("SELECT plain_text, source_bundle, source_name FROM clip_item WHERE id = ?", {stored->id});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_TRUE(row[0].isNull(0));
    EXPECT_TRUE(row[0].isNull(1));
    EXPECT_TRUE(row[0].isNull(2));
}

TEST_F(ClipStoreIngestTest, RepeatCopyOnlyBecomesMostRecentlyUsed)
{
    const ClipItem first = ingestText(QStringLiteral("again"), kStartTime + 100);
    exec("UPDATE clip_item SET sync_state = 0");

    // Same content, another source and preview, and a capture time earlier than the stored one.
    auto repeat = store->ingest(ClipBuilder::text(QStringLiteral("again"))
                                    .preview(QStringLiteral("other preview"))
                                    .source(QStringLiteral("b"), QStringLiteral("B"))
                                    .representation(UTI::html, QByteArray("<i>again</i>"))
                                    .contentHash(first.contentHash)
                                    .capturedAt(kStartTime + 50));
    ASSERT_TRUE(repeat.has_value());
    EXPECT_EQ(repeat->id, first.id);
    EXPECT_EQ(repeat->lastUsedAt, kStartTime + 50);
    EXPECT_EQ(repeat->updatedAt, kStartTime + 50);
    EXPECT_EQ(repeat->createdAt, kStartTime + 100);
    EXPECT_EQ(repeat->preview, QStringLiteral("again"));
    EXPECT_FALSE(repeat->source.has_value());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 1);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_rep"), 1);
    EXPECT_EQ(scalarInt("SELECT sync_state FROM clip_item WHERE id = ?", {first.id}), 1);
    EXPECT_EQ(mutations.load(), 2);
}

TEST_F(ClipStoreIngestTest, ContentOfADeletedClipIsStoredAnew)
{
    const ClipItem first = ingestText(QStringLiteral("gone"), kStartTime);
    exec("UPDATE clip_item SET deleted_at = ? WHERE id = ?", {kStartTime + 1, first.id});
    const ClipItem second = ingestText(QStringLiteral("gone"), kStartTime + 2);
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE deleted_at IS NOT NULL AND id = ?", {first.id}),
              1);
}

TEST_F(ClipStoreIngestTest, PlainTextColumnIsCutAtACharacterBoundary)
{
    // 8191 ASCII bytes and a two-byte character that would end at byte 8193.
    const QString text = QString(8191, QLatin1Char('a')) + QStringLiteral("é") + QStringLiteral("tail");
    const ClipItem stored = ingestText(text, kStartTime);
    const auto column = scalarText("SELECT plain_text FROM clip_item WHERE id = ?", {stored.id});
    ASSERT_TRUE(column.has_value());
    EXPECT_EQ(*column, QString(8191, QLatin1Char('a')));
    // The representation keeps the whole text.
    EXPECT_EQ(scalarInt("SELECT byte_size FROM clip_rep WHERE item_id = ?", {stored.id}),
              text.toUtf8().size());
}

TEST_F(ClipStoreIngestTest, ThumbnailIsWrittenOncePerContent)
{
    const QByteArray png("PNG bytes");
    auto first =
        store->ingest(ClipBuilder::text(QStringLiteral("pic")).thumbnail(png).capturedAt(kStartTime));
    ASSERT_TRUE(first.has_value());
    const QString path = thumbsPath() + QLatin1Char('/') + first->contentHash + QStringLiteral(".png");
    EXPECT_EQ(first->thumbPath, path);
    EXPECT_EQ(readFile(path), png);

    // A later clip whose thumbnail file exists already keeps the file and records its path.
    exec("DELETE FROM clip_item");
    auto second = store->ingest(
        ClipBuilder::text(QStringLiteral("pic")).thumbnail(QByteArray("other")).capturedAt(kStartTime));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->thumbPath, path);
    EXPECT_EQ(readFile(path), png);
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(thumbsPath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ClipStoreIngestTest, ContentHashThatIsNoFileNameStaysInsideTheThumbnailFolder)
{
    auto stored = store->ingest(ClipBuilder::text(QStringLiteral("evil"))
                                    .contentHash(QStringLiteral("../../escaped"))
                                    .thumbnail(QByteArray("png"))
                                    .capturedAt(kStartTime));
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->thumbPath.has_value());
    EXPECT_EQ(QFileInfo(*stored->thumbPath).absolutePath(), QFileInfo(thumbsPath()).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("escaped.png"))));
    EXPECT_EQ(readFile(*stored->thumbPath), QByteArray("png"));
}

TEST_F(ClipStoreIngestTest, FailedThumbnailWriteStoresNothing)
{
    // The thumbnail folder's place is taken by a file.
    ASSERT_TRUE(QDir(thumbsPath()).removeRecursively());
    ASSERT_TRUE(writeFile(thumbsPath(), "not a folder"));
    auto stored =
        store->ingest(ClipBuilder::text(QStringLiteral("t")).thumbnail(QByteArray("png")).capturedAt(1));
    ASSERT_FALSE(stored.has_value());
    ASSERT_NE(stored.error().lowerLayer(), nullptr);
    EXPECT_EQ(stored.error().lowerLayer()->layer, StoreFailure::Layer::file);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 0);
    EXPECT_EQ(mutations.load(), 0);
}

TEST_F(ClipStoreIngestTest, FailedAttachmentWriteStoresNothing)
{
    // The bucket folder's place is taken by a file, so the attachment cannot be written.
    const QByteArray payload = filled(40'000);
    const QString hash = AttachmentStore::hash(payload);
    ASSERT_TRUE(writeFile(attachmentsPath() + QLatin1Char('/') + hash.left(2), "blocker"));
    auto stored = store->ingest(ClipBuilder::data(UTI::png, payload).capturedAt(kStartTime));
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 0);
    EXPECT_EQ(mutations.load(), 0);
}

TEST_F(ClipStoreIngestTest, DatabaseFailureRollsBackAndCallsNoCallback)
{
    // A trigger that refuses every representation row.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON clip_rep BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto stored = store->ingest(ClipBuilder::text(QStringLiteral("x")).capturedAt(kStartTime));
    ASSERT_FALSE(stored.has_value());
    ASSERT_NE(stored.error().lowerLayer(), nullptr);
    EXPECT_EQ(stored.error().lowerLayer()->layer, StoreFailure::Layer::database);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 0);
    EXPECT_EQ(mutations.load(), 0);
}

TEST_F(ClipStoreIngestTest, ConcurrentCopiesOfOneContentKeepOneLiveRow)
{
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            auto stored = store->ingest(ClipBuilder::text(QStringLiteral("same")).capturedAt(kStartTime + i));
            if (!stored) ++failures;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(mutations.load(), kThreads);
}

TEST_F(ClipStoreIngestTest, CallbacksCanBeReplacedAndRemoved)
{
    int other = 0;
    store->setOnLocalMutation([&] { ++other; });
    ingestText(QStringLiteral("a"), kStartTime);
    store->setOnLocalMutation(nullptr);
    ingestText(QStringLiteral("b"), kStartTime);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(mutations.load(), 0);

    int folders = 0;
    store->setOnSnippetFolderMutation([&] { ++folders; });
    store->notifySnippetFolderMutation();
    store->setOnSnippetFolderMutation(nullptr);
    store->notifySnippetFolderMutation();
    EXPECT_EQ(folders, 1);
}

TEST_F(ClipStoreIngestTest, ThumbnailFolderIsCreatedWithItsParents)
{
    const QString nested = folder.filePath(QStringLiteral("a/b/thumbs"));
    ClipStoreSQLite nestedStore(pool, clock, nested, attachments);
    EXPECT_TRUE(QFileInfo(nested).isDir());
}

TEST_F(ClipStoreIngestTest, WithoutAThumbnailFolderAPrivateTemporaryOneIsUsed)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    QString thumbs;
    {
        ClipStoreSQLite fallback(pool, clock);
        thumbs = fallback.thumbsDirectory();
        EXPECT_TRUE(thumbs.startsWith(runtime.path() + QStringLiteral("/tulvo-thumbs-")));
        EXPECT_EQ(QFileInfo(thumbs).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                     QFileDevice::ExeGroup | QFileDevice::ExeOther),
                  QFileDevice::Permissions());
        auto stored = fallback.ingest(
            ClipBuilder::text(QStringLiteral("p")).thumbnail(QByteArray("png")).capturedAt(1));
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(stored->thumbPath->startsWith(thumbs));
    }
    EXPECT_FALSE(QFileInfo::exists(thumbs));

    if (hadRuntime) {
        qputenv("XDG_RUNTIME_DIR", saved);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

class ClipStoreSyncMarkingTest : public StoreFixture {
protected:
    void mark(const ClipStore::ClipIDs& ids, std::optional<SyncFieldGroup> group, double at)
    {
        auto done =
            pool->write<void>([&](db::Connection& c) { return clipstore::markSyncDirty(c, ids, group, at); });
        ASSERT_TRUE(done.has_value());
    }

    SyncClocks clocksOf(std::int64_t id)
    {
        return SyncClocks::decode(scalarText("SELECT field_clocks FROM clip_item WHERE id = ?", {id}));
    }
};

TEST_F(ClipStoreSyncMarkingTest, WithoutAGroupOnlyTheFlagChanges)
{
    const auto a = ingestText(QStringLiteral("a"), kStartTime).id;
    const auto b = ingestText(QStringLiteral("b"), kStartTime).id;
    const auto c = ingestText(QStringLiteral("c"), kStartTime).id;
    exec("UPDATE clip_item SET sync_state = 0, field_clocks = 'kept'");
    mark({}, std::nullopt, 5);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE sync_state = 1"), 0);
    mark({a, c, 999}, std::nullopt, 5);
    EXPECT_EQ(scalarInt("SELECT sync_state FROM clip_item WHERE id = ?", {a}), 1);
    EXPECT_EQ(scalarInt("SELECT sync_state FROM clip_item WHERE id = ?", {b}), 0);
    EXPECT_EQ(scalarInt("SELECT sync_state FROM clip_item WHERE id = ?", {c}), 1);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE field_clocks = 'kept'"), 3);
}

TEST_F(ClipStoreSyncMarkingTest, AGroupSetsItsClockAndKeepsTheOthers)
{
    const auto fresh = ingestText(QStringLiteral("fresh"), kStartTime).id;
    const auto broken = ingestText(QStringLiteral("broken"), kStartTime).id;
    const auto clocked = ingestText(QStringLiteral("clocked"), kStartTime).id;
    exec("UPDATE clip_item SET sync_state = 0");
    exec("UPDATE clip_item SET field_clocks = '{not json' WHERE id = ?", {broken});
    const SyncClocks existing =
        SyncClocks{}.bumping(SyncFieldGroup::content, 100).bumping(SyncFieldGroup::metadata, 900);
    exec("UPDATE clip_item SET field_clocks = ? WHERE id = ?", {*existing.encoded(), clocked});

    mark({fresh, broken, clocked}, SyncFieldGroup::metadata, 500);

    EXPECT_EQ(clocksOf(fresh), SyncClocks{}.bumping(SyncFieldGroup::metadata, 500));
    EXPECT_EQ(clocksOf(broken), SyncClocks{}.bumping(SyncFieldGroup::metadata, 500));
    // The new date replaces an older or newer one alike.
    EXPECT_EQ(clocksOf(clocked), existing.bumping(SyncFieldGroup::metadata, 500));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE sync_state = 1"), 3);
}

} // namespace tulvo::testing
