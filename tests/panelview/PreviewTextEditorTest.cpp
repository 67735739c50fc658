#include "panelview/PreviewTextEditor.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/PanelFeatureFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

class PreviewTextEditorTest : public PanelFeatureFixture {
protected:
    using State = PreviewTextEditor::State;

    void SetUp() override
    {
        testing::widgetApplication();
        makeModel();
        editor = std::make_unique<PreviewTextEditor>(*model);
        editor->resize(420, 260);
        editor->show();
        editor->onOpened = [this] { ++opened; };
        editor->onClosed = [this] { ++closed; };
        editor->onSaved = [this](const ClipItem& updated) { saved.push_back(updated); };
        // Answers wait until the test lets them through.
        executor->setRunsAtOnce(false);
    }
    void TearDown() override { editor.reset(); }

    ClipItem addClip(ClipID id, ClipKind kind, const QString& text)
    {
        ClipItem made = clip(id, kind);
        made.preview = text.left(40);
        store->add(made);
        store->setPlainText(id, text);
        settle();
        return made;
    }
    void select(ClipID id)
    {
        for (const ClipItem& listed : state().list.items)
            if (listed.id == id) model->navigation().selectFromPointer(listed);
    }
    // Selects the clip and asks for its editor, as the strip's edit button does.
    void requestEdit(ClipID id)
    {
        select(id);
        model->requestContentEdit();
    }
    void type(const QString& text)
    {
        editor->textEdit()->moveCursor(QTextCursor::End);
        editor->textEdit()->insertPlainText(text);
    }

    std::unique_ptr<PreviewTextEditor> editor;
    int opened = 0;
    int closed = 0;
    std::vector<ClipItem> saved;
};

TEST_F(PreviewTextEditorTest, AnEditRequestLoadsTheTextAndSaveStoresItAsPlainText)
{
    addClip(1, ClipKind::text, u"\nfirst line\n  second\n\n"_qs);
    requestEdit(1);
    EXPECT_EQ(editor->state(), State::loading);
    EXPECT_TRUE(model->isEditingPreviewContent());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_TRUE(editor->cancelButton()->isEnabled());

    settle();
    ASSERT_EQ(editor->state(), State::editing);
    EXPECT_EQ(editor->text(), u"\nfirst line\n  second\n\n"_qs) << "plain text keeps its blank lines";
    EXPECT_FALSE(editor->showsPlainTextNote());
    EXPECT_FALSE(editor->saveButton()->isEnabled()) << "nothing changed yet";

    // A second request while it is open is ignored; the typed text stays.
    type(u"third"_qs);
    model->requestContentEdit();
    settle();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(editor->text().endsWith(u"third"_qs));

    ASSERT_TRUE(editor->saveButton()->isEnabled());
    QTest::keyClick(editor->textEdit(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(editor->state(), State::saving);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->cancelButton()->isEnabled());
    settle();
    EXPECT_EQ(editor->state(), State::closed);
    EXPECT_FALSE(model->isEditingPreviewContent());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(saved[0].plainText, u"\nfirst line\n  second\n\nthird"_qs);
    ASSERT_TRUE(store->item(1).value());
    EXPECT_EQ(store->item(1).value()->plainText, saved[0].plainText);
    EXPECT_EQ(toasts, std::vector<QString>{u"toast.saved"_qs});
}

TEST_F(PreviewTextEditorTest, RichTextIsEditedAsPlainTextWithoutItsOuterBlankLines)
{
    addClip(1, ClipKind::richText, u"\n \nBold words\n\nmore\n\t\n"_qs);
    requestEdit(1);
    settle();
    ASSERT_EQ(editor->state(), State::editing);
    EXPECT_TRUE(editor->showsPlainTextNote());
    EXPECT_EQ(editor->text(), u"Bold words\n\nmore"_qs);
}

TEST_F(PreviewTextEditorTest, SaveNeedsAChangeThatIsNotBlank)
{
    addClip(1, ClipKind::text, u"hello"_qs);
    requestEdit(1);
    settle();
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    type(u" "_qs);
    EXPECT_TRUE(editor->saveButton()->isEnabled()) << "a trailing space is a change";
    editor->textEdit()->setPlainText(u"  \n\t"_qs);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->save();
    EXPECT_EQ(editor->state(), State::editing) << "saving a blank text is not even tried";
}

TEST_F(PreviewTextEditorTest, ARefusedSaveKeepsTheEditorOpenWithTheText)
{
    // The store no longer holds the clip: the save is refused with a toast.
    editor->open(clip(77, ClipKind::text), u"hello"_qs);
    ASSERT_EQ(editor->state(), State::editing);
    type(u" world"_qs);
    editor->save();
    settle();
    EXPECT_EQ(editor->state(), State::editing);
    EXPECT_EQ(editor->text(), u"hello world"_qs);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(toasts, std::vector<QString>{u"toast.couldNotSaveChanges"_qs});
    EXPECT_TRUE(model->isEditingPreviewContent());
}

TEST_F(PreviewTextEditorTest, EscapeCancelsWithoutSaving)
{
    addClip(1, ClipKind::text, u"hello"_qs);
    requestEdit(1);
    settle();
    type(u" there"_qs);
    QTest::keyClick(editor->textEdit(), Qt::Key_Escape);
    EXPECT_EQ(editor->state(), State::closed);
    EXPECT_FALSE(model->isEditingPreviewContent());
    EXPECT_EQ(closed, 1);
    settle();
    EXPECT_EQ(store->item(1).value()->preview, u"hello"_qs) << "nothing was saved";
    EXPECT_TRUE(toasts.empty());
}

TEST_F(PreviewTextEditorTest, AnotherSelectionDuringTheLoadClosesTheEditorForGood)
{
    addClip(1, ClipKind::text, u"one"_qs);
    addClip(2, ClipKind::text, u"two"_qs);
    requestEdit(1);
    ASSERT_EQ(editor->state(), State::loading);
    select(2);
    EXPECT_EQ(editor->state(), State::closed);
    EXPECT_FALSE(model->isEditingPreviewContent());
    // The late text of the first clip neither reopens nor fills the editor.
    settle();
    EXPECT_EQ(editor->state(), State::closed);
    EXPECT_TRUE(editor->text().isEmpty());

    // Nor does it reach an editor opened again on the first clip.
    requestEdit(1);
    select(2);
    select(1);
    model->requestContentEdit();
    settle();
    EXPECT_EQ(editor->state(), State::editing);
    EXPECT_EQ(editor->text(), u"one"_qs);
}

TEST_F(PreviewTextEditorTest, ATextAboveTheLimitIsNotEditable)
{
    addClip(1, ClipKind::text, QString(ClipDocuments::tooLargeToEditLimit + 1, u'x'));
    requestEdit(1);
    settle();
    EXPECT_EQ(editor->state(), State::closed);
    EXPECT_FALSE(model->isEditingPreviewContent());
    EXPECT_EQ(toasts, std::vector<QString>{u"toast.tooLargeToEdit"_qs});

    // A text already at hand is held to the same limit.
    ClipItem big = clip(1, ClipKind::text);
    editor->open(big, QString(ClipDocuments::tooLargeToEditLimit + 1, u'y'));
    EXPECT_EQ(editor->state(), State::closed);
    editor->open(big, QString(ClipDocuments::tooLargeToEditLimit, u'y'));
    EXPECT_EQ(editor->state(), State::editing);
}

TEST_F(PreviewTextEditorTest, RendersInLightAndDark)
{
    addClip(1, ClipKind::html, u"<p>Quarterly numbers</p>\nRevenue up 12%\nCosts flat"_qs);
    requestEdit(1);
    settle();
    ASSERT_EQ(editor->state(), State::editing);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        const PanelTheme theme(dark);
        editor->setTheme(theme);
        editor->setAutoFillBackground(true);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Window, theme.background());
        editor->setPalette(palette);
        const QImage image = editor->grab().toImage();
        EXPECT_TRUE(
            image.save(folder + (dark ? u"/preview-editor-dark.png"_qs : u"/preview-editor-light.png"_qs)));
    }
}

} // namespace tulvo::panel_testing
