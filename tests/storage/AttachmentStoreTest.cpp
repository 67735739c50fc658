#include "storage/AttachmentStore.h"

#include "fakes/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

namespace tulvo {
namespace {

class AttachmentStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        auto opened = AttachmentStore::open(rootPath());
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        store = *opened;
    }

    QString rootPath() const { return temp.filePath(QStringLiteral("support/attachments")); }
    QString onDisk(const QString& relative) const { return rootPath() + QLatin1Char('/') + relative; }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString putBytes(const QByteArray& bytes)
    {
        auto path = store->put(bytes, AttachmentStore::hash(bytes));
        EXPECT_TRUE(path) << (path ? "" : path.error().description().toStdString());
        return path.value_or(QString());
    }

    static int errorCode(const StoreFailure& failure)
    {
        const auto* lower = failure.lowerLayer();
        EXPECT_NE(lower, nullptr);
        EXPECT_EQ(lower ? lower->layer : StoreFailure::Layer::database, StoreFailure::Layer::file);
        return lower ? lower->code : 0;
    }

    QTemporaryDir temp;
    std::shared_ptr<AttachmentStore> store;
};

TEST_F(AttachmentStoreTest, HashIsLowerCaseHexSha256)
{
    EXPECT_EQ(AttachmentStore::hash(QByteArray()),
              u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(AttachmentStore::hash("abc"),
              u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(AttachmentStoreTest, OpenCreatesTheRootAndFailsWhereAFileIsInTheWay)
{
    EXPECT_TRUE(QFileInfo(rootPath()).isDir());

    const QString blocker = temp.filePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");
    const auto failed = AttachmentStore::open(blocker + QStringLiteral("/attachments"));
    ASSERT_FALSE(failed);
    EXPECT_NE(errorCode(failed.error()), 0);
}

TEST_F(AttachmentStoreTest, PutStoresTheBytesUnderTheirHashInItsBucket)
{
    const QByteArray payload("large payload bytes");
    const QString hash = AttachmentStore::hash(payload);
    const QString relative = putBytes(payload);
    EXPECT_EQ(relative, hash.first(2) + QLatin1Char('/') + hash);
    EXPECT_EQ(fileBytes(onDisk(relative)), payload);
    // Only the file itself: the temporary file it was written through is gone.
    EXPECT_EQ(QDir(onDisk(hash.first(2))).entryList(QDir::Files | QDir::Hidden), QStringList{hash});

    const auto back = store->read(relative);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, payload);
}

TEST_F(AttachmentStoreTest, AnExistingNameIsNeverRewritten)
{
    const QByteArray original("original");
    const QString hash = AttachmentStore::hash(original);
    const QString relative = putBytes(original);

    const auto again = store->put("different bytes under the same name", hash);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, relative);
    EXPECT_EQ(fileBytes(onDisk(relative)), original);
}

TEST_F(AttachmentStoreTest, HashesWithTheSamePrefixShareOneBucket)
{
    const QString first = QStringLiteral("ab") + QString(62, u'1');
    const QString second = QStringLiteral("ab") + QString(62, u'2');
    ASSERT_TRUE(store->put("one", first));
    ASSERT_TRUE(store->put("two", second));
    EXPECT_EQ(QDir(rootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ab")});
    EXPECT_EQ(QDir(onDisk(QStringLiteral("ab"))).entryList(QDir::Files, QDir::Name),
              (QStringList{first, second}));
}

TEST_F(AttachmentStoreTest, PutRefusesAnythingButAHashAndWritesNothing)
{
    const QString valid = AttachmentStore::hash("x");
    const QString bad[] = {
        QString(),
        valid.toUpper(),
        valid.first(63),
        valid + QLatin1Char('0'),
        QStringLiteral("../") + valid.first(61),
        QStringLiteral("/etc/passwd"),
        valid.first(63) + QLatin1Char('g'),
    };
    for (const QString& hash : bad) {
        SCOPED_TRACE(hash.toStdString());
        const auto result = store->put("payload", hash);
        ASSERT_FALSE(result);
        EXPECT_EQ(errorCode(result.error()), EINVAL);
    }
    EXPECT_TRUE(QDir(rootPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(AttachmentStoreTest, AFailedPutLeavesNothingAtTheFinalName)
{
    // A file where the bucket folder should be makes the write fail.
    const QString hash = QStringLiteral("cd") + QString(62, u'0');
    writeFile(onDisk(QStringLiteral("cd")), "in the way");
    const auto result = store->put("payload", hash);
    ASSERT_FALSE(result);
    EXPECT_NE(errorCode(result.error()), 0);
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("cd/") + hash)));
}

TEST_F(AttachmentStoreTest, ReadRangeClampsOffsetsAndCounts)
{
    const QString relative = putBytes("0123456789");
    struct Case {
        std::int64_t offset;
        std::int64_t maxBytes;
        QByteArray expected;
    };
    const Case cases[] = {
        {0, 4, "0123"}, {3, 4, "3456"}, {8, 100, "89"},
        {10, 5, ""},    {11, 5, ""},    {-5, 3, "012"},
        {2, 0, ""},     {2, -1, ""},    {0, std::numeric_limits<std::int64_t>::max(), "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " max " << c.maxBytes);
        const auto bytes = store->readRange(relative, c.offset, c.maxBytes);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, c.expected);
    }
    const auto prefix = store->readPrefix(relative, 1000);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(*prefix, "0123456789");
}

TEST_F(AttachmentStoreTest, AMissingFileIsReportedWithItsPath)
{
    const QString relative = AttachmentStore::hash("never stored").first(2) + QLatin1Char('/') +
                             AttachmentStore::hash("never stored");
    const StoreResult<QByteArray> results[] = {store->read(relative), store->readPrefix(relative, 0),
                                               store->readRange(relative, 5, 10)};
    for (const auto& result : results) {
        ASSERT_FALSE(result);
        EXPECT_EQ(errorCode(result.error()), ENOENT);
        EXPECT_TRUE(result.error().lowerLayer()->message.contains(relative));
    }
}

TEST_F(AttachmentStoreTest, PathsOfAnyOtherFormAreRefusedBeforeTouchingFiles)
{
    // Things a damaged or hostile database row could hold; each names a real file.
    const QString outside = temp.filePath(QStringLiteral("support/precious"));
    writeFile(outside, "keep me");
    const QString hash = AttachmentStore::hash("x");
    writeFile(onDisk(QStringLiteral("ab/not-a-hash")), "stray");
    writeFile(onDisk(hash.first(2) + QLatin1Char('/') + hash.toUpper()), "upper");
    writeFile(onDisk(QStringLiteral("zz/") + hash), "wrong bucket");

    const QString bad[] = {
        QStringLiteral("../precious"),
        outside,
        QStringLiteral("ab/not-a-hash"),
        hash.first(2) + QLatin1Char('/') + hash.toUpper(),
        QStringLiteral("zz/") + hash,
        hash.first(2) + QStringLiteral("/../") + hash.first(59),
        QStringLiteral("/") + hash.first(2) + QLatin1Char('/') + hash.first(63),
        hash,
        QString(),
    };
    for (const QString& path : bad) {
        SCOPED_TRACE(path.toStdString());
        const auto released = store->release(path);
        ASSERT_FALSE(released);
        EXPECT_EQ(errorCode(released.error()), EINVAL);
        const auto read = store->read(path);
        ASSERT_FALSE(read);
        EXPECT_EQ(errorCode(read.error()), EINVAL);
        const auto range = store->readRange(path, 0, 10);
        ASSERT_FALSE(range);
        EXPECT_EQ(errorCode(range.error()), EINVAL);
    }
    EXPECT_EQ(fileBytes(outside), "keep me");
    EXPECT_EQ(fileBytes(onDisk(QStringLiteral("ab/not-a-hash"))), "stray");
    EXPECT_EQ(fileBytes(onDisk(hash.first(2) + QLatin1Char('/') + hash.toUpper())), "upper");
    EXPECT_EQ(fileBytes(onDisk(QStringLiteral("zz/") + hash)), "wrong bucket");
}

TEST_F(AttachmentStoreTest, ReleaseRemovesTheFileKeepsTheBucketAndIgnoresMissingFiles)
{
    const QString relative = putBytes("short-lived");
    ASSERT_TRUE(store->release(relative));
    EXPECT_FALSE(QFileInfo::exists(onDisk(relative)));
    EXPECT_TRUE(QFileInfo(onDisk(relative.first(2))).isDir());
    EXPECT_TRUE(store->release(relative));
}

TEST_F(AttachmentStoreTest, SweepRemovesEveryUnkeptVisibleRegularFile)
{
    const QString kept = putBytes("kept");
    const QString orphan = putBytes("orphan");
    writeFile(onDisk(QStringLiteral("stray-at-root")), "x");
    writeFile(onDisk(QStringLiteral("a/b/c/deep")), "x");
    writeFile(onDisk(QStringLiteral(".hidden-file")), "x");
    writeFile(onDisk(QStringLiteral(".hidden-folder/inside")), "x");
    writeFile(onDisk(kept.first(2) + QStringLiteral("/.partial")), "x");
    const QString linkTarget = temp.filePath(QStringLiteral("outside-target"));
    writeFile(linkTarget, "target");
    ASSERT_TRUE(QFile::link(linkTarget, onDisk(QStringLiteral("link"))));

    const auto removed = store->sweepOrphans({kept});
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, 3);
    EXPECT_TRUE(QFileInfo::exists(onDisk(kept)));
    EXPECT_FALSE(QFileInfo::exists(onDisk(orphan)));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("stray-at-root"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("a/b/c/deep"))));
    // Folders, hidden items and links (and what they point to) stay.
    EXPECT_TRUE(QFileInfo(onDisk(QStringLiteral("a/b/c"))).isDir());
    EXPECT_TRUE(QFileInfo(onDisk(orphan.first(2))).isDir());
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral(".hidden-file"))));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral(".hidden-folder/inside"))));
    EXPECT_TRUE(QFileInfo::exists(onDisk(kept.first(2) + QStringLiteral("/.partial"))));
    EXPECT_TRUE(QFileInfo(onDisk(QStringLiteral("link"))).isSymLink());
    EXPECT_EQ(fileBytes(linkTarget), "target");

    const auto again = store->sweepOrphans({kept});
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 0);
}

TEST_F(AttachmentStoreTest, SweepComparesKeptPathsExactly)
{
    const QString relative = putBytes("needs an exact match");
    const auto removed = store->sweepOrphans(
        {relative.toUpper(), QLatin1Char('/') + relative, QStringLiteral("./") + relative});
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, 1);
    EXPECT_FALSE(QFileInfo::exists(onDisk(relative)));
}

} // namespace
} // namespace tulvo
