#include "annotation/AnnotationFileSaver.h"

#include "fakes/FakeAnnotationSaveDialog.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::annotation_file_saver_testing {

using Kind = AnnotationFileSaver::Outcome::Kind;

TEST(AnnotationFileSaverNameTest, TheSuggestedNameIsTheProductAndTheLocalTimeInPlainDigits)
{
    const QDateTime time(QDate(2024, 5, 1), QTime(9, 30, 12));
    EXPECT_EQ(AnnotationFileSaver::defaultFileName(QStringLiteral("Tulvo"), time),
              QStringLiteral("Tulvo_20240501_093012.png"));
    // A desktop language with digits of its own changes nothing.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(AnnotationFileSaver::defaultFileName(QStringLiteral("Dravo"), time),
              QStringLiteral("Dravo_20240501_093012.png"));
    QLocale::setDefault(before);
}

TEST(AnnotationFileSaverFolderTest, TheDialogOpensOnTheDesktopElsePicturesElseHome)
{
    QTemporaryDir root;
    const QString desktop = root.filePath(QStringLiteral("Desktop"));
    const QString pictures = root.filePath(QStringLiteral("Pictures"));
    const QString home = root.path();
    EXPECT_EQ(AnnotationFileSaver::startFolder(desktop, pictures, home), home);
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_EQ(AnnotationFileSaver::startFolder(desktop, pictures, home), pictures);
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(AnnotationFileSaver::startFolder(desktop, pictures, home), desktop);
    EXPECT_EQ(AnnotationFileSaver::startFolder(QString(), QString(), home), home);
}

class AnnotationFileSaverTest : public ::testing::Test {
protected:
    ~AnnotationFileSaverTest() override
    {
        saver.reset();
        clock->close();
    }

    std::function<void(const AnnotationFileSaver::Outcome&)> record()
    {
        return [this](const AnnotationFileSaver::Outcome& outcome) { outcomes.push_back(outcome); };
    }
    QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    FakeAnnotationSaveDialog dialog;
    std::unique_ptr<AnnotationFileSaver> saver =
        std::make_unique<AnnotationFileSaver>(AnnotationFileSaver::Deps{
            dialog, clock, executor, mainQueue, QStringLiteral("Tulvo"), folder.path()});
    std::vector<AnnotationFileSaver::Outcome> outcomes;
};

TEST_F(AnnotationFileSaverTest, TheDialogOffersTheNameOfNowInTheFolder)
{
    saver->save("png", record());
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].folder, folder.path());
    const QDateTime now = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(clock->now()));
    EXPECT_EQ(dialog.asked[0].suggestedName,
              AnnotationFileSaver::defaultFileName(QStringLiteral("Tulvo"), now));
}

TEST_F(AnnotationFileSaverTest, TheBytesAreWrittenOffTheMainThreadAndReplaceAnOlderFile)
{
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older and longer content");
    }
    dialog.answer = path;
    saver->save("new png", record());
    EXPECT_EQ(contents(path), QByteArray("older and longer content"));
    EXPECT_EQ(executor.runAll(), 1);
    EXPECT_TRUE(outcomes.empty());
    mainQueue->runPending();
    EXPECT_EQ(contents(path), QByteArray("new png"));
    EXPECT_EQ(outcomes, (std::vector<AnnotationFileSaver::Outcome>{{Kind::saved, path, {}}}));
}

TEST_F(AnnotationFileSaverTest, AWriteThatCannotBeMadeIsReportedAsFailed)
{
    const QString path = folder.filePath(QStringLiteral("no/such/folder/shot.png"));
    dialog.answer = path;
    saver->save("png", record());
    executor.runAll();
    mainQueue->runPending();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::failed);
    EXPECT_EQ(outcomes[0].path, path);
    EXPECT_FALSE(outcomes[0].error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A link someone planted where the user saves (a shared folder such as /tmp) must not turn the save
// into a write over the file it points to.
TEST_F(AnnotationFileSaverTest, ALinkStandingAtTheChosenPathIsReplacedNotWrittenThrough)
{
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's notes");
    }
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(QFile::link(notes, path));
    dialog.answer = path;
    saver->save("png", record());
    executor.runAll();
    mainQueue->runPending();
    EXPECT_EQ(outcomes, (std::vector<AnnotationFileSaver::Outcome>{{Kind::saved, path, {}}}));
    EXPECT_EQ(contents(notes), QByteArray("the user's notes"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contents(path), QByteArray("png"));
}

TEST_F(AnnotationFileSaverTest, ACancelledDialogWritesNothing)
{
    dialog.answer = std::nullopt;
    saver->save("png", record());
    EXPECT_EQ(executor.pending(), 0u);
    EXPECT_EQ(outcomes, (std::vector<AnnotationFileSaver::Outcome>{{Kind::cancelled, {}, {}}}));
}

TEST_F(AnnotationFileSaverTest, ASaverGoneBeforeTheAnswerTellsNobody)
{
    dialog.holdsAnswers = true;
    dialog.answer = folder.filePath(QStringLiteral("late.png"));
    saver->save("png", record());
    saver.reset();
    dialog.answerHeld();
    executor.runAll();
    mainQueue->runPending();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("late.png"))));
}

} // namespace tulvo::annotation_file_saver_testing
