#include "platform/desktop/DesktopInstalledApplications.h"

#include "fakes/TestFiles.h"
#include "platform/desktop/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::desktop_installed_applications_test {

class DesktopInstalledApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        userApps = root.filePath("user/applications");
        systemApps = root.filePath("system/applications");
        installed = std::make_unique<DesktopInstalledApplications>(
            std::make_shared<DesktopEntries>(QStringList{userApps, systemApps}, "fr_FR"));
    }

    QTemporaryDir root;
    QString userApps;
    QString systemApps;
    std::unique_ptr<DesktopInstalledApplications> installed;
};

TEST_F(DesktopInstalledApplicationsTest, ApplicationsAreTheirDesktopEntries)
{
    writeFile(systemApps + "/org.keepassxc.KeePassXC.desktop",
              "[Desktop Entry]\nType=Application\nName=KeePassXC\nName[fr]=KeePassXC (fr)\n");
    writeFile(systemApps + "/keepass2.desktop", "[Desktop Entry]\nType=Application\nName=KeePass\n");
    // The user's own copy of an entry wins.
    writeFile(userApps + "/keepass2.desktop", "[Desktop Entry]\nType=Application\nName=My KeePass\n");
    writeFile(systemApps + "/web.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.com\n");
    writeFile(systemApps + "/nameless.desktop", "[Desktop Entry]\nType=Application\nExec=nameless\n");

    EXPECT_EQ(installed->location("org.keepassxc.KeePassXC"),
              systemApps + "/org.keepassxc.KeePassXC.desktop");
    EXPECT_EQ(installed->location("keepass2"), userApps + "/keepass2.desktop");
    EXPECT_EQ(installed->location("bitwarden"), std::nullopt);

    EXPECT_EQ(installed->bundle(systemApps + "/org.keepassxc.KeePassXC.desktop"),
              (ApplicationBundle{"org.keepassxc.KeePassXC", "KeePassXC (fr)"}));
    EXPECT_EQ(installed->bundle(*installed->location("keepass2")),
              (ApplicationBundle{"keepass2", "My KeePass"}));
    EXPECT_EQ(installed->bundle(systemApps + "/nameless.desktop"),
              (ApplicationBundle{"nameless", std::nullopt}));
    // Installed, but not an application.
    ASSERT_TRUE(installed->location("web"));
    EXPECT_EQ(installed->bundle(*installed->location("web")), std::nullopt);

    EXPECT_EQ(installed->applicationFolders(), (QStringList{userApps, systemApps}));
}

TEST_F(DesktopInstalledApplicationsTest, AChosenFileIsAnApplicationOnlyWhenItIsAnApplicationsEntry)
{
    const QString elsewhere = root.filePath("downloads");
    writeFile(elsewhere + "/com.example.Portable.desktop",
              "[Desktop Entry]\nType=Application\nName=Portable\n");
    writeFile(elsewhere + "/folder-link.desktop", "[Desktop Entry]\nType=Directory\nName=Folder\n");
    writeFile(elsewhere + "/untyped.desktop", "[Desktop Entry]\nName=Untyped\n");
    writeFile(elsewhere + "/binary.desktop", QByteArray("\x7f"
                                                        "ELF\x02\x01\x01\0\0\0",
                                                        10));
    writeFile(elsewhere + "/Portable.sh", "#!/bin/sh\n");

    EXPECT_EQ(installed->bundle(elsewhere + "/com.example.Portable.desktop"),
              (ApplicationBundle{"com.example.Portable", "Portable"}));
    for (const char* name :
         {"folder-link.desktop", "untyped.desktop", "binary.desktop", "Portable.sh", "missing.desktop"}) {
        EXPECT_EQ(installed->bundle(elsewhere + "/" + name), std::nullopt) << name;
    }
}

} // namespace tulvo::desktop_installed_applications_test
