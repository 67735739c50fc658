#include "ui/QtAnnotationSaveDialog.h"

#include "fakes/WidgetTestApplication.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tulvo::qt_annotation_save_dialog_testing {

// The file dialogs on screen now.
std::vector<QFileDialog*> openDialogs()
{
    std::vector<QFileDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            dialogs.push_back(dialog);
    return dialogs;
}

class QtAnnotationSaveDialogTest : public ::testing::Test {
protected:
    QtAnnotationSaveDialogTest() { testing::widgetApplication(); }

    std::function<void(std::optional<QString>)> record()
    {
        return [this](std::optional<QString> path) { answers.push_back(std::move(path)); };
    }

    QTemporaryDir folder;
    std::vector<std::optional<QString>> answers;
};

TEST_F(QtAnnotationSaveDialogTest, ItAsksForAPNGInTheFolderWithTheSuggestedName)
{
    QtAnnotationSaveDialog saveDialog(QStringLiteral("Save"));
    saveDialog.askForPNGPath(folder.path(), QStringLiteral("Tulvo_20240501_093012.png"), record());
    const auto dialogs = openDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    QFileDialog& dialog = *dialogs[0];
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("PNG (*.png)")});
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("png"));
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_TRUE(answers.empty());

    static_cast<QDialog&>(dialog).accept();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(QDir(QFileInfo(*answers[0]).absolutePath()).canonicalPath(),
              QDir(folder.path()).canonicalPath());
    EXPECT_EQ(QFileInfo(*answers[0]).fileName(), QStringLiteral("Tulvo_20240501_093012.png"));
}

TEST_F(QtAnnotationSaveDialogTest, ACancelAnswersNoneAndANewerRequestReplacesAnOlderDialog)
{
    QtAnnotationSaveDialog saveDialog(QStringLiteral("Save"));
    saveDialog.askForPNGPath(folder.path(), QStringLiteral("first.png"), record());
    saveDialog.askForPNGPath(folder.path(), QStringLiteral("second.png"), record());
    auto dialogs = openDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    dialogs[0]->reject();
    EXPECT_EQ(answers, (std::vector<std::optional<QString>>{std::nullopt}));

    saveDialog.askForPNGPath(folder.path(), QStringLiteral("third.png"), record());
    ASSERT_EQ(openDialogs().size(), 1u);
}

TEST_F(QtAnnotationSaveDialogTest, TheDialogTakesTheProgramsLookAsItOpens)
{
    bool dark = true;
    QtAnnotationSaveDialog saveDialog(QStringLiteral("Save"), [&dark] { return PanelTheme(dark); });
    const auto windowColour = [] {
        const auto dialogs = openDialogs();
        return dialogs.size() == 1 ? dialogs[0]->palette().color(QPalette::Window) : QColor();
    };
    saveDialog.askForPNGPath(folder.path(), QStringLiteral("dark.png"), record());
    EXPECT_LT(windowColour().lightness(), 64);
    EXPECT_EQ(openDialogs().at(0)->palette().color(QPalette::Text), PanelTheme(true).fgPrimary());

    dark = false;
    saveDialog.askForPNGPath(folder.path(), QStringLiteral("light.png"), record());
    EXPECT_GT(windowColour().lightness(), 192);
}

} // namespace tulvo::qt_annotation_save_dialog_testing
