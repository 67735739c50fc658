// The snippet edit view: the form's rules (what Save sends, when it may, which folder move follows)
// and the sheet over fake store reads that answer when the test says and fake snippet operations that
// record what was asked.

#include "interfacesettings/LookSettings.h"
#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeSnippetSettingsRequests.h"
#include "settingswindow/SettingsKit.h"
#include "snippetsettings/SnippetEditView.h"
#include "snippetsettings/SnippetFolderColumn.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tulvo {

namespace snippet_edit_test {

ClipItem snippet(ClipKind kind, std::optional<QString> customTitle = std::nullopt,
                 std::optional<QString> folder = std::nullopt,
                 std::optional<QString> abbreviation = std::nullopt)
{
    ClipItem item;
    item.id = 42;
    item.kind = kind;
    item.preview = QStringLiteral("Best regards");
    item.customTitle = std::move(customTitle);
    item.isSnippet = true;
    item.snippetFolderID = std::move(folder);
    item.snippetAbbreviation = std::move(abbreviation);
    item.snippetExpansionEnabled = item.snippetAbbreviation.has_value();
    return item;
}

PlainTextPreview textPreview(const QString& text, bool truncated = false)
{
    PlainTextPreview preview;
    preview.text = text;
    preview.isTruncated = truncated;
    return preview;
}

} // namespace snippet_edit_test

using snippet_edit_test::snippet;
using snippet_edit_test::textPreview;

TEST(SnippetEditFormTest, TheTitleIsSentWhenCustomOrChanged)
{
    struct Case {
        const char* name;
        std::optional<QString> customTitle;
        QString typed;
        std::optional<QString> sent;
    };
    const Case cases[]{
        {"a listed title left alone sends none", std::nullopt, "Best regards", std::nullopt},
        {"white space around it still counts as unchanged", std::nullopt, "  Best regards\n", std::nullopt},
        {"a new name is sent as typed", std::nullopt, " Signature ", " Signature "},
        {"a custom title is sent even unchanged", "Signature", "Signature", "Signature"},
        {"clearing a custom title sends the empty name", "Signature", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetEditForm form(snippet(ClipKind::text, c.customTitle));
        form.setLoadedName(c.customTitle.value_or(QStringLiteral("Best regards")));
        form.name = c.typed;
        EXPECT_EQ(form.titleForSave(), c.sent);
    }
}

TEST(SnippetEditFormTest, ContentIsSentOnlyWhenChangedAndNotBlank)
{
    SnippetEditForm form(snippet(ClipKind::text));
    EXPECT_FALSE(form.canSave()) << "not before loading";
    form.setLoadedText(textPreview(QStringLiteral("Kind regards,\nAnna")));
    form.loaded = true;
    EXPECT_TRUE(form.canSave());
    EXPECT_EQ(form.contentForSave(), std::nullopt) << "unchanged content stays as stored";

    form.content = QStringLiteral(" \n\t\n ");
    EXPECT_FALSE(form.canSave());
    form.content = QStringLiteral("Kind regards,\nAnna");
    EXPECT_TRUE(form.canSave()) << "reverting enables Save again";
    EXPECT_EQ(form.contentForSave(), std::nullopt);

    form.content = QStringLiteral("\n  \nKind regards,\n\n  Anna  \n\n");
    EXPECT_EQ(form.contentForSave(), "Kind regards,\n\n  Anna  ") << "outer blank lines go, the rest stays";
    form.content = QStringLiteral("\r\n \r\nKind regards,\r\nAnna\r\n\r\n");
    EXPECT_EQ(form.contentForSave(), "Kind regards,\r\nAnna") << "CR LF text is trimmed like LF text";

    // Cut at the read limit: read-only, so its content is never sent.
    SnippetEditForm large(snippet(ClipKind::text));
    large.setLoadedText(textPreview(QStringLiteral("the first part"), true));
    large.loaded = true;
    large.content = QString();
    EXPECT_FALSE(large.isEditableText());
    EXPECT_TRUE(large.canSave());
    EXPECT_EQ(large.contentForSave(), std::nullopt);
    EXPECT_EQ(large.contentLabelKey(), "snippet.preview.tooLarge");
    EXPECT_TRUE(large.showsReadOnlyBadge());
}

TEST(SnippetEditFormTest, ConvertingFormattedContent)
{
    SnippetEditForm form(snippet(ClipKind::html));
    form.setLoadedText(textPreview(QStringLiteral("Page")));
    form.loaded = true;
    EXPECT_EQ(form.contentLabelKey(), "snippet.preview");
    EXPECT_TRUE(form.canConvertToText());
    EXPECT_EQ(form.contentForSave(), std::nullopt);

    // Too large: only the label changes.
    form.convertingToText = true;
    form.applyConvertedText(textPreview(QStringLiteral("cut"), true));
    EXPECT_FALSE(form.convertingToText);
    EXPECT_FALSE(form.convertedToText);
    EXPECT_EQ(form.currentKind, ClipKind::html);
    EXPECT_TRUE(form.canConvertToText());
    EXPECT_EQ(form.contentLabelKey(), "snippet.preview.tooLarge");

    SnippetEditForm converted(snippet(ClipKind::richText));
    converted.loaded = true;
    converted.applyConvertedText(textPreview(QStringLiteral("\n\nBold words\n\n")));
    EXPECT_EQ(converted.currentKind, ClipKind::text);
    EXPECT_FALSE(converted.canConvertToText());
    EXPECT_EQ(converted.content, "Bold words");
    EXPECT_EQ(converted.contentForSave(), "Bold words") << "sent as new content without other edits";

    // A failed read converts to the empty text, which cannot be saved.
    SnippetEditForm failed(snippet(ClipKind::richText));
    failed.loaded = true;
    failed.applyConvertedText(std::nullopt);
    EXPECT_TRUE(failed.isEditableText());
    EXPECT_FALSE(failed.canSave());
}

TEST(SnippetEditFormTest, TheFolderMovesOnlyWhenAnotherIsPicked)
{
    using Folder = std::optional<QString>;
    struct Case {
        const char* name;
        Folder stored;
        std::optional<Folder> picked;
        Folder shown;
        std::optional<Folder> move;
    };
    const Case cases[]{
        {"untouched picker", "work", std::nullopt, "work", std::nullopt},
        {"the same folder picked", "work", Folder("work"), "work", std::nullopt},
        {"another folder", "work", Folder("mail"), "mail", Folder("mail")},
        {"ungrouped picked", "work", Folder(), Folder(), Folder()},
        {"a deleted folder shows as ungrouped", "gone", std::nullopt, Folder(), std::nullopt},
        {"ungrouped picked for a deleted folder moves nothing", "gone", Folder(), Folder(), std::nullopt},
        {"a folder picked for an ungrouped snippet", std::nullopt, Folder("mail"), "mail", Folder("mail")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetEditForm form(snippet(ClipKind::text, std::nullopt, c.stored), {"work", "mail"});
        if (c.picked) form.pickFolder(*c.picked);
        EXPECT_EQ(form.folderSelection(), c.shown);
        EXPECT_EQ(form.folderMove(), c.move);
    }
}

class SnippetEditViewTest : public SettingsWindowFixture {
protected:
    SnippetEditDeps viewDeps(bool expansion = true)
    {
        return SnippetEditDeps{.texts = *texts,
                               .settings = settings,
                               .textExpansionOffered = expansion,
                               .requests = snippetRequests};
    }

    // Every text read is of the snippet shown.
    void TearDown() override
    {
        for (const ClipID id : snippetRequests.textReadIDs)
            EXPECT_EQ(id, 42);
    }

    // Answers the oldest pending text read.
    void answerText(std::optional<PlainTextPreview> text)
    {
        ASSERT_FALSE(snippetRequests.textReads.empty());
        auto done = std::move(snippetRequests.textReads.front());
        snippetRequests.textReads.erase(snippetRequests.textReads.begin());
        done(std::move(text));
    }

    FakeSnippetSettingsRequests snippetRequests;
};

TEST_F(SnippetEditViewTest, ATextSnippetIsEditedAndSaved)
{
    SnippetEditView view(
        viewDeps(), snippet(ClipKind::text, std::nullopt, QStringLiteral("work"), QStringLiteral("sig")));
    view.show();
    EXPECT_EQ(snippetRequests.pickerSelection, "work");
    EXPECT_EQ(view.nameField()->text(), "Best regards");
    EXPECT_EQ(view.nameField()->placeholderText(), "Best regards");
    ASSERT_NE(view.abbreviationField(), nullptr);
    EXPECT_EQ(view.abbreviationField()->text(), "sig");

    // Loading: the fields are usable, Save and Replace wait.
    EXPECT_NE(view.contentStack()->currentWidget(), view.editor());
    EXPECT_FALSE(view.saveButton()->isEnabled());
    EXPECT_FALSE(view.replaceButton()->isEnabled());
    EXPECT_FALSE(view.readOnlyBadge()->isVisible());
    EXPECT_FALSE(view.convertButton()->isVisible());
    ASSERT_EQ(snippetRequests.readLimits, std::vector<std::int64_t>{SnippetEditForm::kReadLimit});

    answerText(textPreview(QStringLiteral("Kind regards,\nAnna")));
    EXPECT_EQ(view.contentStack()->currentWidget(), view.editor());
    EXPECT_EQ(view.editor()->toPlainText(), "Kind regards,\nAnna");
    EXPECT_EQ(view.contentCaption()->text(), texts->string("snippet.content"));
    EXPECT_FALSE(view.readOnlyBadge()->isVisible());
    EXPECT_TRUE(view.saveButton()->isEnabled());
    EXPECT_TRUE(view.replaceButton()->isEnabled());

    view.editor()->setPlainText(QStringLiteral("  \n\n"));
    EXPECT_FALSE(view.saveButton()->isEnabled());
    // Return does nothing while Save is disabled.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(snippetRequests.saved.empty());
    EXPECT_TRUE(view.isVisible());

    view.editor()->setPlainText(QStringLiteral("\n\nKind regards,\n\n  Anna\n\n"));
    view.abbreviationField()->setText(QString());
    view.abbreviationField()->textEdited(QString());
    snippetRequests.pick(QStringLiteral("mail"));
    QTest::keyClick(&view, Qt::Key_Return);

    ASSERT_EQ(snippetRequests.saved.size(), 1u);
    EXPECT_TRUE(snippetRequests.saved[0].withExpansion);
    EXPECT_EQ(snippetRequests.saved[0].id, 42);
    EXPECT_EQ(snippetRequests.saved[0].title, std::nullopt) << "the listed name was left alone";
    EXPECT_EQ(snippetRequests.saved[0].content, "Kind regards,\n\n  Anna");
    EXPECT_EQ(snippetRequests.saved[0].abbreviation, "") << "a blank abbreviation turns expansion off";
    ASSERT_EQ(snippetRequests.moved.size(), 1u);
    EXPECT_EQ(snippetRequests.moved[0].ids, std::vector<ClipID>{42});
    EXPECT_EQ(snippetRequests.moved[0].folder, "mail");
    EXPECT_FALSE(view.isVisible()) << "the sheet closes once the work is handed over";
}

TEST_F(SnippetEditViewTest, SavingWithoutChangesSendsNoContent)
{
    SnippetEditView view(viewDeps(false),
                         snippet(ClipKind::link, QStringLiteral("Home"), QStringLiteral("work")));
    view.show();
    EXPECT_EQ(view.abbreviationField(), nullptr);
    answerText(textPreview(QStringLiteral("https://example.com")));
    snippetRequests.pick(QStringLiteral("work"));
    view.saveButton()->click();
    ASSERT_EQ(snippetRequests.saved.size(), 1u);
    EXPECT_FALSE(snippetRequests.saved[0].withExpansion)
        << "without text expansion the abbreviation is left alone";
    EXPECT_EQ(snippetRequests.saved[0].title, "Home") << "a custom title is sent every time";
    EXPECT_EQ(snippetRequests.saved[0].content, std::nullopt);
    EXPECT_TRUE(snippetRequests.moved.empty()) << "the folder it is in";
}

TEST_F(SnippetEditViewTest, CancelAndReplace)
{
    {
        SnippetEditView view(viewDeps(), snippet(ClipKind::text));
        view.show();
        answerText(textPreview(QStringLiteral("text")));
        view.nameField()->setText(QStringLiteral("New"));
        view.nameField()->textEdited(QStringLiteral("New"));
        snippetRequests.pick(QStringLiteral("mail"));
        view.cancelButton()->click();
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(snippetRequests.saved.empty());
        EXPECT_TRUE(snippetRequests.moved.empty()) << "Cancel drops the folder choice too";
        EXPECT_TRUE(snippetRequests.replaced.empty());
    }

    SnippetEditView view(viewDeps(),
                         snippet(ClipKind::text, std::nullopt, std::nullopt, QStringLiteral("sig")));
    view.show();
    answerText(textPreview(QStringLiteral("text")));
    view.nameField()->setText(QStringLiteral("Signature"));
    view.nameField()->textEdited(QStringLiteral("Signature"));
    view.editor()->setPlainText(QStringLiteral("changed"));
    view.abbreviationField()->setText(QStringLiteral("other"));
    view.abbreviationField()->textEdited(QStringLiteral("other"));
    snippetRequests.pick(QStringLiteral("mail"));
    view.replaceButton()->click();
    ASSERT_EQ(snippetRequests.replaced.size(), 1u);
    EXPECT_EQ(snippetRequests.replaced[0].first, 42);
    EXPECT_EQ(snippetRequests.replaced[0].second, "Signature");
    ASSERT_EQ(snippetRequests.moved.size(), 1u);
    EXPECT_EQ(snippetRequests.moved[0].folder, "mail");
    EXPECT_TRUE(snippetRequests.saved.empty()) << "edits of content and abbreviation are dropped";
    EXPECT_FALSE(view.isVisible());
}

TEST_F(SnippetEditViewTest, TooLargeTextIsReadOnly)
{
    SnippetEditView view(viewDeps(),
                         snippet(ClipKind::text, std::nullopt, std::nullopt, QStringLiteral("sig")));
    view.show();
    answerText(textPreview(QStringLiteral("the first part"), true));
    EXPECT_EQ(view.contentStack()->currentWidget(), view.plainPreview());
    EXPECT_EQ(view.plainPreview()->toPlainText(), "the first part");
    EXPECT_EQ(view.contentCaption()->text(), texts->string("snippet.preview.tooLarge"));
    EXPECT_TRUE(view.readOnlyBadge()->isVisible());
    EXPECT_FALSE(view.convertButton()->isVisible());
    ASSERT_TRUE(view.saveButton()->isEnabled());
    view.saveButton()->click();
    ASSERT_EQ(snippetRequests.saved.size(), 1u);
    EXPECT_EQ(snippetRequests.saved[0].content, std::nullopt);
    EXPECT_EQ(snippetRequests.saved[0].abbreviation, "sig");
}

TEST_F(SnippetEditViewTest, FormattedContentIsShownAndConvertedToText)
{
    // A document: shown formatted.
    {
        snippetRequests.document = std::make_shared<QTextDocument>();
        snippetRequests.document->setHtml(QStringLiteral("<b>Bold</b> words"));
        SnippetEditView view(viewDeps(), snippet(ClipKind::richText));
        view.show();
        EXPECT_TRUE(snippetRequests.textReads.empty()) << "no text is read while there is a document";
        EXPECT_EQ(view.contentStack()->currentWidget(), view.richPreview());
        EXPECT_EQ(view.richPreview()->toPlainText(), "Bold words");
        EXPECT_TRUE(view.readOnlyBadge()->isVisible());
        EXPECT_TRUE(view.convertButton()->isVisible());

        // Too large to convert: the preview stays, the label says why.
        view.convertButton()->click();
        EXPECT_FALSE(view.convertButton()->isEnabled()) << "one conversion at a time";
        view.convertToText();
        EXPECT_EQ(snippetRequests.textReads.size(), 1u);
        answerText(textPreview(QStringLiteral("cut"), true));
        EXPECT_EQ(view.contentStack()->currentWidget(), view.richPreview());
        EXPECT_EQ(view.contentCaption()->text(), texts->string("snippet.preview.tooLarge"));
        EXPECT_TRUE(view.convertButton()->isVisible());
        EXPECT_TRUE(view.convertButton()->isEnabled());
    }

    // No document: read-only text, convertible.
    snippetRequests.document.reset();
    SnippetEditView view(viewDeps(), snippet(ClipKind::html));
    view.show();
    answerText(textPreview(QStringLiteral("Page text")));
    EXPECT_EQ(view.contentStack()->currentWidget(), view.plainPreview());
    EXPECT_EQ(view.contentCaption()->text(), texts->string("snippet.preview"));
    EXPECT_TRUE(view.convertButton()->isVisible());

    view.convertButton()->click();
    answerText(textPreview(QStringLiteral("\r\n\r\nPage text\r\n")));
    EXPECT_EQ(view.contentStack()->currentWidget(), view.editor());
    EXPECT_EQ(view.editor()->toPlainText(), "Page text");
    EXPECT_FALSE(view.convertButton()->isVisible());
    EXPECT_FALSE(view.readOnlyBadge()->isVisible());
    view.saveButton()->click();
    ASSERT_EQ(snippetRequests.saved.size(), 1u);
    EXPECT_EQ(snippetRequests.saved[0].content, "Page text");
}

TEST_F(SnippetEditViewTest, ImagesAndFiles)
{
    {
        SnippetEditView view(viewDeps(), snippet(ClipKind::image));
        view.show();
        EXPECT_EQ(snippetRequests.imageSizes, std::vector<int>{SnippetEditView::kMaxImagePixel});
        EXPECT_EQ(view.contentStack()->currentWidget(), view.noImageLabel());
        EXPECT_TRUE(view.readOnlyBadge()->isVisible());
        EXPECT_TRUE(snippetRequests.textReads.empty());
    }

    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    snippetRequests.image = picture;
    {
        snippetRequests.paths = {QStringLiteral("/home/me/a.png")};
        snippetRequests.singleImage = true;
        SnippetEditView view(viewDeps(), snippet(ClipKind::fileURL));
        view.show();
        EXPECT_EQ(view.contentStack()->currentWidget(), view.imagePreview());
        EXPECT_EQ(view.filePathsView(), nullptr);
    }

    snippetRequests.paths = {QStringLiteral("/home/me/a.txt"), QStringLiteral("/home/me/b.txt")};
    snippetRequests.singleImage = false;
    SnippetEditView view(viewDeps(), snippet(ClipKind::fileURL));
    view.show();
    ASSERT_NE(view.filePathsView(), nullptr);
    EXPECT_EQ(view.contentStack()->currentWidget(), view.filePathsView());
    EXPECT_EQ(snippetRequests.shownPaths, snippetRequests.paths);
    snippetRequests.copyFromList(snippetRequests.paths[1]);
    EXPECT_EQ(snippetRequests.copied, std::vector<QString>{snippetRequests.paths[1]});
    EXPECT_EQ(snippetRequests.toasts, std::vector<QString>{texts->string("toast.pathCopied")});
    // A clipboard that refuses the path is no copy.
    snippetRequests.clipboardTakes = false;
    snippetRequests.copyFromList(snippetRequests.paths[0]);
    EXPECT_EQ(snippetRequests.copied,
              (std::vector<QString>{snippetRequests.paths[1], snippetRequests.paths[0]}));
    EXPECT_EQ(snippetRequests.toasts.back(), texts->string("toast.couldNotCopy"));
}

// What the application does not offer shows no control and is never asked for.
TEST_F(SnippetEditViewTest, WithoutReplaceTheFolderChooserOrThePathListOfferedNoneShowsOrIsAsked)
{
    snippetRequests.offered = {};
    snippetRequests.paths = {QStringLiteral("/home/me/a.txt"), QStringLiteral("/home/me/b.txt")};
    SnippetEditView view(viewDeps(), snippet(ClipKind::fileURL, std::nullopt, QStringLiteral("work")));
    view.show();
    EXPECT_FALSE(view.replaceButton()->isVisible());
    EXPECT_EQ(snippetRequests.pickerSelection, std::nullopt) << "no folder chooser was made";
    EXPECT_EQ(view.filePathsView(), nullptr);
    EXPECT_TRUE(snippetRequests.shownPaths.empty());

    view.saveButton()->click();
    EXPECT_TRUE(snippetRequests.moved.empty()) << "the folder stays";
    EXPECT_TRUE(snippetRequests.replaced.empty());
}

TEST_F(SnippetEditViewTest, AnswersAfterTheSheetIsGoneAreDropped)
{
    auto view = std::make_unique<SnippetEditView>(viewDeps(), snippet(ClipKind::text));
    view->show();
    view.reset();
    answerText(textPreview(QStringLiteral("late")));
    EXPECT_TRUE(snippetRequests.saved.empty());
}

// The sheet drawn light and dark over the settings window: editable text and a formatted preview.
// With TULVO_RENDER_DIR set the pictures are kept there as PNGs for a look by eye.
TEST_F(SnippetEditViewTest, IsDrawnInTheChosenAppearance)
{
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        controller.show();
        const bool dark = mode == AppearanceMode::dark;
        const auto check = [&](QWidget& sheet, const QString& name) {
            QCoreApplication::processEvents();
            const QImage picture = sheet.grab().toImage();
            EXPECT_EQ(picture.pixelColor(2, 2).lightness() < 80, dark) << name.toStdString();
            const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
            if (folder.isEmpty()) return;
            QDir().mkpath(folder);
            EXPECT_TRUE(picture.save(QDir(folder).filePath(
                QStringLiteral("snippetEdit-%1-%2.png").arg(name, dark ? "dark" : "light"))));
        };
        snippetRequests.document.reset();
        snippetRequests.folderPicker = [this](QWidget* parent, const std::optional<QString>& selection,
                                              std::function<void(std::optional<QString>)> picked) {
            SnippetFolder work;
            work.id = QStringLiteral("work");
            work.name = QStringLiteral("Work");
            return SnippetFolderPicker::offering(*texts, {work}, selection, std::move(picked), parent);
        };
        SnippetEditView text(
            viewDeps(), snippet(ClipKind::text, std::nullopt, QStringLiteral("work"), QStringLiteral("sig")),
            controller.window());
        text.show();
        answerText(textPreview(QStringLiteral("Kind regards,\nAnna")));
        check(text, "text");
        snippetRequests.document = std::make_shared<QTextDocument>();
        snippetRequests.document->setHtml(QStringLiteral("<b>Kind regards,</b><br>Anna"));
        SnippetEditView rich(viewDeps(), snippet(ClipKind::richText), controller.window());
        rich.show();
        check(rich, "rich");
    }
}

} // namespace tulvo
