#include "pinimage/QtPinnedVideoSaveDialog.h"

#include "fakes/WidgetTestApplication.h"

#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::qt_pinned_video_save_dialog_testing {

TEST(QtPinnedVideoSaveDialogTest, ProposesTheMoviesOwnNameAndOnlyItsExtension)
{
    testing::widgetApplication();
    QTemporaryDir folder;
    QtPinnedVideoSaveDialog dialogs(QStringLiteral("Save"));
    std::vector<std::optional<QString>> answers;

    dialogs.askForVideoPath(folder.filePath(QStringLiteral("clip.mov")), QStringLiteral("mov"),
                            [&](std::optional<QString> path) { answers.push_back(path); });
    QFileDialog* dialog = dialogs.openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.mov")});
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().front()).fileName(), QStringLiteral("clip.mov"));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].has_value());
    EXPECT_EQ(QFileInfo(*answers[0]).fileName(), QStringLiteral("clip.mov"));

    // Without an extension any file goes; a cancel answers nothing.
    dialogs.askForVideoPath(folder.filePath(QStringLiteral("recording")), QString(),
                            [&](std::optional<QString> path) { answers.push_back(path); });
    ASSERT_NE(dialogs.openDialog(), nullptr);
    EXPECT_NE(dialogs.openDialog()->nameFilters(), QStringList{QStringLiteral("*.mov")});
    dialogs.openDialog()->reject();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].has_value());
}

} // namespace tulvo::qt_pinned_video_save_dialog_testing
