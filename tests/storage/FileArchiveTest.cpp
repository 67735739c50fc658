#include "storage/FileArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {
namespace {

// One entry of a hand-made archive, for archives our own packer would never write.
struct ArchiveTestEntry {
    std::string path;
    mode_t type = AE_IFREG;
    mode_t permissions = 0644;
    QByteArray data;
    std::string symlink;
    std::string hardlink;
    std::optional<std::int64_t> sparseSize; // logical size of a file that is all hole but one byte
    std::optional<std::string> xattr;
};

ArchiveTestEntry archiveFile(std::string path, QByteArray data, mode_t permissions = 0644)
{
    ArchiveTestEntry entry;
    entry.path = std::move(path);
    entry.data = std::move(data);
    entry.permissions = permissions;
    return entry;
}

ArchiveTestEntry archiveItem(std::string path, mode_t type)
{
    ArchiveTestEntry entry;
    entry.path = std::move(path);
    entry.type = type;
    return entry;
}

ArchiveTestEntry archiveSymlink(std::string path, std::string target)
{
    ArchiveTestEntry entry = archiveItem(std::move(path), AE_IFLNK);
    entry.symlink = std::move(target);
    return entry;
}

ArchiveTestEntry archiveHardlink(std::string path, std::string target)
{
    ArchiveTestEntry entry;
    entry.path = std::move(path);
    entry.hardlink = std::move(target);
    return entry;
}

ArchiveTestEntry archiveSparse(std::string path, std::int64_t size)
{
    ArchiveTestEntry entry;
    entry.path = std::move(path);
    entry.sparseSize = size;
    return entry;
}

ArchiveTestEntry withArchiveXattr(ArchiveTestEntry entry, std::string name)
{
    entry.xattr = std::move(name);
    return entry;
}

bool writeTestArchive(const QString& path, const std::vector<ArchiveTestEntry>& entries)
{
    struct archive* writer = archive_write_new();
    archive_write_set_format_pax(writer);
    archive_write_add_filter_zstd(writer);
    if (archive_write_open_filename(writer, QFile::encodeName(path).constData()) != ARCHIVE_OK) return false;
    bool ok = true;
    for (const ArchiveTestEntry& wanted : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, wanted.path.c_str());
        archive_entry_set_filetype(entry, wanted.type);
        archive_entry_set_perm(entry, wanted.permissions);
        if (!wanted.symlink.empty()) archive_entry_set_symlink(entry, wanted.symlink.c_str());
        if (!wanted.hardlink.empty()) archive_entry_set_hardlink(entry, wanted.hardlink.c_str());
        if (wanted.xattr) archive_entry_xattr_add_entry(entry, wanted.xattr->c_str(), "v", 1);
        if (wanted.sparseSize) {
            archive_entry_set_size(entry, *wanted.sparseSize);
            archive_entry_sparse_add_entry(entry, 0, 1);
        } else {
            archive_entry_set_size(
                entry, wanted.type == AE_IFREG && wanted.hardlink.empty() ? wanted.data.size() : 0);
        }
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        if (wanted.sparseSize) {
            ok = ok && archive_write_data(writer, "x", 1) == 1;
        } else if (!wanted.data.isEmpty()) {
            ok = ok && archive_write_data(writer, wanted.data.constData(), wanted.data.size()) ==
                           wanted.data.size();
        }
        archive_entry_free(entry);
    }
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

mode_t archivedItemMode(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode;
}

class FileArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        savedRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
                           ? std::optional(qgetenv("XDG_RUNTIME_DIR"))
                           : std::nullopt;
        runtime = path("runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    void TearDown() override
    {
        if (savedRuntime) {
            qputenv("XDG_RUNTIME_DIR", *savedRuntime);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }

    QString path(const char* relative) const { return temp.filePath(QString::fromUtf8(relative)); }

    QString write(const char* relative, const QByteArray& bytes)
    {
        const QString file = path(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_EQ(out.write(bytes), bytes.size());
        return file;
    }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }

    QStringList runtimeEntries() const
    {
        return QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Extracts a hand-made archive into a fresh folder and reports whether extraction succeeded.
    bool extractEntries(const std::vector<ArchiveTestEntry>& entries, const QString& destination)
    {
        const QString archive = path("hand-made.tar.zst");
        EXPECT_TRUE(writeTestArchive(archive, entries));
        return FileArchive::extract(archive, destination);
    }

    QTemporaryDir temp;
    QString runtime;
    std::optional<QByteArray> savedRuntime;
};

TEST(FileArchiveNames, RepeatedNamesGetNumbersBeforeTheirExtension)
{
    struct Case {
        QString name;
        QSet<QString> taken;
        QString expected;
    };
    const Case cases[] = {
        {"photo.png", {}, "photo.png"},
        {"photo.png", {"photo.png"}, "photo 2.png"},
        {"photo.png", {"photo.png", "photo 2.png"}, "photo 3.png"},
        {"Notes", {"Notes"}, "Notes 2"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar 2.gz"},
        {".profile", {".profile"}, ".profile 2"},
        {"trailing.", {"trailing."}, "trailing. 2"},
        {"photo.png", {"Photo.png"}, "photo.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(FileArchive::uniqueName(c.name, c.taken), c.expected);
    }
}

TEST_F(FileArchiveTest, PacksUnderUniqueNamesAndUnpacksTheSameTree)
{
    const QStringList paths = {
        write("a/photo.png", "first photo"),
        write("b/photo.png", "second photo"),
        write("c/photo.png", "third photo"),
        write("a/Notes", "notes a"),
        write("b/Notes", "notes b"),
        write("Ünïcödé файл.txt", "unicode name"),
        path("Project"),
    };
    write("Project/src/main.cpp", "int main() {}");
    write("Project/.hidden", "hidden too");
    write("Project/empty", "");
    ASSERT_TRUE(QDir().mkpath(path("Project/empty-folder")));
    ASSERT_TRUE(QFile::link(QStringLiteral("src/main.cpp"), path("Project/link-to-main")));
    const QString tool = write("Project/tool.sh", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(QFile::encodeName(tool).constData(), 0750), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("Project/src")).constData(), 0710), 0);

    const auto archive = FileArchive::archive(paths);
    ASSERT_TRUE(archive);
    const QFileInfo archiveInfo(*archive);
    EXPECT_EQ(archiveInfo.fileName(), u"archive.aar");
    EXPECT_EQ(archiveInfo.absolutePath(), runtime + QLatin1Char('/') + runtimeEntries().value(0));
    EXPECT_TRUE(QFileInfo(archiveInfo.absolutePath()).fileName().startsWith(u"tulvo-archive-"));
    EXPECT_EQ(archivedItemMode(archiveInfo.absolutePath()) & 07777, 0700u);
    // Only the archive is left in the work folder, and it is a zstd stream.
    EXPECT_EQ(
        QDir(archiveInfo.absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("archive.aar")});
    EXPECT_TRUE(read(*archive).startsWith(QByteArray("\x28\xb5\x2f\xfd")));

    const QString out = path("received/deeper");
    ASSERT_TRUE(FileArchive::extract(*archive, out));
    EXPECT_TRUE(QFileInfo::exists(*archive));
    const QDir received(out);
    EXPECT_EQ(received.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              (QStringList{"Notes", "Notes 2", "Project", "photo 2.png", "photo 3.png", "photo.png",
                           "Ünïcödé файл.txt"}));
    EXPECT_EQ(read(received.filePath("photo.png")), "first photo");
    EXPECT_EQ(read(received.filePath("photo 2.png")), "second photo");
    EXPECT_EQ(read(received.filePath("photo 3.png")), "third photo");
    EXPECT_EQ(read(received.filePath("Notes 2")), "notes b");
    EXPECT_EQ(read(received.filePath("Ünïcödé файл.txt")), "unicode name");
    EXPECT_EQ(read(received.filePath("Project/src/main.cpp")), "int main() {}");
    EXPECT_EQ(read(received.filePath("Project/.hidden")), "hidden too");
    EXPECT_EQ(read(received.filePath("Project/empty")), "");
    EXPECT_TRUE(QFileInfo(received.filePath("Project/empty-folder")).isDir());
    EXPECT_EQ(QFileInfo(received.filePath("Project/link-to-main")).symLinkTarget(),
              received.filePath("Project/src/main.cpp"));
    EXPECT_EQ(archivedItemMode(received.filePath("Project/tool.sh")) & 07777, 0750u);
    EXPECT_EQ(archivedItemMode(received.filePath("Project/src")) & 07777, 0710u);

    ASSERT_TRUE(QDir(archiveInfo.absolutePath()).removeRecursively());
}

TEST_F(FileArchiveTest, PackingTheSameFileTwiceKeepsBoth)
{
    const QString file = write("same.txt", "once");
    const auto archive = FileArchive::archive({file, file});
    ASSERT_TRUE(archive);
    const QString out = path("out");
    ASSERT_TRUE(FileArchive::extract(*archive, out));
    EXPECT_EQ(read(out + "/same.txt"), "once");
    EXPECT_EQ(read(out + "/same 2.txt"), "once");
}

TEST_F(FileArchiveTest, NothingToPackOrAMissingPathLeavesNothingBehind)
{
    EXPECT_EQ(FileArchive::archive({}), std::nullopt);
    EXPECT_TRUE(runtimeEntries().isEmpty());

    const QString present = write("present.txt", "here");
    EXPECT_EQ(FileArchive::archive({present, path("gone.txt")}), std::nullopt);
    EXPECT_TRUE(runtimeEntries().isEmpty());
    EXPECT_EQ(read(present), "here");
}

TEST_F(FileArchiveTest, ADamagedArchiveIsNotExtracted)
{
    const QString file = write("data.bin", QByteArray(100000, 'z') + QByteArray("tail"));
    const auto archive = FileArchive::archive({file});
    ASSERT_TRUE(archive);
    const QByteArray whole = read(*archive);

    const QString truncated = write("truncated.aar", whole.first(whole.size() / 2));
    EXPECT_FALSE(FileArchive::extract(truncated, path("out-truncated")));
    const QString garbage = write("garbage.aar", QByteArray("this is not an archive at all").repeated(50));
    EXPECT_FALSE(FileArchive::extract(garbage, path("out-garbage")));
    EXPECT_FALSE(FileArchive::extract(path("no-such.aar"), path("out-missing")));
}

TEST_F(FileArchiveTest, RefusesEntriesThatReachOutsideOrCarryPrivileges)
{
    const std::string outside = path("outside").toStdString();
    struct Case {
        const char* what;
        std::vector<ArchiveTestEntry> entries;
    };
    const std::vector<Case> cases = {
        {"absolute path", {archiveFile(outside + "/absolute", "x")}},
        {"parent component", {archiveFile("../outside/climbed", "x")}},
        {"parent after a name", {archiveFile("a/../../outside/climbed", "x")}},
        {"absolute symlink", {archiveSymlink("l", outside)}},
        {"symlink climbing too far", {archiveSymlink("d/l", "../../outside")}},
        {"symlink with parent after a name", {archiveSymlink("l", "d/../..")}},
        // "up/.." looks like the destination itself, but through "up" it is its parent.
        {"symlink through another link", {archiveSymlink("up", "."), archiveSymlink("x", "up/..")}},
        {"hard link to a parent", {archiveHardlink("h", "../outside/secret")}},
        {"hard link to an absolute path", {archiveHardlink("h", outside + "/secret")}},
        // The copy of a link at a shallower depth would climb out.
        {"hard link to a symlink", {archiveSymlink("a/b/l", "../../outside"), archiveHardlink("h", "a/b/l")}},
        {"hard link through a symlink",
         {archiveFile("a/file", "x"), archiveSymlink("l", "a"), archiveHardlink("h", "l/file")}},
        {"hard link to nothing", {archiveHardlink("h", "not-there")}},
        {"character device", {archiveItem("dev", AE_IFCHR)}},
        {"block device", {archiveItem("dev", AE_IFBLK)}},
        {"fifo", {archiveItem("fifo", AE_IFIFO)}},
        {"set-user-id file", {archiveFile("suid", "x", 04755)}},
        {"set-group-id file", {archiveFile("sgid", "x", 02755)}},
        {"file capability", {withArchiveXattr(archiveFile("cap", "x"), "security.capability")}},
    };
    write("outside/secret", "secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString destination = path("dest");
        EXPECT_FALSE(extractEntries(c.entries, destination));
        EXPECT_EQ(QDir(path("outside")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("secret")});
        ASSERT_TRUE(QDir(destination).removeRecursively());
    }
}

TEST_F(FileArchiveTest, LinksThatStayInsideAreKept)
{
    const QString destination = path("dest");
    ASSERT_TRUE(extractEntries({archiveFile("a/b/file", "content"), archiveSymlink("a/b/up-two", "../../top"),
                                archiveSymlink("a/sibling", "./b/file"), archiveFile("top", "top"),
                                archiveHardlink("hard", "a/b/file"), archiveFile("./dotted/name", "dotted")},
                               destination));
    const QDir dir(destination);
    EXPECT_EQ(read(dir.filePath("a/b/up-two")), "top");
    EXPECT_EQ(read(dir.filePath("a/sibling")), "content");
    EXPECT_EQ(read(dir.filePath("dotted/name")), "dotted");
    struct stat original {
    }, linked{};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("a/b/file")).constData(), &original), 0);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("hard")).constData(), &linked), 0);
    EXPECT_EQ(original.st_ino, linked.st_ino);
}

TEST_F(FileArchiveTest, NeverWritesThroughALinkAlreadyInTheDestination)
{
    const QString destination = path("dest");
    ASSERT_TRUE(QDir().mkpath(destination));
    ASSERT_TRUE(QDir().mkpath(path("outside")));
    ASSERT_TRUE(QFile::link(path("outside"), destination + QStringLiteral("/evil")));
    EXPECT_FALSE(extractEntries({archiveFile("evil/planted", "x")}, destination));
    EXPECT_FALSE(QFileInfo::exists(path("outside/planted")));
}

TEST_F(FileArchiveTest, RefusesArchivesLargerThanThePackingCap)
{
    // Sparse entries declare their full size while carrying almost no data.
    const std::int64_t half = FileArchive::maxTotalBytes / 2 + 1;
    EXPECT_FALSE(extractEntries({archiveSparse("huge", FileArchive::maxTotalBytes + 1)}, path("one")));
    EXPECT_FALSE(QFileInfo::exists(path("one/huge")));

    EXPECT_FALSE(extractEntries({archiveSparse("first", half), archiveSparse("second", half)}, path("two")));
    EXPECT_FALSE(QFileInfo::exists(path("two/second")));
}

TEST_F(FileArchiveTest, TotalSizeCountsRegularFilesUpToTheCap)
{
    const QString small = write("small", QByteArray(10, 'a'));
    write("folder/one", QByteArray(100, 'b'));
    write("folder/sub/.hidden", QByteArray(1000, 'c'));
    ASSERT_TRUE(QDir().mkpath(path("folder/empty")));
    ASSERT_TRUE(QFile::link(path("small"), path("folder/link")));
    const QString folder = path("folder");
    const QString missing = path("missing");

    EXPECT_EQ(FileArchive::totalSize({}, 0), 0);
    EXPECT_EQ(FileArchive::totalSize({small, folder, missing}, 5000), 1110);
    EXPECT_EQ(FileArchive::totalSize({small, folder}, 1110), 1110);
    EXPECT_EQ(FileArchive::totalSize({small, folder}, 1109), std::nullopt);
    EXPECT_EQ(FileArchive::totalSize({folder, missing, missing}, 50), std::nullopt);
    EXPECT_EQ(FileArchive::totalSize({missing}, 0), 0);
}

} // namespace
} // namespace tulvo
