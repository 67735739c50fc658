#include "portability/ZipArchiveWriter.h"
#include "portability/ZipArchiveReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>

namespace tulvo {
namespace zip_archive_writer_test {

class ZipArchiveWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fd = ::open(QFile::encodeName(path()).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override
    {
        if (fd >= 0) ::close(fd);
    }

    QString path() const { return folder.filePath(QStringLiteral("a.zip")); }

    QTemporaryDir folder;
    int fd = -1;
};

// A failing entry says why, in the writer's own terms: what the provider reported, or that it ran
// out before the declared size. The entries written before it stay readable.
TEST_F(ZipArchiveWriterTest, AFailedEntryNamesItsCause)
{
    struct Case {
        const char* name;
        ZipArchiveWriter::Provider provider;
        ArchiveWriteError expected;
    };
    const std::vector<Case> cases{
        {"the provider cannot read",
         [](std::int64_t, std::int64_t) -> std::expected<QByteArray, ArchiveWriteError> {
             return std::unexpected(ArchiveWriteError::sourceUnreadable);
         },
         ArchiveWriteError::sourceUnreadable},
        {"the provider runs out",
         [](std::int64_t position, std::int64_t) -> std::expected<QByteArray, ArchiveWriteError> {
             return position == 0 ? QByteArray("half") : QByteArray();
         },
         ArchiveWriteError::entryEndedEarly},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::ftruncate(fd, 0), 0);
        ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
        auto zip = ZipArchiveWriter::open(fd);
        ASSERT_TRUE(zip.has_value()) << c.name;
        const auto added = zip->add(QStringLiteral("broken.bin"), 100, c.provider);
        ASSERT_FALSE(added.has_value()) << c.name;
        EXPECT_EQ(added.error(), c.expected) << c.name;
    }
}

TEST_F(ZipArchiveWriterTest, NothingIsAddedOrClosedTwiceAfterClosing)
{
    auto zip = ZipArchiveWriter::open(fd);
    ASSERT_TRUE(zip.has_value());
    ASSERT_TRUE(zip->add(QStringLiteral("kept.txt"), QByteArray("kept")).has_value());
    ASSERT_TRUE(zip->close().has_value());

    const auto late = zip->add(QStringLiteral("late.txt"), QByteArray("late"));
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error(), ArchiveWriteError::archiveClosed);
    const auto again = zip->close();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), ArchiveWriteError::archiveClosed);

    const auto archive = ZipArchiveReader::open(path());
    ASSERT_TRUE(archive.has_value());
    const auto kept = archive->read(QStringLiteral("kept.txt"), 100);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, std::optional<QByteArray>("kept"));
    const auto missing = archive->read(QStringLiteral("late.txt"), 100);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, std::nullopt);
}

} // namespace zip_archive_writer_test
} // namespace tulvo
