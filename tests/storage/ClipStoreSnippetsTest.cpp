#include "StoreFixture.h"

#include "core/SyncClocks.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace tulvo::testing {
namespace snippets_test {

class ClipStoreSnippetsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setOnLocalMutation([this] { ++mutations; });
    }

    std::optional<std::int64_t> intColumn(std::string_view column, ClipStore::ClipID id) const
    {
        const std::string sql = "SELECT " + std::string(column) + " FROM clip_item WHERE id = ?";
        auto value = scalar(sql, {id});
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

    void markAllClean()
    {
        exec("UPDATE clip_item SET sync_state = 0, field_clocks = NULL");
        mutations = 0;
    }

    ClipItem addSnippet(const QString& text, TimePoint at, const std::optional<QString>& title = std::nullopt)
    {
        auto added = store->addSnippet(ClipBuilder::text(text).capturedAt(at), title);
        EXPECT_TRUE(added.has_value()) << (added ? "" : added.error().description().toStdString());
        return added ? *added : ClipItem{};
    }

    // A snippet with an enabled abbreviation; fails the test on error.
    ClipItem snippetWithAbbreviation(const QString& text, const QString& abbreviation, bool enabled = true)
    {
        const ClipItem snippet = addSnippet(text, kStartTime);
        EXPECT_TRUE(store->setTextExpansion(snippet.id, abbreviation, enabled));
        return snippet;
    }

    std::atomic<int> mutations{0};
};

// --- addSnippet ---

TEST_F(ClipStoreSnippetsTest, NewSnippetsAppendToTheOrderWithTheirTitleAndContent)
{
    const CapturedClip clip = ClipBuilder::text(QStringLiteral("hello"))
                                  .source(QStringLiteral("org.example.Editor"), std::nullopt)
                                  .capturedAt(kStartTime + 5);
    auto first = store->addSnippet(clip, QStringLiteral("  Greeting\n"));
    ASSERT_TRUE(first);
    const ClipItem second = addSnippet(QStringLiteral("bye"), kStartTime + 6, QStringLiteral(" \n "));

    EXPECT_TRUE(first->isSnippet);
    EXPECT_EQ(first->customTitle, QStringLiteral("Greeting"));
    EXPECT_EQ(first->source, (SourceApp{QStringLiteral("org.example.Editor"), std::nullopt}));
    EXPECT_EQ(first->createdAt, kStartTime + 5);
    EXPECT_EQ(first->lastUsedAt, kStartTime + 5);
    EXPECT_EQ(intColumn("snippet_order", first->id), 0);
    EXPECT_EQ(intColumn("snippet_order", second.id), 1);
    EXPECT_EQ(second.customTitle, std::nullopt);
    EXPECT_EQ(textColumn("plain_text", first->id), QStringLiteral("hello"));
    // Born dirty for sync, with no field clock.
    EXPECT_EQ(intColumn("sync_state", first->id), 1);
    EXPECT_EQ(textColumn("field_clocks", first->id), std::nullopt);
    auto reps = store->representations(first->id);
    ASSERT_TRUE(reps);
    EXPECT_EQ(*reps, clip.representations);
    EXPECT_EQ(mutations, 2);
}

// --- addSnippets ---

// A batch stores what the calls one by one would: in order, the same content merged into one
// snippet, each folder and abbreviation applied, an abbreviation that clashes with one earlier in
// the batch or already stored left off. Watchers hear of the batch once.
TEST_F(ClipStoreSnippetsTest, ABatchStoresWhatTheCallsOneByOneWould)
{
    const ClipItem existing = snippetWithAbbreviation(QStringLiteral("existing"), QStringLiteral(";x"));
    const auto folder = store->createSnippetFolder(QStringLiteral("Mail"));
    ASSERT_TRUE(folder);
    mutations = 0;
    const auto entry = [](const char* text, std::optional<QString> title, std::optional<QString> folderID,
                          std::optional<QString> abbreviation, bool enabled) {
        return SnippetToAdd{ClipBuilder::text(QString::fromUtf8(text)).capturedAt(kStartTime + 10),
                            std::move(title), std::move(folderID), std::move(abbreviation), enabled};
    };
    const std::vector<SnippetToAdd> batch = {
        entry("alpha", QStringLiteral("Alpha"), folder->id, QStringLiteral(" ;a "), true),
        entry("beta", std::nullopt, std::nullopt, QStringLiteral(";a"), true),
        entry("gamma", std::nullopt, std::nullopt, QStringLiteral(";g"), false),
        entry("delta", std::nullopt, std::nullopt, QStringLiteral(";x"), true),
        entry("alpha", QStringLiteral("Again"), std::nullopt, std::nullopt, false),
    };
    const auto added = store->addSnippets(batch);
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, 5);
    EXPECT_EQ(mutations, 1);

    const auto idOf = [&](const char* text) {
        const auto id = scalar("SELECT id FROM clip_item WHERE plain_text = ?", {QString::fromUtf8(text)});
        return id ? std::get<std::int64_t>(*id) : ClipStore::ClipID{0};
    };
    const ClipStore::ClipID alpha = idOf("alpha");
    const auto rows = scalar("SELECT COUNT(*) FROM clip_item WHERE plain_text = 'alpha'");
    ASSERT_TRUE(rows);
    EXPECT_EQ(std::get<std::int64_t>(*rows), 1) << "one row for the same content";
    EXPECT_EQ(textColumn("custom_title", alpha), QStringLiteral("Again"));
    EXPECT_EQ(textColumn("snippet_folder_id", alpha), folder->id);
    EXPECT_EQ(textColumn("snippet_abbreviation", idOf("beta")), std::nullopt) << "clashes with alpha's";
    EXPECT_EQ(textColumn("snippet_abbreviation", idOf("gamma")), QStringLiteral(";g"));
    EXPECT_EQ(intColumn("snippet_expansion_enabled", idOf("gamma")), 0);
    EXPECT_EQ(textColumn("snippet_abbreviation", idOf("delta")), std::nullopt)
        << "clashes with the stored one";
    std::vector<std::optional<std::int64_t>> order;
    for (const char* text : {"alpha", "beta", "gamma", "delta"})
        order.push_back(intColumn("snippet_order", idOf(text)));
    EXPECT_EQ(order, (std::vector<std::optional<std::int64_t>>{1, 2, 3, 4}));
    EXPECT_EQ(store->textExpansionTriggers(),
              (std::vector<TextExpansionTrigger>{{existing.id, QStringLiteral(";x")},
                                                 {alpha, QStringLiteral(";a")}}));
    EXPECT_EQ(store->addSnippets({}), 0);
    EXPECT_EQ(mutations, 1) << "an empty batch changes nothing";
}

TEST_F(ClipStoreSnippetsTest, NewSnippetKeepsLargePayloadsAndThumbnailAsFiles)
{
    const QByteArray large(40'000, 'x');
    const QByteArray png("\x89PNG fake");
    const CapturedClip clip = ClipBuilder::data(QStringLiteral("public.png"), large, ClipKind::image)
                                  .thumbnail(png)
                                  .capturedAt(kStartTime);

    auto added = store->addSnippet(clip, std::nullopt);

    ASSERT_TRUE(added);
    ASSERT_TRUE(added->thumbPath);
    EXPECT_EQ(*added->thumbPath, QDir(thumbsPath()).filePath(clip.contentHash + QStringLiteral(".png")));
    QFile thumb(*added->thumbPath);
    ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
    EXPECT_EQ(thumb.readAll(), png);
    const auto filePath = scalarText("SELECT file_path FROM clip_rep WHERE item_id = ?", {added->id});
    ASSERT_TRUE(filePath);
    EXPECT_TRUE(QFileInfo::exists(QDir(attachmentsPath()).filePath(*filePath)));
    auto reps = store->representations(added->id);
    ASSERT_TRUE(reps);
    ASSERT_EQ(reps->size(), 1u);
    EXPECT_EQ(reps->front().data, large);
}

TEST_F(ClipStoreSnippetsTest, PlainTextOfASnippetIsCutToTheStoredLimit)
{
    const QString text = QString(9000, QLatin1Char('a'));
    const ClipItem added = addSnippet(text, kStartTime);
    EXPECT_EQ(textColumn("plain_text", added.id), QString(8192, QLatin1Char('a')));
}

TEST_F(ClipStoreSnippetsTest, AddingTheContentOfALiveClipTurnsThatClipIntoASnippet)
{
    const ClipItem existing = addSnippet(QStringLiteral("first snippet"), kStartTime);
    const ClipItem clip = ingestText(QStringLiteral("hello"), kStartTime + 1);
    exec("UPDATE clip_item SET snippet_folder_id = 'stale', custom_title = 'Kept' WHERE id = ?", {clip.id});
    markAllClean();

    auto promoted = store->addSnippet(ClipBuilder::text(QStringLiteral("hello"))
                                          .preview(QStringLiteral("other preview"))
                                          .capturedAt(kStartTime + 9),
                                      QStringLiteral("   "));

    ASSERT_TRUE(promoted);
    EXPECT_EQ(promoted->id, clip.id);
    EXPECT_TRUE(promoted->isSnippet);
    EXPECT_EQ(promoted->snippetFolderID, std::nullopt);
    // A blank title leaves the stored one, and the stored content is not replaced.
    EXPECT_EQ(promoted->customTitle, QStringLiteral("Kept"));
    EXPECT_EQ(promoted->preview, QStringLiteral("hello"));
    EXPECT_EQ(promoted->lastUsedAt, kStartTime + 9);
    EXPECT_EQ(promoted->updatedAt, kStartTime + 9);
    EXPECT_EQ(promoted->createdAt, kStartTime + 1);
    EXPECT_EQ(intColumn("snippet_order", clip.id), intColumn("snippet_order", existing.id).value() + 1);
    EXPECT_EQ(clocks(clip.id).metadata, kStartTime + 9);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 2);
}

TEST_F(ClipStoreSnippetsTest, AddingAnExistingSnippetAgainOnlyMovesItsLastUse)
{
    const ClipItem snippet = addSnippet(QStringLiteral("hello"), kStartTime, QStringLiteral("Title"));
    markAllClean();
    mutations = 0;

    auto again = store->addSnippet(ClipBuilder::text(QStringLiteral("hello")).capturedAt(kStartTime + 30),
                                   std::nullopt);

    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, snippet.id);
    EXPECT_EQ(again->lastUsedAt, kStartTime + 30);
    EXPECT_EQ(again->customTitle, QStringLiteral("Title"));
    EXPECT_EQ(intColumn("snippet_order", snippet.id), 0);
    EXPECT_EQ(intColumn("sync_state", snippet.id), 1);
    // Only flagged: no field group changed.
    EXPECT_EQ(textColumn("field_clocks", snippet.id), std::nullopt);
    EXPECT_EQ(mutations, 1);

    auto retitled = store->addSnippet(ClipBuilder::text(QStringLiteral("hello")).capturedAt(kStartTime + 40),
                                      QStringLiteral(" New "));
    ASSERT_TRUE(retitled);
    EXPECT_EQ(retitled->customTitle, QStringLiteral("New"));
    EXPECT_EQ(clocks(snippet.id).metadata, kStartTime + 40);
}

TEST_F(ClipStoreSnippetsTest, ASoftDeletedClipWithTheSameContentIsNotReused)
{
    const ClipItem clip = ingestText(QStringLiteral("hello"), kStartTime);
    ASSERT_TRUE(store->softDelete({clip.id}));

    const ClipItem added = addSnippet(QStringLiteral("hello"), kStartTime + 1);

    EXPECT_NE(added.id, clip.id);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 2);
}

// --- setTextExpansion ---

TEST_F(ClipStoreSnippetsTest, AbbreviationIsTrimmedAndBlankDisablesExpansion)
{
    const ClipItem snippet = addSnippet(QStringLiteral("hello"), kStartTime);
    clock->setNow(kStartTime + 70);
    markAllClean();

    ASSERT_TRUE(store->setTextExpansion(snippet.id, QStringLiteral("  ab \n"), true));
    EXPECT_EQ(textColumn("snippet_abbreviation", snippet.id), QStringLiteral("ab"));
    EXPECT_EQ(intColumn("snippet_expansion_enabled", snippet.id), 1);
    const auto item = store->item(snippet.id);
    ASSERT_TRUE(item && *item);
    EXPECT_EQ((*item)->updatedAt, kStartTime + 70);
    EXPECT_EQ(clocks(snippet.id).metadata, kStartTime + 70);

    for (const std::optional<QString>& blank :
         {std::optional<QString>(QStringLiteral(" \t ")), std::optional<QString>(QString()),
          std::optional<QString>()}) {
        ASSERT_TRUE(store->setTextExpansion(snippet.id, blank, true));
        EXPECT_EQ(textColumn("snippet_abbreviation", snippet.id), std::nullopt);
        EXPECT_EQ(intColumn("snippet_expansion_enabled", snippet.id), 0);
    }
    EXPECT_EQ(mutations, 4);
}

TEST_F(ClipStoreSnippetsTest, ExpansionNeedsALiveSnippetToEnableButNotToDisable)
{
    const ClipItem clip = ingestText(QStringLiteral("plain"), kStartTime);
    const ClipItem gone = addSnippet(QStringLiteral("gone"), kStartTime);
    ASSERT_TRUE(store->softDelete({gone.id}));
    mutations = 0;

    auto notSnippet = store->setTextExpansion(clip.id, QStringLiteral("pl"), true);
    ASSERT_FALSE(notSnippet);
    EXPECT_TRUE(notSnippet.error().is(ClipStoreError::notSnippet));
    EXPECT_EQ(textColumn("snippet_abbreviation", clip.id), std::nullopt);

    auto missing = store->setTextExpansion(12345, QStringLiteral("x"), false);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ClipStoreError::notFound));
    auto deleted = store->setTextExpansion(gone.id, QStringLiteral("x"), true);
    ASSERT_FALSE(deleted);
    EXPECT_TRUE(deleted.error().is(ClipStoreError::notFound));
    EXPECT_EQ(mutations, 0);

    // Storing an abbreviation without expansion works on any live clip.
    ASSERT_TRUE(store->setTextExpansion(clip.id, QStringLiteral("pl"), false));
    EXPECT_EQ(textColumn("snippet_abbreviation", clip.id), QStringLiteral("pl"));
    EXPECT_EQ(intColumn("snippet_expansion_enabled", clip.id), 0);
}

TEST_F(ClipStoreSnippetsTest, AbbreviationConflictsWithAnotherEnabledSnippet)
{
    struct Case {
        QString existing;
        QString wanted;
        bool conflicts;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("ab"), true}, // the other begins with it
        {QStringLiteral("AB"), QStringLiteral("ab"), true},  // equal ignoring case
        {QStringLiteral("a"), QStringLiteral("ab"), true},   // the other is its beginning
        {QStringLiteral("xy"), QStringLiteral("ab"), false},
        {QStringLiteral("ÉTÉ"), QStringLiteral("été"), true}, // case folds beyond ASCII
        // "%" and "_" are characters, not wildcards.
        {QStringLiteral("xyz"), QStringLiteral("%"), false},
        {QStringLiteral("ab"), QStringLiteral("a_"), false},
        {QStringLiteral("a_c"), QStringLiteral("abc"), false},
        {QStringLiteral("a\\c"), QStringLiteral("a\\"), true},
        {QStringLiteral("50%off"), QStringLiteral("50%"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing.toStdString() + " / " + c.wanted.toStdString());
        exec("DELETE FROM clip_item");
        const ClipItem other = snippetWithAbbreviation(QStringLiteral("other"), c.existing);
        const ClipItem mine = addSnippet(QStringLiteral("mine"), kStartTime);

        auto result = store->setTextExpansion(mine.id, c.wanted, true);

        if (c.conflicts) {
            EXPECT_EQ(result,
                      std::unexpected(StoreFailure::of(ClipStoreError::duplicateSnippetAbbreviation)));
            EXPECT_EQ(textColumn("snippet_abbreviation", mine.id), std::nullopt);
        } else {
            EXPECT_TRUE(result) << result.error().description().toStdString();
            EXPECT_EQ(textColumn("snippet_abbreviation", mine.id), c.wanted);
        }
        EXPECT_EQ(textColumn("snippet_abbreviation", other.id), c.existing);
    }
}

TEST_F(ClipStoreSnippetsTest, DisabledOrDeletedAbbreviationsAndTheSnippetItselfNeverConflict)
{
    const ClipItem disabled = snippetWithAbbreviation(QStringLiteral("one"), QStringLiteral("abc"), false);
    const ClipItem deleted = snippetWithAbbreviation(QStringLiteral("two"), QStringLiteral("ab"));
    ASSERT_TRUE(store->softDelete({deleted.id}));
    const ClipItem notSnippetAnyMore = snippetWithAbbreviation(QStringLiteral("three"), QStringLiteral("a"));
    ASSERT_TRUE(store->setSnippet(notSnippetAnyMore.id, false));
    const ClipItem mine = snippetWithAbbreviation(QStringLiteral("mine"), QStringLiteral("ab"));

    // Enabling again with the same (or a differently cased) abbreviation is no conflict with itself.
    EXPECT_TRUE(store->setTextExpansion(mine.id, QStringLiteral("AB"), true));
    EXPECT_EQ(textColumn("snippet_abbreviation", mine.id), QStringLiteral("AB"));
    EXPECT_EQ(intColumn("snippet_expansion_enabled", mine.id), 1);
    EXPECT_EQ(intColumn("snippet_expansion_enabled", disabled.id), 0);

    // Disabling is never refused, even when the text collides.
    const ClipItem other = addSnippet(QStringLiteral("other"), kStartTime);
    EXPECT_TRUE(store->setTextExpansion(other.id, QStringLiteral("ab"), false));
}

// --- textExpansionTriggers ---

TEST_F(ClipStoreSnippetsTest, TriggersListOrderedSnippetsFirstThenByLastUse)
{
    const ClipItem ordered2 = snippetWithAbbreviation(QStringLiteral("o2"), QStringLiteral("two"));
    const ClipItem ordered1 = snippetWithAbbreviation(QStringLiteral("o1"), QStringLiteral("one"));
    const ClipItem older = snippetWithAbbreviation(QStringLiteral("u1"), QStringLiteral("older"));
    const ClipItem newer = snippetWithAbbreviation(QStringLiteral("u2"), QStringLiteral("newer"));
    const ClipItem disabled = snippetWithAbbreviation(QStringLiteral("d"), QStringLiteral("dis"), false);
    const ClipItem deleted = snippetWithAbbreviation(QStringLiteral("x"), QStringLiteral("del"));
    ASSERT_TRUE(store->softDelete({deleted.id}));
    ASSERT_TRUE(store->setSnippetOrder({ordered1.id, ordered2.id}));
    exec("UPDATE clip_item SET snippet_order = NULL, last_used_at = ? WHERE id = ?",
         {kStartTime + 1, older.id});
    exec("UPDATE clip_item SET snippet_order = NULL, last_used_at = ? WHERE id = ?",
         {kStartTime + 2, newer.id});
    // An empty abbreviation that slipped into the table gives no trigger.
    exec("UPDATE clip_item SET snippet_abbreviation = '', snippet_expansion_enabled = 1 WHERE id = ?",
         {disabled.id});

    auto triggers = store->textExpansionTriggers();

    ASSERT_TRUE(triggers);
    const std::vector<TextExpansionTrigger> expected{{ordered1.id, QStringLiteral("one")},
                                                     {ordered2.id, QStringLiteral("two")},
                                                     {newer.id, QStringLiteral("newer")},
                                                     {older.id, QStringLiteral("older")}};
    EXPECT_EQ(*triggers, expected);
}

// --- replaceContent ---

TEST_F(ClipStoreSnippetsTest, ReplacingContentKeepsTheClipAndResetsRecognition)
{
    const QByteArray oldPNG("old thumbnail");
    auto original = store->ingest(
        ClipBuilder::data(QStringLiteral("public.png"), QByteArray("old image"), ClipKind::image)
            .thumbnail(oldPNG)
            .capturedAt(kStartTime));
    ASSERT_TRUE(original);
    ASSERT_TRUE(original->thumbPath);
    ASSERT_TRUE(store->setCustomTitle(original->id, QStringLiteral("Title")));
    ASSERT_TRUE(store->setOCRResult(original->id, QStringLiteral("recognised"), OCRStatus::done));
    markAllClean();
    mutations = 0;

    const CapturedClip replacement =
        ClipBuilder::text(QStringLiteral("new text")).capturedAt(kStartTime + 100);
    auto replaced = store->replaceContent(original->id, replacement);

    ASSERT_TRUE(replaced) << replaced.error().description().toStdString();
    EXPECT_EQ(replaced->id, original->id);
    EXPECT_EQ(replaced->kind, ClipKind::text);
    EXPECT_EQ(replaced->contentHash, replacement.contentHash);
    EXPECT_EQ(replaced->preview, QStringLiteral("new text"));
    EXPECT_EQ(replaced->customTitle, QStringLiteral("Title"));
    EXPECT_EQ(replaced->createdAt, kStartTime);
    EXPECT_EQ(replaced->lastUsedAt, kStartTime);
    EXPECT_EQ(replaced->updatedAt, kStartTime + 100);
    EXPECT_EQ(replaced->ocrText, std::nullopt);
    EXPECT_EQ(replaced->thumbPath, std::nullopt);
    EXPECT_EQ(intColumn("ocr_status", original->id), 0);
    EXPECT_EQ(textColumn("plain_text", original->id), QStringLiteral("new text"));
    EXPECT_EQ(clocks(original->id).content, kStartTime + 100);
    auto reps = store->representations(original->id);
    ASSERT_TRUE(reps);
    EXPECT_EQ(*reps, replacement.representations);
    // The old thumbnail was referenced by nothing any more and went with the reclaim.
    EXPECT_FALSE(QFileInfo::exists(*original->thumbPath));
    EXPECT_EQ(mutations, 1);
}

TEST_F(ClipStoreSnippetsTest, ReplacingWithItsOwnContentSucceedsButAnotherClipsContentIsRefused)
{
    const ClipItem a = ingestText(QStringLiteral("a"), kStartTime);
    const ClipItem b = ingestText(QStringLiteral("b"), kStartTime + 1);
    mutations = 0;

    EXPECT_TRUE(
        store->replaceContent(a.id, ClipBuilder::text(QStringLiteral("a")).capturedAt(kStartTime + 2)));

    auto duplicate =
        store->replaceContent(a.id, ClipBuilder::text(QStringLiteral("b")).capturedAt(kStartTime + 3));
    ASSERT_FALSE(duplicate);
    EXPECT_TRUE(duplicate.error().is(ClipStoreError::duplicateContent));
    EXPECT_EQ(textColumn("content_hash", a.id), a.contentHash);
    EXPECT_EQ(textColumn("content_hash", b.id), b.contentHash);
    EXPECT_EQ(mutations, 1);

    ASSERT_TRUE(store->softDelete({b.id}));
    auto missing = store->replaceContent(b.id, ClipBuilder::text(QStringLiteral("c")));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ClipStoreError::notFound));
}

// --- touchAndPromote, OCR ---

TEST_F(ClipStoreSnippetsTest, TouchingMovesTheLastUseOfLiveClipsOnly)
{
    const ClipItem live = ingestText(QStringLiteral("live"), kStartTime);
    const ClipItem gone = ingestText(QStringLiteral("gone"), kStartTime);
    ASSERT_TRUE(store->softDelete({gone.id}));
    markAllClean();
    mutations = 0;
    clock->setNow(kStartTime + 300);

    ASSERT_TRUE(store->touchAndPromote(live.id));
    ASSERT_TRUE(store->touchAndPromote(gone.id));

    const auto item = store->item(live.id);
    ASSERT_TRUE(item && *item);
    EXPECT_EQ((*item)->lastUsedAt, kStartTime + 300);
    EXPECT_EQ((*item)->updatedAt, kStartTime);
    EXPECT_EQ(intColumn("sync_state", live.id), 1);
    EXPECT_EQ(textColumn("field_clocks", live.id), std::nullopt);
    EXPECT_EQ(intColumn("sync_state", gone.id), 0);
    EXPECT_EQ(mutations, 2);
}

TEST_F(ClipStoreSnippetsTest, ImageClipsWaitingForRecognitionAreListedMostRecentFirst)
{
    auto image = [&](const char* bytes, TimePoint at) {
        auto stored =
            store->ingest(ClipBuilder::data(QStringLiteral("public.png"), QByteArray(bytes), ClipKind::image)
                              .capturedAt(at));
        EXPECT_TRUE(stored);
        return stored ? stored->id : ClipStore::ClipID{0};
    };
    const auto older = image("older", kStartTime);
    const auto newer = image("newer", kStartTime + 10);
    const auto done = image("done", kStartTime + 20);
    const auto deleted = image("deleted", kStartTime + 30);
    const auto noReps = image("not downloaded", kStartTime + 40);
    ingestText(QStringLiteral("text"), kStartTime + 50);
    ASSERT_TRUE(store->setOCRResult(done, QStringLiteral("x"), OCRStatus::done));
    ASSERT_TRUE(store->softDelete({deleted}));
    exec("DELETE FROM clip_rep WHERE item_id = ?", {noReps});

    auto all = store->imageClipsNeedingOCR(10);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (ClipStore::ClipIDs{newer, older}));
    auto one = store->imageClipsNeedingOCR(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (ClipStore::ClipIDs{newer}));
    for (const int limit : {0, -3}) {
        auto none = store->imageClipsNeedingOCR(limit);
        ASSERT_TRUE(none);
        EXPECT_TRUE(none->empty());
    }
}

TEST_F(ClipStoreSnippetsTest, RecognitionResultIsCutAndStoredEvenOnDeletedClips)
{
    const ClipItem clip = ingestText(QStringLiteral("image"), kStartTime);
    ASSERT_TRUE(store->softDelete({clip.id}));
    markAllClean();
    clock->setNow(kStartTime + 5);
    // 'é' is two UTF-8 bytes: 8193 of them do not fit into 16384 bytes.
    const QString longText(8193, QChar(0xE9));

    ASSERT_TRUE(store->setOCRResult(clip.id, longText, OCRStatus::done));
    EXPECT_EQ(textColumn("ocr_text", clip.id), QString(8192, QChar(0xE9)));
    EXPECT_EQ(intColumn("ocr_status", clip.id), 1);
    EXPECT_EQ(intColumn("sync_state", clip.id), 1);
    EXPECT_EQ(textColumn("field_clocks", clip.id), std::nullopt);

    ASSERT_TRUE(store->setOCRResult(clip.id, std::nullopt, OCRStatus::failed));
    EXPECT_EQ(textColumn("ocr_text", clip.id), std::nullopt);
    EXPECT_EQ(intColumn("ocr_status", clip.id), 2);
}

} // namespace snippets_test
} // namespace tulvo::testing
