// The snippet add sheet: the form's rules (what follows what, what Save stores) and the sheet over a
// fake clipboard and a fake snippet library that record what was asked.

#include "interfacesettings/LookSettings.h"
#include "panelsettings/RenderedLook.h"
#include "settingswindow/SettingsWindowFixture.h"

#include "core/UTI.h"
#include "fakes/FakeSnippetSettingsRequests.h"
#include "settingswindow/SettingsKit.h"
#include "snippetsettings/SnippetAddSheet.h"
#include "snippetsettings/SnippetFolderColumn.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace tulvo {

namespace snippet_add_test {

CapturedClip captured(ClipKind kind, std::optional<QString> plainText, const QString& preview)
{
    CapturedClip clip;
    clip.kind = kind;
    clip.plainText = std::move(plainText);
    clip.preview = preview;
    clip.representations.push_back({QStringLiteral("public.data"), preview.toUtf8()});
    return clip;
}

RawPasteboard clipboardOf(std::vector<Representation> representations)
{
    RawPasteboard raw;
    raw.changeCount = 1;
    raw.representations = std::move(representations);
    return raw;
}

} // namespace snippet_add_test

using snippet_add_test::captured;
using snippet_add_test::clipboardOf;

TEST(SnippetAddFormTest, TheNameFollowsEditableContentUntilTheUserNamesTheSnippet)
{
    SnippetAddForm form;
    EXPECT_FALSE(form.canSave());
    for (const char* blank : {"", "  ", " \n\t\n"}) {
        form.editContent(QString::fromUtf8(blank));
        EXPECT_FALSE(form.canSave()) << blank;
    }
    form.editContent(QStringLiteral("\n  first   line\there \nsecond"));
    EXPECT_TRUE(form.canSave());
    EXPECT_EQ(form.name, "first line here");
    EXPECT_EQ(form.titleForSave(), "first line here");

    // A loaded plain text takes over, name included.
    form.load(
        captured(ClipKind::text, QStringLiteral("from the clipboard"), QStringLiteral("from the clipboard")));
    EXPECT_FALSE(form.isReadOnly());
    EXPECT_EQ(form.content, "from the clipboard");
    EXPECT_EQ(form.name, "from the clipboard");

    // Emptied by the user, the name stays empty through typing, loading and converting.
    form.editName(QString());
    form.editContent(QStringLiteral("more"));
    form.load(captured(ClipKind::html, QStringLiteral("\n\nrich\n\n"), QStringLiteral("rich")));
    form.convertToText();
    EXPECT_EQ(form.name, QString());
    EXPECT_EQ(form.titleForSave(), std::nullopt);

    struct Case {
        QString name;
        std::optional<QString> title;
    };
    const Case names[]{{"   ", std::nullopt}, {"\n", std::nullopt}, {"  Signature ", "  Signature "}};
    for (const Case& c : names) {
        form.editName(c.name);
        EXPECT_EQ(form.titleForSave(), c.title) << c.name.toStdString();
    }
}

TEST(SnippetAddFormTest, ReadOnlyContentIsStoredAsCapturedUnlessConvertedToText)
{
    struct Case {
        const char* name;
        CapturedClip clip;
        bool readOnly;
        bool convertible;
        QString content;
        QString nameAfterLoad;
    };
    const std::vector<Case> cases{
        {"plain text", captured(ClipKind::text, "hello there", "hello there"), false, false, "hello there",
         "hello there"},
        {"a link stays editable", captured(ClipKind::link, "https://example.com", "https://example.com"),
         false, false, "https://example.com", "https://example.com"},
        {"a colour stays editable", captured(ClipKind::color, "#FF8800", "#FF8800"), false, false, "#FF8800",
         "#FF8800"},
        {"rich text", captured(ClipKind::richText, "\n \nBold words\n\n", "Bold words"), true, true,
         "\n \nBold words\n\n", "Bold words"},
        {"HTML", captured(ClipKind::html, "Page text", "Page text"), true, true, "Page text", "Page text"},
        {"an image without text takes its preview", captured(ClipKind::image, std::nullopt, "640 × 480"),
         true, false, "640 × 480", "640 × 480"},
        {"files", captured(ClipKind::fileURL, "/home/me/a.txt", "a.txt"), true, false, "/home/me/a.txt",
         "/home/me/a.txt"},
        {"other", captured(ClipKind::other, std::nullopt, "  "), true, false, "  ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetAddForm form;
        form.load(c.clip);
        EXPECT_EQ(form.isReadOnly(), c.readOnly);
        EXPECT_EQ(form.canConvertToText(), c.convertible);
        EXPECT_EQ(form.content, c.content);
        EXPECT_EQ(form.name, c.nameAfterLoad);
        // Read-only content saves the captured clip, whatever its text; editable content a clip of
        // the text.
        EXPECT_TRUE(form.canSave() || !c.readOnly);
        const auto saved = form.clipToSave(100);
        ASSERT_TRUE(saved.has_value());
        if (c.readOnly) {
            EXPECT_EQ(*saved, c.clip);
        } else {
            EXPECT_EQ(saved->plainText, c.content);
            EXPECT_EQ(saved->kind, c.clip.kind) << "the text is classified again";
        }
    }

    SnippetAddForm form;
    form.load(captured(ClipKind::richText, "\r\n\r\n  Bold words\r\nmore\r\n\r\n", "Bold words"));
    form.editContent(QStringLiteral("ignored by the name"));
    EXPECT_EQ(form.name, "Bold words") << "the name does not follow read-only content";
    form.editContent(QStringLiteral("\r\n\r\n  Bold words\r\nmore\r\n\r\n"));
    form.convertToText();
    EXPECT_EQ(form.currentKind, ClipKind::text);
    EXPECT_TRUE(form.convertedToText);
    EXPECT_FALSE(form.canConvertToText());
    EXPECT_EQ(form.content, "  Bold words\r\nmore");
    EXPECT_FALSE(form.savesCapturedClip());
    const auto saved = form.clipToSave(100);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->kind, ClipKind::text);
    EXPECT_EQ(saved->plainText, "Bold words\r\nmore") << "a text clip, trimmed at both ends";
    form.editContent(QStringLiteral(" \n "));
    EXPECT_FALSE(form.canSave());
    EXPECT_EQ(form.clipToSave(100), std::nullopt);
}

TEST(SnippetAddFormTest, TheFolderIsTheOpenedOneUntilOneIsPicked)
{
    SnippetAddForm form;
    EXPECT_EQ(form.folderID(), std::nullopt);
    form.openedFolderID = QStringLiteral("mail");
    EXPECT_EQ(form.folderID(), "mail");
    form.pickFolder(std::nullopt);
    EXPECT_EQ(form.folderID(), std::nullopt) << "ungrouped is a pick";
    form.pickFolder(QStringLiteral("work"));
    EXPECT_EQ(form.folderID(), "work");
}

class SnippetAddSheetTest : public SettingsWindowFixture {
protected:
    SnippetAddSheetDeps sheetDeps(bool expansion = true)
    {
        return SnippetAddSheetDeps{.texts = *texts,
                                   .settings = settings,
                                   .clock = clock,
                                   .textExpansionOffered = expansion,
                                   .requests = snippetRequests};
    }

    FakeSnippetSettingsRequests snippetRequests;
};

TEST_F(SnippetAddSheetTest, TypedTextIsSavedWithNameAbbreviationAndFolder)
{
    SnippetAddSheet sheet(sheetDeps(), false, QStringLiteral("mail"));
    sheet.show();
    EXPECT_EQ(snippetRequests.clipboardReads, 0);
    EXPECT_EQ(snippetRequests.pickerSelection, "mail");
    EXPECT_EQ(sheet.contentCaption()->text(), texts->string("snippet.content"));
    EXPECT_FALSE(sheet.readOnlyBadge()->isVisible());
    EXPECT_FALSE(sheet.convertButton()->isVisible());
    EXPECT_TRUE(sheet.editor()->isVisible());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_TRUE(sheet.saveButton()->isDefault());

    sheet.editor()->setPlainText(QStringLiteral("Best regards,\nAnna"));
    EXPECT_EQ(sheet.nameField()->text(), "Best regards,");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    ASSERT_NE(sheet.abbreviationField(), nullptr);
    sheet.abbreviationField()->setFocus();
    sheet.abbreviationField()->insert(QStringLiteral("sig"));
    EXPECT_EQ(sheet.form().abbreviation, "sig");
    snippetRequests.pick(std::nullopt);
    sheet.saveButton()->click();

    ASSERT_EQ(snippetRequests.added.size(), 1u);
    EXPECT_EQ(snippetRequests.added[0].clip.plainText, "Best regards,\nAnna");
    EXPECT_EQ(snippetRequests.added[0].title, "Best regards,");
    EXPECT_EQ(snippetRequests.added[0].abbreviation, "sig");
    EXPECT_EQ(snippetRequests.added[0].folderID, std::nullopt) << "ungrouped was picked";
    EXPECT_EQ(snippetRequests.added[0].toast, texts->string("toast.addedToSnippets"));
    EXPECT_FALSE(sheet.isVisible()) << "the sheet closes once the snippet is handed over";
}

// The keyboard goes through what is typed first (name, abbreviation, content), then the folder and
// the footer; a space typed in any of the text fields is text: it never presses Save.
TEST_F(SnippetAddSheetTest, TabFollowsTheFormAndASpaceInAFieldNeverSaves)
{
    // The application's own chooser: a caption over a menu.
    SnippetFolderPicker* picker = nullptr;
    snippetRequests.folderPicker = [&](QWidget* parent, const std::optional<QString>& selection,
                                       auto picked) {
        picker = SnippetFolderPicker::offering(*texts, {}, selection, std::move(picked), parent);
        return picker;
    };
    SnippetAddSheet sheet(sheetDeps(), false, std::nullopt);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(sheet.abbreviationField(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), sheet.editor()) << "the keyboard starts in the content";
    // With content, Save is enabled and takes its place in the order, walked from the top.
    sheet.editor()->setPlainText(QStringLiteral("text"));
    sheet.nameField()->setFocus();

    const std::vector<QWidget*> order{sheet.nameField(), sheet.abbreviationField(), sheet.editor(),
                                      picker->menu(),    sheet.loadButton(),        sheet.cancelButton(),
                                      sheet.saveButton()};
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
    }

    for (QWidget* field :
         {static_cast<QWidget*>(sheet.nameField()), static_cast<QWidget*>(sheet.abbreviationField()),
          static_cast<QWidget*>(sheet.editor())}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Space);
    }
    EXPECT_TRUE(snippetRequests.added.empty());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.abbreviationField()->text(), " ");
    EXPECT_EQ(sheet.editor()->toPlainText().count(u' '), 1);
}

// A snippet typed in one go, a Tab between its fields, is what was typed where it was typed.
TEST_F(SnippetAddSheetTest, NameAbbreviationAndTextTypedWithTabsLandInTheirFields)
{
    snippetRequests.folderPicker = [&](QWidget* parent, const std::optional<QString>& selection,
                                       auto picked) {
        return SnippetFolderPicker::offering(*texts, {}, selection, std::move(picked), parent);
    };
    SnippetAddSheet sheet(sheetDeps(), false, std::nullopt);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    sheet.nameField()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Greeting"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hi"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello there"));
    EXPECT_EQ(sheet.nameField()->text(), u"Greeting"_qs);
    EXPECT_EQ(sheet.abbreviationField()->text(), u"hi"_qs);
    EXPECT_EQ(sheet.editor()->toPlainText(), u"Hello there"_qs);
}

TEST_F(SnippetAddSheetTest, WithoutTextExpansionThereIsNoAbbreviation)
{
    SnippetAddSheet sheet(sheetDeps(false), false, std::nullopt);
    sheet.show();
    EXPECT_EQ(sheet.abbreviationField(), nullptr);
    sheet.editor()->setPlainText(QStringLiteral("text"));
    sheet.saveButton()->click();
    ASSERT_EQ(snippetRequests.added.size(), 1u);
    EXPECT_EQ(snippetRequests.added[0].abbreviation, std::nullopt);
    EXPECT_EQ(snippetRequests.added[0].folderID, std::nullopt);
}

TEST_F(SnippetAddSheetTest, TheClipboardIsReadOnceOnOpeningAndAgainOnAsking)
{
    // An empty clipboard: the empty typed form, without a message.
    {
        SnippetAddSheet sheet(sheetDeps(), true, std::nullopt);
        sheet.show();
        EXPECT_EQ(snippetRequests.clipboardReads, 1);
        EXPECT_TRUE(sheet.editor()->isVisible());
        EXPECT_TRUE(sheet.editor()->toPlainText().isEmpty());
        EXPECT_TRUE(snippetRequests.toasts.empty());
    }

    snippetRequests.clipboard =
        clipboardOf({{UTI::rtf, "{\\rtf1\\ansi {\\b Bold} words}"}, {UTI::plainText, "Bold words"}});
    SnippetAddSheet sheet(sheetDeps(), true, std::nullopt);
    sheet.show();
    EXPECT_EQ(snippetRequests.clipboardReads, 2);
    EXPECT_EQ(sheet.form().currentKind, ClipKind::richText);
    EXPECT_EQ(sheet.contentCaption()->text(), texts->string("snippet.preview"));
    EXPECT_TRUE(sheet.readOnlyBadge()->isVisible());
    EXPECT_TRUE(sheet.convertButton()->isVisible());
    EXPECT_TRUE(sheet.richPreview()->isVisible());
    EXPECT_EQ(sheet.richPreview()->toPlainText(), "Bold words");
    EXPECT_EQ(sheet.nameField()->text(), "Bold words");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());

    // Shown again within the same opening: not read again.
    sheet.hide();
    sheet.show();
    EXPECT_EQ(snippetRequests.clipboardReads, 2);

    sheet.convertButton()->click();
    EXPECT_TRUE(sheet.editor()->isVisible());
    EXPECT_FALSE(sheet.readOnlyBadge()->isVisible());
    EXPECT_FALSE(sheet.convertButton()->isVisible());
    EXPECT_EQ(sheet.editor()->toPlainText(), "Bold words");

    // Loading again returns to the captured content.
    sheet.loadButton()->click();
    EXPECT_EQ(snippetRequests.clipboardReads, 3);
    EXPECT_TRUE(sheet.richPreview()->isVisible());

    sheet.saveButton()->click();
    ASSERT_EQ(snippetRequests.added.size(), 1u);
    EXPECT_EQ(snippetRequests.added[0].clip.kind, ClipKind::richText);
    EXPECT_EQ(snippetRequests.added[0].clip.representations.size(), 2u)
        << "stored as captured, every representation";
}

// What the application does not offer shows no control and is never asked for.
TEST_F(SnippetAddSheetTest, WithoutTheClipboardOrTheFolderChooserOfferedNeitherShowsNorIsAsked)
{
    snippetRequests.offered = {};
    SnippetAddSheet sheet(sheetDeps(), true, QStringLiteral("mail"));
    sheet.show();
    EXPECT_FALSE(sheet.loadButton()->isVisible());
    EXPECT_EQ(snippetRequests.clipboardReads, 0) << "not even as the sheet opens";
    EXPECT_EQ(snippetRequests.pickerSelection, std::nullopt) << "no folder chooser was made";

    sheet.editor()->setPlainText(QStringLiteral("Hello"));
    sheet.saveButton()->click();
    ASSERT_EQ(snippetRequests.added.size(), 1u);
    EXPECT_EQ(snippetRequests.added[0].folderID, "mail") << "the folder the sheet was opened for";
}

// The sheet drawn light and dark over the settings window: typed, and with read-only content. With
// TULVO_RENDER_DIR set the pictures are kept there as PNGs for a look by eye.
TEST_F(SnippetAddSheetTest, IsDrawnInTheChosenAppearance)
{
    SettingsWindowController controller(deps());
    snippetRequests.clipboard = clipboardOf({{UTI::rtf, "{\\rtf1\\ansi {\\b Kind regards,}\\par Anna}"}});
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        controller.show();
        const bool dark = mode == AppearanceMode::dark;
        const auto check = [&](QWidget& sheet, const QString& name) {
            grabInLook(sheet, dark, QStringLiteral("snippetAdd-") + name);
        };
        SnippetAddSheet typed(sheetDeps(), false, std::nullopt, controller.window());
        typed.show();
        typed.editor()->setPlainText(QStringLiteral("Kind regards,\nAnna"));
        check(typed, "typed");
        SnippetAddSheet rich(sheetDeps(), true, std::nullopt, controller.window());
        rich.show();
        check(rich, "rich");
    }
}

} // namespace tulvo
