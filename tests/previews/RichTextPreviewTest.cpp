#include "previews/RichTextPreview.h"

#include "fakes/WidgetTestApplication.h"
#include "previews/PreviewServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace tulvo {
namespace rich_text_preview_test {

class RichTextPreviewTest : public ::testing::Test {
protected:
    RichTextPreviewTest()
    {
        testing::widgetApplication();
        view = std::make_unique<RichTextPreview>(services);
        view->resize(400, 240);
        view->show();
    }

    void showHtml(const QString& html, std::int64_t token, const QString& needle = {})
    {
        RichTextPreviewInput input;
        input.html = html;
        input.resetToken = token;
        input.searchNeedle = needle;
        view->update(input);
    }

    static QString paragraphs(int count, const QString& last = {})
    {
        QString html;
        for (int i = 0; i < count; ++i)
            html += QStringLiteral("<p>Paragraph %1</p>").arg(i);
        return html + QStringLiteral("<p>") + last + QStringLiteral("</p>");
    }

    QScrollBar& bar() { return *view->textView()->verticalScrollBar(); }

    PreviewServices services;
    std::unique_ptr<RichTextPreview> view;
};

TEST(OfflineTextDocumentTest, NeverLoadsFilesOrRemoteResources)
{
    testing::widgetApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString picturePath = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(picturePath));
    const QString sheetPath = folder.filePath(QStringLiteral("sheet.css"));
    {
        QFile sheet(sheetPath);
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write("p { color: #ff0000; }");
    }
    const QUrl pictureUrl = QUrl::fromLocalFile(picturePath);
    const QUrl remoteUrl(QStringLiteral("http://127.0.0.1:9/tracker.png"));
    const QString html =
        QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head><body>"
                       "<p>Styled?</p><img src=\"%2\"><img src=\"%3\"></body></html>")
            .arg(QUrl::fromLocalFile(sheetPath).toString(), pictureUrl.toString(), remoteUrl.toString());

    // Qt's own document loads both files: the control that shows the test can see a load.
    QTextDocument ordinary;
    ordinary.setHtml(html);
    ASSERT_TRUE(ordinary.resource(QTextDocument::ImageResource, pictureUrl).isValid());
    ASSERT_EQ(ordinary.firstBlock().begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));

    const auto offline = OfflineTextDocument::fromHtml(html);
    EXPECT_FALSE(offline->resource(QTextDocument::ImageResource, pictureUrl).isValid());
    EXPECT_FALSE(offline->resource(QTextDocument::ImageResource, remoteUrl).isValid());
    EXPECT_FALSE(
        offline->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(sheetPath)).isValid());
    EXPECT_NE(offline->firstBlock().begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(offline->toPlainText().startsWith(QStringLiteral("Styled?")));

    // Shown in the view and painted, it still loads nothing.
    PreviewServices services;
    RichTextPreview view(services);
    view.resize(300, 200);
    RichTextPreviewInput input;
    input.html = html;
    input.resetToken = 1;
    view.update(input);
    (void)view.grab();
    EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, pictureUrl).isValid());
    EXPECT_NE(view.document()->firstBlock().begin().fragment().charFormat().foreground().color(),
              QColor(255, 0, 0));
}

TEST(OfflineTextDocumentTest, CopiesOfOtherDocumentsAndRtfKeepTheirTextAndFormatting)
{
    testing::widgetApplication();
    QTextDocument source;
    source.setHtml(QStringLiteral("<p><b>Bold</b> and <i>italic</i></p><p>Second</p>"));
    const auto copy = OfflineTextDocument::copyOf(source);
    EXPECT_EQ(copy->toPlainText(), source.toPlainText());
    EXPECT_EQ(copy->firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);

    const auto rtf = OfflineTextDocument::fromRtf(QByteArray("{\\rtf1\\ansi {\\b Heavy} text\\par next}"));
    ASSERT_TRUE(rtf);
    EXPECT_TRUE(rtf->toPlainText().contains(QStringLiteral("Heavy text")));
    EXPECT_EQ(rtf->firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);

    // Above the reader's limit there is nothing to show.
    EXPECT_FALSE(OfflineTextDocument::fromRtf(QByteArray("{\\rtf1 ") + QByteArray(300'000, 'a') + "}"));
}

TEST_F(RichTextPreviewTest, ShowsTheGivenDocumentWithoutChangingIt)
{
    auto source = std::make_shared<QTextDocument>();
    source->setHtml(QStringLiteral("<p>Loaded from the <b>clip</b></p>"));
    RichTextPreviewInput input;
    input.document = source;
    input.resetToken = 3;
    input.searchNeedle = QStringLiteral("clip");
    view->update(input);
    EXPECT_EQ(view->document()->toPlainText(), QStringLiteral("Loaded from the clip"));
    EXPECT_NE(view->document(), source.get());
    EXPECT_NE(dynamic_cast<const OfflineTextDocument*>(view->document()), nullptr);
    EXPECT_EQ(view->markedMatchCount(), 1);
    EXPECT_EQ(source->toHtml(), [] {
        QTextDocument fresh;
        fresh.setHtml(QStringLiteral("<p>Loaded from the <b>clip</b></p>"));
        return fresh.toHtml();
    }());

    // With the same token a different document is not shown.
    input.document = std::make_shared<QTextDocument>(QStringLiteral("Other"));
    view->update(input);
    EXPECT_EQ(view->document()->toPlainText(), QStringLiteral("Loaded from the clip"));
}

TEST_F(RichTextPreviewTest, MarksMatchesIgnoringCaseAndNeverAcrossTableCells)
{
    showHtml(QStringLiteral("<p>Tulvo keeps TULVO clips</p><table><tr><td>tul</td><td>vo</td></tr></table>"
                            "<p>after the table: tulvo</p>"),
             1, QStringLiteral("tulvo"));
    const QList<QTextEdit::ExtraSelection> marks = view->textView()->extraSelections();
    ASSERT_EQ(marks.size(), 3);
    for (const QTextEdit::ExtraSelection& mark : marks)
        EXPECT_EQ(mark.cursor.selectedText().toLower(), QStringLiteral("tulvo"));
    EXPECT_NEAR(marks[0].format.background().color().alphaF(), 0.5, 0.005);

    // Clearing the needle removes every mark.
    showHtml(QString(), 1, QString());
    EXPECT_TRUE(view->textView()->extraSelections().isEmpty());
}

TEST_F(RichTextPreviewTest, ANewClipOpensAtItsTopOrAtItsFirstMatch)
{
    showHtml(paragraphs(80, QStringLiteral("target")), 1, QStringLiteral("target"));
    EXPECT_GT(bar().value(), 0);

    // The same needle after switching clips scrolls to the new clip's match.
    showHtml(paragraphs(60, QStringLiteral("target")), 2, QStringLiteral("target"));
    const int atMatch = bar().value();
    EXPECT_GT(atMatch, 0);

    // A new clip with no match opens at the top; so does one with an empty needle.
    showHtml(paragraphs(80), 3, QStringLiteral("target"));
    EXPECT_EQ(bar().value(), 0);
    bar().setValue(50);
    showHtml(paragraphs(80), 4, QString());
    EXPECT_EQ(bar().value(), 0);
}

TEST_F(RichTextPreviewTest, ANeedleChangeOnTheSameClipScrollsOnlyToAMatch)
{
    showHtml(paragraphs(80, QStringLiteral("target")), 1);
    EXPECT_EQ(bar().value(), 0);
    bar().setValue(40);
    // No match: the view stays where the user left it.
    showHtml(paragraphs(80, QStringLiteral("target")), 1, QStringLiteral("absent"));
    EXPECT_EQ(bar().value(), 40);
    EXPECT_EQ(view->markedMatchCount(), 0);
    // A match: the view goes to it, once.
    showHtml(paragraphs(80, QStringLiteral("target")), 1, QStringLiteral("TARGET"));
    EXPECT_GT(bar().value(), 40);
    bar().setValue(0);
    showHtml(paragraphs(80, QStringLiteral("target")), 1, QStringLiteral("TARGET"));
    EXPECT_EQ(bar().value(), 0);
    // Clearing the needle leaves the view where it is.
    bar().setValue(30);
    showHtml(paragraphs(80, QStringLiteral("target")), 1, QString());
    EXPECT_EQ(bar().value(), 30);
}

} // namespace rich_text_preview_test
} // namespace tulvo
