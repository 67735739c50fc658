#include "platform/desktop/DesktopEntries.h"

#include "fakes/TestFiles.h"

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

TEST_F(DesktopEntriesTest, GivesTheIconOfAnEntryByIdOrStartupWMClass)
{
    writeFile(
        systemApps() + "/org.gnome.Calculator.desktop",
        "[Desktop Entry]\nName=Calculator\nIcon=org.gnome.Calculator\nStartupWMClass=gnome-calculator\n");
    writeFile(systemApps() + "/viewer.desktop", "[Desktop Entry]\nName=Viewer\nIcon=/opt/viewer/icon.png\n");
    writeFile(systemApps() + "/plain.desktop", "[Desktop Entry]\nName=Plain\nIcon=\n");
    auto table = entries();

    EXPECT_EQ(table.iconFor("org.gnome.Calculator"), "org.gnome.Calculator");
    EXPECT_EQ(table.iconFor("gnome-calculator"), "org.gnome.Calculator");
    EXPECT_EQ(table.iconFor("viewer"), "/opt/viewer/icon.png");
    EXPECT_EQ(table.entryWithID("viewer")->icon, "/opt/viewer/icon.png");
    EXPECT_EQ(table.iconFor("plain"), std::nullopt);
    EXPECT_EQ(table.iconFor("unknown"), std::nullopt);
    EXPECT_EQ(table.iconFor(""), std::nullopt);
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

    // Read again on every call: entries made over the folders the variables name now find what
    // those folders hold, the user's folder first.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("user")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath("system")));
    EXPECT_EQ(DesktopEntries::standardApplicationFolders(), (QStringList{userApps(), systemApps()}));
    writeFile(userApps() + "/editor.desktop", "[Desktop Entry]\nName=My Editor\n");
    writeFile(systemApps() + "/editor.desktop", "[Desktop Entry]\nName=System Editor\n");
    DesktopEntries standard(DesktopEntries::standardApplicationFolders(), QString());
    EXPECT_EQ(standard.applicationFolders(), DesktopEntries::standardApplicationFolders());
    EXPECT_EQ(standard.nameFor("editor"), "My Editor");

    qputenv("XDG_DATA_HOME", "");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopEntries::standardApplicationFolders(),
              (QStringList{QDir::homePath() + "/.local/share/applications", "/usr/local/share/applications",
                           "/usr/share/applications"}));

    hadHome ? void(qputenv("XDG_DATA_HOME", oldHome)) : void(qunsetenv("XDG_DATA_HOME"));
    hadDirs ? void(qputenv("XDG_DATA_DIRS", oldDirs)) : void(qunsetenv("XDG_DATA_DIRS"));
}

TEST_F(DesktopEntriesTest, FindsEntriesByIdWithTheirTypeAndFile)
{
    writeFile(userApps() + "/editor.desktop", "[Desktop Entry]\nType=Application\nName=My Editor\n");
    writeFile(systemApps() + "/editor.desktop", "[Desktop Entry]\nType=Application\nName=System Editor\n");
    writeFile(systemApps() + "/vendor/site.desktop", "[Desktop Entry]\nType=Link\nName=Site\n");
    writeFile(systemApps() + "/untyped.desktop", "[Desktop Entry]\nName=Untyped\n");
    auto table = entries();

    const auto editor = table.entryWithID("editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, "My Editor");
    EXPECT_EQ(editor->type, "Application");
    EXPECT_EQ(editor->path, userApps() + "/editor.desktop");

    const auto site = table.entryWithID("vendor-site");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->type, "Link");
    EXPECT_EQ(site->path, systemApps() + "/vendor/site.desktop");
    EXPECT_EQ(table.entryWithID("untyped")->type, std::nullopt);

    EXPECT_EQ(table.entryWithID("Editor"), std::nullopt);
    EXPECT_EQ(table.entryWithID("site"), std::nullopt);
    EXPECT_EQ(table.entryWithID(""), std::nullopt);
}

TEST_F(DesktopEntriesTest, ReadsOneFileWithTheIdItHasWhereItLies)
{
    writeFile(userApps() + "/tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\nName[de]=Werkzeug\n");
    writeFile(systemApps() + "/kde4/kate.desktop", "[Desktop Entry]\nType=Application\nName=Kate\n");
    writeFile(root.filePath("downloads/org.example.App.desktop"),
              "[Desktop Entry]\nType=Application\nName=Downloaded\n");
    writeFile(root.filePath("downloads/actions-only.desktop"), "[Desktop Action new]\nName=New\n");
    writeFile(root.filePath("downloads/readme.txt"), "[Desktop Entry]\nType=Application\nName=Readme\n");
    ASSERT_TRUE(QDir().mkpath(root.filePath("downloads/folder.desktop")));
    auto table = entries("de_DE");

    struct Case {
        const char* name;
        QString path;
        std::optional<QString> id;
        std::optional<QString> appName;
    };
    const std::vector<Case> cases{
        {"in the first folder", userApps() + "/tool.desktop", "tool", "Werkzeug"},
        {"in a subfolder of a later folder", systemApps() + "/kde4/kate.desktop", "kde4-kate", "Kate"},
        {"through a path that is not clean", systemApps() + "/kde4/../kde4/./kate.desktop", "kde4-kate",
         "Kate"},
        {"outside the folders: by file name", root.filePath("downloads/org.example.App.desktop"),
         "org.example.App", "Downloaded"},
        {"no [Desktop Entry] group", root.filePath("downloads/actions-only.desktop"), std::nullopt,
         std::nullopt},
        {"not named .desktop", root.filePath("downloads/readme.txt"), std::nullopt, std::nullopt},
        {"a folder", root.filePath("downloads/folder.desktop"), std::nullopt, std::nullopt},
        {"missing", root.filePath("downloads/missing.desktop"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = table.entryAt(c.path);
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, c.id);
        if (entry) {
            EXPECT_EQ(entry->name, c.appName);
            EXPECT_EQ(entry->type, "Application");
            EXPECT_EQ(entry->path, QDir::cleanPath(c.path));
        }
    }
}

TEST_F(DesktopEntriesTest, AFolderReachedThroughALinkKeepsItsIds)
{
    writeFile(root.filePath("real/applications/linked.desktop"),
              "[Desktop Entry]\nType=Application\nName=Linked\n");
    ASSERT_TRUE(QDir().mkpath(root.filePath("user")));
    ASSERT_TRUE(QFile::link(root.filePath("real/applications"), userApps()));

    const auto entry = entries().entryAt(root.filePath("real/applications/linked.desktop"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, "linked");
    EXPECT_EQ(entries().entryWithID("linked")->name, "Linked");
}

} // namespace tulvo::desktop_entries_test
