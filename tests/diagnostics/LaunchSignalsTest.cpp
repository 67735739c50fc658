// What the launch log says about processes that crash, are killed or are asked to quit. Each case
// runs the launch child program (tests/launch_child) with its own state folder and ends it.

#include "diagnostics/LaunchSessionState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tulvo::launch_signals_test_detail {

constexpr auto kDeadline = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Polls `done` until it holds or the deadline passes.
template <typename Condition> bool eventually(Condition done)
{
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// One run of the child program with a home of its own.
class Child {
public:
    Child(const QString& home, QStringList arguments, const QProcessEnvironment& extra = {}) : m_home(home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("TULVO_CRASH_TEST"));
        environment.remove(QStringLiteral("TULVO_SAFE_MODE"));
        for (const QString& name : extra.keys())
            environment.insert(name, extra.value(name));

        std::vector<QByteArray> storage;
        storage.push_back(QByteArrayLiteral(TULVO_LAUNCH_CHILD));
        for (const QString& argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        const std::size_t argumentCount = storage.size();
        for (const QString& entry : environment.toStringList())
            storage.push_back(entry.toLocal8Bit());
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::size_t index = 0; index < storage.size(); ++index)
            (index < argumentCount ? argv : envp).push_back(storage[index].data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const QByteArray out = QFile::encodeName(stdoutPath());
        const QByteArray err = QFile::encodeName(stderrPath());

        m_pid = ::fork();
        if (m_pid == 0) {
            // No core files from the deliberate crashes.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const int outFD = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFD = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (outFD < 0 || errFD < 0) ::_exit(127);
            ::dup2(outFD, STDOUT_FILENO);
            ::dup2(errFD, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }

    ~Child()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    QString logPath() const { return m_home + QStringLiteral("/state/Tulvo/launch.log"); }
    QString statePath() const { return m_home + QStringLiteral("/state/Tulvo/launch-state.json"); }
    QString stdoutPath() const { return m_home + QStringLiteral("/stdout.txt"); }
    QString stderrPath() const { return m_home + QStringLiteral("/stderr.txt"); }
    QByteArray log() const { return readFile(logPath()); }
    QByteArray standardError() const { return readFile(stderrPath()); }
    std::optional<LaunchDiagnostics::SessionState> state() const
    {
        return LaunchDiagnostics::SessionState::decoded(readFile(statePath()));
    }

    bool waitUntilReady() const
    {
        return eventually([&] { return readFile(stdoutPath()).contains("ready\n") || finished(); });
    }
    bool waitForLog(const QByteArray& text) const
    {
        return eventually([&] { return log().contains(text); });
    }
    void send(int signal) const { ::kill(m_pid, signal); }

    // The wait status once the process has ended; nothing when it is still running at the deadline.
    std::optional<int> wait()
    {
        eventually([&] { return finished(); });
        return m_status;
    }

private:
    bool finished() const
    {
        if (m_status) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
        return m_status.has_value();
    }

    QString m_home;
    pid_t m_pid = -1;
    mutable std::optional<int> m_status;
};

QProcessEnvironment crashTest(const char* kind)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TULVO_CRASH_TEST"), QString::fromLatin1(kind));
    return environment;
}

// The text between the first `begin` marker and the first `end` marker after it.
QByteArray block(const QByteArray& text, const QByteArray& begin, const QByteArray& end)
{
    const qsizetype start = text.indexOf(begin);
    if (start < 0) return {};
    const qsizetype stop = text.indexOf(end, start);
    return stop < 0 ? QByteArray() : text.mid(start, stop + end.size() - start);
}

} // namespace tulvo::launch_signals_test_detail

namespace tulvo {

using launch_signals_test_detail::block;
using launch_signals_test_detail::Child;
using launch_signals_test_detail::crashTest;

class LaunchSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    QString homePath(const QString& name = {}) const
    {
        return name.isEmpty() ? home.path() : home.filePath(name);
    }

    QTemporaryDir home;
};

TEST_F(LaunchSignalsTest, ACrashWritesItsReportEvenWithTheBudgetSpentAndTheNextStartCallsItCritical)
{
    {
        Child child(homePath(), {QStringLiteral("crash"), QStringLiteral("spent")}, crashTest("segv"));
        const auto status = child.wait();
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status << "\n"
                                          << child.standardError().constData();
        EXPECT_EQ(WTERMSIG(*status), SIGSEGV);

        const QByteArray log = child.log();
        const QByteArray expectedStart =
            "\n=== TULVO CRASH ===\nsignal : SIGSEGV (11)\nstage  : crash site\nthread : " +
            QByteArray::number(child.pid()) + "\nbacktrace:\n";
        const QByteArray report = block(log, "\n=== TULVO CRASH ===", "=== END CRASH ===\n");
        ASSERT_FALSE(report.isEmpty()) << log.right(2000).constData();
        EXPECT_TRUE(report.startsWith(expectedStart)) << report.constData();
        // At least a few frames, one line each.
        EXPECT_GE(report.count('\n'), 5 + 3) << report.constData();
        EXPECT_TRUE(
            log.contains("this line crosses the budget\n\n*** log budget exhausted for this session ***\n"));
        EXPECT_FALSE(log.contains("this line is over the budget"));

        const QByteArray standardError = child.standardError();
        EXPECT_TRUE(standardError.contains("this line is over the budget"));
        EXPECT_TRUE(standardError.contains(expectedStart));

        const auto state = child.state();
        ASSERT_TRUE(state);
        EXPECT_EQ(state->phase, LaunchDiagnostics::SessionState::Phase::launching);
        EXPECT_EQ(state->stage, QStringLiteral("loading"));
    }

    Child next(homePath(), {QStringLiteral("exit")});
    const auto status = next.wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << next.standardError().constData();
    const QByteArray log = next.log();
    EXPECT_TRUE(
        log.contains("CRITICAL   : the previous LAUNCH never completed — it died during stage 'loading'"));
    EXPECT_TRUE(log.contains("failedRuns : 1 consecutive launches never finished"));
    // The exit hook's line is a whole timestamped line, written after the rest of the program is gone.
    const QString lastLine = QString::fromUtf8(log).trimmed().section(u'\n', -1);
    const QRegularExpression exitLine(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\+ *\d+\.\dms\] )"
                       R"(process exiting \(atexit\) — last stage: running$)"));
    EXPECT_TRUE(exitLine.match(lastLine).hasMatch()) << qPrintable(lastLine);
}

TEST_F(LaunchSignalsTest, AnAbortWritesTheCrashReportWithItsSignal)
{
    Child child(homePath(), {QStringLiteral("crash")}, crashTest("abort"));
    const auto status = child.wait();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status)) << child.standardError().constData();
    EXPECT_EQ(WTERMSIG(*status), SIGABRT);
    const QByteArray report = block(child.log(), "\n=== TULVO CRASH ===", "=== END CRASH ===\n");
    EXPECT_TRUE(report.startsWith("\n=== TULVO CRASH ===\nsignal : SIGABRT (6)\nstage  : crash site\n"))
        << child.log().right(2000).constData();
}

TEST_F(LaunchSignalsTest, AnUncaughtExceptionIsNamedBeforeTheAbortIsReported)
{
    Child child(homePath(), {QStringLiteral("crash")}, crashTest("exception"));
    const auto status = child.wait();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status)) << child.standardError().constData();
    EXPECT_EQ(WTERMSIG(*status), SIGABRT);

    const QByteArray log = child.log();
    const QByteArray exception = block(log, "=== UNCAUGHT EXCEPTION ===", "=== END EXCEPTION ===");
    ASSERT_FALSE(exception.isEmpty()) << log.right(2000).constData();
    EXPECT_TRUE(exception.contains("] name   : std::runtime_error\n")) << exception.constData();
    EXPECT_TRUE(exception.contains("] reason : crash test requested by TULVO_CRASH_TEST\n"));
    EXPECT_TRUE(exception.contains("ms]   ")) << "the call stack, one line per frame";
    EXPECT_GT(log.indexOf("signal : SIGABRT (6)"), log.indexOf("=== END EXCEPTION ==="));
}

TEST_F(LaunchSignalsTest, SigtermAndSigintQuitTheEventLoopCleanly)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const QString folder = homePath(QString::number(signal));
        ASSERT_TRUE(QDir().mkpath(folder));
        Child child(folder, {QStringLiteral("quit")});
        ASSERT_TRUE(child.waitUntilReady()) << child.standardError().constData();
        // The inventory's last lines come from the event loop.
        ASSERT_TRUE(child.waitForLog("[env] screenRecordingGranted = true\n")) << child.log().constData();
        child.send(signal);
        const auto status = child.wait();
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status << "\n" << child.standardError().constData();
        EXPECT_EQ(WEXITSTATUS(*status), 0) << child.standardError().constData();

        const QByteArray log = child.log();
        const QByteArray killed = "\n--- TULVO killed by signal " +
                                  QByteArray(signal == SIGTERM ? "SIGTERM (15)" : "SIGINT (2)") +
                                  " (external quit, not a crash) at stage: running\n";
        const qsizetype killedAt = log.indexOf(killed);
        const qsizetype cleanAt = log.indexOf("applicationWillTerminate — clean exit\n");
        const qsizetype exitAt = log.indexOf("process exiting (atexit) — last stage: running\n");
        EXPECT_GE(killedAt, 0) << log.constData();
        EXPECT_GT(cleanAt, killedAt);
        EXPECT_GT(exitAt, cleanAt);
        const auto state = child.state();
        ASSERT_TRUE(state);
        EXPECT_EQ(state->phase, LaunchDiagnostics::SessionState::Phase::exited);
        EXPECT_EQ(state->stage, QStringLiteral("terminated"));
    }
}

TEST_F(LaunchSignalsTest, ASecondSigtermEndsAShutDownThatHangs)
{
    Child child(homePath(), {QStringLiteral("hang")});
    ASSERT_TRUE(child.waitUntilReady()) << child.standardError().constData();
    child.send(SIGTERM);
    ASSERT_TRUE(child.waitForLog("shutting down slowly\n")) << child.log().constData();
    child.send(SIGTERM);
    const auto status = child.wait();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(WTERMSIG(*status), SIGTERM);
    // Ended by the second signal at once, not seconds later by the time-out of the shut-down.
    EXPECT_FALSE(child.log().contains("shut-down did not finish in time")) << child.log().constData();
}

TEST_F(LaunchSignalsTest, WithoutAnEventLoopTerminationSignalsEndTheProcessAfterTheirLine)
{
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case& test :
         {Case{SIGTERM, "SIGTERM (15)"}, Case{SIGHUP, "SIGHUP (1)"}, Case{SIGQUIT, "SIGQUIT (3)"}}) {
        SCOPED_TRACE(test.name);
        const QString folder = homePath(QString::number(test.signal));
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            Child child(folder, {QStringLiteral("wait")});
            ASSERT_TRUE(child.waitUntilReady()) << child.standardError().constData();
            child.send(test.signal);
            const auto status = child.wait();
            ASSERT_TRUE(status);
            ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
            EXPECT_EQ(WTERMSIG(*status), test.signal);
            EXPECT_TRUE(child.log().contains("\n--- TULVO killed by signal " + QByteArray(test.name) +
                                             " (external quit, not a crash) at stage: running\n"))
                << child.log().right(1000).constData();
            const auto state = child.state();
            ASSERT_TRUE(state);
            EXPECT_EQ(state->phase, LaunchDiagnostics::SessionState::Phase::running);
        }
        Child next(folder, {QStringLiteral("exit")});
        ASSERT_TRUE(next.wait());
        EXPECT_TRUE(
            next.log().contains("NOTE       : the previous session never ran applicationWillTerminate"))
            << next.log().constData();
        EXPECT_TRUE(next.log().contains("failedRuns : 0 consecutive launches never finished"));
    }
}

TEST_F(LaunchSignalsTest, TheHeaderListsAnotherRunningCopyButNeverItself)
{
    const QString firstHome = homePath(QStringLiteral("first"));
    const QString secondHome = homePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(firstHome));
    ASSERT_TRUE(QDir().mkpath(secondHome));
    Child first(firstHome, {QStringLiteral("wait")});
    ASSERT_TRUE(first.waitUntilReady()) << first.standardError().constData();
    // Other tests may run copies of the child at the same time, so only these two are checked.
    EXPECT_FALSE(first.log().contains("pid=" + QByteArray::number(first.pid()) + " path="));

    Child second(secondHome, {QStringLiteral("exit")});
    ASSERT_TRUE(second.wait());
    const QString log = QString::fromUtf8(second.log());
    const qsizetype label = log.indexOf(QStringLiteral("otherInstances: "));
    ASSERT_GE(label, 0) << qPrintable(log);
    const QString line = log.mid(label).section(u'\n', 0, 0).mid(16);
    const QString expected = QStringLiteral("pid=") + QString::number(first.pid()) +
                             QStringLiteral(" path=") +
                             QFileInfo(QStringLiteral(TULVO_LAUNCH_CHILD)).canonicalFilePath();
    EXPECT_TRUE(line.split(QStringLiteral("; ")).contains(expected)) << qPrintable(line);
    EXPECT_FALSE(second.log().contains("pid=" + QByteArray::number(second.pid()) + " path="));
}

} // namespace tulvo
