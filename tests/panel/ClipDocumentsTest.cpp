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

class ClipDocumentsTest : public content_testing::ContentFixture, private PanelPublisher {
protected:
    static void SetUpTestSuite() { content_testing::ensureGuiApplication(); }

    void publish(PanelTopic topic) override { published.push_back(topic); }
    PanelPublisher& publisher() { return *this; }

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
         QuickLookPayload::data(png, "png", "preview 1")},
        {"image without image data", ClipKind::image, std::vector<Representation>{{UTI::plainText, "x"}},
         QuickLookPayload::none()},
        {"image, store fails", ClipKind::image, std::nullopt, QuickLookPayload::none()},
        {"files that exist, in order", ClipKind::fileURL, fileURLs({gone, file, dir.path()}),
         QuickLookPayload::files({QUrl::fromLocalFile(file), QUrl::fromLocalFile(dir.path())})},
        {"files all deleted", ClipKind::fileURL, fileURLs({gone}), QuickLookPayload::none()},
        {"files, store fails", ClipKind::fileURL, std::nullopt, QuickLookPayload::none()},
        {"HTML first, RTF wins", ClipKind::richText,
         std::vector<Representation>{{UTI::html, "<b>h</b>"}, {UTI::rtf, "{\\rtf1 r}"}},
         QuickLookPayload::data("{\\rtf1 r}", "rtf", "preview 1")},
        {"HTML", ClipKind::html, std::vector<Representation>{{UTI::plainText, "t"}, {UTI::html, "<i>h</i>"}},
         QuickLookPayload::data("<i>h</i>", "html", "preview 1")},
        {"plain text", ClipKind::text, std::vector<Representation>{{UTI::plainText, "text"}},
         QuickLookPayload::data("text", "txt", "preview 1")},
        {"nothing readable: the preview", ClipKind::other, std::vector<Representation>{{"x.custom", "?"}},
         QuickLookPayload::data("preview 1", "txt", "preview 1")},
        {"text, store fails: the preview", ClipKind::text, std::nullopt,
         QuickLookPayload::data("preview 1", "txt", "preview 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->clearFailing(Operation::representations);
        if (c.reps)
            setRepresentations(1, *c.reps);
        else
            store->setFailing(Operation::representations);
        EXPECT_EQ(payload(clipOf(1, c.kind)), c.expected);
    }
}

// A preview window shows the clip's name, never the made-up name of the file its content went to.
TEST_F(ClipDocumentsTest, APreviewIsTitledByTheClip)
{
    struct Case {
        const char* name;
        std::optional<QString> customTitle;
        QString preview;
        QString title;
    };
    const QString longLine(300, u'w');
    const Case cases[] = {
        {"a link", std::nullopt, u"https://example.com/page"_qs, u"https://example.com/page"_qs},
        {"the first line, trimmed", std::nullopt, u"  first line \nsecond"_qs, u"first line"_qs},
        {"its own title", u"Notes"_qs, u"https://example.com"_qs, u"Notes"_qs},
        {"an empty own title", u""_qs, u"text"_qs, u"text"_qs},
        {"a long line, cut", std::nullopt, longLine, longLine.left(119) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipItem clip = clipOf(1, ClipKind::text);
        clip.customTitle = c.customTitle;
        clip.preview = c.preview;
        EXPECT_EQ(ClipDocuments::previewTitle(clip), c.title);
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
    const auto captured = [](const QString& text) {
        CapturedClip clip;
        clip.kind = ClipKind::text;
        clip.representations = {{UTI::plainText, text.toUtf8()}};
        clip.plainText = clip.preview = text;
        clip.contentHash = ContentEditing::editedTextClip(text, 0)->contentHash;
        return clip;
    };
    struct Case {
        const char* name;
        bool clipGone;
        QString content;
        std::optional<StoreFailure> failure; // injected into the store's answer
        bool asked;
        QString toast;
        bool returnsClip;
    };
    const Case cases[] = {
        {"saved", false, "  code", std::nullopt, true, "toast.saved", true},
        {"blank", false, "  \n ", std::nullopt, false, "toast.contentEmpty", false},
        {"same as another clip", false, "dup", std::nullopt, true, "toast.identicalExists", false},
        {"clip gone", true, "x", std::nullopt, true, "toast.couldNotSaveChanges", false},
        {"database failure", false, "x", StoreFailure::database(5, "busy"), true, "toast.couldNotSaveChanges",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A history of its own: the clip to edit, and one that already holds "dup".
        store = std::make_shared<InMemoryClipStore>(clock);
        const StoreResult<ClipItem> original = store->ingest(captured(QStringLiteral("original")));
        ASSERT_TRUE(original.has_value());
        ASSERT_TRUE(store->ingest(captured(QStringLiteral("dup"))).has_value());
        ClipDocuments edited{state,
                             publisher(),
                             {store, clock, mainQueue, executor, nullptr,
                              [this](const QString& text) { toasts.push_back(text); }},
                             lifetime};
        store->clearCalls();
        if (c.failure) store->failNext(Operation::replaceContent, 1, *c.failure);
        toasts.clear();
        const ClipStore::ClipID id = c.clipGone ? 99 : original->id;

        std::optional<std::optional<ClipItem>> result;
        edited.saveClipContentEdit(id, c.content, [&](std::optional<ClipItem> clip) { result = clip; });
        settle();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->has_value(), c.returnsClip);
        EXPECT_EQ(toasts, std::vector<QString>{c.toast});
        EXPECT_EQ(store->callCount(Operation::replaceContent), c.asked ? 1 : 0);
        EXPECT_EQ(store->callCount(Operation::replaceContent, id), c.asked ? 1 : 0);
        if (c.returnsClip) {
            EXPECT_EQ((*result)->plainText, c.content);
            EXPECT_EQ(store->storedClip(id)->plainText, c.content);
        } else {
            EXPECT_EQ(store->storedClip(original->id), *original) << "the clip changed";
        }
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
    store->setOnCall(Operation::representations, [&] { load.cancel(); });
    settle();
    EXPECT_EQ(store->callCount(Operation::representations, 5), 1);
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
    store->setPlainText(6, QStringLiteral("from store"));
    EXPECT_EQ(ClipText::resolvePlainText({{UTI::html, "<b>"}, {UTI::plainText, "héllo"}}, 6, *store),
              u"héllo"_qs);
    EXPECT_EQ(store->callCount(Operation::plainText), 0) << "the store was read for valid UTF-8";

    EXPECT_EQ(ClipText::resolvePlainText({{UTI::plainText, QByteArray("\xff\xfe", 2)}}, 6, *store),
              "from store");
    const std::vector<InMemoryClipStore::Call> reads = store->calls(Operation::plainText);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].ids, ClipStore::ClipIDs{6});
    EXPECT_EQ(reads[0].limit, ClipText::plainTextLimit);
    EXPECT_EQ(reads[0].offset, std::nullopt) << "a piecewise read";

    store->setPlainText(7, QStringLiteral("unreachable"));
    store->setFailingWhere(Operation::plainText, InMemoryClipStore::naming(7));
    EXPECT_EQ(ClipText::resolvePlainText({}, 7, *store), std::nullopt);
    EXPECT_EQ(store->callCount(Operation::plainText, 7), 1);
}

// The pieces a clip's text was read in: where each began and how many bytes it asked for.
std::vector<std::pair<std::int64_t, std::int64_t>> piecesAsked(const InMemoryClipStore& store,
                                                               ClipStore::ClipID id)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    for (const InMemoryClipStore::Call& call : store.calls(InMemoryClipStore::Operation::plainText))
        if (call.ids == ClipStore::ClipIDs{id})
            asked.emplace_back(call.offset.value_or(-1), call.limit.value_or(-1));
    return asked;
}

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
        store->clearCalls();
        const QString text(static_cast<qsizetype>(c.total), u'a');
        store->setPlainText(8, text);
        std::vector<PlainTextChunk> chunks;
        int ends = 0;
        Subscription reading = reader.plainTextChunks(
            8, [&](PlainTextChunk chunk) { chunks.push_back(chunk); }, [&] { ++ends; });
        settle();
        EXPECT_EQ(piecesAsked(*store, 8), c.asked);
        ASSERT_EQ(chunks.size(), c.asked.size());
        EXPECT_TRUE(chunks.back().isFinal);
        QString joined;
        for (const PlainTextChunk& chunk : chunks)
            joined += chunk.text;
        EXPECT_EQ(joined, text);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(ClipDocumentsTest, ChunkStreamStopsOnFailureAndWhenCancelled)
{
    // A failing read ends it after what was handed over.
    store->setPlainText(10, QStringLiteral("unreachable"));
    store->setFailingWhere(Operation::plainText, InMemoryClipStore::naming(10));
    int chunks = 0, ends = 0;
    Subscription failing = reader.plainTextChunks(
        10, [&](PlainTextChunk) { ++chunks; }, [&] { ++ends; });
    settle();
    EXPECT_EQ(chunks, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(store->callCount(Operation::plainText, 10), 1);

    // Stopping after the first chunk: no further store call, nothing more handed over.
    store->setPlainText(11, QString(100'000, u'a'));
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
    EXPECT_EQ(piecesAsked(*store, 11).size(), 1u);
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
