#include "StoreFixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>

namespace tulvo::testing {

class ClipStoreImportTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setOnLocalMutation([this] { ++mutations; });
    }

    StoreResult<ImportOutcome> import(const QString& text, bool isSnippet = false,
                                      const std::optional<QString>& title = std::nullopt)
    {
        return store->importHistory(ClipBuilder::text(text).capturedAt(kStartTime + 999), kStartTime - 2000,
                                    kStartTime - 1000, isSnippet, title);
    }

    std::optional<std::int64_t> snippetOrderOf(std::int64_t id)
    {
        auto value = scalar("SELECT snippet_order FROM clip_item WHERE id = ?", {id});
        if (!value) return std::nullopt;
        return std::get<std::int64_t>(*value);
    }

    std::atomic<int> mutations{0};
};

TEST_F(ClipStoreImportTest, InsertsWithTheArchivedTimes)
{
    clock->setNow(kStartTime + 50);
    auto outcome = import(QStringLiteral("archived"));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description().toStdString();
    const ClipItem* clip = outcome->insertedClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->createdAt, kStartTime - 2000);
    EXPECT_EQ(clip->lastUsedAt, kStartTime - 1000);
    EXPECT_EQ(clip->updatedAt, kStartTime + 50);
    EXPECT_FALSE(clip->isSnippet);
    EXPECT_FALSE(clip->customTitle.has_value());
    EXPECT_EQ(mutations.load(), 1);

    const auto row = rows(
        "SELECT snippet_order, sync_state, plain_text, deleted_at FROM clip_item WHERE id = ?", {clip->id});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_TRUE(row[0].isNull(0));
    EXPECT_EQ(row[0].int64(1), 1);
    EXPECT_EQ(row[0].text(2), QStringLiteral("archived"));
    EXPECT_TRUE(row[0].isNull(3));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_rep WHERE item_id = ?", {clip->id}), 1);
}

TEST_F(ClipStoreImportTest, LiveDuplicateIsSkippedAndLeftAlone)
{
    const ClipItem live = ingestText(QStringLiteral("twice"), kStartTime);
    exec("UPDATE clip_item SET sync_state = 0");
    mutations = 0;
    auto outcome = import(QStringLiteral("twice"), true, QStringLiteral("Title"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, ImportOutcome::skippedDuplicate());
    EXPECT_EQ(mutations.load(), 0);
    const auto row = rows("SELECT last_used_at, is_snippet, custom_title, sync_state FROM clip_item");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].real(0), live.lastUsedAt);
    EXPECT_EQ(row[0].int64(1), 0);
    EXPECT_TRUE(row[0].isNull(2));
    EXPECT_EQ(row[0].int64(3), 0);
}

TEST_F(ClipStoreImportTest, DeletedDuplicateIsImportedAgain)
{
    const ClipItem gone = ingestText(QStringLiteral("gone"), kStartTime);
    exec("UPDATE clip_item SET deleted_at = 1 WHERE id = ?", {gone.id});
    auto outcome = import(QStringLiteral("gone"));
    ASSERT_TRUE(outcome.has_value());
    ASSERT_NE(outcome->insertedClip(), nullptr);
    EXPECT_NE(outcome->insertedClip()->id, gone.id);
}

TEST_F(ClipStoreImportTest, SnippetsLandAtTheEndOfTheOrder)
{
    auto first = import(QStringLiteral("first"), true);
    ASSERT_TRUE(first.has_value() && first->insertedClip());
    EXPECT_TRUE(first->insertedClip()->isSnippet);
    EXPECT_EQ(snippetOrderOf(first->insertedClip()->id), 0);

    // A soft-deleted snippet still holds its position.
    const ClipItem deleted = ingestText(QStringLiteral("deleted"), kStartTime);
    exec("UPDATE clip_item SET is_snippet = 1, snippet_order = 7, deleted_at = 1 WHERE id = ?", {deleted.id});
    auto second = import(QStringLiteral("second"), true);
    ASSERT_TRUE(second.has_value() && second->insertedClip());
    EXPECT_EQ(snippetOrderOf(second->insertedClip()->id), 8);
}

TEST_F(ClipStoreImportTest, TitleIsTrimmedAndBlankMeansNone)
{
    struct Case {
        const char* name;
        std::optional<QString> given;
        std::optional<QString> stored;
    };
    const std::vector<Case> cases = {
        {"blank", QStringLiteral(" \n\t "), std::nullopt},
        {"padded", QStringLiteral("  My title\n"), QStringLiteral("My title")},
        {"none", std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = import(QStringLiteral("titled %1").arg(n++), true, c.given);
        ASSERT_TRUE(outcome.has_value() && outcome->insertedClip());
        EXPECT_EQ(outcome->insertedClip()->customTitle, c.stored);
        EXPECT_EQ(
            scalarText("SELECT custom_title FROM clip_item WHERE id = ?", {outcome->insertedClip()->id}),
            c.stored);
    }
}

TEST_F(ClipStoreImportTest, LargePayloadsGoToTheAttachmentStore)
{
    const QByteArray payload(50'000, 'z');
    auto outcome = store->importHistory(ClipBuilder::data(UTI::png, payload, ClipKind::image)
                                            .thumbnail(QByteArray("png"))
                                            .capturedAt(kStartTime),
                                        kStartTime, kStartTime, false, std::nullopt);
    ASSERT_TRUE(outcome.has_value() && outcome->insertedClip());
    const ClipItem& clip = *outcome->insertedClip();
    EXPECT_EQ(scalarText("SELECT file_path FROM clip_rep WHERE item_id = ?", {clip.id}),
              AttachmentStore::hash(payload).left(2) + QLatin1Char('/') + AttachmentStore::hash(payload));
    ASSERT_TRUE(clip.thumbPath.has_value());
    EXPECT_TRUE(QFileInfo::exists(*clip.thumbPath));
    auto read = store->representations(clip.id);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front().data, payload);
}

TEST_F(ClipStoreImportTest, FailureStoresNothingAndCallsNoCallback)
{
    exec("CREATE TRIGGER refuse BEFORE INSERT ON clip_rep BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto outcome = import(QStringLiteral("refused"));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 0);
    EXPECT_EQ(mutations.load(), 0);
}

// A batch stores each clip as its own import would: a duplicate of a live clip, or of one earlier in
// the batch, is skipped; a clip that fails halfway is undone alone and the others stay. Watchers
// hear of the batch once.
TEST_F(ClipStoreImportTest, ABatchStoresEachClipAsItsOwnImportWould)
{
    ASSERT_TRUE(import(QStringLiteral("live")));
    mutations = 0;
    // The clip's row goes in, then its representation is refused.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON clip_rep "
         "WHEN (SELECT plain_text FROM clip_item WHERE id = NEW.item_id) = 'refused' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto clip = [](const char* text, bool isSnippet = false) {
        return HistoryImportClip{ClipBuilder::text(QString::fromUtf8(text)).capturedAt(kStartTime),
                                 kStartTime - 2000, kStartTime - 1000, isSnippet, QStringLiteral(" Title ")};
    };
    const auto outcomes = store->importHistoryBatch(
        {clip("first"), clip("live"), clip("refused"), clip("first"), clip("snippet", true)});
    ASSERT_EQ(outcomes.size(), 5u);
    ASSERT_TRUE(outcomes[0] && outcomes[0]->insertedClip());
    EXPECT_EQ(outcomes[0]->insertedClip()->customTitle, QStringLiteral("Title"));
    EXPECT_EQ(outcomes[0]->insertedClip()->createdAt, kStartTime - 2000);
    EXPECT_TRUE(outcomes[1] && !outcomes[1]->insertedClip()) << "a live duplicate";
    EXPECT_FALSE(outcomes[2].has_value());
    EXPECT_TRUE(outcomes[3] && !outcomes[3]->insertedClip()) << "a duplicate within the batch";
    ASSERT_TRUE(outcomes[4] && outcomes[4]->insertedClip());
    EXPECT_TRUE(outcomes[4]->insertedClip()->isSnippet);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 3);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE plain_text = 'refused'"), 0);
    EXPECT_EQ(mutations.load(), 1);
    EXPECT_TRUE(store->importHistoryBatch({}).empty());
}

} // namespace tulvo::testing
