// The snippet edit view: the form's rules (what Save sends, when it may, which folder move follows)
// and the sheet over fake store reads that answer when the test says and fake snippet operations that
// record what was asked.

#include "SettingsWindowFixture.h"

#include "settingswindow/SettingsKit.h"
#include "settingswindow/SnippetEditView.h"
#include "settingswindow/SnippetFolderColumn.h"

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

struct Saved {
    ClipID id = 0;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> abbreviation;
    bool withExpansion = false;
};

struct Moved {
    std::vector<ClipID> ids;
    std::optional<QString> folder;
};

} // namespace snippet_edit_test

using snippet_edit_test::Moved;
using snippet_edit_test::Saved;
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
        return SnippetEditDeps{
            .texts = *texts,
            .settings = settings,
            .textExpansionOffered = expansion,
            .listTitle = [](const ClipItem& item) { return item.customTitle.value_or(item.preview); },
            .knownFolderIDs =
                [] {
                    return QSet<QString>{QStringLiteral("work"), QStringLiteral("mail")};
                },
            .readPlainText =
                [this](ClipID id, std::int64_t limit,
                       SnippetEditDeps::Done<std::optional<PlainTextPreview>> done) {
                    EXPECT_EQ(id, 42);
                    readLimits.push_back(limit);
                    textReads.push_back(std::move(done));
                },
            .readFilePaths = [this](ClipID,
                                    SnippetEditDeps::Done<std::vector<QString>> done) { done(paths); },
            .attributedDocument =
                [this](ClipID, SnippetEditDeps::Done<std::shared_ptr<QTextDocument>> done) {
                    ++documentReads;
                    done(document);
                },
            .displayImage =
                [this](const ClipItem&, int maxPixel, SnippetEditDeps::Done<std::optional<QImage>> done) {
                    imageSizes.push_back(maxPixel);
                    done(image);
                },
            .fileClipShowsAsSingleImage = [this](ClipID,
                                                 SnippetEditDeps::Done<bool> done) { done(singleImage); },
            .saveSnippetEdits =
                [this](ClipID id, const std::optional<QString>& title,
                       const std::optional<QString>& content) {
                    saved.push_back({id, title, content, std::nullopt, false});
                },
            .saveSnippetEditsAndTextExpansion =
                [this](ClipID id, const std::optional<QString>& title, const std::optional<QString>& content,
                       const std::optional<QString>& abbreviation) {
                    saved.push_back({id, title, content, abbreviation, true});
                },
            .replaceSnippetFromClipboard =
                [this](ClipID id, const std::optional<QString>& title) {
                    replaced.push_back({id, title});
                },
            .moveSnippets =
                [this](const std::vector<ClipID>& ids, const std::optional<QString>& folder) {
                    moved.push_back({ids, folder});
                },
            .copyPath =
                [this](const QString& path) {
                    copied.push_back(path);
                    return clipboardTakes;
                },
            .showToast = [this](const QString& text) { toasts.push_back(text); },
            .makeFolderPicker =
                [this](QWidget* parent, const std::optional<QString>& selection,
                       std::function<void(std::optional<QString>)> picked) {
                    pickerSelection = selection;
                    pick = std::move(picked);
                    return new QWidget(parent);
                },
            .makeFilePathsView =
                [this](QWidget* parent, const std::vector<QString>& shown,
                       std::function<void(const QString&)> copy) {
                    shownPaths = shown;
                    copyFromList = std::move(copy);
                    return new QWidget(parent);
                },
        };
    }

    // Answers the oldest pending text read.
    void answerText(std::optional<PlainTextPreview> text)
    {
        ASSERT_FALSE(textReads.empty());
        auto done = std::move(textReads.front());
        textReads.erase(textReads.begin());
        done(std::move(text));
    }

    std::vector<SnippetEditDeps::Done<std::optional<PlainTextPreview>>> textReads;
    std::vector<std::int64_t> readLimits;
    std::vector<QString> paths;
    std::shared_ptr<QTextDocument> document;
    int documentReads = 0;
    std::optional<QImage> image;
    std::vector<int> imageSizes;
    bool singleImage = false;
    std::vector<Saved> saved;
    std::vector<std::pair<ClipID, std::optional<QString>>> replaced;
    std::vector<Moved> moved;
    std::vector<QString> copied;
    bool clipboardTakes = true;
    std::vector<QString> toasts;
    std::optional<QString> pickerSelection;
    std::function<void(std::optional<QString>)> pick;
    std::vector<QString> shownPaths;
    std::function<void(const QString&)> copyFromList;
};

TEST_F(SnippetEditViewTest, ATextSnippetIsEditedAndSaved)
{
    SnippetEditView view(
        viewDeps(), snippet(ClipKind::text, std::nullopt, QStringLiteral("work"), QStringLiteral("sig")));
    view.show();
    EXPECT_EQ(pickerSelection, "work");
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
    ASSERT_EQ(readLimits, std::vector<std::int64_t>{SnippetEditForm::kReadLimit});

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
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(view.isVisible());

    view.editor()->setPlainText(QStringLiteral("\n\nKind regards,\n\n  Anna\n\n"));
    view.abbreviationField()->setText(QString());
    view.abbreviationField()->textEdited(QString());
    pick(QStringLiteral("mail"));
    QTest::keyClick(&view, Qt::Key_Return);

    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].withExpansion);
    EXPECT_EQ(saved[0].id, 42);
    EXPECT_EQ(saved[0].title, std::nullopt) << "the listed name was left alone";
    EXPECT_EQ(saved[0].content, "Kind regards,\n\n  Anna");
    EXPECT_EQ(saved[0].abbreviation, "") << "a blank abbreviation turns expansion off";
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].ids, std::vector<ClipID>{42});
    EXPECT_EQ(moved[0].folder, "mail");
    EXPECT_FALSE(view.isVisible()) << "the sheet closes once the work is handed over";
}

TEST_F(SnippetEditViewTest, SavingWithoutChangesSendsNoContent)
{
    SnippetEditView view(viewDeps(false),
                         snippet(ClipKind::link, QStringLiteral("Home"), QStringLiteral("work")));
    view.show();
    EXPECT_EQ(view.abbreviationField(), nullptr);
    answerText(textPreview(QStringLiteral("https://example.com")));
    pick(QStringLiteral("work"));
    view.saveButton()->click();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_FALSE(saved[0].withExpansion) << "without text expansion the abbreviation is left alone";
    EXPECT_EQ(saved[0].title, "Home") << "a custom title is sent every time";
    EXPECT_EQ(saved[0].content, std::nullopt);
    EXPECT_TRUE(moved.empty()) << "the folder it is in";
}

TEST_F(SnippetEditViewTest, CancelAndReplace)
{
    {
        SnippetEditView view(viewDeps(), snippet(ClipKind::text));
        view.show();
        answerText(textPreview(QStringLiteral("text")));
        view.nameField()->setText(QStringLiteral("New"));
        view.nameField()->textEdited(QStringLiteral("New"));
        pick(QStringLiteral("mail"));
        view.cancelButton()->click();
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(saved.empty());
        EXPECT_TRUE(moved.empty()) << "Cancel drops the folder choice too";
        EXPECT_TRUE(replaced.empty());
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
    pick(QStringLiteral("mail"));
    view.replaceButton()->click();
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].first, 42);
    EXPECT_EQ(replaced[0].second, "Signature");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].folder, "mail");
    EXPECT_TRUE(saved.empty()) << "edits of content and abbreviation are dropped";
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
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].content, std::nullopt);
    EXPECT_EQ(saved[0].abbreviation, "sig");
}

TEST_F(SnippetEditViewTest, FormattedContentIsShownAndConvertedToText)
{
    // A document: shown formatted.
    {
        document = std::make_shared<QTextDocument>();
        document->setHtml(QStringLiteral("<b>Bold</b> words"));
        SnippetEditView view(viewDeps(), snippet(ClipKind::richText));
        view.show();
        EXPECT_TRUE(textReads.empty()) << "no text is read while there is a document";
        EXPECT_EQ(view.contentStack()->currentWidget(), view.richPreview());
        EXPECT_EQ(view.richPreview()->toPlainText(), "Bold words");
        EXPECT_TRUE(view.readOnlyBadge()->isVisible());
        EXPECT_TRUE(view.convertButton()->isVisible());

        // Too large to convert: the preview stays, the label says why.
        view.convertButton()->click();
        EXPECT_FALSE(view.convertButton()->isEnabled()) << "one conversion at a time";
        view.convertToText();
        EXPECT_EQ(textReads.size(), 1u);
        answerText(textPreview(QStringLiteral("cut"), true));
        EXPECT_EQ(view.contentStack()->currentWidget(), view.richPreview());
        EXPECT_EQ(view.contentCaption()->text(), texts->string("snippet.preview.tooLarge"));
        EXPECT_TRUE(view.convertButton()->isVisible());
        EXPECT_TRUE(view.convertButton()->isEnabled());
    }

    // No document: read-only text, convertible.
    document.reset();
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
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].content, "Page text");
}

TEST_F(SnippetEditViewTest, ImagesAndFiles)
{
    {
        SnippetEditView view(viewDeps(), snippet(ClipKind::image));
        view.show();
        EXPECT_EQ(imageSizes, std::vector<int>{SnippetEditView::kMaxImagePixel});
        EXPECT_EQ(view.contentStack()->currentWidget(), view.noImageLabel());
        EXPECT_TRUE(view.readOnlyBadge()->isVisible());
        EXPECT_TRUE(textReads.empty());
    }

    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    image = picture;
    {
        paths = {QStringLiteral("/home/me/a.png")};
        singleImage = true;
        SnippetEditView view(viewDeps(), snippet(ClipKind::fileURL));
        view.show();
        EXPECT_EQ(view.contentStack()->currentWidget(), view.imagePreview());
        EXPECT_EQ(view.filePathsView(), nullptr);
    }

    paths = {QStringLiteral("/home/me/a.txt"), QStringLiteral("/home/me/b.txt")};
    singleImage = false;
    SnippetEditView view(viewDeps(), snippet(ClipKind::fileURL));
    view.show();
    ASSERT_NE(view.filePathsView(), nullptr);
    EXPECT_EQ(view.contentStack()->currentWidget(), view.filePathsView());
    EXPECT_EQ(shownPaths, paths);
    copyFromList(paths[1]);
    EXPECT_EQ(copied, std::vector<QString>{paths[1]});
    EXPECT_EQ(toasts, std::vector<QString>{texts->string("toast.pathCopied")});
    // A clipboard that refuses the path is no copy.
    clipboardTakes = false;
    copyFromList(paths[0]);
    EXPECT_EQ(copied, (std::vector<QString>{paths[1], paths[0]}));
    EXPECT_EQ(toasts.back(), texts->string("toast.couldNotCopy"));
}

TEST_F(SnippetEditViewTest, AnswersAfterTheSheetIsGoneAreDropped)
{
    auto view = std::make_unique<SnippetEditView>(viewDeps(), snippet(ClipKind::text));
    view->show();
    view.reset();
    answerText(textPreview(QStringLiteral("late")));
    EXPECT_TRUE(saved.empty());
}

// The sheet drawn light and dark over the settings window: editable text and a formatted preview.
// With TULVO_RENDER_DIR set the pictures are kept there as PNGs for a look by eye.
TEST_F(SnippetEditViewTest, IsDrawnInTheChosenAppearance)
{
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update(SettingsGroup::panel, [mode](AppSettings& s) { s.appearanceMode = mode; });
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
        document.reset();
        SnippetEditDeps withPicker = viewDeps();
        withPicker.makeFolderPicker = [this](QWidget* parent, const std::optional<QString>& selection,
                                             std::function<void(std::optional<QString>)> picked) {
            SnippetFolder work;
            work.id = QStringLiteral("work");
            work.name = QStringLiteral("Work");
            return SnippetFolderPicker::offering(*texts, {work}, selection, std::move(picked), parent);
        };
        SnippetEditView text(
            std::move(withPicker),
            snippet(ClipKind::text, std::nullopt, QStringLiteral("work"), QStringLiteral("sig")),
            controller.window());
        text.show();
        answerText(textPreview(QStringLiteral("Kind regards,\nAnna")));
        check(text, "text");
        document = std::make_shared<QTextDocument>();
        document->setHtml(QStringLiteral("<b>Kind regards,</b><br>Anna"));
        SnippetEditView rich(viewDeps(), snippet(ClipKind::richText), controller.window());
        rich.show();
        check(rich, "rich");
    }
}

} // namespace tulvo
