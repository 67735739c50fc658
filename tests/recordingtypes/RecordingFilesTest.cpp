#include "recordingtypes/RecordingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::recording_files_test {

mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 0777;
}

TEST(RecordingFiles, ThePrivateFolderIsTheUsersAlone)
{
    QTemporaryDir base;
    const auto folder = privateFolder(base.path());
    ASSERT_TRUE(folder);
    EXPECT_EQ(modeOf(*folder), 0700u);
    EXPECT_EQ(privateFolder(base.path()), folder); // made once, found again

    const QString first = uniqueFilePath(*folder, "mov");
    EXPECT_NE(first, uniqueFilePath(*folder, "mov"));
    EXPECT_TRUE(first.endsWith(".mov"));
}

// What stands at the folder's name before it is asked for, and whether a loose folder may be
// tightened: a folder others can enter is refused or tightened, anything but a real folder refused,
// and nothing behind a link is touched.
TEST(RecordingFiles, AnExistingFolderIsUsedOnlyWhenItIsARealPrivateFolder)
{
    enum class Existing { looseFolder, link, file };
    struct Case {
        Existing existing;
        LooseFolder loose;
        bool accepted;
    };
    const Case cases[] = {
        {Existing::looseFolder, LooseFolder::refuse, false},
        {Existing::looseFolder, LooseFolder::tighten, true},
        {Existing::link, LooseFolder::refuse, false},
        {Existing::link, LooseFolder::tighten, false},
        {Existing::file, LooseFolder::tighten, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.existing) * 10 + static_cast<int>(row.loose));
        QTemporaryDir base;
        QTemporaryDir elsewhere;
        const QString name = QStringLiteral("recordings");
        const QString path = base.filePath(name);
        switch (row.existing) {
        case Existing::looseFolder:
            ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
            break;
        case Existing::link:
            ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0777), 0);
            ASSERT_TRUE(QFile::link(elsewhere.path(), path));
            break;
        case Existing::file: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            break;
        }
        }
        const auto folder = privateFolder(base.path(), name, row.loose);
        EXPECT_EQ(folder.has_value(), row.accepted);
        if (folder) {
            EXPECT_EQ(*folder, path);
            EXPECT_EQ(modeOf(path), 0700u);
        } else {
            EXPECT_EQ(folder.error().kind, RecordingError::Kind::writerFailed);
        }
        // The folder a link points to keeps its mode.
        EXPECT_EQ(modeOf(elsewhere.path()), row.existing == Existing::link ? 0777u : 0700u);
    }
}

TEST(RecordingFiles, ExclusiveCreationNeverOpensWhatIsThere)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString taken = folder.filePath("taken.mov");
    QFile existing(taken);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    ASSERT_EQ(existing.write("kept"), 4);
    existing.close();
    const QString dangling = folder.filePath("dangling.mov");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("target.mov"), dangling));

    EXPECT_EQ(createExclusively(taken), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(createExclusively(dangling), -1);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("target.mov")));
    QFile reread(taken);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    EXPECT_EQ(reread.readAll(), "kept");

    const QString fresh = folder.filePath("fresh.mov");
    const int fd = createExclusively(fresh);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(modeOf(fresh) & 077, 0u);
}

TEST(RecordingFiles, TemporarySiblingsAreFreshHiddenNamesBesideTheDestination)
{
    const QString destination = QStringLiteral("/some/folder/Tulvo Recording.mp4");
    const QString first = temporarySiblingPath(destination);
    const QFileInfo info(first);
    EXPECT_EQ(info.path(), QStringLiteral("/some/folder"));
    EXPECT_TRUE(info.fileName().startsWith(u'.'));
    EXPECT_NE(first, temporarySiblingPath(destination));
}

TEST(RecordingFiles, NumberedNamesPutTheNumberBeforeTheExtension)
{
    const struct {
        const char* name;
        int number;
        const char* numbered;
    } cases[] = {
        {"Tulvo Recording 2025-03-03 at 14.05.09.mp4", 1, "Tulvo Recording 2025-03-03 at 14.05.09.mp4"},
        {"Tulvo Recording 2025-03-03 at 14.05.09.mp4", 2, "Tulvo Recording 2025-03-03 at 14.05.09 2.mp4"},
        {"clip.tar.gz", 12, "clip.tar 12.gz"},
        {"noextension", 3, "noextension 3"},
        {".hidden", 2, ".hidden 2"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(numberedFileName(QString::fromUtf8(row.name), row.number).toStdString(), row.numbered);
}

// A complete file takes the first free name; what holds the others is left as it was.
TEST(RecordingFiles, PublishingTakesTheFirstFreeNameAndReplacesNothing)
{
    QTemporaryDir folder;
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString destination = folder.filePath("Tulvo Audio.m4a");
    write(destination, "first");
    ASSERT_TRUE(QDir(folder.path()).mkdir("Tulvo Audio 2.m4a"));
    const QString temporary = temporarySiblingPath(destination);
    write(temporary, "new");

    const auto published = publishWithoutReplacing(temporary, destination);
    ASSERT_TRUE(published) << published.error().description().toStdString();
    EXPECT_EQ(*published, folder.filePath("Tulvo Audio 3.m4a"));
    EXPECT_EQ(read(*published), "new");
    EXPECT_EQ(read(destination), "first");
    EXPECT_FALSE(QFileInfo::exists(temporary));

    // A temporary file that is gone is an error, and takes no name.
    const auto missing = publishWithoutReplacing(temporary, destination);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, RecordingError::Kind::writerFailed);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("Tulvo Audio 4.m4a")));
}

} // namespace tulvo::recording_files_test
