#include "StoreFixture.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/LogCapture.h"
#include "pasteboard/ClipIngestQueue.h"

#include <QDirIterator>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <sys/mount.h>

namespace tulvo::testing {

namespace ingest_full_disk_test {

constexpr qsizetype kKiB = 1024;

// Bytes no two calls share, so every clip has an attachment of its own.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

CapturedClip imageOf(const QByteArray& bytes, const QString& name)
{
    return ClipBuilder::data(UTI::png, bytes, ClipKind::image).preview(name).build();
}

// The attachment store on a disk with `free` bytes left: a larger attachment fails as the disk
// would, with "no space".
class SmallDisk final : public AttachmentStoring {
public:
    explicit SmallDisk(std::shared_ptr<AttachmentStoring> inner) : m_inner(std::move(inner)) {}

    std::atomic<qsizetype> free{0};

    StoreResult<QString> put(const QByteArray& bytes, const QString& hash) override
    {
        if (bytes.size() > free.load())
            return std::unexpected(StoreFailure::file(ENOSPC, QStringLiteral("cannot write %1").arg(hash)));
        return m_inner->put(bytes, hash);
    }
    StoreResult<QByteArray> read(const QString& path) override { return m_inner->read(path); }
    StoreResult<QByteArray> readPrefix(const QString& path, std::int64_t maxBytes) override
    {
        return m_inner->readPrefix(path, maxBytes);
    }
    StoreResult<QByteArray> readRange(const QString& path, std::int64_t offset,
                                      std::int64_t maxBytes) override
    {
        return m_inner->readRange(path, offset, maxBytes);
    }
    StoreResult<void> release(const QString& path) override { return m_inner->release(path); }
    StoreResult<std::int64_t> sweepOrphans(const QSet<QString>& keeping) override
    {
        return m_inner->sweepOrphans(keeping);
    }

private:
    std::shared_ptr<AttachmentStoring> m_inner;
};

} // namespace ingest_full_disk_test

// A real history whose attachments run out of space: one copy too big for what is left, small
// copies before the space comes back (the disk is full to the last byte) and after.
class IngestOnAFullDiskTest : public StoreFixture {
protected:
    void TearDown() override
    {
        queue.reset();
        StoreFixture::TearDown();
        if (mounted) ::umount2(QFile::encodeName(attachmentsPath()).constData(), MNT_DETACH);
    }

    void capture(const CapturedClip& clip)
    {
        queue->enqueue(clip, RetentionPolicy{}, [this](const ClipItem& item) {
            std::lock_guard lock(mutex);
            stored.push_back(item.preview.toStdString());
        });
        queue->waitUntilIdle();
    }

    void retry()
    {
        clock->advance(ClipIngestQueue::kRetryInterval);
        queue->waitUntilIdle();
    }

    std::vector<std::string> storedPreviews()
    {
        std::lock_guard lock(mutex);
        return stored;
    }

    // The files in the attachment folder that no stored clip names: half-written ones included.
    std::vector<QString> filesLeftBehind() const
    {
        std::vector<QString> files;
        QDirIterator it(attachmentsPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(attachmentsPath()).relativeFilePath(it.next());
            if (!AttachmentStore::isRelativePath(relative)) files.push_back(relative);
        }
        return files;
    }

    // Runs the copies: `fillDisk` leaves the disk (nearly) full, `freeSpace` gives space back.
    void runCopies(const std::function<void()>& fillDisk, const std::function<void()>& freeSpace,
                   std::shared_ptr<AttachmentStoring> attachmentStore)
    {
        using namespace ingest_full_disk_test;
        store = makeStore(std::move(attachmentStore));
        queue = std::make_unique<ClipIngestQueue>(std::shared_ptr<ClipStore>(store.get(), [](ClipStore*) {}),
                                                  clock, executor);
        const LogCapture log(QStringLiteral("tulvo.capture"));

        fillDisk();
        capture(imageOf(noise(2 * 1024 * kKiB), QStringLiteral("big")));
        capture(imageOf(noise(40 * kKiB), QStringLiteral("small before")));
        EXPECT_TRUE(storedPreviews().empty());

        freeSpace();
        retry();
        capture(imageOf(noise(40 * kKiB), QStringLiteral("small after")));

        EXPECT_EQ(storedPreviews(), (std::vector<std::string>{"small before", "small after"}));
        const auto count = store->count(std::nullopt);
        ASSERT_TRUE(count.has_value());
        EXPECT_EQ(*count, 2);
        // The failed writes left nothing behind that could stand in the way of the next ones.
        EXPECT_EQ(filesLeftBehind(), std::vector<QString>{});
        // The big copy is given up with its own line, and nothing else is.
        std::vector<QString> dropped;
        for (const QString& line : log.lines())
            if (line.startsWith(QStringLiteral("pending capture dropped:"))) dropped.push_back(line);
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_TRUE(dropped[0].contains(QStringLiteral(" bytes=%1 ").arg(2 * 1024 * kKiB)))
            << dropped[0].toStdString();
    }

    ThreadPoolExecutor executor{2, "test.full-disk"};
    std::mutex mutex;
    std::vector<std::string> stored;
    std::unique_ptr<ClipIngestQueue> queue;
    bool mounted = false;
};

TEST_F(IngestOnAFullDiskTest, OnAnAttachmentStoreThatRunsOutOfSpaceEverySmallCopyIsStored)
{
    auto disk = std::make_shared<ingest_full_disk_test::SmallDisk>(attachments);
    runCopies([&] { disk->free = 0; }, [&] { disk->free = 1024 * ingest_full_disk_test::kKiB; }, disk);
}

TEST_F(IngestOnAFullDiskTest, OnAFileSystemThatFillsUpEverySmallCopyIsStored)
{
    // A file system of 1 MiB of its own under the attachments; mounting one takes privileges.
    const QByteArray root = QFile::encodeName(attachmentsPath());
    if (::mount("tulvo-test", root.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0)
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    mounted = true;
    const QString filler = attachmentsPath() + QStringLiteral("/.filler");
    runCopies(
        [&] {
            // Fills the file system to the last block.
            QFile file(filler);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray block(64 * ingest_full_disk_test::kKiB, 'x');
            while (file.write(block) == block.size() && file.flush()) {
            }
            const QByteArray byte(1, 'x');
            while (file.write(byte) == 1 && file.flush()) {
            }
        },
        [&] { ASSERT_TRUE(QFile::remove(filler)); }, attachments);
}

} // namespace tulvo::testing
