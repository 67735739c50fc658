#include "platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::desktop_entries_test {

// Two data folders: a user one and a system one, each with an "applications" folder.
class DesktopEntriesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString userApps() const { return root.filePath("user/applications"); }
    QString systemApps() const { return root.filePath("system/applications"); }

    static void writeFile(const QString& path, const QByteArray& text)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    DesktopEntries entries(const QString& locale = {}) const
    {
        return DesktopEntries({userApps(), systemApps()}, locale);
    }

    QTemporaryDir root;
};

TEST_F(DesktopEntriesTest, MatchesWindowClassesByStartupWMClassThenFileName)
{
    writeFile(systemApps() + "/org.keepassxc.KeePassXC.desktop",
              "[Desktop Entry]\nType=Application\nName=KeePassXC\nStartupWMClass=keepassxc\n");
    writeFile(systemApps() + "/firefox-esr.desktop",
              "[Desktop Entry]\nName=Firefox ESR\nStartupWMClass=firefox-esr\n");
    writeFile(systemApps() + "/Gimp.desktop", "[Desktop Entry]\nName=GNU Image Manipulation Program\n");
    writeFile(systemApps() + "/kde4/kate.desktop", "[Desktop Entry]\nName=Kate\n");
    writeFile(systemApps() + "/nameless.desktop", "[Desktop Entry]\nExec=nameless\n");
    auto table = entries();

    struct Case {
        const char* name;
        QString instance;
        QString windowClass;
        std::optional<QString> id;
        std::optional<QString> appName;
    };
    const std::vector<Case> cases{
        {"class equals StartupWMClass", "keepassxc", "keepassxc", "org.keepassxc.KeePassXC", "KeePassXC"},
        {"instance equals StartupWMClass", "firefox-esr", "Firefox-esr", "firefox-esr", "Firefox ESR"},
        {"file name ignoring case", "gimp-2.10", "gimp", "Gimp", "GNU Image Manipulation Program"},
        {"entry in a subfolder: its id joins the folders with '-'", "kate", "Kate", "kde4-kate", "Kate"},
        {"an entry without a name still identifies", "nameless", "Nameless", "nameless", std::nullopt},
        {"StartupWMClass is compared exactly", "KEEPASSXC", "KeepassXC", std::nullopt, std::nullopt},
        {"no entry", "xterm", "XTerm", std::nullopt, std::nullopt},
        {"no class at all", "", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = table.forWindowClass(c.instance, c.windowClass);
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, c.id);
        if (entry) {
            EXPECT_EQ(entry->name, c.appName);
        }
    }
}

TEST_F(DesktopEntriesTest, NamesApplicationsByIdOrStartupWMClass)
{
    writeFile(systemApps() + "/org.gnome.Calculator.desktop",
              "[Desktop Entry]\nName=Calculator\nStartupWMClass=gnome-calculator\n");
    // Entries hidden from menus still name their applications.
    writeFile(systemApps() + "/vendor/tool.desktop",
              "[Desktop Entry]\nName=Tool\nNoDisplay=true\nHidden=true\n");
    // Only the [Desktop Entry] group counts.
    writeFile(systemApps() + "/actions.desktop",
              "# comment\n[Desktop Action new]\nName=New Window\n[Desktop Entry]\nName = Actions\\sApp\n"
              "[Desktop Action other]\nName=Other\n");
    writeFile(systemApps() + "/other-group-only.desktop", "[Desktop Action x]\nName=Action Only\n");
    auto table = entries();

    EXPECT_EQ(table.nameFor("org.gnome.Calculator"), "Calculator");
    EXPECT_EQ(table.nameFor("gnome-calculator"), "Calculator");
    EXPECT_EQ(table.nameFor("vendor-tool"), "Tool");
    EXPECT_EQ(table.nameFor("actions"), "Actions App");
    EXPECT_EQ(table.nameFor("other-group-only"), std::nullopt);
    EXPECT_EQ(table.nameFor("org.gnome.calculator"), std::nullopt); // ids are exact
    EXPECT_EQ(table.nameFor("unknown"), std::nullopt);
    EXPECT_EQ(table.nameFor(""), std::nullopt);
}

TEST_F(DesktopEntriesTest, EarlierFoldersHideLaterOnesAndNamesFollowTheLocale)
{
    writeFile(systemApps() + "/editor.desktop", "[Desktop Entry]\nName=System Editor\n");
    writeFile(userApps() + "/editor.desktop", "[Desktop Entry]\nName=My Editor\n");
    writeFile(
        systemApps() + "/viewer.desktop",
        "[Desktop Entry]\nName=Viewer\nName[de]=Betrachter\nName[de_AT]=Anzeiger\nName[fr]=Visionneuse\n");

    EXPECT_EQ(entries().nameFor("editor"), "My Editor");

    const std::vector<std::pair<QString, QString>> locales{
        {"", "Viewer"},
        {"C", "Viewer"},
        {"de_DE", "Betrachter"},
        {"de_AT", "Anzeiger"},
        {"de_AT.UTF-8", "Anzeiger"},
        {"fr_FR@euro", "Visionneuse"},
        {"it_IT", "Viewer"},
    };
    for (const auto& [locale, name] : locales) {
        SCOPED_TRACE(locale.toStdString());
        EXPECT_EQ(entries(locale).nameFor("viewer"), name);
    }
}

TEST_F(DesktopEntriesTest, NoticesNewEntriesAndMissingFolders)
{
    auto table = entries();
    EXPECT_EQ(table.nameFor("late"), std::nullopt); // neither folder exists yet

    writeFile(systemApps() + "/late.desktop", "[Desktop Entry]\nName=Late\n");
    EXPECT_EQ(table.nameFor("late"), "Late");

    writeFile(systemApps() + "/sub/deeper.desktop", "[Desktop Entry]\nName=Deeper\n");
    EXPECT_EQ(table.nameFor("sub-deeper"), "Deeper");
    writeFile(systemApps() + "/sub/deepest.desktop", "[Desktop Entry]\nName=Deepest\n");
    EXPECT_EQ(table.nameFor("sub-deepest"), "Deepest");

    ASSERT_TRUE(QFile::remove(systemApps() + "/late.desktop"));
    EXPECT_EQ(table.nameFor("late"), std::nullopt);
}

TEST_F(DesktopEntriesTest, StandardFoldersFollowTheBaseDirectoryVariables)
{
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const bool hadDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");

    qputenv("XDG_DATA_HOME", "/data/home");
    qputenv("XDG_DATA_DIRS", "/a:relative/b::/c/:/a");
    EXPECT_EQ(DesktopEntries::standardApplicationFolders(),
              (QStringList{"/data/home/applications", "/a/applications", "/c/applications"}));

    qputenv("XDG_DATA_HOME", "");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopEntries::standardApplicationFolders(),
              (QStringList{QDir::homePath() + "/.local/share/applications", "/usr/local/share/applications",
                           "/usr/share/applications"}));

    hadHome ? void(qputenv("XDG_DATA_HOME", oldHome)) : void(qunsetenv("XDG_DATA_HOME"));
    hadDirs ? void(qputenv("XDG_DATA_DIRS", oldDirs)) : void(qunsetenv("XDG_DATA_DIRS"));
}

} // namespace tulvo::desktop_entries_test
