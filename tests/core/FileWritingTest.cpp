#include "core/FileWriting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tulvo {

class FileWritingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        m_previousMask = ::umask(022);
    }
    void TearDown() override { ::umask(m_previousMask); }

    QString path(const QString& name) const { return QDir(scratch.path()).filePath(name); }

    QString make(const QString& name, const QByteArray& contents, unsigned mode = 0644) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        ::chmod(QFile::encodeName(path(name)).constData(), mode);
        return path(name);
    }

    static QByteArray contents(const QString& at)
    {
        QFile file(at);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static unsigned modeOf(const QString& at)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(at).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0;
    }

    // Every name in the folder: a failed or finished write leaves no hidden file behind.
    QStringList names() const
    {
        return QDir(scratch.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir scratch;

private:
    mode_t m_previousMask = 022;
};

TEST_F(FileWritingTest, ReplacesOrMakesTheFileWithTheModeItShouldHave)
{
    struct Case {
        const char* name;
        std::optional<unsigned> existingMode; // nothing: no file stands there
        std::optional<unsigned> asked;
        unsigned expected;
    };
    const Case cases[] = {
        {"new file: as any new file of the user", std::nullopt, std::nullopt, 0644},
        {"new private file", std::nullopt, 0600, 0600},
        {"a replaced file keeps its mode", 0640, std::nullopt, 0640},
        {"a replaced file narrowed on request", 0644, 0600, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QString::fromLatin1(c.name));
        if (c.existingMode) make(QString::fromLatin1(c.name), "old contents", *c.existingMode);

        ASSERT_TRUE(FileWriting::replace(target, "new contents", c.asked));
        EXPECT_EQ(contents(target), "new contents");
        EXPECT_EQ(modeOf(target), c.expected);
    }
    EXPECT_EQ(names().size(), std::size(cases)); // no hidden file left
}

TEST_F(FileWritingTest, ALinkStandingThereIsReplacedNotWrittenThrough)
{
    const QString victim = make(u"notes.txt"_qs, "the user's own notes");
    const QString link = path(u"shot.png"_qs);
    ASSERT_TRUE(QFile::link(victim, link));

    ASSERT_TRUE(FileWriting::replace(link, "png bytes"));

    EXPECT_EQ(contents(victim), "the user's own notes");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(link), "png bytes");
}

TEST_F(FileWritingTest, AFailedWriteLeavesWhatStoodThereAndNothingElse)
{
    const QString target = make(u"picture.png"_qs, "the earlier picture");
    const QStringList before = names();

    const FileWriting::Write shortWrite = [](QIODevice& file, const QByteArray& bytes) {
        return file.write(bytes.first(bytes.size() / 2));
    };
    const FileWriting::Write failingWrite = [](QIODevice&, const QByteArray&) { return qint64(-1); };
    for (const auto& write : {shortWrite, failingWrite}) {
        const auto written = FileWriting::replace(target, QByteArray(4096, 'x'), {}, write);
        ASSERT_FALSE(written);
        EXPECT_FALSE(written.error().reason.isEmpty());
        EXPECT_EQ(contents(target), "the earlier picture");
        EXPECT_EQ(names(), before);
    }

    // The name cannot be taken: a folder stands there.
    ASSERT_TRUE(QDir(scratch.path()).mkpath(u"taken/inside"_qs));
    EXPECT_FALSE(FileWriting::replace(path(u"taken"_qs), "bytes"));
    EXPECT_EQ(names(), before + QStringList{u"taken"_qs});
}

// A disk that fills up mid-write, made real by a file size limit in a child process: the kernel cuts
// the write short exactly as a full disk does.
TEST_F(FileWritingTest, ADiskThatFillsUpFailsTheWriteAndLeavesNoShortFile)
{
    const QString target = make(u"picture.png"_qs, "the earlier picture");
    const QStringList before = names();

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Smaller than a file's write buffer: the cut shows only when the buffer is flushed, which
        // is where a save that checks only its write calls misses it.
        const auto written = FileWriting::replace(target, QByteArray(12000, 'x'));
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a cut-short write was reported as saved";
    EXPECT_EQ(contents(target), "the earlier picture");
    EXPECT_EQ(names(), before);
}

TEST_F(FileWritingTest, WriteHiddenNamesTheFileAfterItsDestination)
{
    const auto hidden = FileWriting::writeHidden(scratch.path(), u"Shot.png"_qs, "bytes", 0600);
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(QFileInfo(*hidden).fileName().startsWith(u".Shot.png."_qs));
    EXPECT_EQ(contents(*hidden), "bytes");
    EXPECT_EQ(modeOf(*hidden), 0600u);

    EXPECT_FALSE(FileWriting::writeHidden(path(u"missing-folder"_qs), u"Shot.png"_qs, "bytes"));
}

} // namespace tulvo
