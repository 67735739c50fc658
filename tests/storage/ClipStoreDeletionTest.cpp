#include "StoreFixture.h"

#include "core/SyncClocks.h"
#include "storage/StorageDiagnostics.h"

#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace tulvo::testing {
namespace deletion_test {

class ClipStoreDeletionTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setOnLocalMutation([this] { ++mutations; });
    }

    void TearDown() override
    {
        StorageDiagnostics::setSink({});
        StoreFixture::TearDown();
    }

    std::optional<double> deletedAt(ClipStore::ClipID id) const
    {
        auto value = scalar("SELECT deleted_at FROM clip_item WHERE id = ?", {id});
        if (!value) return std::nullopt;
        return std::get<double>(*value);
    }

    SyncClocks clocks(ClipStore::ClipID id) const
    {
        return SyncClocks::decode(scalarText("SELECT field_clocks FROM clip_item WHERE id = ?", {id}));
    }

    bool exists(ClipStore::ClipID id) const
    {
        return scalarInt("SELECT COUNT(*) FROM clip_item WHERE id = ?", {id}) == 1;
    }

    // Gives the clip a cloud identity, as the sync side does before its first upload.
    void giveSyncIdentity(ClipStore::ClipID id, const QString& uuid)
    {
        exec("UPDATE clip_item SET sync_uuid = ? WHERE id = ?", {uuid, id});
    }

    QStringList queuedDeletes() const
    {
        QStringList names;
        for (const db::Row& row : rows("SELECT record_name FROM sync_pending_delete ORDER BY record_name")) {
            names << row.text(0);
        }
        return names;
    }

    // A text clip that is a snippet, a manually filed one, or neither; optionally soft-deleted.
    ClipItem clipOf(const QString& text, bool snippet, bool filed, bool softDeleted)
    {
        const ClipItem clip = ingestText(text, kStartTime);
        if (snippet) {
            EXPECT_TRUE(store->setSnippet(clip.id, true));
        }
        if (filed) {
            EXPECT_TRUE(store->setManualCategory({clip.id}, QStringLiteral("work")));
        }
        if (softDeleted) {
            EXPECT_TRUE(store->softDelete({clip.id}));
        }
        return clip;
    }

    std::atomic<int> mutations{0};
};

TEST_F(ClipStoreDeletionTest, EmptyListsDoNothing)
{
    ingestText(QStringLiteral("a"), kStartTime);
    mutations = 0;

    EXPECT_TRUE(store->softDelete({}));
    EXPECT_TRUE(store->restore({}));
    EXPECT_TRUE(store->hardDelete({}));

    EXPECT_EQ(mutations, 0);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE deleted_at IS NULL"), 1);
}

TEST_F(ClipStoreDeletionTest, SoftDeleteHidesClipsAndRestoreBringsThemBack)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime + 1);
    ASSERT_TRUE(store->setSnippet(b.id, true));
    exec("UPDATE clip_item SET sync_state = 0");
    mutations = 0;

    clock->setNow(kStartTime + 10);
    ASSERT_TRUE(store->softDelete({a.id, b.id}));
    EXPECT_EQ(deletedAt(a.id), kStartTime + 10);
    EXPECT_EQ(deletedAt(b.id), kStartTime + 10);
    EXPECT_EQ(clocks(a.id).lifecycle, kStartTime + 10);
    EXPECT_EQ(scalarInt("SELECT sync_state FROM clip_item WHERE id = ?", {a.id}), 1);
    auto hidden = store->item(a.id);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(*hidden, std::nullopt);
    // The row keeps its representations while it is soft-deleted.
    auto reps = store->representations(a.id);
    ASSERT_TRUE(reps);
    EXPECT_EQ(reps->size(), 1u);

    // Deleting again moves the deletion time.
    clock->setNow(kStartTime + 20);
    ASSERT_TRUE(store->softDelete({a.id}));
    EXPECT_EQ(deletedAt(a.id), kStartTime + 20);

    clock->setNow(kStartTime + 30);
    ASSERT_TRUE(store->restore({a.id, b.id}));
    EXPECT_EQ(deletedAt(a.id), std::nullopt);
    EXPECT_EQ(deletedAt(b.id), std::nullopt);
    EXPECT_EQ(clocks(b.id).lifecycle, kStartTime + 30);
    auto back = store->item(b.id);
    ASSERT_TRUE(back && *back);
    EXPECT_TRUE((*back)->isSnippet);
    EXPECT_EQ(mutations, 3);
}

TEST_F(ClipStoreDeletionTest, RestoreKeepsDeletedOnlyTheClipsWhoseContentCameBack)
{
    QStringList lines;
    std::mutex linesMutex;
    StorageDiagnostics::setSink([&](const QString& line) {
        std::lock_guard lock(linesMutex);
        lines << line;
    });
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime);
    ASSERT_TRUE(store->softDelete({a.id, b.id}));
    // The same content is copied again after the delete.
    const ClipItem again = ingestText(QStringLiteral("a"), kStartTime + 5);
    ASSERT_NE(again.id, a.id);
    exec("UPDATE clip_item SET sync_state = 0, field_clocks = NULL");
    mutations = 0;
    clock->setNow(kStartTime + 50);

    const auto keptDeleted = store->restore({a.id, b.id});
    ASSERT_TRUE(keptDeleted);
    EXPECT_EQ(*keptDeleted, ClipStore::ClipIDs{a.id});

    EXPECT_EQ(deletedAt(b.id), std::nullopt);
    EXPECT_EQ(clocks(b.id).lifecycle, kStartTime + 50);
    EXPECT_EQ(deletedAt(a.id), kStartTime);
    EXPECT_EQ(clocks(a.id).lifecycle, std::nullopt);
    EXPECT_EQ(scalarInt("SELECT sync_state FROM clip_item WHERE id = ?", {a.id}), 0);
    EXPECT_EQ(deletedAt(again.id), std::nullopt);
    EXPECT_EQ(mutations, 1);
    // The clips left deleted are reported by id.
    std::lock_guard lock(linesMutex);
    ASSERT_EQ(lines.filter(QStringLiteral("restore")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("restore")).front().contains(QStringLiteral("[%1]").arg(a.id)));
}

TEST_F(ClipStoreDeletionTest, RestoringTwoDeletedClipsOfOneContentRestoresTheFirstListed)
{
    const ClipItem first = ingestText(QStringLiteral("same"), kStartTime);
    ASSERT_TRUE(store->softDelete({first.id}));
    const ClipItem second = ingestText(QStringLiteral("same"), kStartTime + 1);
    ASSERT_TRUE(store->softDelete({second.id}));

    ASSERT_TRUE(store->restore({second.id, first.id}));

    EXPECT_EQ(deletedAt(second.id), std::nullopt);
    EXPECT_NE(deletedAt(first.id), std::nullopt);
}

TEST_F(ClipStoreDeletionTest, RestoreLeavesDeletedASnippetWhoseAbbreviationIsTakenAgain)
{
    auto snippet = [&](const QString& text) {
        auto added = store->addSnippet(ClipBuilder::text(text).capturedAt(kStartTime), std::nullopt);
        EXPECT_TRUE(added);
        EXPECT_TRUE(store->setTextExpansion(added->id, QStringLiteral("sig"), true));
        return added->id;
    };
    const auto old = snippet(QStringLiteral("old signature"));
    const ClipItem plain = ingestText(QStringLiteral("plain"), kStartTime);
    ASSERT_TRUE(store->softDelete({old, plain.id}));
    const auto current = snippet(QStringLiteral("new signature"));

    const auto keptDeleted = store->restore({old, plain.id});
    ASSERT_TRUE(keptDeleted);
    EXPECT_EQ(*keptDeleted, ClipStore::ClipIDs{old});

    EXPECT_NE(deletedAt(old), std::nullopt);
    EXPECT_EQ(deletedAt(plain.id), std::nullopt);
    EXPECT_EQ(deletedAt(current), std::nullopt);
}

TEST_F(ClipStoreDeletionTest, HardDeleteQueuesCloudRecordsOnceAndRemovesRowsAndFiles)
{
    const QByteArray large(40'000, 'z');
    auto withFiles = store->ingest(ClipBuilder::data(QStringLiteral("public.png"), large, ClipKind::image)
                                       .thumbnail(QByteArray("png"))
                                       .capturedAt(kStartTime));
    ASSERT_TRUE(withFiles);
    const ClipItem synced = ingestText(QStringLiteral("synced"), kStartTime);
    const ClipItem local = ingestText(QStringLiteral("local"), kStartTime);
    const ClipItem kept = ingestText(QStringLiteral("kept"), kStartTime);
    giveSyncIdentity(synced.id, QStringLiteral("uuid-synced"));
    giveSyncIdentity(kept.id, QStringLiteral("uuid-kept"));
    exec("INSERT INTO sync_pending_delete (record_name) VALUES ('uuid-synced')");
    ASSERT_TRUE(store->softDelete({local.id}));
    const auto attachment = scalarText("SELECT file_path FROM clip_rep WHERE item_id = ?", {withFiles->id});
    ASSERT_TRUE(attachment);
    mutations = 0;

    ASSERT_TRUE(store->hardDelete({withFiles->id, synced.id, local.id}));

    EXPECT_FALSE(exists(withFiles->id));
    EXPECT_FALSE(exists(synced.id));
    EXPECT_FALSE(exists(local.id));
    EXPECT_TRUE(exists(kept.id));
    EXPECT_EQ(queuedDeletes(), QStringList{QStringLiteral("uuid-synced")});
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_rep WHERE item_id = ?", {withFiles->id}), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(attachmentsPath()).filePath(*attachment)));
    EXPECT_FALSE(QFileInfo::exists(*withFiles->thumbPath));
    EXPECT_EQ(mutations, 1);
}

TEST_F(ClipStoreDeletionTest, LongIdListsAreQueuedAndDeletedWhole)
{
    const ClipItem first = ingestText(QStringLiteral("first"), kStartTime);
    const ClipItem last = ingestText(QStringLiteral("last"), kStartTime);
    giveSyncIdentity(last.id, QStringLiteral("uuid-last"));
    ClipStore::ClipIDs ids{first.id};
    for (std::int64_t missing = 50'000; missing < 51'300; ++missing)
        ids.push_back(missing);
    ids.push_back(last.id);

    ASSERT_TRUE(store->softDelete(ids));
    EXPECT_NE(deletedAt(last.id), std::nullopt);
    ASSERT_TRUE(store->restore(ids));
    EXPECT_EQ(deletedAt(last.id), std::nullopt);
    ASSERT_TRUE(store->hardDelete(ids));

    EXPECT_FALSE(exists(first.id));
    EXPECT_FALSE(exists(last.id));
    EXPECT_EQ(queuedDeletes(), QStringList{QStringLiteral("uuid-last")});
}

TEST_F(ClipStoreDeletionTest, ClearAllKeepsSnippetsAndFiledClipsOnlyWhenAsked)
{
    struct Row {
        const char* text;
        bool snippet;
        bool filed;
        bool softDeleted;
        bool keptWhenKeepingSnippets;
    };
    const Row table[] = {
        {"plain", false, false, false, false},      {"plain deleted", false, false, true, false},
        {"snippet", true, false, false, true},      {"snippet deleted", true, false, true, true},
        {"filed", false, true, false, true},        {"filed deleted", false, true, true, true},
        {"filed snippet", true, true, false, true},
    };
    for (const bool keepingSnippets : {true, false}) {
        SCOPED_TRACE(keepingSnippets);
        exec("DELETE FROM clip_item");
        exec("DELETE FROM sync_pending_delete");
        std::vector<std::pair<ClipStore::ClipID, bool>> expected;
        for (const Row& row : table) {
            const ClipItem clip =
                clipOf(QString::fromUtf8(row.text), row.snippet, row.filed, row.softDeleted);
            giveSyncIdentity(clip.id, QStringLiteral("uuid-%1").arg(clip.id));
            expected.emplace_back(clip.id, keepingSnippets && row.keptWhenKeepingSnippets);
        }
        mutations = 0;

        ASSERT_TRUE(store->clearAll(keepingSnippets));

        QStringList queued;
        for (const auto& [id, kept] : expected) {
            EXPECT_EQ(exists(id), kept) << id;
            if (!kept) queued << QStringLiteral("uuid-%1").arg(id);
        }
        queued.sort();
        EXPECT_EQ(queuedDeletes(), queued);
        EXPECT_EQ(mutations, 1);
    }
}

TEST_F(ClipStoreDeletionTest, ClearMatchingDeletesWhatTheRuleSelects)
{
    const ClipItem image = clipOf(QStringLiteral("image"), false, false, false);
    exec("UPDATE clip_item SET kind = 'image' WHERE id = ?", {image.id});
    const ClipItem imageSnippet = clipOf(QStringLiteral("image snippet"), true, false, false);
    exec("UPDATE clip_item SET kind = 'image' WHERE id = ?", {imageSnippet.id});
    const ClipItem imageFiled = clipOf(QStringLiteral("image filed"), false, true, false);
    exec("UPDATE clip_item SET kind = 'image' WHERE id = ?", {imageFiled.id});
    const ClipItem deletedImage = clipOf(QStringLiteral("deleted image"), false, false, true);
    exec("UPDATE clip_item SET kind = 'image' WHERE id = ?", {deletedImage.id});
    const ClipItem text = clipOf(QStringLiteral("text"), false, false, false);
    giveSyncIdentity(image.id, QStringLiteral("uuid-image"));
    giveSyncIdentity(text.id, QStringLiteral("uuid-text"));
    mutations = 0;

    const CategoryRule images{CategoryRule::Combinator::all,
                              {CategoryPredicate::type({ClipKind::image}, {})}};
    ASSERT_TRUE(store->clearMatching(images, true));

    // Soft-deleted matches go too; snippets and filed clips are spared.
    EXPECT_FALSE(exists(image.id));
    EXPECT_FALSE(exists(deletedImage.id));
    EXPECT_TRUE(exists(imageSnippet.id));
    EXPECT_TRUE(exists(imageFiled.id));
    EXPECT_TRUE(exists(text.id));
    EXPECT_EQ(queuedDeletes(), QStringList{QStringLiteral("uuid-image")});
    EXPECT_EQ(mutations, 1);
}

TEST_F(ClipStoreDeletionTest, ClearingAManualCategoryDeletesItsClipsButSparesSnippets)
{
    const ClipItem filed = clipOf(QStringLiteral("filed"), false, true, false);
    const ClipItem filedSnippet = clipOf(QStringLiteral("filed snippet"), true, true, false);
    const ClipItem otherFiled = ingestText(QStringLiteral("other"), kStartTime);
    ASSERT_TRUE(store->setManualCategory({otherFiled.id}, QStringLiteral("home")));
    const ClipItem plain = clipOf(QStringLiteral("plain"), false, false, false);

    const CategoryRule work{CategoryRule::Combinator::all,
                            {CategoryPredicate::manualCategory(QStringLiteral("work"))}};
    ASSERT_TRUE(store->clearMatching(work, true));

    EXPECT_FALSE(exists(filed.id));
    EXPECT_TRUE(exists(filedSnippet.id));
    EXPECT_TRUE(exists(otherFiled.id));
    EXPECT_TRUE(exists(plain.id));
}

TEST_F(ClipStoreDeletionTest, ClearMatchingWithoutAnEffectiveRuleDeletesEverything)
{
    const std::optional<CategoryRule> rules[] = {
        std::nullopt,
        CategoryRule{
            CategoryRule::Combinator::any,
            {CategoryPredicate::sizeAtLeastKB(0), CategoryPredicate::textContains(QStringLiteral("  "))}},
    };
    for (const auto& rule : rules) {
        exec("DELETE FROM clip_item");
        clipOf(QStringLiteral("plain"), false, false, false);
        clipOf(QStringLiteral("snippet"), true, false, true);
        clipOf(QStringLiteral("filed"), false, true, false);

        ASSERT_TRUE(store->clearMatching(rule, false));

        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 0);
    }
}

TEST_F(ClipStoreDeletionTest, ClearMatchingUsesTheDateOfTheStoreClock)
{
    const ClipItem old = ingestText(QStringLiteral("old"), kStartTime - 10 * 86400);
    const ClipItem recent = ingestText(QStringLiteral("recent"), kStartTime - 86400);

    const CategoryRule olderThanWeek{CategoryRule::Combinator::all,
                                     {CategoryPredicate::dateRange(DateRangeRule::olderThanDays(7))}};
    ASSERT_TRUE(store->clearMatching(olderThanWeek, false));

    EXPECT_FALSE(exists(old.id));
    EXPECT_TRUE(exists(recent.id));
}

TEST_F(ClipStoreDeletionTest, AFailedRemovalDeletesAndQueuesNothing)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    giveSyncIdentity(a.id, QStringLiteral("uuid-a"));
    exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON clip_item BEGIN SELECT RAISE(ABORT, 'refused'); END");
    mutations = 0;

    EXPECT_FALSE(store->hardDelete({a.id}));
    EXPECT_FALSE(store->clearAll(false));
    EXPECT_FALSE(store->clearMatching(std::nullopt, false));

    EXPECT_TRUE(exists(a.id));
    EXPECT_TRUE(queuedDeletes().isEmpty());
    EXPECT_EQ(mutations, 0);
}

} // namespace deletion_test
} // namespace tulvo::testing
