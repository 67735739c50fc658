#include "system/LaunchAtLoginController.h"
#include "diagnostics/TulvoLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace tulvo {

class LaunchAtLoginControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        location.folder = temporary.filePath(QStringLiteral("config/autostart"));
        location.identifier = QStringLiteral("app.tulvo");
        location.name = QStringLiteral("Tulvo");
        location.executable = QStringLiteral("/opt/Tulvo/bin/tulvo");
        TulvoLog::setSink([this](const QString& line) { lines.push_back(line); });
    }
    void TearDown() override { TulvoLog::setSink({}); }

    QString entryPath() const { return location.folder + QStringLiteral("/app.tulvo.desktop"); }
    QByteArray entry() const
    {
        QFile file(entryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeEntry(const QByteArray& text)
    {
        ASSERT_TRUE(QDir().mkpath(location.folder));
        QFile file(entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir temporary;
    LaunchAtLoginController::Location location;
    std::vector<QString> lines;
};

TEST_F(LaunchAtLoginControllerTest, EnablingWritesAnAutostartEntryAndDisablingRemovesIt)
{
    using Status = LaunchAtLoginController::Status;
    EXPECT_EQ(LaunchAtLoginController::status(location), Status::notRegistered);

    LaunchAtLoginController::apply(true, location);
    EXPECT_EQ(LaunchAtLoginController::status(location), Status::enabled);
    EXPECT_EQ(entry(), QByteArray("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Tulvo\n"
                                  "Exec=\"/opt/Tulvo/bin/tulvo\"\n"
                                  "X-GNOME-Autostart-enabled=true\n"));

    LaunchAtLoginController::apply(false, location);
    EXPECT_EQ(LaunchAtLoginController::status(location), Status::notRegistered);
    EXPECT_FALSE(QFileInfo::exists(entryPath()));
    EXPECT_TRUE(lines.empty());
}

TEST_F(LaunchAtLoginControllerTest, ApplyingTheCurrentStateTouchesNothing)
{
    // Already enabled: the entry stays exactly as it is.
    const QByteArray custom = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/somewhere/else\n";
    writeEntry(custom);
    LaunchAtLoginController::apply(true, location);
    EXPECT_EQ(entry(), custom);

    // Deleted (Hidden) or switched off in the desktop's settings counts as not registered: turning it
    // off leaves the file alone, turning it on writes our entry anew.
    for (const QByteArray& off :
         {QByteArray("[Desktop Entry]\nType=Application\nHidden=true\n"),
          QByteArray("[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n")}) {
        SCOPED_TRACE(off.constData());
        writeEntry(off);
        EXPECT_EQ(LaunchAtLoginController::status(location), LaunchAtLoginController::Status::notRegistered);
        LaunchAtLoginController::apply(false, location);
        EXPECT_EQ(entry(), off);
        LaunchAtLoginController::apply(true, location);
        EXPECT_EQ(LaunchAtLoginController::status(location), LaunchAtLoginController::Status::enabled);
        EXPECT_TRUE(entry().contains("Exec=\"/opt/Tulvo/bin/tulvo\""));
    }

    // Hidden in another group does not hide the entry.
    writeEntry("[Desktop Entry]\nType=Application\n[Desktop Action New]\nHidden=true\n");
    EXPECT_EQ(LaunchAtLoginController::status(location), LaunchAtLoginController::Status::enabled);
}

TEST_F(LaunchAtLoginControllerTest, TheExecutableIsQuotedByTheDesktopEntryRules)
{
    struct Case {
        QString path;
        QString exec;
    };
    const Case cases[] = {
        {QStringLiteral("/usr/bin/tulvo"), QStringLiteral(R"("/usr/bin/tulvo")")},
        {QStringLiteral("/home/a b/tulvo"), QStringLiteral(R"("/home/a b/tulvo")")},
        {QStringLiteral("/x/100%/t"), QStringLiteral(R"("/x/100%%/t")")},
        {QStringLiteral("/x/$HOME/`t`"), QStringLiteral(R"("/x/\\$HOME/\\`t\\`")")},
        {QStringLiteral("/x/\"q\""), QStringLiteral(R"("/x/\\"q\\"")")},
        // A literal backslash takes four in the file.
        {QStringLiteral("/x/a\\b"), QStringLiteral(R"("/x/a\\\\b")")},
    };
    for (const Case& test : cases)
        EXPECT_EQ(LaunchAtLoginController::execArgument(test.path), test.exec) << qPrintable(test.path);
}

TEST_F(LaunchAtLoginControllerTest, AFailedUpdateIsLoggedByItsCauseAndSwallowed)
{
    // The autostart folder cannot be made: a file stands where its parent should be.
    QFile blocker(temporary.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LaunchAtLoginController::apply(true, location);
    EXPECT_EQ(LaunchAtLoginController::status(location), LaunchAtLoginController::Status::notRegistered);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              QStringLiteral("[Tulvo] launch at login update failed enabled=true: folderNotMade errno=") +
                  QString::number(EEXIST));

    // Without the program's path there is nothing to start, and no system code to tell.
    ASSERT_TRUE(blocker.remove());
    lines.clear();
    location.executable.clear();
    LaunchAtLoginController::apply(true, location);
    EXPECT_EQ(LaunchAtLoginController::status(location), LaunchAtLoginController::Status::notRegistered);
    EXPECT_EQ(lines, std::vector<QString>{QStringLiteral(
                         "[Tulvo] launch at login update failed enabled=true: executableUnknown")});
}

TEST_F(LaunchAtLoginControllerTest, TheDefaultLocationFollowsTheConfigFolderAndTheRunningProgram)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temporary.filePath(QStringLiteral("cfg"))));
    const auto defaults = LaunchAtLoginController::defaultLocation();
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(defaults.folder, temporary.filePath(QStringLiteral("cfg/autostart")));
    EXPECT_EQ(defaults.identifier, QStringLiteral("app.tulvo"));
    EXPECT_EQ(defaults.name, QStringLiteral("Tulvo"));
    EXPECT_EQ(QFileInfo(defaults.executable).canonicalFilePath(),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

} // namespace tulvo
