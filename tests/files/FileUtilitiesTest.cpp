#include "core/ByteCount.h"
#include "fakes/FakeFileWorkspace.h"
#include "fakes/ShippedLocalization.h"
#include "files/FileMetadata.h"
#include "files/FinderReveal.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace tulvo::testing {

namespace file_utilities_test {

QString dateText(const QDateTime& when)
{
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + u", "_qs +
           locale.toString(when.time(), QLocale::ShortFormat);
}

void touch(const QString& path, const QByteArray& bytes, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace file_utilities_test

TEST(FileMetadata, DescribesFilesAndFolders)
{
    const SecurityScopedFileAccess access;
    QTemporaryDir dir;
    const QDateTime when(QDate(2024, 3, 5), QTime(16, 7));
    const QString sep = QString::fromUtf16(FileMetadata::separator);
    ASSERT_EQ(sep, u" \u00B7 "_qs);

    file_utilities_test::touch(dir.filePath(u"notes"_qs), QByteArray(1234, 'x'), when);
    file_utilities_test::touch(dir.filePath(u"report.pdf"_qs), QByteArray(10, 'x'), when);
    file_utilities_test::touch(dir.filePath(u".hidden"_qs), QByteArray(), when);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Tool.app"_qs));
    {
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(when.toSecsSinceEpoch()), 0}};
        ASSERT_EQ(
            ::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(u"Tool.app"_qs)).constData(), times, 0), 0);
    }
    const QString date = file_utilities_test::dateText(when);
    const auto texts = shippedLocalization();

    EXPECT_EQ(FileMetadata::describe(access, dir.filePath(u"notes"_qs), *texts),
              ByteCount::format(1234) + sep + date);
    EXPECT_EQ(FileMetadata::describe(access, dir.filePath(u"report.pdf"_qs), *texts),
              ByteCount::format(10) + sep + u"PDF"_qs + sep + date);
    EXPECT_EQ(FileMetadata::describe(access, dir.filePath(u".hidden"_qs), *texts),
              ByteCount::format(0) + sep + date);
    EXPECT_EQ(FileMetadata::describe(access, dir.filePath(u"Tool.app"_qs), *texts),
              texts->text(u"files.folder"_qs) + sep + u"APP"_qs + sep + date);
    EXPECT_EQ(texts->text(u"files.folder"_qs), u"Folder"_qs);

    EXPECT_FALSE(FileMetadata::describe(access, dir.filePath(u"missing.txt"_qs), *texts).has_value());
    EXPECT_FALSE(FileMetadata::describe(access, QString(), *texts).has_value());
}

TEST(FinderReveal, OpensOnlyLocalFiles)
{
    const SecurityScopedFileAccess access;
    FakeFileWorkspace workspace;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.txt"_qs);

    EXPECT_TRUE(FinderReveal::open(access, file, workspace));
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(workspace.opened.front(), QUrl::fromLocalFile(file));

    // Nothing that is not a local file with an absolute path reaches the desktop.
    for (const QString& refused : {u"relative/a.txt"_qs, u""_qs, u"https://example.com/"_qs}) {
        EXPECT_FALSE(FinderReveal::open(access, refused, workspace)) << refused.toStdString();
    }
    for (const QUrl& refused : {QUrl(u"https://example.com/x"_qs), QUrl(u"mailto:a@example.com"_qs),
                                QUrl(u"javascript:alert(1)"_qs), QUrl(u"smb://server/share/file"_qs),
                                QUrl(u"file:relative"_qs), QUrl()}) {
        EXPECT_FALSE(FinderReveal::openURL(refused, workspace)) << refused.toString().toStdString();
    }
    EXPECT_EQ(workspace.opened.size(), 1u);

    EXPECT_TRUE(FinderReveal::openURL(QUrl::fromLocalFile(file), workspace));
    EXPECT_EQ(workspace.opened.size(), 2u);
}

TEST(FinderReveal, SelectsInTheFileManagerOrOpensTheFolders)
{
    const SecurityScopedFileAccess access;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_qs));
    const QString a = dir.filePath(u"a.txt"_qs);
    const QString b = dir.filePath(u"sub/b.txt"_qs);
    const QString c = dir.filePath(u"c.txt"_qs);

    {
        FakeFileWorkspace workspace;
        FinderReveal::select(access, std::vector<QString>{}, workspace);
        EXPECT_TRUE(workspace.shown.empty());
        EXPECT_TRUE(workspace.opened.empty());
    }
    {
        FakeFileWorkspace workspace;
        FinderReveal::select(access, std::vector<QString>{a, b, c}, workspace);
        ASSERT_EQ(workspace.shown.size(), 1u);
        EXPECT_EQ(workspace.shown.front(), (std::vector<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b),
                                                              QUrl::fromLocalFile(c)}));
        EXPECT_TRUE(workspace.opened.empty());
    }
    {
        // No file manager answers: each enclosing folder opens once, in order.
        FakeFileWorkspace workspace;
        workspace.fileManagerAnswers = false;
        FinderReveal::select(access, std::vector<QString>{a, b, c}, workspace);
        EXPECT_EQ(workspace.shown.size(), 1u);
        EXPECT_EQ(workspace.opened, (std::vector<QUrl>{QUrl::fromLocalFile(QDir(dir.path()).absolutePath()),
                                                       QUrl::fromLocalFile(dir.filePath(u"sub"_qs))}));
    }
    {
        FakeFileWorkspace workspace;
        workspace.fileManagerAnswers = false;
        FinderReveal::select(access, b, workspace);
        EXPECT_EQ(workspace.opened, (std::vector<QUrl>{QUrl::fromLocalFile(dir.filePath(u"sub"_qs))}));
    }
    {
        // One unusable path refuses the whole request.
        FakeFileWorkspace workspace;
        FinderReveal::select(access, std::vector<QString>{a, u"relative.txt"_qs}, workspace);
        EXPECT_TRUE(workspace.shown.empty());
        EXPECT_TRUE(workspace.opened.empty());
    }
}

TEST(FinderReveal, EnclosingFoldersOpenOutsideTheSandboxedChannel)
{
    for (const BuildTarget& target : BuildTarget::all()) {
        EXPECT_EQ(FinderReveal::canOpenAncestors(target), target.channel == BuildChannel::direct)
            << target.name().toStdString();
    }
    EXPECT_EQ(FinderReveal::canOpenAncestors(), BuildTarget::current().channel != BuildChannel::appStore);
}

} // namespace tulvo::testing
