#include "StoreFixture.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tulvo::testing {
namespace {
namespace reads_test {

using ::testing::ElementsAre;

QByteArray utf16LE(const QString& text)
{
    QByteArray bytes;
    for (QChar unit : text) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    return bytes;
}

struct Streamed {
    QString text;
    std::vector<std::int64_t> consumed; // bytes consumed per chunk
    std::optional<StoreFailure> failure;
};

// Reads a clip's text the way the panel does: chunk after chunk until the last one is final or
// stops advancing.
Streamed streamText(ClipStore& store, std::int64_t id, std::int64_t maxBytes)
{
    Streamed out;
    std::int64_t offset = 0;
    for (int guard = 0; guard < 10'000; ++guard) {
        auto chunk = store.plainTextChunk(id, offset, maxBytes);
        if (!chunk) {
            out.failure = chunk.error();
            break;
        }
        if (!*chunk) break;
        out.text += (*chunk)->text;
        out.consumed.push_back((*chunk)->nextByteOffset - (*chunk)->byteOffset);
        if ((*chunk)->isFinal || (*chunk)->nextByteOffset <= offset) break;
        offset = (*chunk)->nextByteOffset;
    }
    return out;
}

} // namespace reads_test
} // namespace

using namespace reads_test;

class ClipStoreReadsTest : public StoreFixture {
protected:
    ClipItem ingest(const CapturedClip& clip)
    {
        auto stored = store->ingest(clip);
        EXPECT_TRUE(stored.has_value());
        return stored ? *stored : ClipItem{};
    }
};

TEST_F(ClipStoreReadsTest, DeletedClipIsNoItemButKeepsItsRepresentations)
{
    const ClipItem clip = ingestText(QStringLiteral("kept bytes"), kStartTime);
    auto live = store->item(clip.id);
    ASSERT_TRUE(live.has_value());
    EXPECT_EQ(*live, clip);

    exec("UPDATE clip_item SET deleted_at = 1 WHERE id = ?", {clip.id});
    auto deleted = store->item(clip.id);
    ASSERT_TRUE(deleted.has_value());
    EXPECT_FALSE(deleted->has_value());
    auto reps = store->representations(clip.id);
    ASSERT_TRUE(reps.has_value());
    EXPECT_THAT(*reps, ElementsAre(Representation{UTI::plainText, QByteArray("kept bytes")}));

    auto none = store->representations(12345);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST_F(ClipStoreReadsTest, FullPageCarriesACursorFromItsLastItem)
{
    const ClipItem older = ingestText(QStringLiteral("older"), kStartTime);
    const ClipItem newer = ingestText(QStringLiteral("newer"), kStartTime + 1);

    auto full = store->page({}, std::nullopt, false, 2, std::nullopt);
    ASSERT_TRUE(full.has_value());
    EXPECT_THAT(full->items, ElementsAre(newer, older));
    EXPECT_EQ(full->next, (ClipPage::Cursor{older.lastUsedAt, older.id, 0}));

    auto rest = store->page({}, std::nullopt, false, 2, full->next);
    ASSERT_TRUE(rest.has_value());
    EXPECT_TRUE(rest->items.empty());
    EXPECT_FALSE(rest->next.has_value());

    for (int limit : {3, 0}) {
        auto page = store->page({}, std::nullopt, false, limit, std::nullopt);
        ASSERT_TRUE(page.has_value());
        EXPECT_FALSE(page->next.has_value()) << limit;
    }
}

TEST_F(ClipStoreReadsTest, SearchCursorCarriesTheMatchRank)
{
    exec("INSERT INTO snippet_folder (id, name, sort_order, updated_at) VALUES ('F', 'Greetings', 0, 0)");
    const ClipItem own = ingestText(QStringLiteral("greetings"), kStartTime);
    const ClipItem byFolder = ingestText(QStringLiteral("hello"), kStartTime + 1);
    exec("UPDATE clip_item SET is_snippet = 1, snippet_folder_id = 'F' WHERE id = ?", {byFolder.id});

    const SearchQuery query{{QStringLiteral("greet")}, {}};
    auto first = store->page(query, std::nullopt, false, 1, std::nullopt);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->next, (ClipPage::Cursor{own.lastUsedAt, own.id, 0}));
    auto second = store->page(query, std::nullopt, false, 1, first->next);
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(second->items.size(), 1u);
    EXPECT_EQ(second->items[0].id, byFolder.id);
    EXPECT_EQ(second->next, (ClipPage::Cursor{byFolder.lastUsedAt, byFolder.id, 1}));
}

TEST_F(ClipStoreReadsTest, ColourClipsShowTheirPreferredNotationInPagesOnly)
{
    const ClipItem color = ingest(ClipBuilder::text(QStringLiteral("#FF0000"))
                                      .kind(ClipKind::color)
                                      .representation(UTI::text, QByteArray("rgb(255, 0, 0)"))
                                      .capturedAt(kStartTime));
    const ClipItem plain = ingest(ClipBuilder::text(QStringLiteral("#00FF00"))
                                      .representation(UTI::text, QByteArray("rgb(0, 255, 0)"))
                                      .capturedAt(kStartTime + 1));

    auto page = store->page({}, std::nullopt, false, 10, std::nullopt);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->items.size(), 2u);
    EXPECT_EQ(page->items[0].preview, QStringLiteral("#00FF00"));
    EXPECT_EQ(page->items[1].preview, QStringLiteral("rgb(255, 0, 0)"));

    auto largest = store->largestClips(10, std::nullopt);
    ASSERT_TRUE(largest.has_value());
    // Equal sizes, newer id first; previews as stored.
    EXPECT_THAT(*largest, ElementsAre(plain, color));

    // The streamed text is the notation the tile shows.
    EXPECT_EQ(streamText(*store, color.id, 100).text, QStringLiteral("rgb(255, 0, 0)"));
}

TEST_F(ClipStoreReadsTest, CountStatsAndLargestFollowTheRule)
{
    auto emptyStats = store->stats(std::nullopt);
    ASSERT_TRUE(emptyStats.has_value());
    EXPECT_EQ(*emptyStats, (ClipStoreStats{0, 0}));

    const ClipItem a = ingest(ClipBuilder::text(QStringLiteral("a")).totalBytes(3000).capturedAt(kStartTime));
    const ClipItem b = ingest(ClipBuilder::text(QStringLiteral("b")).totalBytes(3000).capturedAt(kStartTime));
    const ClipItem c = ingest(ClipBuilder::text(QStringLiteral("c")).totalBytes(10).capturedAt(kStartTime));
    const ClipItem gone =
        ingest(ClipBuilder::text(QStringLiteral("d")).totalBytes(9000).capturedAt(kStartTime));
    exec("UPDATE clip_item SET deleted_at = 1 WHERE id = ?", {gone.id});

    const CategoryRule big{CategoryRule::Combinator::all, {CategoryPredicate::sizeAtLeastKB(2)}};
    const CategoryRule saysNothing{CategoryRule::Combinator::all, {CategoryPredicate::sizeAtLeastKB(0)}};
    EXPECT_EQ(store->count(std::nullopt), 3);
    EXPECT_EQ(store->count(big), 2);
    EXPECT_EQ(store->count(saysNothing), 3);
    EXPECT_EQ(store->stats(big), (ClipStoreStats{2, 6000}));
    EXPECT_EQ(store->stats(std::nullopt), (ClipStoreStats{3, 6010}));

    auto largest = store->largestClips(2, std::nullopt);
    ASSERT_TRUE(largest.has_value());
    // Equal sizes: the newer id first.
    EXPECT_THAT(*largest, ElementsAre(b, a));
    auto onlySmall =
        store->largestClips(5, CategoryRule{CategoryRule::Combinator::all,
                                            {CategoryPredicate::textContains(QStringLiteral("c"))}});
    ASSERT_TRUE(onlySmall.has_value());
    EXPECT_THAT(*onlySmall, ElementsAre(c));
    for (int limit : {0, -1}) {
        auto none = store->largestClips(limit, std::nullopt);
        ASSERT_TRUE(none.has_value());
        EXPECT_TRUE(none->empty());
    }
}

TEST_F(ClipStoreReadsTest, PlainTextPreviewReadsOnlyWhatItShows)
{
    const ClipItem inlineText = ingestText(QStringLiteral("hello world"), kStartTime);
    auto cut = store->plainText(inlineText.id, 5);
    ASSERT_TRUE(cut.has_value() && cut->has_value());
    EXPECT_EQ(**cut, (PlainTextPreview{QStringLiteral("hello"), true, 11}));

    // Text kept in the attachment store is read by prefix.
    const QString longText = QString(40'000, QLatin1Char('L'));
    const ClipItem fileText = ingestText(longText, kStartTime);
    auto prefix = store->plainText(fileText.id, 10);
    ASSERT_TRUE(prefix.has_value() && prefix->has_value());
    EXPECT_EQ((*prefix)->text, QString(10, QLatin1Char('L')));
    EXPECT_TRUE((*prefix)->isTruncated);

    // Without text representations, or with an unreadable file, the stored preview stands in.
    const ClipItem image = ingest(ClipBuilder::data(UTI::png, QByteArray("png"), ClipKind::image)
                                      .preview(QStringLiteral("Image 👍🏽"))
                                      .capturedAt(kStartTime));
    auto fallback = store->plainText(image.id, 5);
    ASSERT_TRUE(fallback.has_value() && fallback->has_value());
    EXPECT_EQ(**fallback, (PlainTextPreview{QStringLiteral("Image 👍🏽"), false, 7}));

    const QString hash = AttachmentStore::hash(longText.toUtf8());
    ASSERT_TRUE(QFile::remove(attachmentsPath() + QLatin1Char('/') + hash.left(2) + QLatin1Char('/') + hash));
    auto unreadable = store->plainText(fileText.id, 10);
    ASSERT_TRUE(unreadable.has_value() && unreadable->has_value());
    EXPECT_EQ((*unreadable)->text, longText); // the preview is the whole text here
    EXPECT_FALSE((*unreadable)->isTruncated);
    // The whole-payload and chunk reads report the missing file.
    EXPECT_FALSE(store->representations(fileText.id).has_value());
    EXPECT_FALSE(store->plainTextChunk(fileText.id, 0, 100).has_value());

    exec("UPDATE clip_item SET deleted_at = 1 WHERE id = ?", {inlineText.id});
    auto deleted = store->plainText(inlineText.id, 5);
    ASSERT_TRUE(deleted.has_value());
    EXPECT_FALSE(deleted->has_value());
}

TEST_F(ClipStoreReadsTest, ChunksCoverTheWholeTextWithoutSplittingCharacters)
{
    const QString text = QStringLiteral("añ€😀z").repeated(20); // 1-, 2-, 3- and 4-byte characters
    const QString longText = text.repeated(400);               // kept in the attachment store
    struct Case {
        const char* name;
        CapturedClip clip;
        QString expected;
        std::vector<std::int64_t> chunkSizes;
    };
    const std::vector<Case> cases = {
        {"inline utf-8", ClipBuilder::text(text).capturedAt(kStartTime), text, {4, 5, 7, 64, 70'000}},
        // Surrogate pairs cut by a chunk boundary start the next chunk.
        {"utf-16",
         ClipBuilder::data(UTI::utf16PlainText, utf16LE(text), ClipKind::text).capturedAt(kStartTime),
         text,
         {4, 5, 7, 64, 70'000}},
        {"utf-8 file", ClipBuilder::text(longText).capturedAt(kStartTime), longText, {1001, 8192, 70'000}},
    };
    for (const Case& c : cases) {
        const ClipItem clip = ingest(c.clip);
        for (std::int64_t maxBytes : c.chunkSizes) {
            SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(maxBytes));
            const Streamed streamed = streamText(*store, clip.id, maxBytes);
            EXPECT_FALSE(streamed.failure.has_value());
            EXPECT_EQ(streamed.text, c.expected);
        }
    }
}

TEST_F(ClipStoreReadsTest, ChunkEdges)
{
    const QString text = QStringLiteral("ab€cd");
    const ClipItem utf8 = ingestText(text, kStartTime);
    // maxBytes below 1: nothing.
    auto none = store->plainTextChunk(utf8.id, 0, 0);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
    // At or past the end: an empty final chunk at that offset.
    auto past = store->plainTextChunk(utf8.id, 20, 4);
    ASSERT_TRUE(past.has_value() && past->has_value());
    EXPECT_EQ(**past, (PlainTextChunk{QString(), 20, 20, 7, true}));
    // Cut inside the euro sign: the next chunk starts at its first byte.
    auto cut = store->plainTextChunk(utf8.id, 0, 4);
    ASSERT_TRUE(cut.has_value() && cut->has_value());
    EXPECT_EQ(**cut, (PlainTextChunk{QStringLiteral("ab"), 0, 2, 7, false}));

    // UTF-16 with an odd maxBytes consumes one byte less than it read.
    const ClipItem utf16 =
        ingest(ClipBuilder::data(UTI::utf16PlainText, utf16LE(QStringLiteral("abcdef")), ClipKind::text)
                   .capturedAt(1));
    EXPECT_THAT(streamText(*store, utf16.id, 5).consumed, ElementsAre(4, 4, 4));

    // An invalid sequence shows as a replacement character and the reading goes on past it.
    const ClipItem broken = ingest(ClipBuilder::data(UTI::plainText,
                                                     QByteArray("abc\xFF"
                                                                "def",
                                                                7),
                                                     ClipKind::text)
                                       .capturedAt(kStartTime));
    const QString replacement(QChar::ReplacementCharacter);
    auto before = store->plainTextChunk(broken.id, 0, 5);
    ASSERT_TRUE(before.has_value() && before->has_value());
    EXPECT_EQ(**before, (PlainTextChunk{QStringLiteral("abc") + replacement + u'd', 0, 5, 7, false}));
    auto at = store->plainTextChunk(broken.id, 3, 2);
    ASSERT_TRUE(at.has_value() && at->has_value());
    EXPECT_EQ(**at, (PlainTextChunk{replacement + u'd', 3, 5, 7, false}));
    for (const std::int64_t maxBytes : {1, 2, 3, 4, 7, 100}) {
        SCOPED_TRACE(maxBytes);
        EXPECT_EQ(streamText(*store, broken.id, maxBytes).text, QStringLiteral("abc") + replacement + "def");
    }

    // Without a text representation the preview is the one chunk.
    const ClipItem image = ingest(ClipBuilder::data(UTI::png, QByteArray("png"), ClipKind::image)
                                      .preview(QStringLiteral("Bild ä"))
                                      .capturedAt(kStartTime));
    auto whole = store->plainTextChunk(image.id, 0, 2);
    ASSERT_TRUE(whole.has_value() && whole->has_value());
    EXPECT_EQ(**whole, (PlainTextChunk{QStringLiteral("Bild ä"), 0, 7, 7, true}));
    auto after = store->plainTextChunk(image.id, 1, 2);
    ASSERT_TRUE(after.has_value() && after->has_value());
    EXPECT_EQ(**after, (PlainTextChunk{QString(), 1, 1, 7, true}));

    // No live clip: nothing.
    auto missing = store->plainTextChunk(999, 0, 10);
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());
}

TEST_F(ClipStoreReadsTest, StoreWithoutAttachmentsSkipsFileRows)
{
    const ClipItem big = ingest(ClipBuilder::data(UTI::png, QByteArray(40'000, 'p'), ClipKind::image)
                                    .representation(UTI::tiff, QByteArray("small"))
                                    .capturedAt(kStartTime));
    auto bare = makeStore(nullptr);
    auto reps = bare->representations(big.id);
    ASSERT_TRUE(reps.has_value());
    EXPECT_THAT(*reps, ElementsAre(Representation{UTI::tiff, QByteArray("small")}));
}

} // namespace tulvo::testing
