#include "core/RegularFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {
namespace regular_file_test {

// Runs `work` on another thread and fails (instead of hanging) when it does not finish in time.
template <typename Result> std::optional<Result> finishesPromptly(std::function<Result()> work)
{
    auto future = std::async(std::launch::async, std::move(work));
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "blocked";
        // The worker is stuck in a system call; leaving it would hang the test program at exit.
        std::quick_exit(1);
    }
    return future.get();
}

} // namespace regular_file_test

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }

    QString write(const QString& name, const QByteArray& contents)
    {
        const QString path = scratch.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(contents), contents.size());
        return path;
    }

    QString makeFifo(const QString& name)
    {
        const QString path = scratch.filePath(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }

    QTemporaryDir scratch;
};

TEST_F(RegularFileTest, ReadsWholeRegularFilesUpToTheCap)
{
    QByteArray large(1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype index = 0; index < large.size(); ++index) {
        large[index] = static_cast<char>((index * 131) % 251);
    }
    struct Case {
        const char* name;
        QByteArray contents;
        qint64 maxBytes;
        bool expected;
    };
    const Case cases[] = {
        {"fits", "hello", 100, true},
        {"exactly-the-cap", "hello", 5, true},
        {"one-over-the-cap", "hello", 4, false},
        {"empty", "", 0, true},
        {"negative-cap", "hello", -1, false},
        {"many-chunks", large, 2 * 1024 * 1024, true},
        {"many-chunks-over", large, large.size() - 1, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString path = write(QString::fromLatin1(testCase.name), testCase.contents);
        EXPECT_TRUE(RegularFile::isRegular(path));
        const std::optional<QByteArray> read = RegularFile::read(path, testCase.maxBytes);
        if (testCase.expected) {
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(*read, testCase.contents);
        } else {
            EXPECT_FALSE(read.has_value());
        }
    }
}

TEST_F(RegularFileTest, RefusesTheKernelsOwnFilesBehindAnyName)
{
    // These pass for regular files (stat says so), and the links carry names of ordinary media.
    const QString regular = write(QStringLiteral("real.mp4"), "ordinary contents");
    struct Case {
        const char* link;
        QString target;
        bool expected;
    };
    const Case cases[] = {
        {"environ.mp4", QStringLiteral("/proc/self/environ"), false},
        {"memory.mkv", QStringLiteral("/proc/self/mem"), false},
        {"status.mp4", QStringLiteral("/proc/self/status"), false},
        {"seqnum.mkv", QStringLiteral("/sys/kernel/uevent_seqnum"), false},
        {"real-link.mp4", regular, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.link);
        struct stat target {};
        ASSERT_EQ(::stat(QFile::encodeName(testCase.target).constData(), &target), 0) << "no such file here";
        ASSERT_TRUE(S_ISREG(target.st_mode));
        const QString link = scratch.filePath(QString::fromLatin1(testCase.link));
        ASSERT_TRUE(QFile::link(testCase.target, link));
        for (const QString& path : {link, testCase.target}) {
            EXPECT_EQ(RegularFile::isRegular(path), testCase.expected);
            EXPECT_EQ(RegularFile::open(path).has_value(), testCase.expected);
            const std::optional<QByteArray> read = RegularFile::read(path, 1024 * 1024);
            if (testCase.expected) {
                EXPECT_EQ(read, std::optional<QByteArray>("ordinary contents"));
            } else {
                EXPECT_FALSE(read.has_value());
            }
        }
    }
}

TEST_F(RegularFileTest, FollowsLinksToRegularFiles)
{
    const QString target = write(QStringLiteral("target"), "linked");
    const QString link = scratch.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(RegularFile::isRegular(link));
    EXPECT_EQ(RegularFile::read(link, 100), std::optional<QByteArray>("linked"));
}

TEST_F(RegularFileTest, RefusesEverythingButRegularFilesWithoutBlocking)
{
    const QString fifo = makeFifo(QStringLiteral("fifo"));
    const QString linkToFifo = scratch.filePath(QStringLiteral("link-to-fifo"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString directory = scratch.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(directory));

    const QString paths[] = {
        QString(),
        scratch.filePath(QStringLiteral("missing")),
        directory,
        fifo,
        linkToFifo,
        QStringLiteral("/dev/null"),
        QStringLiteral("/dev/zero"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(RegularFile::isRegular(path));
        const auto read = regular_file_test::finishesPromptly<std::optional<QByteArray>>(
            [&] { return RegularFile::read(path, 1024); });
        EXPECT_FALSE(read->has_value());
        const auto opened =
            regular_file_test::finishesPromptly<bool>([&] { return RegularFile::open(path).has_value(); });
        EXPECT_FALSE(*opened);
    }
}

TEST_F(RegularFileTest, DescriptorClosesOnceWhenItsLastOwnerGoes)
{
    const QString path = write(QStringLiteral("file"), "twelve bytes");
    int fd = -1;
    {
        std::optional<RegularFile::Descriptor> opened = RegularFile::open(path);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->size(), 12);
        fd = opened->fd();
        ASSERT_GE(fd, 0);
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);

        RegularFile::Descriptor moved = std::move(*opened);
        opened.reset();
        EXPECT_EQ(moved.fd(), fd);
        EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "closed by the moved-from descriptor";
        char first = 0;
        EXPECT_EQ(::read(moved.fd(), &first, 1), 1);
        EXPECT_EQ(first, 't');
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

} // namespace tulvo
