#include "diagnostics/LaunchDiagnostics.h"
#include "core/ByteCount.h"
#include "core/ThreadPoolExecutor.h"
#include "diagnostics/LaunchDiagnosticsTesting.h"
#include "product/AppVersion.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::launch_test_detail {

// What the application says about its language tables, for the inventory.
const QString kLocalizationTable =
    QStringLiteral("language=system resolved=en keys=2 fallbackKeys=2 source=/tables/en.json");
// What the application's services add to the inventory.
QStringList serviceInventory()
{
    return {QStringLiteral("localizationTable = ") + kLocalizationTable,
            QStringLiteral("fileBookmarks = n/a")};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList linesOf(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

// The message part of a timestamped line: what follows "ms] ".
QString messageOf(const QString& line)
{
    const qsizetype marker = line.indexOf(QStringLiteral("ms] "));
    return marker < 0 ? line : line.mid(marker + 4);
}

struct ExpectedError {
    QString description() const { return QStringLiteral("the disk is full"); }
};

} // namespace tulvo::launch_test_detail

namespace tulvo {

using launch_test_detail::linesOf;
using launch_test_detail::messageOf;
using launch_test_detail::readFile;

class LaunchDiagnosticsTest : public ::testing::Test {
protected:
    static constexpr double kStartWall = 1'700'000'000.0;
    static constexpr double kStartUptime = 1000.0;

    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        folder = temporary.filePath(QStringLiteral("state/Tulvo"));
        stderrPath = temporary.filePath(QStringLiteral("stderr.txt"));
        stderrFD =
            ::open(QFile::encodeName(stderrPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(stderrFD, 0);
        environment.insert(QStringLiteral("HOME"), temporary.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), temporary.filePath(QStringLiteral("data")));
        restart();
    }

    void TearDown() override
    {
        LaunchDiagnostics::testing::reset({});
        if (stderrFD >= 0) ::close(stderrFD);
    }

    // Starts over as a new process on the same folder, with a fresh clock; the log of the earlier
    // process is dropped so only the new one's lines are read. The other running copies are found by
    // `otherInstancesScan` when given, else in /proc.
    void restart(std::function<QString()> otherInstancesScan = {})
    {
        QFile::remove(path("launch.log"));
        clock = std::make_shared<ManualClock>(kStartWall, kStartUptime);
        LaunchDiagnostics::testing::reset(
            {folder, environment, clock, stderrFD, std::nullopt, std::move(otherInstancesScan)});
    }

    QString path(const char* name) const { return folder + u'/' + QLatin1String(name); }
    QByteArray logBytes() const { return readFile(path("launch.log")); }
    QStringList logMessages() const
    {
        QStringList messages;
        for (const QString& line : linesOf(logBytes()))
            messages.push_back(messageOf(line));
        return messages;
    }
    QByteArray stderrBytes() const { return readFile(stderrPath); }
    std::optional<LaunchDiagnostics::SessionState> stateFile() const
    {
        return LaunchDiagnostics::SessionState::decoded(readFile(path("launch-state.json")));
    }
    void writeState(const LaunchDiagnostics::SessionState& state)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(path("launch-state.json"), state.encoded());
    }
    static LaunchDiagnostics::SessionState previous(LaunchDiagnostics::SessionState::Phase phase,
                                                    std::int64_t failedLaunches = 0)
    {
        return {phase,
                QStringLiteral("init store"),
                AppVersion::shortVersion().value_or(QStringLiteral("?")),
                AppVersion::buildNumber().value_or(QStringLiteral("?")),
                700'000'000.25,
                700'000'100.5,
                failedLaunches};
    }

    QTemporaryDir temporary;
    QString folder;
    QString stderrPath;
    int stderrFD = -1;
    QProcessEnvironment environment;
    std::shared_ptr<ManualClock> clock;
    // The inventory at the end of launching runs here, on threads of its own as in the application.
    ThreadPoolExecutor executor{2, "launch.test"};
};

TEST_F(LaunchDiagnosticsTest, LinesCarryLocalTimeAndElapsedMillisecondsAndTheMessageVerbatim)
{
    LaunchDiagnostics::begin();
    clock->advance(0.0417);
    const QString message = QStringLiteral("100% done %s %n %@ {0}");
    LaunchDiagnostics::log(message);

    const QString expectedDate = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(clock->now() * 1000.0))
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QString expected = expectedDate + QStringLiteral(" [+   41.7ms] ") + message;
    EXPECT_EQ(linesOf(logBytes()).constLast(), expected);
    EXPECT_EQ(linesOf(stderrBytes()).constLast(), expected);
}

TEST_F(LaunchDiagnosticsTest, TaggedLinesPutTheTagInBrackets)
{
    LaunchDiagnostics::begin();
    LaunchDiagnostics::log(QStringLiteral("Paste"), QStringLiteral("copied"));
    EXPECT_EQ(logMessages().constLast(), QStringLiteral("[Paste] copied"));
}

TEST_F(LaunchDiagnosticsTest, BeforeBeginLinesGoToStandardErrorOnlyWithTheUptimeAsElapsedTime)
{
    LaunchDiagnostics::log(QStringLiteral("early line"));
    EXPECT_FALSE(QFileInfo::exists(path("launch.log")));
    EXPECT_TRUE(stderrBytes().contains(" [+1000000.0ms] early line\n")) << stderrBytes().constData();

    LaunchDiagnostics::begin();
    EXPECT_FALSE(logBytes().contains("early line"));
    EXPECT_FALSE(logBytes().isEmpty());
}

TEST_F(LaunchDiagnosticsTest, FolderAndFilesArePrivate)
{
    LaunchDiagnostics::begin();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char* name : {"launch.log", "launch-state.json"}) {
        ASSERT_EQ(::stat(QFile::encodeName(path(name)).constData(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(LaunchDiagnostics::logURL(), QUrl::fromLocalFile(path("launch.log")));
    EXPECT_EQ(LaunchDiagnostics::directory(), QUrl::fromLocalFile(folder));
}

TEST_F(LaunchDiagnosticsTest, ALogLargerThanOneMebibyteIsRotatedAtTheNextStart)
{
    struct Case {
        qsizetype size;
        bool rotates;
    };
    for (const Case& test : {Case{1'048'577, true}, Case{1'048'576, false}}) {
        SCOPED_TRACE(test.size);
        restart();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray old(test.size, 'o');
        writeFile(path("launch.log"), old);
        writeFile(path("launch.log.1"), "older generation");

        LaunchDiagnostics::begin();

        if (test.rotates) {
            EXPECT_EQ(readFile(path("launch.log.1")), old);
            EXPECT_TRUE(logBytes().startsWith("\n=====")) << "the new log starts with the header";
        } else {
            EXPECT_EQ(readFile(path("launch.log.1")), QByteArray("older generation"));
            EXPECT_TRUE(logBytes().startsWith(old));
            EXPECT_GT(logBytes().size(), old.size());
        }
    }
}

TEST_F(LaunchDiagnosticsTest, TheBudgetAdmitsTheLineThatCrossesItThenTheBudgetLineThenNothing)
{
    LaunchDiagnostics::begin();
    const QByteArray before = logBytes();
    LaunchDiagnostics::testing::setSessionBytes(8'388'600);
    // A line of exactly 100 bytes: the timestamp and elapsed part is 37 bytes, the line break one.
    const QString message(62, u'x');
    LaunchDiagnostics::log(message);
    LaunchDiagnostics::log(QStringLiteral("over budget"));

    const QByteArray added = logBytes().mid(before.size());
    ASSERT_EQ(added.size(), 100 + 47) << added.constData();
    EXPECT_EQ(added.indexOf(" [+    0.0ms] "), 23) << added.constData();
    EXPECT_TRUE(added.left(100).endsWith(message.toUtf8() + '\n'));
    EXPECT_EQ(added.mid(100), QByteArray("\n*** log budget exhausted for this session ***\n"));
    EXPECT_EQ(LaunchDiagnostics::testing::sessionBytes(), 8'388'700);
    EXPECT_TRUE(stderrBytes().contains("over budget"));
}

TEST_F(LaunchDiagnosticsTest, AnUnwritableFolderLeavesEveryLineOnStandardError)
{
    writeFile(temporary.filePath(QStringLiteral("blocked")), "a file, not a folder");
    folder = temporary.filePath(QStringLiteral("blocked/Tulvo"));
    restart();

    LaunchDiagnostics::begin();
    LaunchDiagnostics::stage(QStringLiteral("next"));
    LaunchDiagnostics::log(QStringLiteral("still here"));

    EXPECT_TRUE(stderrBytes().contains("stage: next"));
    EXPECT_TRUE(stderrBytes().contains("still here"));
    EXPECT_FALSE(LaunchDiagnostics::previousSession());
}

TEST_F(LaunchDiagnosticsTest, SessionStateFollowsTheProcessThroughItsPhases)
{
    LaunchDiagnostics::begin();
    EXPECT_FALSE(LaunchDiagnostics::previousSession());
    EXPECT_EQ(LaunchDiagnostics::consecutiveFailedLaunches(), 0);

    using Phase = LaunchDiagnostics::SessionState::Phase;
    auto written = stateFile();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->phase, Phase::launching);
    EXPECT_EQ(written->stage, QStringLiteral("begin"));
    EXPECT_EQ(written->failedLaunches, 0);
    EXPECT_EQ(written->version, AppVersion::shortVersion().value_or(QStringLiteral("?")));
    EXPECT_EQ(written->build, AppVersion::buildNumber().value_or(QStringLiteral("?")));
    const double begunAt = kStartWall - LaunchDiagnostics::kReferenceDateOffset;
    EXPECT_DOUBLE_EQ(written->startedAt, begunAt);
    EXPECT_DOUBLE_EQ(written->updatedAt, begunAt);

    clock->advance(2.0);
    LaunchDiagnostics::stage(QStringLiteral("open store"));
    written = stateFile();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->phase, Phase::launching);
    EXPECT_EQ(written->stage, QStringLiteral("open store"));
    EXPECT_DOUBLE_EQ(written->startedAt, begunAt);
    EXPECT_DOUBLE_EQ(written->updatedAt, begunAt + 2.0);

    LaunchDiagnostics::launchDidFinish(executor, nullptr, &launch_test_detail::serviceInventory);
    written = stateFile();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->phase, Phase::running);
    EXPECT_EQ(written->stage, QStringLiteral("running"));

    LaunchDiagnostics::willTerminate();
    written = stateFile();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->phase, Phase::exited);
    EXPECT_EQ(written->stage, QStringLiteral("terminated"));
    EXPECT_TRUE(logMessages().contains(QStringLiteral("applicationWillTerminate — clean exit")));
    EXPECT_TRUE(logMessages().contains(QStringLiteral("launch complete in 2000.0ms")));
    EXPECT_TRUE(LaunchDiagnostics::testing::waitForInventory(60.0));
}

// The state file is overwritten in place at each stage: whatever the earlier record's length (the
// previous process's, a long stage name, an outsized file), the file reads as the latest record.
TEST_F(LaunchDiagnosticsTest, EachStateRecordReadsWholeWhateverTheOneBeforeIt)
{
    using Phase = LaunchDiagnostics::SessionState::Phase;
    const QString longStage(300, u'x');
    struct Case {
        const char* name;
        QByteArray previousFile;
    };
    const Case cases[] = {
        {"no previous file", {}},
        {"a longer previous record", previous(Phase::running).encoded() + QByteArray(200, ' ')},
        {"an outsized previous file", QByteArray(10'000, ' ')},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        restart();
        QFile::remove(path("launch-state.json"));
        if (!test.previousFile.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(folder));
            writeFile(path("launch-state.json"), test.previousFile);
        }
        LaunchDiagnostics::begin();
        ASSERT_TRUE(stateFile());
        EXPECT_EQ(stateFile()->stage, QStringLiteral("begin"));
        LaunchDiagnostics::stage(longStage);
        ASSERT_TRUE(stateFile());
        EXPECT_EQ(stateFile()->stage, longStage);
        LaunchDiagnostics::stage(QStringLiteral("b"));
        ASSERT_TRUE(stateFile());
        EXPECT_EQ(stateFile()->stage, QStringLiteral("b"));
        EXPECT_EQ(stateFile()->phase, Phase::launching);
        EXPECT_EQ(QFile(path("launch-state.json")).permissions() &
                      (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions{});

        // The next process reads the last record.
        restart();
        LaunchDiagnostics::begin();
        ASSERT_TRUE(LaunchDiagnostics::previousSession());
        EXPECT_EQ(LaunchDiagnostics::previousSession()->stage, QStringLiteral("b"));
        EXPECT_EQ(LaunchDiagnostics::consecutiveFailedLaunches(), 1);
    }
}

TEST_F(LaunchDiagnosticsTest, LaunchesThatNeverFinishedAreCountedUntilOneFinishes)
{
    using Phase = LaunchDiagnostics::SessionState::Phase;
    writeState(previous(Phase::launching, 2));

    LaunchDiagnostics::begin();
    EXPECT_EQ(LaunchDiagnostics::consecutiveFailedLaunches(), 3);
    ASSERT_TRUE(LaunchDiagnostics::previousSession());
    EXPECT_EQ(*LaunchDiagnostics::previousSession(), previous(Phase::launching, 2));
    ASSERT_TRUE(stateFile());
    EXPECT_EQ(stateFile()->failedLaunches, 3);
    LaunchDiagnostics::stage(QStringLiteral("load"));
    EXPECT_EQ(stateFile()->failedLaunches, 3);

    LaunchDiagnostics::launchDidFinish(executor, nullptr, &launch_test_detail::serviceInventory);
    EXPECT_EQ(LaunchDiagnostics::consecutiveFailedLaunches(), 0);
    EXPECT_EQ(stateFile()->phase, Phase::running);
    EXPECT_EQ(stateFile()->failedLaunches, 0);
    EXPECT_TRUE(LaunchDiagnostics::testing::waitForInventory(60.0));

    // A run that finished launching, or ended cleanly, counts as no failure.
    for (const Phase phase : {Phase::running, Phase::exited}) {
        restart();
        writeState(previous(phase, 4));
        LaunchDiagnostics::begin();
        EXPECT_EQ(LaunchDiagnostics::consecutiveFailedLaunches(), 0) << qPrintable(rawName(phase));
        EXPECT_EQ(stateFile()->failedLaunches, 0);
    }
}

TEST_F(LaunchDiagnosticsTest, AStateFileThatIsNotWholeCountsAsNone)
{
    const char* const files[] = {
        R"({"phase":"crashed","stage":"a","version":"1","build":"1","startedAt":1,"updatedAt":2,"failedLaunches":0})",
        R"({"phase":"launching","version":"1","build":"1","startedAt":1,"updatedAt":2,"failedLaunches":0})",
        R"({"phase":"launching","stage":"a","version":"1","build":"1","startedAt":1,"updatedAt":2,"failedLaunches":"2"})",
        R"({"phase":"launching","stage":"a","version":"1","build":"1","startedAt":1,"updatedAt":2,"failedLaunches":2.5})",
        R"({"phase":"launching","stage":"a","version":1,"build":"1","startedAt":1,"updatedAt":2,"failedLaunches":0})",
        R"({"phase":"launching","stage":"a","version":"1","build":"1","startedAt":"now","updatedAt":2,"failedLaunches":0})",
        R"(["launching"])",
        "not json",
        "",
    };
    for (const char* contents : files) {
        SCOPED_TRACE(contents);
        restart();
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(path("launch-state.json"), contents);
        LaunchDiagnostics::begin();
        EXPECT_FALSE(LaunchDiagnostics::previousSession());
        EXPECT_EQ(LaunchDiagnostics::consecutiveFailedLaunches(), 0);
        EXPECT_TRUE(logMessages().contains(
            QStringLiteral("lastSession: none (first run with diagnostics, or logs were cleared)")));
    }
}

TEST_F(LaunchDiagnosticsTest, ExtraKeysInTheStateFileAreIgnored)
{
    const auto state = LaunchDiagnostics::SessionState::decoded(
        R"({"phase":"running","stage":"a","version":"1","build":"2","startedAt":1.5,"updatedAt":2,)"
        R"("failedLaunches":0,"later":true})");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->phase, LaunchDiagnostics::SessionState::Phase::running);
    EXPECT_EQ(state->startedAt, 1.5);
}

TEST_F(LaunchDiagnosticsTest, SafeModeNeedsExactlyOne)
{
    struct Case {
        std::optional<QString> value;
        bool safe;
    };
    for (const Case& test :
         {Case{QStringLiteral("1"), true}, Case{QStringLiteral("true"), false}, Case{QString(), false},
          Case{QStringLiteral("01"), false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(test.value.value_or(QStringLiteral("<unset>")).toStdString());
        environment.remove(QStringLiteral("TULVO_SAFE_MODE"));
        if (test.value) environment.insert(QStringLiteral("TULVO_SAFE_MODE"), *test.value);
        restart();
        LaunchDiagnostics::begin();
        EXPECT_EQ(LaunchDiagnostics::isSafeMode(), test.safe);
        EXPECT_TRUE(logMessages().contains(QStringLiteral("safeMode   : ") +
                                           (test.safe ? QStringLiteral("true") : QStringLiteral("false"))));
    }
}

TEST_F(LaunchDiagnosticsTest, DatesWrittenByOneProcessAreReadBackUnchangedByTheNext)
{
    clock->setNow(1'712'345'678.123456789);
    LaunchDiagnostics::begin();
    const auto written = stateFile();
    ASSERT_TRUE(written);

    restart();
    LaunchDiagnostics::begin();
    ASSERT_TRUE(LaunchDiagnostics::previousSession());
    EXPECT_EQ(LaunchDiagnostics::previousSession()->startedAt, written->startedAt);
    EXPECT_EQ(LaunchDiagnostics::previousSession()->updatedAt, written->updatedAt);
    const QString startedText =
        QDateTime::fromSecsSinceEpoch(1'712'345'678, Qt::UTC).toString(Qt::ISODate); // whole seconds, "Z"
    EXPECT_TRUE(logMessages().contains(QStringLiteral("lastSession: phase=launching stage=begin startedAt=") +
                                       startedText + QStringLiteral(" updatedAt=") + startedText))
        << qPrintable(logMessages().join(u'\n'));
}

TEST_F(LaunchDiagnosticsTest, BeginRunsOnce)
{
    LaunchDiagnostics::begin();
    const QByteArray first = logBytes();
    clock->advance(1.0);
    LaunchDiagnostics::begin();
    EXPECT_EQ(logBytes(), first);
    EXPECT_EQ(logMessages().filter(QStringLiteral("Tulvo launch — ")).size(), 1);
}

TEST_F(LaunchDiagnosticsTest, StagesNameThePreviousStageAndItsDuration)
{
    LaunchDiagnostics::begin();
    clock->advance(0.25);
    LaunchDiagnostics::stage(QStringLiteral("init SettingsStore"));
    clock->advance(0.0125);
    LaunchDiagnostics::stage(QStringLiteral("open store"));

    const QStringList messages = logMessages();
    EXPECT_TRUE(
        messages.contains(QStringLiteral("stage: init SettingsStore  (previous begin took 250.0ms)")));
    EXPECT_TRUE(
        messages.contains(QStringLiteral("stage: open store  (previous init SettingsStore took 12.5ms)")));
}

TEST_F(LaunchDiagnosticsTest, StepsLogTheirOutcomeAndHandBackResultsAndErrorsUnchanged)
{
    LaunchDiagnostics::begin();
    const int value = LaunchDiagnostics::step(QStringLiteral("count"), [&] {
        clock->advance(0.004);
        return 7;
    });
    EXPECT_EQ(value, 7);

    const std::expected<int, launch_test_detail::ExpectedError> failed = LaunchDiagnostics::step(
        QStringLiteral("open store"), [&]() -> std::expected<int, launch_test_detail::ExpectedError> {
            clock->advance(0.0305);
            return std::unexpected(launch_test_detail::ExpectedError{});
        });
    EXPECT_FALSE(failed.has_value());
    EXPECT_EQ(stateFile()->stage, QStringLiteral("open store"));

    EXPECT_THROW(LaunchDiagnostics::step(QStringLiteral("migrate"),
                                         [&] {
                                             clock->advance(0.001);
                                             throw std::invalid_argument("bad schema");
                                         }),
                 std::invalid_argument);
    EXPECT_EQ(stateFile()->stage, QStringLiteral("migrate"));

    const QStringList messages = logMessages();
    EXPECT_TRUE(messages.contains(QStringLiteral("  ok  count (4.0ms)")));
    EXPECT_TRUE(
        messages.contains(QStringLiteral("  FAIL open store (30.5ms): ExpectedError: the disk is full")));
    EXPECT_TRUE(messages.contains(QStringLiteral("  FAIL migrate (1.0ms): invalid_argument: bad schema")));
}

TEST_F(LaunchDiagnosticsTest, MeasureLogsOnlySlowWork)
{
    LaunchDiagnostics::begin();
    const QStringList before = logMessages();
    const int fast = LaunchDiagnostics::measure(QStringLiteral("init PasteEngine"), [&] {
        clock->advance(0.015);
        return 1;
    });
    LaunchDiagnostics::measure(QStringLiteral("init QuickLookController"), [&] { clock->advance(0.020); });
    EXPECT_EQ(fast, 1);
    EXPECT_EQ(logMessages(), before);

    LaunchDiagnostics::measure(QStringLiteral("init SettingsStore"), [&] { clock->advance(0.025); });
    EXPECT_EQ(logMessages().constLast(), QStringLiteral("  slow init SettingsStore (25.0ms)"));
    EXPECT_EQ(stateFile()->stage, QStringLiteral("begin"));
}

TEST_F(LaunchDiagnosticsTest, DescriptionsNameTheUnqualifiedTypeAndTheText)
{
    EXPECT_EQ(LaunchDiagnostics::describe(launch_test_detail::ExpectedError{}),
              QStringLiteral("ExpectedError: the disk is full"));
    EXPECT_EQ(LaunchDiagnostics::describe(std::runtime_error("no space")),
              QStringLiteral("runtime_error: no space"));
    EXPECT_EQ(LaunchDiagnostics::describe(QStringLiteral("DbError"), QStringLiteral("locked")),
              QStringLiteral("DbError: locked"));
}

TEST_F(LaunchDiagnosticsTest, TheCrashTestDoesNothingWithoutItsVariable)
{
    LaunchDiagnostics::begin();
    const QByteArray before = logBytes();
    LaunchDiagnostics::runCrashTestIfRequested();
    EXPECT_EQ(logBytes(), before);

    environment.insert(QStringLiteral("TULVO_CRASH_TEST"), QStringLiteral("gently"));
    restart();
    LaunchDiagnostics::begin();
    LaunchDiagnostics::runCrashTestIfRequested();
    EXPECT_EQ(logMessages().constLast(),
              QStringLiteral("crash test: unknown kind 'gently' ignored (segv, abort or exception)"));
}

TEST_F(LaunchDiagnosticsTest, ABuildWithoutTheCrashTestIgnoresItsVariable)
{
    // A release build: every kind is logged as ignored, and the process goes on (a crash would end
    // this test program).
    for (const char* kind : {"segv", "abort", "exception"}) {
        environment.insert(QStringLiteral("TULVO_CRASH_TEST"), QString::fromLatin1(kind));
        QFile::remove(path("launch.log"));
        LaunchDiagnostics::testing::reset({folder, environment, clock, stderrFD, false});
        LaunchDiagnostics::begin();
        LaunchDiagnostics::runCrashTestIfRequested();
        EXPECT_EQ(logMessages().constLast(),
                  QStringLiteral("crash test: TULVO_CRASH_TEST ignored (this build does not offer it)"))
            << kind;
    }
}

TEST_F(LaunchDiagnosticsTest, TheHeaderDescribesTheProgramAndTheFirstRun)
{
    environment.insert(QStringLiteral("TULVO_FEATURE"), QStringLiteral("say \"hi\"\n"));
    environment.insert(QStringLiteral("NOT_TULVO_X"), QStringLiteral("hidden"));
    restart();
    LaunchDiagnostics::begin();

    const QStringList lines = linesOf(logBytes());
    ASSERT_GE(lines.size(), 19);
    EXPECT_EQ(lines[0], QString(78, u'='));
    EXPECT_TRUE(messageOf(lines[1]).startsWith(QStringLiteral("Tulvo launch — 2023-11-14T22:13:20Z")))
        << qPrintable(lines[1]);
    EXPECT_EQ(lines[2], QString(78, u'-'));
    EXPECT_EQ(lines.constLast(), QString(78, u'-'));

    QStringList labels;
    for (qsizetype index = 3; index + 1 < lines.size(); ++index)
        labels.push_back(messageOf(lines[index]).section(u':', 0, 0));
    const QStringList expectedLabels = {
        QStringLiteral("app        "), QStringLiteral("bundleID   "), QStringLiteral("bundlePath "),
        QStringLiteral("executable "), QStringLiteral("pid        "), QStringLiteral("arch       "),
        QStringLiteral("os         "), QStringLiteral("hardware   "), QStringLiteral("locale     "),
        QStringLiteral("launchDelay"), QStringLiteral("lastSession"), QStringLiteral("failedRuns "),
        QStringLiteral("safeMode   "), QStringLiteral("sandboxed  "), QStringLiteral("env        ")};
    EXPECT_EQ(labels, expectedLabels);

    const QStringList messages = logMessages();
    EXPECT_TRUE(messages.contains(
        QStringLiteral("app        : Tulvo ") + AppVersion::shortVersion().value_or(QStringLiteral("?")) +
        QStringLiteral(" (build ") + AppVersion::buildNumber().value_or(QStringLiteral("?")) + u')'));
    EXPECT_TRUE(messages.contains(QStringLiteral("pid        : ") + QString::number(::getpid()) +
                                  QStringLiteral("  uid=") + QString::number(::getuid()) +
                                  QStringLiteral("  euid=") + QString::number(::geteuid())));
    EXPECT_TRUE(messages.contains(QStringLiteral("failedRuns : 0 consecutive launches never finished")));
    EXPECT_TRUE(messages.contains(QStringLiteral("sandboxed  : false")));
    EXPECT_TRUE(messages.contains(QStringLiteral(R"(env        : ["TULVO_FEATURE": "say \"hi\"\n"])")))
        << qPrintable(messages.join(u'\n'));
    // The other running copies are looked for once launching has finished, off the launching thread.
    EXPECT_TRUE(messages.filter(QStringLiteral("otherInstances: ")).isEmpty());
    LaunchDiagnostics::launchDidFinish(executor, nullptr);
    ASSERT_TRUE(LaunchDiagnostics::testing::waitForInventory(30.0));
    // Other copies of this test program may be running; this process is never among them.
    const QStringList instances = logMessages().filter(QStringLiteral("otherInstances: "));
    ASSERT_EQ(instances.size(), 1);
    EXPECT_FALSE(instances[0].contains(QStringLiteral("pid=") + QString::number(::getpid()) + u' '));
}

TEST_F(LaunchDiagnosticsTest, LaunchingFinishesWhileTheOtherCopiesAreStillBeingLookedFor)
{
    // The search is held until the test lets it go. Should launching wait for it, the wait gives up
    // after a while and the search is seen to have run, and ended, on the launching thread.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> searchStarted;
    std::future<std::thread::id> searchThread = searchStarted.get_future();
    std::atomic<bool> searchEnded = false;
    restart([&, released] {
        searchStarted.set_value(std::this_thread::get_id());
        (void)released.wait_for(std::chrono::seconds(30));
        searchEnded = true;
        return QStringLiteral("pid=4242 path=/opt/tulvo/tulvo");
    });
    auto mainQueue = std::make_shared<ManualMainQueue>(clock);
    LaunchDiagnostics::begin();
    clock->advance(1.5);
    LaunchDiagnostics::launchDidFinish(executor, mainQueue, &launch_test_detail::serviceInventory);

    // Launching is over, its end written, while the search is still held.
    EXPECT_FALSE(searchEnded);
    QStringList messages = logMessages();
    EXPECT_TRUE(messages.contains(QStringLiteral("launch complete in 1500.0ms")))
        << qPrintable(messages.join(u'\n'));
    ASSERT_TRUE(stateFile());
    EXPECT_EQ(stateFile()->phase, LaunchDiagnostics::SessionState::Phase::running);
    ASSERT_EQ(searchThread.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(searchThread.get(), std::this_thread::get_id());
    EXPECT_TRUE(logMessages().filter(QStringLiteral("otherInstances: ")).isEmpty());

    // Let go, the search's line follows, and the rest of the inventory after it.
    release.set_value();
    ASSERT_TRUE(LaunchDiagnostics::testing::waitForInventory(30.0));
    messages = logMessages();
    EXPECT_EQ(messages.filter(QStringLiteral("otherInstances: ")),
              QStringList{QStringLiteral("otherInstances: pid=4242 path=/opt/tulvo/tulvo")});
    const auto launchEnd = messages.indexOf(QStringLiteral("launch complete in 1500.0ms"));
    const auto search = messages.indexOf(QStringLiteral("otherInstances: pid=4242 path=/opt/tulvo/tulvo"));
    const auto services = messages.indexOf(QStringLiteral("[env] fileBookmarks = n/a"));
    EXPECT_LT(launchEnd, search);
    EXPECT_LT(search, services);

    // The lines that read the screens come through the main queue, not from the inventory's thread.
    EXPECT_FALSE(messages.contains(QStringLiteral("[env] accessibilityTrusted = true")));
    mainQueue->runPending();
    EXPECT_TRUE(logMessages().contains(QStringLiteral("[env] accessibilityTrusted = true")));
}

TEST_F(LaunchDiagnosticsTest, TheHeaderSaysHowThePreviousRunEnded)
{
    using Phase = LaunchDiagnostics::SessionState::Phase;
    const QString version = AppVersion::shortVersion().value_or(QStringLiteral("?"));
    const QString build = AppVersion::buildNumber().value_or(QStringLiteral("?"));
    struct Case {
        LaunchDiagnostics::SessionState state;
        QStringList expected;
        QStringList absent;
    };
    auto upgraded = previous(Phase::exited);
    upgraded.build = build + QStringLiteral("0");
    const QString note =
        QStringLiteral("NOTE       : the previous session never ran applicationWillTerminate (crash, "
                       "force quit, or killall) — see the previous session's tail above");
    const Case cases[] = {
        {previous(Phase::exited),
         {QStringLiteral("upgrade    : none (same version as last run)"),
          QStringLiteral("lastSession: phase=exited stage=init store startedAt=2023-03-08T20:26:40Z "
                         "updatedAt=2023-03-08T20:28:20Z")},
         {note}},
        {upgraded,
         {QStringLiteral("UPGRADE    : ") + version + QStringLiteral(" (build ") + build +
          QStringLiteral("0) -> ") + version + QStringLiteral(" (build ") + build + u')'},
         {QStringLiteral("upgrade    : none (same version as last run)")}},
        {previous(Phase::running), {note}, {}},
        {previous(Phase::launching, 1),
         {QStringLiteral(
              "CRITICAL   : the previous LAUNCH never completed — it died during stage 'init store'"),
          QStringLiteral("failedRuns : 2 consecutive launches never finished")},
         {note}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.state.encoded().toStdString());
        restart();
        writeState(test.state);
        LaunchDiagnostics::begin();
        const QStringList messages = logMessages();
        for (const QString& line : test.expected)
            EXPECT_TRUE(messages.contains(line)) << qPrintable(line) << "\n"
                                                 << qPrintable(messages.join(u'\n'));
        for (const QString& line : test.absent)
            EXPECT_FALSE(messages.contains(line)) << qPrintable(line);
    }
}

TEST_F(LaunchDiagnosticsTest, TheInventoryListsTheDataFilesAndFolders)
{
    const QString support = temporary.filePath(QStringLiteral("data/Tulvo"));
    LaunchDiagnostics::begin();
    LaunchDiagnostics::launchDidFinish(executor, nullptr, &launch_test_detail::serviceInventory);
    ASSERT_TRUE(LaunchDiagnostics::testing::waitForInventory(60.0));
    QStringList messages = logMessages();
    for (const QString& line :
         {QStringLiteral("[env] buildTarget = tulvo-direct"), QStringLiteral("[env] sandboxed = false"),
          QStringLiteral("[env] supportDir = ") + support, QStringLiteral("[env] Tulvo.sqlite = missing"),
          QStringLiteral("[env] Tulvo.sqlite-wal = missing"),
          QStringLiteral("[env] Tulvo.sqlite-shm = missing"), QStringLiteral("[env] thumbs/ = missing"),
          QStringLiteral("[env] attachments/ = missing"), QStringLiteral("[env] fileBookmarks = n/a")})
        EXPECT_TRUE(messages.contains(line)) << qPrintable(line) << "\n" << qPrintable(messages.join(u'\n'));
    EXPECT_EQ(
        messages.filter(QStringLiteral("[env] localizationTable = ")),
        QStringList{QStringLiteral("[env] localizationTable = ") + launch_test_detail::kLocalizationTable});
    EXPECT_EQ(messages.filter(QStringLiteral("[env] freeDisk = ")).size(), 1);

    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("/thumbs")));
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("/attachments/ab")));
    writeFile(support + QStringLiteral("/thumbs/1.png"), "png");
    writeFile(support + QStringLiteral("/thumbs/2.png"), "png");
    writeFile(support + QStringLiteral("/Tulvo.sqlite"), QByteArray(4096, 'd'));
    environment.insert(QStringLiteral("FLATPAK_ID"), QStringLiteral("app.tulvo"));
    restart();
    LaunchDiagnostics::begin();
    LaunchDiagnostics::launchDidFinish(executor, nullptr, &launch_test_detail::serviceInventory);
    ASSERT_TRUE(LaunchDiagnostics::testing::waitForInventory(60.0));
    messages = logMessages();
    for (const QString& line :
         {QStringLiteral("[env] sandboxed = true"),
          QStringLiteral("[env] Tulvo.sqlite = ") + ByteCount::format(4096),
          QStringLiteral("[env] Tulvo.sqlite-wal = missing"), QStringLiteral("[env] thumbs/ = 2 entries"),
          QStringLiteral("[env] attachments/ = 1 entries")})
        EXPECT_TRUE(messages.contains(line)) << qPrintable(line) << "\n" << qPrintable(messages.join(u'\n'));
}

} // namespace tulvo
