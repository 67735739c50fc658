#include "portability/ZipArchiveReader.h"
#include "portability/ZipArchiveWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace tulvo {
namespace zip_archive_reader_test {

class ZipArchiveReaderTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("a.zip")); }

    void write(const QString& name, const QByteArray& bytes)
    {
        const int fd =
            ::open(QFile::encodeName(path()).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        {
            auto zip = ZipArchiveWriter::open(fd);
            ASSERT_TRUE(zip.has_value());
            ASSERT_TRUE(zip->add(name, bytes).has_value());
            ASSERT_TRUE(zip->close().has_value());
        }
        ::close(fd);
    }

    // Rewrites the uncompressed size that the central directory declares for the (only) entry.
    void declareSize(quint32 size)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        ASSERT_GE(central, 0);
        qToLittleEndian<quint32>(size, bytes.data() + central + 24);
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir folder;
};

TEST_F(ZipArchiveReaderTest, ReadsEntriesByExactNameWithinTheirCap)
{
    const QByteArray bytes(100000, 'r');
    write(QStringLiteral("attachments/x.bin"), bytes);
    const auto archive = ZipArchiveReader::open(path());
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(archive->declaredSize(QStringLiteral("attachments/x.bin")), 100000u);
    const auto read = [&](const char* name) {
        auto result = archive->read(QString::fromUtf8(name), 100000);
        EXPECT_TRUE(result.has_value()) << name;
        return result.value_or(std::nullopt);
    };
    EXPECT_EQ(read("attachments/x.bin"), std::optional<QByteArray>(bytes));
    EXPECT_EQ(read("attachments/X.bin"), std::nullopt); // names are case-sensitive
    EXPECT_EQ(read("x.bin"), std::nullopt);
    const auto capped = archive->read(QStringLiteral("attachments/x.bin"), 99999);
    ASSERT_FALSE(capped.has_value());
    EXPECT_EQ(capped.error().kind, ZipArchiveReader::Error::Kind::tooLarge);
}

// An entry whose data inflates past the size its header declares is cut off there, not read whole;
// one that ends before it is damaged.
TEST_F(ZipArchiveReaderTest, AnEntryThatLiesAboutItsSizeIsRefused)
{
    write(QStringLiteral("e"), QByteArray(100000, 'z'));
    declareSize(1000);
    auto archive = ZipArchiveReader::open(path());
    ASSERT_TRUE(archive.has_value());
    const auto longer = archive->read(QStringLiteral("e"), 1 << 30);
    ASSERT_FALSE(longer.has_value());

    declareSize(200000);
    archive = ZipArchiveReader::open(path());
    ASSERT_TRUE(archive.has_value());
    const auto shorter = archive->read(QStringLiteral("e"), 1 << 30);
    ASSERT_FALSE(shorter.has_value());
    EXPECT_EQ(shorter.error().kind, ZipArchiveReader::Error::Kind::damaged);
}

TEST_F(ZipArchiveReaderTest, AFileThatIsNoZipArchiveDoesNotOpen)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip archive at all");
    file.close();
    EXPECT_FALSE(ZipArchiveReader::open(path()).has_value());
    EXPECT_FALSE(ZipArchiveReader::open(folder.filePath(QStringLiteral("missing.zip"))).has_value());
}

} // namespace zip_archive_reader_test
} // namespace tulvo
