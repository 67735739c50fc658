#include "panel/ClipDocuments.h"
#include "ContentFixture.h"
#include "PanelFixture.h"
#include "panel/ClipText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace tulvo::clip_documents_testing {

using content_testing::clipOf;
using content_testing::encodedImage;
using content_testing::fileURLs;
using ::testing::_;
using ::testing::Return;

class ClipDocumentsTest : public content_testing::ContentFixture, private PanelPublisher {
protected:
    static void SetUpTestSuite() { content_testing::ensureGuiApplication(); }

    void publish(PanelTopic topic) override { published.push_back(topic); }

    PanelState state;
    std::vector<PanelTopic> published;
    std::vector<QString> toasts;
    ClipDocuments documents{
        state,
        *this,
        {store, clock, mainQueue, executor, nullptr, [this](const QString& text) { toasts.push_back(text); }},
        lifetime};
    ClipTextReader reader{{store, mainQueue, executor}, lifetime};

    QuickLookPayload payload(const ClipItem& clip)
    {
        std::optional<QuickLookPayload> result;
        documents.quickLookPayload(clip, [&](QuickLookPayload p) { result = std::move(p); });
        settle();
        EXPECT_TRUE(result);
        return result.value_or(QuickLookPayload::none());
    }
};

TEST_F(ClipDocumentsTest, QuickLookPayloadPerKind)
{
    const QByteArray png = encodedImage(3, 3);
    const QString file = writeFile("a.txt", "x");
    const QString gone = dir.filePath("gone.txt");
    struct Case {
        const char* name;
        ClipKind kind;
        std::optional<std::vector<Representation>> reps; // none: the store fails
        QuickLookPayload expected;
    };
    const Case cases[] = {
        {"image", ClipKind::image, std::vector<Representation>{{UTI::jpeg, "J"}, {UTI::png, png}},
         QuickLookPayload::data(png, "png")},
        {"image without image data", ClipKind::image, std::vector<Representation>{{UTI::plainText, "x"}},
         QuickLookPayload::none()},
        {"image, store fails", ClipKind::image, std::nullopt, QuickLookPayload::none()},
        {"files that exist, in order", ClipKind::fileURL, fileURLs({gone, file, dir.path()}),
         QuickLookPayload::files({QUrl::fromLocalFile(file), QUrl::fromLocalFile(dir.path())})},
        {"files all deleted", ClipKind::fileURL, fileURLs({gone}), QuickLookPayload::none()},
        {"files, store fails", ClipKind::fileURL, std::nullopt, QuickLookPayload::none()},
        {"HTML first, RTF wins", ClipKind::richText,
         std::vector<Representation>{{UTI::html, "<b>h</b>"}, {UTI::rtf, "{\\rtf1 r}"}},
         QuickLookPayload::data("{\\rtf1 r}", "rtf")},
        {"HTML", ClipKind::html, std::vector<Representation>{{UTI::plainText, "t"}, {UTI::html, "<i>h</i>"}},
         QuickLookPayload::data("<i>h</i>", "html")},
        {"plain text", ClipKind::text, std::vector<Representation>{{UTI::plainText, "text"}},
         QuickLookPayload::data("text", "txt")},
        {"nothing readable: the preview", ClipKind::other, std::vector<Representation>{{"x.custom", "?"}},
         QuickLookPayload::data("preview 1", "txt")},
        {"text, store fails: the preview", ClipKind::text, std::nullopt,
         QuickLookPayload::data("preview 1", "txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reps)
            setRepresentations(1, *c.reps);
        else
            ON_CALL(*store, representations(1))
                .WillByDefault(Return(std::unexpected(StoreFailure::database(1, QStringLiteral("down")))));
        EXPECT_EQ(payload(clipOf(1, c.kind)), c.expected);
    }
}

TEST_F(ClipDocumentsTest, FileByteSizeCountsRegularFilesOnly)
{
    const QString a = writeFile("a.bin", QByteArray(1000, 'a'));
    const QString b = writeFile("b.bin", QByteArray(24, 'b'));
    const QString gone = dir.filePath("gone");
    struct Case {
        const char* name;
        ClipKind kind;
        std::vector<Representation> reps;
        std::optional<std::int64_t> size;
    };
    const Case cases[] = {
        {"two files", ClipKind::fileURL, fileURLs({a, b}), 1024},
        {"a folder and a file", ClipKind::fileURL, fileURLs({dir.path(), b}), 24},
        {"all deleted", ClipKind::fileURL, fileURLs({gone}), std::nullopt},
        {"only a folder", ClipKind::fileURL, fileURLs({dir.path()}), std::nullopt},
        {"no paths", ClipKind::fileURL, {{UTI::plainText, "x"}}, std::nullopt},
        {"not a file clip", ClipKind::text, fileURLs({a}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRepresentations(2, c.reps);
        std::optional<std::optional<std::int64_t>> size;
        documents.fileClipByteSize(clipOf(2, c.kind), [&](std::optional<std::int64_t> s) { size = s; });
        settle();
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, c.size);
    }
}

// An edit keeps the text as typed, indentation included; only trailing line breaks go.
TEST_F(ClipDocumentsTest, SavingAnEditKeepsLeadingWhiteSpace)
{
    struct Case {
        QString typed;
        QString stored;
    };
    const Case cases[] = {
        {"    indented();\n    more();\n\n", "    indented();\n    more();"},
        {"\tfirst\r\n", "\tfirst"},
        {"  a  ", "  a  "},
        {"\n\nafter blank lines", "\n\nafter blank lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto clip = ContentEditing::editedTextClip(c.typed, 5.0);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->plainText, c.stored);
        EXPECT_EQ(clip->representations, (std::vector<Representation>{{UTI::plainText, c.stored.toUtf8()}}));
        EXPECT_EQ(clip->capturedAt, 5.0);
        EXPECT_EQ(clip->totalBytes, c.stored.toUtf8().size());
    }
    EXPECT_FALSE(ContentEditing::editedTextClip(" \n\t ", 0));
    EXPECT_FALSE(ContentEditing::editedTextClip("", 0));
}

TEST_F(ClipDocumentsTest, SaveOutcomesAndTheirToasts)
{
    ClipItem updated = clipOf(3, ClipKind::text);
    struct Case {
        const char* name;
        QString content;
        std::optional<StoreResult<ClipItem>> storeAnswer; // none: the store is not asked
        QString toast;
        bool returnsClip;
    };
    const Case cases[] = {
        {"saved", "  code", StoreResult<ClipItem>(updated), "toast.saved", true},
        {"blank", "  \n ", std::nullopt, "toast.contentEmpty", false},
        {"same as another clip", "dup", std::unexpected(StoreFailure::of(ClipStoreError::duplicateContent)),
         "toast.identicalExists", false},
        {"clip gone", "x", std::unexpected(StoreFailure::of(ClipStoreError::notFound)),
         "toast.couldNotSaveChanges", false},
        {"database failure", "x", std::unexpected(StoreFailure::database(5, "busy")),
         "toast.couldNotSaveChanges", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        ::testing::Mock::VerifyAndClearExpectations(store.get());
        if (c.storeAnswer)
            EXPECT_CALL(*store, replaceContent(3, ::testing::Field(&CapturedClip::plainText,
                                                                   std::optional<QString>(c.content))))
                .WillOnce(Return(*c.storeAnswer));
        else
            EXPECT_CALL(*store, replaceContent(_, _)).Times(0);
        std::optional<std::optional<ClipItem>> result;
        documents.saveClipContentEdit(3, c.content, [&](std::optional<ClipItem> clip) { result = clip; });
        settle();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->has_value(), c.returnsClip);
        EXPECT_EQ(toasts, std::vector<QString>{c.toast});
    }
}

TEST_F(ClipDocumentsTest, TooLargeToEditToastsOnTheMainThread)
{
    documents.notifyTooLargeToEdit();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.tooLargeToEdit"});
}

TEST_F(ClipDocumentsTest, AttributedDocumentReadsTheFirstRTFElseTheFirstHTML)
{
    const auto documentOf = [&](std::vector<Representation> reps) {
        setRepresentations(4, std::move(reps));
        std::optional<std::shared_ptr<QTextDocument>> result;
        documents.attributedDocument(4, [&](std::shared_ptr<QTextDocument> d) { result = std::move(d); });
        settle();
        EXPECT_TRUE(result);
        return result.value_or(nullptr);
    };
    const auto document = documentOf({{UTI::html, "<b>x</b>"}, {UTI::rtf, "{\\rtf1 {\\b Rich} text}"}});
    ASSERT_TRUE(document);
    EXPECT_EQ(document->toPlainText(), "Rich text") << "RTF wins over HTML";
    EXPECT_EQ(document->thread(), QThread::currentThread()) << "handed to the thread that asked";
    EXPECT_FALSE(documentOf({{UTI::rtf, "{\\rtf1 " + QByteArray(ClipText::maxRTFBytes, 'a') + "}"}}));
    EXPECT_TRUE(documentOf({{UTI::rtf, QByteArray(ClipText::maxRTFBytes, 'a')}})) << "at the limit";
    EXPECT_FALSE(documentOf({{UTI::plainText, "plain"}}));

    // HTML alone keeps its structure: heading, bold, list and link.
    const auto html = documentOf(
        {{UTI::plainText, "flattened"},
         {UTI::html, "<h1>Title</h1><p>Some <b>bold</b> and a <a href=\"https://example.com/\">link</a>.</p>"
                     "<ul><li>one</li><li>two</li></ul>"}});
    ASSERT_TRUE(html);
    EXPECT_EQ(html->thread(), QThread::currentThread());
    EXPECT_EQ(html->toPlainText(), "Title\nSome bold and a link.\none\ntwo");
    const QTextBlock heading = html->firstBlock();
    EXPECT_EQ(heading.blockFormat().headingLevel(), 1);
    const QTextBlock paragraph = heading.next();
    bool bold = false;
    bool link = false;
    for (auto it = paragraph.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text() == "bold") bold = fragment.charFormat().fontWeight() == QFont::Bold;
        if (fragment.text() == "link")
            link = fragment.charFormat().isAnchor() &&
                   fragment.charFormat().anchorHref() == "https://example.com/";
    }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(link);
    ASSERT_NE(paragraph.next().textList(), nullptr);
    EXPECT_EQ(paragraph.next().textList()->count(), 2);

    // The declared encoding is honoured.
    const auto latin1 = documentOf({{UTI::html, "<meta charset=\"iso-8859-1\"><p>caf\xe9</p>"}});
    ASSERT_TRUE(latin1);
    EXPECT_EQ(latin1->toPlainText(), u"café"_qs);

    const QByteArray tag = "<p>a</p>";
    EXPECT_TRUE(documentOf({{UTI::html, tag + QByteArray(ClipText::maxHTMLBytes - tag.size(), ' ')}}))
        << "at the limit";
    EXPECT_FALSE(documentOf({{UTI::html, tag + QByteArray(ClipText::maxHTMLBytes, ' ')}}));
}

// What HTML points to stays unread: a picture and a style sheet beside it on disk.
TEST_F(ClipDocumentsTest, HTMLDocumentsLoadNothingTheyPointTo)
{
    const QString sheet = writeFile("sheet.css", "p { color: #ff0000; }");
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath("picture.png");
    ASSERT_TRUE(red.save(picture));
    const QUrl pictureUrl = QUrl::fromLocalFile(picture);
    const QString markup =
        QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                       "<body><p>Styled?</p><img src=\"%2\"></body></html>")
            .arg(QUrl::fromLocalFile(sheet).toString(), pictureUrl.toString());
    // Qt's own reader loads both: the test can see a load.
    QTextDocument ordinary;
    ordinary.setHtml(markup);
    ASSERT_EQ(ordinary.firstBlock().begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));

    const std::unique_ptr<QTextDocument> parsed = ClipText::parseHTML(markup.toUtf8());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toPlainText().left(7), "Styled?");
    EXPECT_NE(parsed->firstBlock().begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(parsed->resource(QTextDocument::ImageResource, pictureUrl).isValid());
}

// Cancelled while the representations are read: no document, and no parse.
TEST_F(ClipDocumentsTest, CancelledDocumentLoadYieldsNothing)
{
    setRepresentations(5, {{UTI::rtf, "{\\rtf1 x}"}});
    std::optional<std::shared_ptr<QTextDocument>> result;
    Cancellable load = documents.attributedDocument(5, [&](std::shared_ptr<QTextDocument> d) { result = d; });
    EXPECT_CALL(*store, representations(5)).WillOnce([&](std::int64_t) {
        load.cancel();
        return StoreResult<std::vector<Representation>>(
            std::vector<Representation>{{UTI::rtf, "{\\rtf1 x}"}});
    });
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, nullptr);
}

TEST_F(ClipDocumentsTest, ContentStateIsPublished)
{
    documents.setEditingPreviewContent(true);
    documents.setEditingPreviewContent(true);
    documents.requestContentEdit();
    documents.requestPreviewReload();
    documents.requestPreviewReload();
    EXPECT_TRUE(state.content.isEditingPreviewContent);
    EXPECT_EQ(state.content.contentEditRequestToken, 1);
    EXPECT_EQ(state.content.previewReloadToken, 2);
    EXPECT_EQ(published, (std::vector<PanelTopic>{PanelTopic::contentEditing, PanelTopic::contentEditRequest,
                                                  PanelTopic::previewReload, PanelTopic::previewReload}));
}

TEST_F(ClipDocumentsTest, ResolvePlainTextPrefersValidUTF8)
{
    EXPECT_CALL(*store, plainText(_, _)).Times(0);
    EXPECT_EQ(ClipText::resolvePlainText({{UTI::html, "<b>"}, {UTI::plainText, "héllo"}}, 6, *store),
              u"héllo"_qs);
    ::testing::Mock::VerifyAndClearExpectations(store.get());

    EXPECT_CALL(*store, plainText(6, ClipText::plainTextLimit))
        .WillOnce(Return(std::optional<PlainTextPreview>(PlainTextPreview{"from store", false, 10})));
    EXPECT_EQ(ClipText::resolvePlainText({{UTI::plainText, QByteArray("\xff\xfe", 2)}}, 6, *store),
              "from store");
    EXPECT_CALL(*store, plainText(7, _)).WillOnce(Return(std::unexpected(StoreFailure::database(1, "x"))));
    EXPECT_EQ(ClipText::resolvePlainText({}, 7, *store), std::nullopt);
}

// The store's chunks of a text of `total` bytes, pieces as large as asked.
class ChunkedText {
public:
    explicit ChunkedText(std::int64_t total) : m_total(total) {}
    StoreResult<std::optional<PlainTextChunk>> operator()(std::int64_t, std::int64_t offset,
                                                          std::int64_t maxBytes)
    {
        asked.push_back({offset, maxBytes});
        const std::int64_t end = std::min(m_total, offset + maxBytes);
        return std::optional<PlainTextChunk>(
            PlainTextChunk{QString(int(end - offset), u'a'), offset, end, m_total, end == m_total});
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;

private:
    std::int64_t m_total;
};

TEST_F(ClipDocumentsTest, ChunksComeSmallFirstThenLarge)
{
    struct Case {
        std::int64_t total;
        std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    };
    const Case cases[] = {
        {5000, {{0, 8192}}},
        {8192, {{0, 8192}}},
        {100'000, {{0, 8192}, {8192, 65536}, {73728, 65536}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        auto text = std::make_shared<ChunkedText>(c.total);
        ON_CALL(*store, plainTextChunk(8, _, _)).WillByDefault([text](auto id, auto offset, auto max) {
            return (*text)(id, offset, max);
        });
        std::vector<PlainTextChunk> chunks;
        int ends = 0;
        Subscription reading = reader.plainTextChunks(
            8, [&](PlainTextChunk chunk) { chunks.push_back(chunk); }, [&] { ++ends; });
        settle();
        EXPECT_EQ(text->asked, c.asked);
        ASSERT_EQ(chunks.size(), c.asked.size());
        EXPECT_TRUE(chunks.back().isFinal);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(ClipDocumentsTest, ChunkStreamStopsWithoutProgressOnFailureAndWhenCancelled)
{
    EXPECT_CALL(*store, plainTextChunk(_, _, _)).Times(::testing::AnyNumber());
    // A chunk that is not final but does not move forward ends the stream.
    ON_CALL(*store, plainTextChunk(9, _, _))
        .WillByDefault(Return(std::optional<PlainTextChunk>(PlainTextChunk{"x", 0, 0, 10, false})));
    EXPECT_CALL(*store, plainTextChunk(9, _, _)).Times(1);
    int chunks = 0, ends = 0;
    Subscription stuck = reader.plainTextChunks(
        9, [&](PlainTextChunk) { ++chunks; }, [&] { ++ends; });
    settle();
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(ends, 1);

    // A failing read ends it after what was handed over.
    EXPECT_CALL(*store, plainTextChunk(10, _, _))
        .WillOnce(Return(std::unexpected(StoreFailure::database(1, "x"))));
    chunks = ends = 0;
    Subscription failing = reader.plainTextChunks(
        10, [&](PlainTextChunk) { ++chunks; }, [&] { ++ends; });
    settle();
    EXPECT_EQ(chunks, 0);
    EXPECT_EQ(ends, 1);

    // Stopping after the first chunk: no further store call, nothing more handed over.
    auto text = std::make_shared<ChunkedText>(100'000);
    ON_CALL(*store, plainTextChunk(11, _, _)).WillByDefault([text](auto id, auto offset, auto max) {
        return (*text)(id, offset, max);
    });
    chunks = ends = 0;
    Subscription reading;
    reading = reader.plainTextChunks(
        11,
        [&](PlainTextChunk) {
            ++chunks;
            reading.cancel();
        },
        [&] { ++ends; });
    settle();
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(text->asked.size(), 1u);
}

// The view model's content signals and its toast.
class ClipDocumentsViewModelTest : public panel_testing::PanelFixture {};

TEST_F(ClipDocumentsViewModelTest, SignalsFollowTheContentState)
{
    makeModel();
    int editing = 0, requests = 0, reloads = 0;
    QObject::connect(model.get(), &ClipboardPanelViewModel::contentEditingChanged, [&] { ++editing; });
    QObject::connect(model.get(), &ClipboardPanelViewModel::contentEditRequested, [&] { ++requests; });
    QObject::connect(model.get(), &ClipboardPanelViewModel::previewReloadRequested, [&] { ++reloads; });
    std::vector<QString> toasts;
    QObject::connect(model.get(), &ClipboardPanelViewModel::toastChanged, [&] {
        if (model->toast()) toasts.push_back(*model->toast());
    });
    model->setEditingPreviewContent(true);
    model->requestContentEdit();
    model->requestPreviewReload();
    model->documents().notifyTooLargeToEdit();
    EXPECT_TRUE(model->isEditingPreviewContent());
    EXPECT_EQ(model->contentEditRequestToken(), 1);
    EXPECT_EQ(model->previewReloadToken(), 1);
    EXPECT_EQ(editing + requests + reloads, 3);
    EXPECT_EQ(toasts, std::vector<QString>{"toast.tooLargeToEdit"});
}

} // namespace tulvo::clip_documents_testing
