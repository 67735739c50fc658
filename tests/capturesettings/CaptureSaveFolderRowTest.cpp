#include "capturesettings/CaptureSaveFolderRow.h"

#include "capture/CaptureFileSettings.h"
#include "capture/CaptureSaveFolder.h"
#include "fakes/FakeBookmarkPlatform.h"
#include "fakes/FakeCaptureSettingsRequests.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

#include <memory>

namespace tulvo {
namespace capture_save_folder_row_test {

class CaptureSaveFolderRowTest : public SettingsWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        requests.folder = CaptureSaveFolder([this] { return defaultPath(); }, bookmarks);
        windowDeps = std::make_unique<SettingsWindowDeps>(deps());
        root = std::make_unique<SettingsRootView>(*windowDeps);
    }
    void TearDown() override
    {
        row.reset();
        root.reset();
        clock->close();
    }
    CaptureSaveFolderPicker& open()
    {
        row.reset(captureSaveFolderRow(*root, requests));
        auto* picker = qobject_cast<CaptureSaveFolderPicker*>(row->control());
        EXPECT_TRUE(picker);
        return *picker;
    }
    QString defaultPath() const { return home.filePath(QStringLiteral("Pictures/Tulvo")); }
    // A folder that exists.
    QUrl folderNamed(const QString& name) const
    {
        QDir().mkpath(home.filePath(name));
        return QUrl::fromLocalFile(home.filePath(name));
    }
    // Picks "choose", answers the dialog with `folder` and the check with `problem`.
    void choose(CaptureSaveFolderPicker& picker, const QUrl& folder, std::optional<QString> problem = {})
    {
        picker.chooseAction()->trigger();
        ASSERT_TRUE(requests.answerFolder(folder));
        ASSERT_TRUE(requests.answerFolderCheck(std::move(problem)));
    }
    std::optional<QUrl> stored() const
    {
        if (!settings.current<CaptureFileSettings>().saveFolderBookmark) return std::nullopt;
        const auto resolved = bookmarks->resolve(*settings.current<CaptureFileSettings>().saveFolderBookmark);
        return resolved ? std::optional(resolved->url) : std::nullopt;
    }
    QList<QMessageBox*> messages() const { return row->findChildren<QMessageBox*>(); }

    QTemporaryDir home;
    std::shared_ptr<FakeBookmarkPlatform> bookmarks = std::make_shared<FakeBookmarkPlatform>();
    FakeCaptureSettingsRequests requests;
    std::unique_ptr<SettingsWindowDeps> windowDeps;
    std::unique_ptr<SettingsRootView> root;
    std::unique_ptr<SettingsRow> row;
};

TEST_F(CaptureSaveFolderRowTest, WithNothingStoredTheDefaultFolderIsShownAndCannotBeReset)
{
    CaptureSaveFolderPicker& picker = open();
    EXPECT_EQ(row->titleLabel()->text(), texts->string(QStringLiteral("capture.saveFolder")));
    EXPECT_EQ(picker.folder(), QUrl::fromLocalFile(defaultPath()));
    EXPECT_EQ(picker.text(), QStringLiteral("Tulvo"));
    EXPECT_EQ(picker.toolTip(), defaultPath());
    EXPECT_FALSE(picker.resetAction()->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(defaultPath())) << "showing the folder does not create it";

    // The menu: choose, reveal, a separator, reset.
    const QList<QAction*> items = picker.menu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], picker.chooseAction());
    EXPECT_EQ(items[1], picker.revealAction());
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], picker.resetAction());
}

TEST_F(CaptureSaveFolderRowTest, AChosenFolderThatPassesItsCheckIsStoredAndShown)
{
    CaptureSaveFolderPicker& picker = open();
    const QUrl chosen = folderNamed(QStringLiteral("Screens"));

    picker.chooseAction()->trigger();
    ASSERT_EQ(requests.folderAsks.size(), 1u);
    EXPECT_EQ(requests.folderAsks.front().start, picker.folder()) << "the dialog opens at the folder in use";
    ASSERT_TRUE(requests.answerFolder(chosen));
    ASSERT_EQ(requests.folderChecks.size(), 1u);
    EXPECT_EQ(requests.folderChecks.front().folder, chosen);
    EXPECT_FALSE(stored()) << "nothing is stored before the check answers";

    ASSERT_TRUE(requests.answerFolderCheck(std::nullopt));
    EXPECT_EQ(stored(), chosen);
    EXPECT_EQ(picker.folder(), chosen);
    EXPECT_EQ(picker.text(), QStringLiteral("Screens"));
    EXPECT_EQ(picker.toolTip(), chosen.toLocalFile());
    EXPECT_TRUE(picker.resetAction()->isEnabled());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CaptureSaveFolderRowTest, CancellingTheDialogChangesNothing)
{
    const QUrl before = folderNamed(QStringLiteral("Before"));
    CaptureSaveFolderPicker& picker = open();
    choose(picker, before);

    picker.chooseAction()->trigger();
    ASSERT_TRUE(requests.answerFolder(std::nullopt));
    EXPECT_TRUE(requests.folderChecks.empty()) << "nothing to check";
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(picker.folder(), before);
}

TEST_F(CaptureSaveFolderRowTest, AFolderThatCannotBeUsedIsRefusedWithAMessageAndThePreviousChoiceStays)
{
    const QUrl before = folderNamed(QStringLiteral("Before"));
    CaptureSaveFolderPicker& picker = open();
    choose(picker, before);

    QStringList refusals;
    QObject::connect(&picker, &CaptureSaveFolderPicker::folderRefused,
                     [&refusals](const QString& message) { refusals.push_back(message); });
    const QString problem = QStringLiteral("/media/cdrom is not writable.");
    choose(picker, QUrl::fromLocalFile(QStringLiteral("/media/cdrom")), problem);

    EXPECT_EQ(refusals, QStringList{problem});
    EXPECT_EQ(picker.problem(), problem);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(picker.folder(), before);
    const QList<QMessageBox*> shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front()->text(), problem);
    EXPECT_EQ(shown.front()->windowTitle(), texts->string(QStringLiteral("capture.saveFolder.refused")));

    // A later good choice clears the refusal.
    const QUrl after = folderNamed(QStringLiteral("After"));
    choose(picker, after);
    EXPECT_TRUE(picker.problem().isEmpty());
    EXPECT_EQ(stored(), after);
}

TEST_F(CaptureSaveFolderRowTest, AFolderOfWhichNoBookmarkCanBeMadeKeepsThePreviousChoice)
{
    const QUrl before = folderNamed(QStringLiteral("Before"));
    CaptureSaveFolderPicker& picker = open();
    choose(picker, before);

    bookmarks->refuseNewData();
    choose(picker, folderNamed(QStringLiteral("Unbookmarkable")));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(picker.folder(), before) << "never shows a folder that is not stored";
}

// Answers that come back in another order than asked: only the latest choice counts.
TEST_F(CaptureSaveFolderRowTest, AnAnswerToAnEarlierChoiceIsDropped)
{
    CaptureSaveFolderPicker& picker = open();
    const QUrl first = folderNamed(QStringLiteral("First"));
    const QUrl second = folderNamed(QStringLiteral("Second"));

    // Two dialogs answered latest first.
    picker.chooseAction()->trigger();
    picker.chooseAction()->trigger();
    ASSERT_EQ(requests.folderAsks.size(), 2u);
    requests.folderAsks[1].done(second);
    requests.folderAsks[0].done(first);
    ASSERT_EQ(requests.folderChecks.size(), 1u) << "the earlier dialog's folder is not even checked";
    EXPECT_EQ(requests.folderChecks.front().folder, second);
    requests.folderChecks.clear();

    // Two checks answered latest first.
    picker.chooseAction()->trigger();
    requests.folderAsks.back().done(first);
    picker.chooseAction()->trigger();
    requests.folderAsks.back().done(second);
    ASSERT_EQ(requests.folderChecks.size(), 2u);
    requests.folderChecks[1].done(std::nullopt);
    EXPECT_EQ(stored(), second);
    requests.folderChecks[0].done(std::nullopt);
    EXPECT_EQ(stored(), second) << "the late answer for the first folder changes nothing";
    EXPECT_EQ(picker.folder(), second);

    // A refusal that comes after a reset is dropped too, and so is an approval.
    picker.chooseAction()->trigger();
    requests.folderAsks.back().done(first);
    picker.resetAction()->trigger();
    requests.folderChecks.back().done(QStringLiteral("late"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(stored());
}

TEST_F(CaptureSaveFolderRowTest, ResetForgetsTheChoiceAndShowsTheDefaultFolder)
{
    CaptureSaveFolderPicker& picker = open();
    choose(picker, folderNamed(QStringLiteral("Screens")));
    settings.set(&CaptureFileSettings::saveFolderLegacyPath, home.filePath(QStringLiteral("Legacy")));

    picker.resetAction()->trigger();
    EXPECT_FALSE(settings.current<CaptureFileSettings>().saveFolderBookmark);
    EXPECT_FALSE(settings.current<CaptureFileSettings>().saveFolderLegacyPath);
    EXPECT_EQ(picker.folder(), QUrl::fromLocalFile(defaultPath()));
    EXPECT_FALSE(picker.resetAction()->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(defaultPath())) << "reset creates nothing";
}

TEST_F(CaptureSaveFolderRowTest, AnOlderPlainPathIsTakenOverWhenTheRowIsMade)
{
    const QUrl legacy = folderNamed(QStringLiteral("Legacy"));
    settings.set(&CaptureFileSettings::saveFolderLegacyPath, legacy.toLocalFile());
    CaptureSaveFolderPicker& picker = open();
    EXPECT_FALSE(settings.current<CaptureFileSettings>().saveFolderLegacyPath);
    EXPECT_EQ(stored(), legacy);
    EXPECT_EQ(picker.folder(), legacy);
    EXPECT_TRUE(picker.resetAction()->isEnabled());
}

TEST_F(CaptureSaveFolderRowTest, RevealShowsTheFolderInUseCreatingTheDefaultOne)
{
    CaptureSaveFolderPicker& picker = open();
    picker.revealAction()->trigger();
    ASSERT_EQ(requests.revealed.size(), 1u);
    EXPECT_EQ(requests.revealed.back(), QUrl::fromLocalFile(defaultPath()));
    EXPECT_TRUE(QFileInfo(defaultPath()).isDir());

    const QUrl chosen = folderNamed(QStringLiteral("Screens"));
    choose(picker, chosen);
    picker.revealAction()->trigger();
    EXPECT_EQ(requests.revealed.back(), chosen);

    // A chosen folder that has gone is made again.
    QDir(chosen.toLocalFile()).removeRecursively();
    picker.revealAction()->trigger();
    EXPECT_EQ(requests.revealed.back(), chosen);
    EXPECT_TRUE(QFileInfo(chosen.toLocalFile()).isDir());
}

TEST_F(CaptureSaveFolderRowTest, ALongFolderNameIsShortenedInTheMiddleAndTheTooltipKeepsThePath)
{
    const QString longName =
        QStringLiteral("A folder with a very long name that goes on and on and ends here");
    CaptureSaveFolderPicker& picker = open();
    choose(picker, folderNamed(longName));
    EXPECT_EQ(picker.text(), longName);
    EXPECT_EQ(picker.toolTip(), home.filePath(longName));
    const int whole = picker.fontMetrics().horizontalAdvance(longName);
    ASSERT_GT(whole, CaptureSaveFolderPicker::kMaximumLabelWidth);
    EXPECT_LT(picker.sizeHint().width(), whole) << "the label is cut";
    EXPECT_LE(picker.sizeHint().width(), CaptureSaveFolderPicker::kMaximumLabelWidth + 60);
}

TEST_F(CaptureSaveFolderRowTest, AnAnswerAfterTheRowIsGoneIsIgnored)
{
    CaptureSaveFolderPicker& picker = open();
    picker.chooseAction()->trigger();
    row.reset();
    // Would touch the deleted picker if the answer were still delivered to it.
    EXPECT_TRUE(requests.answerFolder(folderNamed(QStringLiteral("Late"))));
    EXPECT_TRUE(requests.folderChecks.empty());
    EXPECT_FALSE(stored());
}

} // namespace capture_save_folder_row_test
} // namespace tulvo
