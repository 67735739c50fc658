#include "StoreFixture.h"

#include "core/SyncClocks.h"

#include <atomic>

namespace tulvo::testing {
namespace edits_test {

class ClipStoreEditsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setOnLocalMutation([this] { ++mutations; });
    }

    std::optional<std::int64_t> snippetOrder(ClipStore::ClipID id) const
    {
        auto value = scalar("SELECT snippet_order FROM clip_item WHERE id = ?", {id});
        if (!value) return std::nullopt;
        return std::get<std::int64_t>(*value);
    }

    std::optional<QString> textColumn(std::string_view column, ClipStore::ClipID id) const
    {
        const std::string sql = "SELECT " + std::string(column) + " FROM clip_item WHERE id = ?";
        return scalarText(sql, {id});
    }

    SyncClocks clocks(ClipStore::ClipID id) const
    {
        return SyncClocks::decode(textColumn("field_clocks", id));
    }

    std::int64_t syncState(ClipStore::ClipID id) const
    {
        return scalarInt("SELECT sync_state FROM clip_item WHERE id = ?", {id});
    }

    // Clears the dirty flags and the callback count ingest leaves, so a test sees what the edit
    // itself did.
    void markAllClean()
    {
        exec("UPDATE clip_item SET sync_state = 0, field_clocks = NULL");
        mutations = 0;
    }

    std::atomic<int> mutations{0};
};

TEST_F(ClipStoreEditsTest, StarringAppendsToTheSnippetOrderAndMarksMetadata)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime + 1);
    markAllClean();
    clock->setNow(kStartTime + 100);

    ASSERT_TRUE(store->setSnippet(a.id, true));
    ASSERT_TRUE(store->setSnippet(b.id, true));

    EXPECT_EQ(snippetOrder(a.id), 0);
    EXPECT_EQ(snippetOrder(b.id), 1);
    EXPECT_EQ(syncState(a.id), 1);
    EXPECT_EQ(clocks(a.id).metadata, kStartTime + 100);
    EXPECT_EQ(clocks(a.id).content, std::nullopt);
    EXPECT_EQ(mutations, 2);
    // Only the title edit moves updated_at; starring leaves it and the last use alone.
    const auto item = store->item(a.id);
    ASSERT_TRUE(item && *item);
    EXPECT_EQ((*item)->updatedAt, kStartTime);
    EXPECT_EQ((*item)->lastUsedAt, kStartTime);
}

TEST_F(ClipStoreEditsTest, StarringASnippetAgainMovesItToTheEndAndKeepsItsFolder)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime + 1);
    ASSERT_TRUE(store->setSnippet(a.id, true));
    ASSERT_TRUE(store->setSnippet(b.id, true));
    exec("UPDATE clip_item SET snippet_folder_id = 'folder-1' WHERE id = ?", {a.id});

    ASSERT_TRUE(store->setSnippet(a.id, true));

    EXPECT_EQ(snippetOrder(a.id), 2);
    EXPECT_EQ(textColumn("snippet_folder_id", a.id), QStringLiteral("folder-1"));
}

TEST_F(ClipStoreEditsTest, StarringAClipWithAStaleFolderIDPutsItInNoFolder)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    exec("UPDATE clip_item SET snippet_folder_id = 'old-folder' WHERE id = ?", {a.id});

    ASSERT_TRUE(store->setSnippet(a.id, true));

    EXPECT_EQ(snippetOrder(a.id), 0);
    EXPECT_EQ(textColumn("snippet_folder_id", a.id), std::nullopt);
}

TEST_F(ClipStoreEditsTest, UnstarringClearsOrderFolderAndExpansionButKeepsAbbreviationAndTitle)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    ASSERT_TRUE(store->setSnippet(a.id, true));
    ASSERT_TRUE(store->setTextExpansion(a.id, QStringLiteral("sig"), true));
    ASSERT_TRUE(store->setCustomTitle(a.id, QStringLiteral("Signature")));
    exec("UPDATE clip_item SET snippet_folder_id = 'folder-1' WHERE id = ?", {a.id});
    markAllClean();
    clock->setNow(kStartTime + 50);

    ASSERT_TRUE(store->setSnippet(a.id, false));

    const auto row = rows("SELECT is_snippet, snippet_order, snippet_expansion_enabled, snippet_folder_id, "
                          "snippet_abbreviation, custom_title FROM clip_item WHERE id = ?",
                          {a.id});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].int64(0), 0);
    EXPECT_TRUE(row[0].isNull(1));
    EXPECT_EQ(row[0].int64(2), 0);
    EXPECT_TRUE(row[0].isNull(3));
    EXPECT_EQ(row[0].text(4), QStringLiteral("sig"));
    EXPECT_EQ(row[0].text(5), QStringLiteral("Signature"));
    EXPECT_EQ(clocks(a.id).metadata, kStartTime + 50);
}

TEST_F(ClipStoreEditsTest, SnippetOrderFollowsTheListAndStampsEveryClipAtOneTime)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime + 1);
    const ClipItem c = ingestText(QStringLiteral("c"), kStartTime + 2);
    const ClipItem other = ingestText(QStringLiteral("other"), kStartTime + 3);
    exec("UPDATE clip_item SET is_snippet = 1, snippet_order = 1 WHERE id = ?", {other.id});
    markAllClean();
    clock->setNow(kStartTime + 500);

    ASSERT_TRUE(store->setSnippetOrder({c.id, a.id, b.id}));

    EXPECT_EQ(snippetOrder(c.id), 0);
    EXPECT_EQ(snippetOrder(a.id), 1);
    EXPECT_EQ(snippetOrder(b.id), 2);
    // A clip outside the list keeps its value, even when it now equals a listed one's.
    EXPECT_EQ(snippetOrder(other.id), 1);
    EXPECT_EQ(syncState(other.id), 0);
    for (const ClipStore::ClipID id : {a.id, b.id, c.id}) {
        EXPECT_EQ(clocks(id).metadata, kStartTime + 500);
        EXPECT_EQ(syncState(id), 1);
    }
    EXPECT_EQ(mutations, 1);
}

TEST_F(ClipStoreEditsTest, EmptyIdListsChangeNothingAndCallNoCallback)
{
    ingestText(QStringLiteral("a"), kStartTime);
    mutations = 0;

    EXPECT_TRUE(store->setSnippetOrder({}));
    EXPECT_TRUE(store->setManualCategory({}, QStringLiteral("work")));

    EXPECT_EQ(mutations, 0);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE manual_category_id IS NOT NULL"), 0);
}

TEST_F(ClipStoreEditsTest, ManualCategoryIsSetAndClearedForTheGivenClips)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime + 1);
    const ClipItem c = ingestText(QStringLiteral("c"), kStartTime + 2);
    markAllClean();

    ASSERT_TRUE(store->setManualCategory({a.id, b.id}, QStringLiteral("work")));
    EXPECT_EQ(textColumn("manual_category_id", a.id), QStringLiteral("work"));
    EXPECT_EQ(textColumn("manual_category_id", b.id), QStringLiteral("work"));
    EXPECT_EQ(textColumn("manual_category_id", c.id), std::nullopt);
    EXPECT_EQ(syncState(c.id), 0);

    markAllClean();
    clock->setNow(kStartTime + 10);
    ASSERT_TRUE(store->setManualCategory({a.id}, std::nullopt));
    EXPECT_EQ(textColumn("manual_category_id", a.id), std::nullopt);
    EXPECT_EQ(textColumn("manual_category_id", b.id), QStringLiteral("work"));
    EXPECT_EQ(syncState(a.id), 1);
    EXPECT_EQ(clocks(a.id).metadata, kStartTime + 10);
    EXPECT_EQ(syncState(b.id), 0);
    EXPECT_EQ(mutations, 1);
}

TEST_F(ClipStoreEditsTest, ManualCategoryCoversLongIdLists)
{
    // More ids than one statement binds: every listed row is changed, in one transaction.
    const ClipItem first = ingestText(QStringLiteral("first"), kStartTime);
    const ClipItem last = ingestText(QStringLiteral("last"), kStartTime + 1);
    ClipStore::ClipIDs ids{first.id};
    for (std::int64_t missing = 10'000; missing < 11'200; ++missing)
        ids.push_back(missing);
    ids.push_back(last.id);

    ASSERT_TRUE(store->setManualCategory(ids, QStringLiteral("work")));

    EXPECT_EQ(textColumn("manual_category_id", first.id), QStringLiteral("work"));
    EXPECT_EQ(textColumn("manual_category_id", last.id), QStringLiteral("work"));
}

TEST_F(ClipStoreEditsTest, ClearingACategoryReachesSoftDeletedClipsToo)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime + 1);
    const ClipItem c = ingestText(QStringLiteral("c"), kStartTime + 2);
    ASSERT_TRUE(store->setManualCategory({a.id, b.id}, QStringLiteral("work")));
    ASSERT_TRUE(store->setManualCategory({c.id}, QStringLiteral("home")));
    ASSERT_TRUE(store->softDelete({b.id}));
    markAllClean();
    clock->setNow(kStartTime + 20);

    ASSERT_TRUE(store->clearManualCategory(QStringLiteral("work")));

    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE manual_category_id = 'work'"), 0);
    EXPECT_EQ(textColumn("manual_category_id", c.id), QStringLiteral("home"));
    EXPECT_EQ(clocks(a.id).metadata, kStartTime + 20);
    EXPECT_EQ(clocks(b.id).metadata, kStartTime + 20);
    EXPECT_EQ(syncState(c.id), 0);
}

TEST_F(ClipStoreEditsTest, ClearingAnUnusedCategoryMarksNothingButStillNotifies)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    markAllClean();
    mutations = 0;

    ASSERT_TRUE(store->clearManualCategory(QStringLiteral("nobody")));

    EXPECT_EQ(syncState(a.id), 0);
    EXPECT_EQ(mutations, 1);
}

TEST_F(ClipStoreEditsTest, CustomTitleIsTrimmedAndBlankMeansNone)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    struct Case {
        std::optional<QString> title;
        std::optional<QString> stored;
    };
    const Case cases[] = {
        {QStringLiteral("  Greeting \n"), QStringLiteral("Greeting")},
        {QStringLiteral(" \t\n\u2028 "), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("Inner  space kept"), QStringLiteral("Inner  space kept")},
    };
    TimePoint at = kStartTime;
    for (const Case& c : cases) {
        at += 10;
        clock->setNow(at);
        ASSERT_TRUE(store->setCustomTitle(a.id, c.title));
        EXPECT_EQ(textColumn("custom_title", a.id), c.stored)
            << c.title.value_or(QStringLiteral("<none>")).toStdString();
        const auto item = store->item(a.id);
        ASSERT_TRUE(item && *item);
        EXPECT_EQ((*item)->updatedAt, at);
        EXPECT_EQ((*item)->lastUsedAt, kStartTime);
        EXPECT_EQ(clocks(a.id).metadata, at);
    }
}

TEST_F(ClipStoreEditsTest, EditsOfUnknownClipsChangeNothingAndStillNotify)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    markAllClean();
    mutations = 0;

    EXPECT_TRUE(store->setSnippet(999, true));
    EXPECT_TRUE(store->setCustomTitle(999, QStringLiteral("x")));
    EXPECT_TRUE(store->setSnippetOrder({999}));

    EXPECT_EQ(mutations, 3);
    EXPECT_EQ(syncState(a.id), 0);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 1);
}

TEST_F(ClipStoreEditsTest, AFailingStatementRollsBackTheWholeEditAndSkipsTheCallback)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime + 1);
    ASSERT_TRUE(store->setSnippetOrder({a.id, b.id}));
    markAllClean();
    mutations = 0;
    // The second update of the new order fails after the first has run.
    exec("CREATE TRIGGER refuse_order BEFORE UPDATE OF snippet_order ON clip_item\n"
         "WHEN NEW.snippet_order = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END");

    auto result = store->setSnippetOrder({b.id, a.id});

    ASSERT_FALSE(result);
    ASSERT_NE(result.error().lowerLayer(), nullptr);
    EXPECT_EQ(result.error().lowerLayer()->layer, StoreFailure::Layer::database);
    EXPECT_EQ(snippetOrder(a.id), 0);
    EXPECT_EQ(snippetOrder(b.id), 1);
    EXPECT_EQ(syncState(a.id), 0);
    EXPECT_EQ(syncState(b.id), 0);
    EXPECT_EQ(mutations, 0);
}

} // namespace edits_test
} // namespace tulvo::testing
