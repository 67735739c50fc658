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

#include <csignal>
#include <optional>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // Every name in `at`, hidden ones included: a failed save leaves nothing behind.
    static QStringList names(const QString& at)
    {
        return QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
    }

    // Runs a whole save of `png` to `path` in a child process that `prepare` sets up first (a file
    // size limit, another user) and brings back its outcome; nothing when the child did not finish.
    std::optional<AnnotationFileSaver::Outcome> saveInChild(const QString& path, const QByteArray& png,
                                                            const std::function<bool()>& prepare)
    {
        int channel[2] = {-1, -1};
        if (::pipe(channel) != 0) return std::nullopt;
        const pid_t child = ::fork();
        if (child == -1) return std::nullopt;
        if (child == 0) {
            ::close(channel[0]);
            if (!prepare()) ::_exit(2);
            dialog.answer = path;
            saver->save(png, record());
            executor.runAll();
            mainQueue->runPending();
            if (outcomes.size() != 1) ::_exit(3);
            const QByteArray report =
                QByteArray::number(int(outcomes[0].kind)) + '\n' + outcomes[0].error.toUtf8();
            const bool sent = ::write(channel[1], report.constData(), size_t(report.size())) == report.size();
            ::_exit(sent ? 0 : 4);
        }
        ::close(channel[1]);
        QByteArray report;
        char chunk[512];
        for (ssize_t got = 0; (got = ::read(channel[0], chunk, sizeof chunk)) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            report.append(chunk, got);
        }
        ::close(channel[0]);
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        const qsizetype end = report.indexOf('\n');
        if (end < 0) return std::nullopt;
        return AnnotationFileSaver::Outcome{Kind(report.first(end).toInt()), path,
                                            QString::fromUtf8(report.mid(end + 1))};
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

// A full disk, made real by a file size limit in a child process: the kernel cuts the write short as
// a full disk does, and the cut shows only when the file's buffer is flushed.
TEST_F(AnnotationFileSaverTest, ADiskThatFillsUpFailsTheSaveAndLeavesNoShortFile)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> older; // what stood at the path before
    };
    const Case cases[] = {{"a new name", std::nullopt},
                          {"over an older picture", QByteArray("older picture")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        if (c.older) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.older);
        }
        const QStringList before = names(folder.path());
        const auto outcome = saveInChild(path, QByteArray(12000, 'x'), [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, Kind::failed) << "a cut-short file was reported as saved";
        EXPECT_FALSE(outcome->error.isEmpty());
        EXPECT_EQ(names(folder.path()), before);
        if (c.older)
            EXPECT_EQ(contents(path), *c.older);
        else
            EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// In a shared folder such as /tmp (world-writable, sticky) the user's own link is replaced as any
// file of theirs; a link another user planted is refused, and in neither case is its target written.
// Playing two users takes root, as in CI.
TEST_F(AnnotationFileSaverTest, ALinkInASharedFolderIsReplacedWhenTheUsersOwnElseRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play two users";
    constexpr uid_t user = 65534;
    constexpr uid_t otherUser = 65533;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const QString shared = folder.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    // The link points into the user's own home folder, where the user may write.
    const QString home = folder.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(home));
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), user, user), 0);
    const QString notes = QDir(home).filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's notes");
    }
    ASSERT_EQ(::chown(QFile::encodeName(notes).constData(), user, user), 0);

    struct Case {
        const char* name;
        uid_t linkOwner;
        bool replaced;
    };
    const Case cases[] = {{"the user's own link", user, true}, {"another user's link", otherUser, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(shared).filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        ASSERT_TRUE(QFile::link(notes, path));
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), c.linkOwner, c.linkOwner), 0);
        const auto outcome = saveInChild(path, "png", [] {
            return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
        });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(contents(notes), QByteArray("the user's notes"));
        if (c.replaced) {
            EXPECT_EQ(*outcome, (AnnotationFileSaver::Outcome{Kind::saved, path, {}}));
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_EQ(contents(path), QByteArray("png"));
        } else {
            EXPECT_EQ(outcome->kind, Kind::failed);
            EXPECT_TRUE(outcome->error.contains(u"belongs to another user")) << outcome->error.toStdString();
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), notes);
        }
    }
    EXPECT_EQ(names(shared), (QStringList{u"another user's link.png"_qs, u"the user's own link.png"_qs}));
    EXPECT_EQ(names(home), QStringList{u"notes.txt"_qs});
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
