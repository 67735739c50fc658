#include "ocr/TranslationDiagnostics.h"
#include "fakes/ManualClock.h"
#include "product/AppVersion.h"
#include "product/BuildTarget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tulvo::testing {

namespace translation_log_test {

// Sends standard error to a file for its lifetime: the log's copy of each line lands there.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }

    QString text()
    {
        restore();
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    void restore()
    {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString stampOf(const ManualClock& clock)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(clock.now() * 1000.0))
        .toString(u"yyyy-MM-dd HH:mm:ss.zzz"_qs);
}

QString headerOf(const QString& isoTime)
{
    return u"=== session "_qs + isoTime + u' ' + BuildTarget::current().displayName() + u' ' +
           AppVersion::displayString() + u" ===\n"_qs;
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

} // namespace translation_log_test

using namespace translation_log_test;

class TranslationDiagnosticsTest : public ::testing::Test {
protected:
    QString logPath() const { return QDir(folder).filePath(u"translation.log"_qs); }
    QString previousPath() const { return QDir(folder).filePath(u"translation.log.1"_qs); }

    QTemporaryDir root;
    const QString folder = root.filePath(u"state/Tulvo"_qs);
    ManualClock clock{1'700'000'000.25};
};

TEST_F(TranslationDiagnosticsTest, FirstLineStartsTheSessionInAPrivateFileAndLaterLinesFollowIt)
{
    TranslationDiagnostics::write(u"first"_qs, folder, clock);
    const QString firstStamp = stampOf(clock);
    clock.advance(1.5);
    TranslationDiagnostics::write(u"two\nparts\r\nhere"_qs, folder, clock);
    TranslationDiagnostics::note(u"abc"_qs, folder, clock);

    EXPECT_EQ(readText(logPath()), headerOf(u"2023-11-14T22:13:20Z"_qs) + firstStamp + u" first\n"_qs +
                                       stampOf(clock) + u" two parts here\n"_qs + stampOf(clock) +
                                       u" note  abc\n"_qs);
    EXPECT_EQ(modeOf(logPath()), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_FALSE(QFile::exists(previousPath())) << "there was no earlier session to keep";
}

TEST_F(TranslationDiagnosticsTest, EveryLineReachesStandardErrorWithoutAStamp)
{
    StandardErrorCapture capture;
    TranslationDiagnostics::note(u"abc"_qs, folder, clock);
    TranslationDiagnostics::write(u"no file\nfor this"_qs, QString(), clock);
    EXPECT_EQ(capture.text(), u"[Tulvo][Translate] note  abc\n[Tulvo][Translate] no file for this\n"_qs);
}

TEST_F(TranslationDiagnosticsTest, KeepsThePreviousSessionAndDropsTheOneBefore)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile older(previousPath());
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("two sessions ago\n");
        QFile previous(logPath());
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("last session\n");
    }

    TranslationDiagnostics::write(u"now"_qs, folder, clock);
    TranslationDiagnostics::write(u"still now"_qs, folder, clock);

    EXPECT_EQ(readText(previousPath()), u"last session\n"_qs);
    EXPECT_EQ(readText(logPath()), headerOf(u"2023-11-14T22:13:20Z"_qs) + stampOf(clock) + u" now\n"_qs +
                                       stampOf(clock) + u" still now\n"_qs)
        << "one move per process, at its first line";
}

// The budget counts each line's bytes (stamp, space, text, line feed) in this process; the header is
// free.
TEST_F(TranslationDiagnosticsTest, LinesBeyondTheBudgetReachOnlyStandardError)
{
    const qsizetype overhead = stampOf(clock).size() + 2;
    const auto lineOfBytes = [&](qint64 bytes) {
        return QString(static_cast<qsizetype>(bytes - overhead), u'x');
    };
    const QString big = lineOfBytes(TranslationDiagnostics::kByteBudget - 100);
    const QString tooLong = lineOfBytes(101);
    const QString exact = QString(lineOfBytes(100)).replace(u'x', u'y');

    StandardErrorCapture capture;
    TranslationDiagnostics::write(big, folder, clock);
    TranslationDiagnostics::write(tooLong, folder, clock);
    TranslationDiagnostics::write(exact, folder, clock);
    TranslationDiagnostics::write(u"after the budget"_qs, folder, clock);
    const QString echoed = capture.text();

    const QStringList lines = readText(logPath()).split(u'\n');
    ASSERT_EQ(lines.size(), 4) << "header, the big line, the exact line, the end";
    EXPECT_TRUE(lines[0].startsWith(u"=== session "_qs));
    EXPECT_EQ(lines[1].size(), big.size() + overhead - 1);
    EXPECT_EQ(lines[2], stampOf(clock) + u' ' + exact) << "a line that fills the budget exactly is kept";
    EXPECT_EQ(lines[3], QString());

    EXPECT_TRUE(echoed.contains(u"[Tulvo][Translate] "_qs + tooLong + u'\n'));
    EXPECT_TRUE(echoed.contains(u"[Tulvo][Translate] after the budget\n"_qs));
}

TEST_F(TranslationDiagnosticsTest, AFolderThatCannotBeMadeDropsTheLineAndTheNextLineStartsTheSession)
{
    ASSERT_TRUE(QDir().mkpath(root.filePath(u"state"_qs)));
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    }
    TranslationDiagnostics::write(u"lost"_qs, folder, clock);
    ASSERT_TRUE(QFile::remove(folder));

    TranslationDiagnostics::write(u"kept"_qs, folder, clock);
    EXPECT_EQ(readText(logPath()), headerOf(u"2023-11-14T22:13:20Z"_qs) + stampOf(clock) + u" kept\n"_qs);
}

TEST_F(TranslationDiagnosticsTest, LinesOfConcurrentWritersStayWhole)
{
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i)
                TranslationDiagnostics::write(QStringLiteral("writer %1 line %2 ").arg(w).arg(i).repeated(20),
                                              folder, clock);
        });
    }
    for (auto& writer : writers)
        writer.join();

    QStringList lines = readText(logPath()).split(u'\n');
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 201);
    EXPECT_TRUE(lines.takeFirst().startsWith(u"=== session "_qs)) << "one header, first";
    const QRegularExpression whole(u"^\\S+ \\S+ (writer (\\d) line (\\d+) )\\1{19}$"_qs);
    for (const QString& line : lines)
        EXPECT_TRUE(whole.match(line).hasMatch()) << line.left(80).toStdString();
}

} // namespace tulvo::testing
