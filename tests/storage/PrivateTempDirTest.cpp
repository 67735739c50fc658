#include "storage/PrivateTempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace tulvo {
namespace {

mode_t privateFolderMode(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Points XDG_RUNTIME_DIR and XDG_CACHE_HOME into a scratch folder for one test and puts them back.
class PrivateTempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
            saved.push_back(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        }
        runtime = scratch.filePath(QStringLiteral("runtime"));
        cache = scratch.filePath(QStringLiteral("cache"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved) {
            if (value) {
                qputenv(name, *value);
            } else {
                qunsetenv(name);
            }
        }
    }

    QTemporaryDir scratch;
    QString runtime;
    QString cache;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
};

TEST_F(PrivateTempDirTest, MakesAPrivateFolderInTheRuntimeFolderAndRemovesItWithItsContents)
{
    QString path;
    {
        auto dir = PrivateTempDir::create(u"tulvo-thumbs-");
        ASSERT_TRUE(dir) << dir.error();
        path = dir->path();
        EXPECT_EQ(QFileInfo(path).absolutePath(), runtime);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"tulvo-thumbs-"));
        EXPECT_EQ(QFileInfo(path).fileName().size(), QStringLiteral("tulvo-thumbs-XXXXXX").size());
        EXPECT_EQ(privateFolderMode(path), 0700u);

        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/nested/deeper")));
        QFile file(path + QStringLiteral("/nested/deeper/file"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A link inside is removed, never followed.
        const QString outside = scratch.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/keep")));
        ASSERT_TRUE(QFile::link(outside, path + QStringLiteral("/link")));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(scratch.filePath(QStringLiteral("outside/keep"))).isDir());
}

TEST_F(PrivateTempDirTest, EveryFolderIsNew)
{
    auto first = PrivateTempDir::create(u"same-");
    auto second = PrivateTempDir::create(u"same-");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
}

TEST_F(PrivateTempDirTest, AnUnsafeRuntimeFolderIsPassedOverForTheCache)
{
    const QString openToOthers = scratch.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(openToOthers));
    ASSERT_EQ(::chmod(QFile::encodeName(openToOthers).constData(), 0777), 0);
    const QString linkToRuntime = scratch.filePath(QStringLiteral("runtime-link"));
    ASSERT_TRUE(QFile::link(runtime, linkToRuntime));

    const QByteArray candidates[] = {QByteArray(), "relative/runtime", QFile::encodeName(openToOthers),
                                     QFile::encodeName(linkToRuntime),
                                     QFile::encodeName(runtime + "/missing")};
    for (const QByteArray& candidate : candidates) {
        SCOPED_TRACE(candidate.toStdString());
        if (candidate.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", candidate);
        }
        auto dir = PrivateTempDir::create(u"fallback-");
        ASSERT_TRUE(dir) << dir.error();
        EXPECT_EQ(QFileInfo(dir->path()).absolutePath(), cache + QStringLiteral("/Tulvo"));
        EXPECT_EQ(privateFolderMode(dir->path()), 0700u);
        EXPECT_EQ(privateFolderMode(cache + QStringLiteral("/Tulvo")), 0700u);
    }
}

TEST_F(PrivateTempDirTest, ReleaseHandsTheFolderOver)
{
    auto dir = PrivateTempDir::create(u"handed-over-");
    ASSERT_TRUE(dir);
    const QString path = dir->release();
    EXPECT_TRUE(dir->path().isEmpty());
    dir->remove();
    {
        [[maybe_unused]] auto dropped = std::move(*dir);
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(PrivateTempDirTest, MovingPassesOwnershipOnce)
{
    auto made = PrivateTempDir::create(u"moved-");
    ASSERT_TRUE(made);
    const QString path = made->path();
    std::optional<PrivateTempDir> owner(std::move(*made));
    // The moved-from object owns nothing, so dropping it leaves the folder.
    made = std::unexpected(0);
    EXPECT_TRUE(QFileInfo(path).isDir());

    auto other = PrivateTempDir::create(u"other-");
    ASSERT_TRUE(other);
    const QString otherPath = other->path();
    // Assigning over an owner removes what it held before.
    *owner = std::move(*other);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(owner->path(), otherPath);
    owner.reset();
    EXPECT_FALSE(QFileInfo::exists(otherPath));
}

TEST_F(PrivateTempDirTest, APrefixCannotLeadElsewhere)
{
    for (QStringView prefix :
         {QStringView(u"../escape-"), QStringView(u"a/b"), QStringView(u".."), QStringView(u"/abs")}) {
        SCOPED_TRACE(prefix.toString().toStdString());
        const auto dir = PrivateTempDir::create(prefix);
        ASSERT_FALSE(dir);
        EXPECT_EQ(dir.error(), EINVAL);
    }
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("runtime")}));
}

} // namespace
} // namespace tulvo
