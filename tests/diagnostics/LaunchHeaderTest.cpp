#include "diagnostics/LaunchHeader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

TEST(LaunchHeader, TulvoVariablesAreListedSortedAndEscaped)
{
    QProcessEnvironment environment;
    EXPECT_EQ(LaunchHeader::tulvoVariables(environment), QStringLiteral("no TULVO_* variables"));

    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    environment.insert(QStringLiteral("tulvo_lower"), QStringLiteral("case matters"));
    EXPECT_EQ(LaunchHeader::tulvoVariables(environment), QStringLiteral("no TULVO_* variables"));

    environment.insert(QStringLiteral("TULVO_SAFE_MODE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("TULVO_CRASH_TEST"), QStringLiteral("a\"b\\c\td\x01"));
    EXPECT_EQ(LaunchHeader::tulvoVariables(environment),
              QStringLiteral(R"(["TULVO_CRASH_TEST": "a\"b\\c\td\u{1}", "TULVO_SAFE_MODE": "1"])"));
}

TEST(LaunchHeader, OtherInstancesAreTheProcessesOfTheSameProgramFile)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    const auto process = [&](const QString& pid, const QString& exe) {
        ASSERT_TRUE(QDir(proc.path()).mkpath(pid));
        ASSERT_TRUE(QFile::link(exe, proc.filePath(pid + QStringLiteral("/exe"))));
    };
    const QString program = QStringLiteral("/opt/tulvo/bin/tulvo");
    process(QStringLiteral("40"), program);
    process(QStringLiteral("7"), program);
    process(QStringLiteral("12"), QStringLiteral("/usr/bin/other"));
    process(QStringLiteral("300"), program + QStringLiteral(" (deleted)"));
    ASSERT_TRUE(QDir(proc.path()).mkpath(QStringLiteral("self")));
    ASSERT_TRUE(QDir(proc.path()).mkpath(QStringLiteral("99"))); // no readable program file

    EXPECT_EQ(LaunchHeader::otherRunningInstances(program, 40, proc.path()),
              QStringLiteral("pid=7 path=/opt/tulvo/bin/tulvo; pid=300 path=/opt/tulvo/bin/tulvo (deleted)"));
    EXPECT_EQ(LaunchHeader::otherRunningInstances(QStringLiteral("/usr/bin/other"), 12, proc.path()),
              QStringLiteral("none"));
    EXPECT_EQ(LaunchHeader::otherRunningInstances(QString(), 40, proc.path()), QStringLiteral("unknown"));
}

TEST(LaunchHeader, ScaleFactorsKeepAFractionalDigit)
{
    EXPECT_EQ(LaunchHeader::scaleText(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(LaunchHeader::scaleText(2.0), QStringLiteral("2.0"));
    EXPECT_EQ(LaunchHeader::scaleText(1.25), QStringLiteral("1.25"));
}

TEST(LaunchHeader, TheStartDelayOfThisProcessIsPositiveAndShorterThanItsLife)
{
    const double delay = LaunchHeader::processStartDelay();
    EXPECT_GT(delay, 0.0);
    // This test program has been running for less than a day.
    EXPECT_LT(delay, 86'400.0);
}

} // namespace tulvo
