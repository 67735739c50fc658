#include "storage/PrivateFiles.h"
#include "storage/AttachmentStore.h"
#include "storage/TulvoDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace private_files_test {

// The permission bits of what stands at `path` itself (a link is not followed); -1 when nothing is.
int modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return -1;
    return static_cast<int>(status.st_mode & 07777);
}

} // namespace private_files_test

using private_files_test::modeOf;

class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }

    QString at(const QString& name) const { return temp.filePath(name); }

    QString makeFolder(const QString& name, int mode) const
    {
        const QString path = at(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
        return path;
    }

    QString makeFile(const QString& name, int mode) const
    {
        const QString path = at(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
        return path;
    }

    QString makeLink(const QString& name, const QString& target) const
    {
        const QString path = at(name);
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        return path;
    }

    QTemporaryDir temp;
};

TEST_F(PrivateFilesTest, FoldersAreMadeOrNarrowedToTheOwnerAlone)
{
    struct Case {
        const char* name;
        int modeBefore; // -1: missing
        int modeAfter;
    };
    for (const Case& c : {Case{"missing", -1, 0700}, Case{"open", 0755, 0700}, Case{"everyone", 0777, 0700},
                          Case{"already", 0700, 0700}, Case{"ownerReadOnly", 0555, 0500}}) {
        SCOPED_TRACE(c.name);
        const QString path =
            c.modeBefore < 0 ? at(QLatin1String(c.name)) : makeFolder(QLatin1String(c.name), c.modeBefore);
        auto outcome = PrivateFiles::folder(path);
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(*outcome, PrivateFiles::Outcome::privateNow);
        EXPECT_EQ(modeOf(path), c.modeAfter);
    }
}

TEST_F(PrivateFilesTest, FilesAreMadeOrNarrowedToTheOwnerAlone)
{
    const QString open = makeFile(u"open"_qs, 0644);
    auto narrowed = PrivateFiles::file(open, false);
    ASSERT_TRUE(narrowed) << narrowed.error();
    EXPECT_EQ(*narrowed, PrivateFiles::Outcome::privateNow);
    EXPECT_EQ(modeOf(open), 0600);

    // A file the user made read-only is narrowed, never made writable.
    const QString readOnly = makeFile(u"readOnly"_qs, 0444);
    ASSERT_TRUE(PrivateFiles::file(readOnly, false));
    EXPECT_EQ(modeOf(readOnly), 0400);

    const QString created = at(u"created"_qs);
    auto made = PrivateFiles::file(created, true);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, PrivateFiles::Outcome::privateNow);
    EXPECT_EQ(modeOf(created), 0600);

    const QString missing = at(u"missing"_qs);
    auto absent = PrivateFiles::file(missing, false);
    ASSERT_TRUE(absent) << absent.error();
    EXPECT_EQ(*absent, PrivateFiles::Outcome::absent);
    EXPECT_EQ(modeOf(missing), -1);
}

TEST_F(PrivateFilesTest, ALinkIsNeitherFollowedNorChanged)
{
    const QString folder = makeFolder(u"elsewhere"_qs, 0755);
    const QString file = makeFile(u"elsewhere.txt"_qs, 0644);
    const QString folderLink = makeLink(u"folderLink"_qs, folder);
    const QString fileLink = makeLink(u"fileLink"_qs, file);
    const QString danglingLink = makeLink(u"danglingLink"_qs, at(u"nothing"_qs));

    EXPECT_EQ(PrivateFiles::folder(folderLink), PrivateFiles::Outcome::symbolicLink);
    EXPECT_EQ(PrivateFiles::file(fileLink, false), PrivateFiles::Outcome::symbolicLink);
    EXPECT_EQ(PrivateFiles::file(fileLink, true), PrivateFiles::Outcome::symbolicLink);
    EXPECT_EQ(PrivateFiles::file(danglingLink, true), PrivateFiles::Outcome::symbolicLink);
    EXPECT_EQ(modeOf(folder), 0755);
    EXPECT_EQ(modeOf(file), 0644);
    EXPECT_EQ(modeOf(at(u"nothing"_qs)), -1); // the link did not make its target
}

TEST_F(PrivateFilesTest, SomethingElseInThePlaceIsLeftAlone)
{
    const QString file = makeFile(u"file"_qs, 0644);
    EXPECT_EQ(PrivateFiles::folder(file), PrivateFiles::Outcome::notOurs);
    EXPECT_EQ(modeOf(file), 0644);

    const QString folder = makeFolder(u"folder"_qs, 0755);
    EXPECT_EQ(PrivateFiles::file(folder, true), PrivateFiles::Outcome::notOurs);
    EXPECT_EQ(modeOf(folder), 0755);

    // A FIFO would block an ordinary open for reading until a writer came.
    const QString fifo = at(u"fifo"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(PrivateFiles::file(fifo, false), PrivateFiles::Outcome::notOurs);
    EXPECT_EQ(modeOf(fifo) & 0777, 0644);
}

TEST_F(PrivateFilesTest, TheDatabaseAndItsJournalFilesAreTheOwnersAlone)
{
    const QString database = at(u"Tulvo.sqlite"_qs);
    {
        auto pool = TulvoDatabase::makePool(database);
        ASSERT_TRUE(pool) << pool.error().description().toStdString();
        ASSERT_TRUE((*pool)->write<bool>([](db::Connection& connection) -> db::Result<bool> {
            if (auto made = connection.execute("CREATE TABLE t (x)"); !made)
                return std::unexpected(made.error());
            if (auto put = connection.execute("INSERT INTO t VALUES (1)"); !put)
                return std::unexpected(put.error());
            return true;
        }));
        // Checked while the pool is open: SQLite removes its journal files when the last connection closes.
        for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs}) {
            SCOPED_TRACE(suffix.toStdString());
            EXPECT_EQ(modeOf(database + suffix), 0600);
        }
    }

    // Left open by an older version: narrowed the next time the database opens.
    for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs})
        if (modeOf(database + suffix) >= 0) ::chmod(QFile::encodeName(database + suffix).constData(), 0644);
    const QString unrelated = makeFile(u"notes.txt"_qs, 0644);
    auto again = TulvoDatabase::makePool(database);
    ASSERT_TRUE(again) << again.error().description().toStdString();
    for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs}) {
        SCOPED_TRACE(suffix.toStdString());
        EXPECT_EQ(modeOf(database + suffix), 0600);
    }
    EXPECT_EQ(modeOf(unrelated), 0644);
}

TEST_F(PrivateFilesTest, AttachmentsAndTheirFoldersAreTheOwnersAlone)
{
    auto store = AttachmentStore::open(at(u"support/attachments"_qs));
    ASSERT_TRUE(store) << store.error().description().toStdString();
    const QByteArray bytes(100, 'a');
    auto path = (*store)->put(bytes, AttachmentStore::hash(bytes));
    ASSERT_TRUE(path) << path.error().description().toStdString();
    EXPECT_EQ(modeOf(at(u"support/attachments"_qs)), 0700);
    EXPECT_EQ(modeOf(at(u"support/attachments/"_qs + path->first(2))), 0700);
    EXPECT_EQ(modeOf(at(u"support/attachments/"_qs + *path)), 0600);
}

} // namespace tulvo
