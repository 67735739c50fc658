#include "diagnostics/ScreenshotDiagnostics.h"

#include "fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace tulvo::testing {

namespace screenshot_diagnostics_test {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The permission bits.
mode_t mode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 07777;
    return info.st_mode & 07777;
}

constexpr TimePoint kNineThirty = 1714555812.75; // 2024-05-01 09:30:12.75 UTC

} // namespace screenshot_diagnostics_test

TEST(ScreenshotDiagnosticsLine, IsTheUTCSecondAndTheMessageOnOneLine)
{
    using screenshot_diagnostics_test::kNineThirty;
    EXPECT_EQ(ScreenshotDiagnostics::line(kNineThirty, u"window list 130ms"_qs),
              QByteArray("2024-05-01T09:30:12Z window list 130ms\n"));

    struct Case {
        QString message;
        QString escaped;
    };
    const Case cases[] = {
        {u"plain text, → and ü"_qs, u"plain text, → and ü"_qs},
        {u"two\nlines"_qs, u"two\\nlines"_qs},
        {u"cr\r\ttab"_qs, u"cr\\r\\ttab"_qs},
        {u"back\\slash"_qs, u"back\\\\slash"_qs},
        {u"esc\x1b[31m bell\x07 del\x7f"_qs, u"esc\\x1b[31m bell\\x07 del\\x7f"_qs},
        {u"nul"_qs + QChar(0) + u"c1"_qs + QChar(0x85), u"nul\\x00c1\\x85"_qs},
        {u"separators"_qs + QChar(0x2028) + QChar(0x2029), u"separators\\u2028\\u2029"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped.toStdString());
        EXPECT_EQ(ScreenshotDiagnostics::escaped(c.message), c.escaped);
        const QByteArray line = ScreenshotDiagnostics::line(kNineThirty, c.message);
        EXPECT_EQ(line.count('\n'), 1);
        EXPECT_TRUE(line.endsWith('\n'));
    }
}

class ScreenshotDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString folder() const { return root.filePath(u"state/Tulvo"_qs); }
    QString logPath() const { return folder() + u"/screenshot-diagnostics.log"_qs; }
    QString rotatedPath() const { return folder() + u"/screenshot-diagnostics.log.1"_qs; }

    std::vector<QByteArray> echoes() const
    {
        const std::lock_guard guard(m_echoLock);
        return m_echoes;
    }

    QTemporaryDir root;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(screenshot_diagnostics_test::kNineThirty);
    ScreenshotDiagnostics log{folder(), clock, [this](const QByteArray& bytes) {
                                  const std::lock_guard guard(m_echoLock);
                                  m_echoes.push_back(bytes);
                              }};

private:
    mutable std::mutex m_echoLock;
    std::vector<QByteArray> m_echoes;
};

TEST_F(ScreenshotDiagnosticsTest, CreatesAPrivateFileOnTheFirstLineAndAppendsAfterIt)
{
    log.write(u"window list 130ms"_qs);
    clock->advance(61);
    log.write(u"stall\nwith a line feed"_qs);

    EXPECT_EQ(log.filePath(), logPath());
    EXPECT_EQ(screenshot_diagnostics_test::contents(logPath()),
              QByteArray("2024-05-01T09:30:12Z window list 130ms\n"
                         "2024-05-01T09:31:13Z stall\\nwith a line feed\n"));
    EXPECT_EQ(echoes(),
              (std::vector<QByteArray>{"[Tulvo] window list 130ms\n", "[Tulvo] stall\\nwith a line feed\n"}));
    EXPECT_EQ(screenshot_diagnostics_test::mode(logPath()), 0600);
    EXPECT_EQ(screenshot_diagnostics_test::mode(folder()), 0700);
}

TEST_F(ScreenshotDiagnosticsTest, AFullLogIsMovedAsideOnceAndANewOneBegun)
{
    const QByteArray line = ScreenshotDiagnostics::line(clock->now(), u"x"_qs);
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        // Exactly full once one more line is added: nothing moves yet.
        QFile file(logPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(ScreenshotDiagnostics::kMaxFileBytes - line.size(), 'a'));
    }
    log.write(u"x"_qs);
    EXPECT_EQ(QFileInfo(logPath()).size(), ScreenshotDiagnostics::kMaxFileBytes);
    EXPECT_FALSE(QFileInfo::exists(rotatedPath()));

    // One byte more would not fit: the full file becomes ".1" and the line starts a new file.
    const QByteArray full = screenshot_diagnostics_test::contents(logPath());
    log.write(u"y"_qs);
    EXPECT_EQ(screenshot_diagnostics_test::contents(rotatedPath()), full);
    EXPECT_EQ(screenshot_diagnostics_test::contents(logPath()), QByteArray("2024-05-01T09:30:12Z y\n"));

    // The next rotation replaces the older ".1": there is only ever one.
    {
        QFile file(logPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(ScreenshotDiagnostics::kMaxFileBytes, 'b'));
    }
    log.write(u"z"_qs);
    EXPECT_TRUE(
        screenshot_diagnostics_test::contents(rotatedPath()).startsWith("2024-05-01T09:30:12Z y\nbbb"));
    EXPECT_EQ(screenshot_diagnostics_test::contents(logPath()), QByteArray("2024-05-01T09:30:12Z z\n"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ScreenshotDiagnosticsTest, LinesFromManyThreadsStayWholeAndInOrder)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([this, t] {
                for (int n = 0; n < kLines; ++n)
                    log.write(u"thread "_qs + QString::number(t) + u" line "_qs + QString::number(n));
            });
    }
    const QList<QByteArray> lines = screenshot_diagnostics_test::contents(logPath()).split('\n');
    ASSERT_EQ(lines.size(), kThreads * kLines + 1);
    EXPECT_TRUE(lines.back().isEmpty());
    const QRegularExpression pattern(u"^2024-05-01T09:30:12Z thread (\\d) line (\\d+)$"_qs);
    std::vector<int> next(kThreads, 0);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        const int thread = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2).toInt(), next[thread]++);
    }
    EXPECT_EQ(echoes().size(), static_cast<std::size_t>(kThreads * kLines));
}

TEST_F(ScreenshotDiagnosticsTest, ALogThatCannotBeOpenedIsLeftAloneAndTheEchoStillComes)
{
    // Something that is not a file where the log goes.
    ASSERT_TRUE(QDir().mkpath(logPath()));
    ASSERT_TRUE(QDir().mkpath(logPath() + u"/kept"_qs));
    log.write(u"first"_qs);
    EXPECT_TRUE(QFileInfo(logPath() + u"/kept"_qs).isDir());
    EXPECT_FALSE(QFileInfo::exists(rotatedPath()));

    // No folder can be made: a regular file stands where it should be.
    QFile blocker(root.filePath(u"blocked"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScreenshotDiagnostics blocked(root.filePath(u"blocked/Tulvo"_qs), clock, [](const QByteArray&) {});
    blocked.write(u"second"_qs);
    EXPECT_EQ(QFileInfo(root.filePath(u"blocked"_qs)).size(), 0);

    EXPECT_EQ(echoes(), std::vector<QByteArray>{"[Tulvo] first\n"});
}

} // namespace tulvo::testing
