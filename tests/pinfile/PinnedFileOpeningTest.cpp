#include "pinfile/PinnedFileOpening.h"

#include "fakes/FakeFileWorkspace.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace tulvo::pinned_file_opening_testing {

using Outcome = PinnedFileOpening::Outcome;

class PinnedFileOpeningTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes, QFileDevice::Permissions extra = {})
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra));
        return path;
    }

    QTemporaryDir folder;
    const SecurityScopedFileAccess access;
    FakeFileWorkspace workspace;
};

// A double-click must never run what a clip carried: programs are shown in the file manager.
TEST_F(PinnedFileOpeningTest, programsAreRevealedAndEverythingElseOpens)
{
    QByteArray program;
    {
        QFile binary(QStringLiteral("/bin/true"));
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
        program = binary.readAll();
    }
    QDir(folder.path()).mkdir(QStringLiteral("Folder"));
    struct Case {
        std::string name;
        QString path;
        Outcome expected;
    };
    const Case cases[] = {
        {"a text file", file(u"notes.txt"_qs, "hello"), Outcome::opened},
        {"a folder", folder.filePath(u"Folder"_qs), Outcome::opened},
        {"a script with the execute bit", file(u"run.sh"_qs, "#!/bin/sh\necho hi\n", QFileDevice::ExeOwner),
         Outcome::revealed},
        {"an executable named like a picture", file(u"photo.png"_qs, "x", QFileDevice::ExeOwner),
         Outcome::revealed},
        {"a desktop entry without the execute bit",
         file(u"app.desktop"_qs, "[Desktop Entry]\nType=Application\nExec=sh\n"), Outcome::revealed},
        {"a desktop entry in capitals", file(u"App.DESKTOP"_qs, "[Desktop Entry]\n"), Outcome::revealed},
        {"a program without the execute bit", file(u"tool"_qs, program), Outcome::revealed},
    };
    for (const Case& c : cases) {
        workspace.opened.clear();
        workspace.shown.clear();
        EXPECT_EQ(PinnedFileOpening::open(access, c.path, workspace), c.expected) << c.name;
        const QUrl url = QUrl::fromLocalFile(c.path);
        if (c.expected == Outcome::opened) {
            EXPECT_EQ(workspace.opened, std::vector<QUrl>{url}) << c.name;
            EXPECT_TRUE(workspace.shown.empty()) << c.name;
        } else {
            EXPECT_TRUE(workspace.opened.empty()) << c.name << ": a program is never handed to its handler";
            EXPECT_EQ(workspace.shown, std::vector<std::vector<QUrl>>{{url}}) << c.name;
        }
    }
}

TEST_F(PinnedFileOpeningTest, withoutAFileManagerAProgramsFolderOpensNeverTheProgram)
{
    workspace.fileManagerAnswers = false;
    const QString script = file(u"run.sh"_qs, "#!/bin/sh\n", QFileDevice::ExeOwner);
    EXPECT_EQ(PinnedFileOpening::open(access, script, workspace), Outcome::revealed);
    EXPECT_EQ(workspace.opened, std::vector<QUrl>{QUrl::fromLocalFile(folder.path())});
}

TEST_F(PinnedFileOpeningTest, aRelativeOrEmptyPathIsRefusedAndNothingIsAsked)
{
    EXPECT_EQ(PinnedFileOpening::open(access, u"notes.txt"_qs, workspace), Outcome::refused);
    EXPECT_EQ(PinnedFileOpening::open(access, QString(), workspace), Outcome::refused);
    EXPECT_TRUE(workspace.opened.empty());
    EXPECT_TRUE(workspace.shown.empty());
}

} // namespace tulvo::pinned_file_opening_testing
