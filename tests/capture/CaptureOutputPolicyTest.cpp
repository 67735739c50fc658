#include "capture/CaptureOutputPolicy.h"

#include "fakes/TemporaryHome.h"
#include "fakes/UmaskScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTimeZone>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <utility>

namespace tulvo::testing {

namespace capture_policy_test {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QDateTime kNineThirty(QDate(2024, 5, 1), QTime(9, 30, 12), Qt::LocalTime);

// Saves into the default save folder, as a sink does before the user's choice is handed over.
std::optional<QUrl> save(const QByteArray& png, const QDateTime& date,
                         const CaptureOutputPolicy::FileWrite& write = {})
{
    return CaptureOutputPolicy::writePNGToDisk(png, date, BuildTarget::tulvoDirect,
                                               CaptureSaveFolder::captures(), nullptr, write);
}

} // namespace capture_policy_test

TEST(CaptureOutputPolicy, ThresholdIsTwentyMebibytes)
{
    EXPECT_EQ(CaptureOutputPolicy::pngFileThreshold, 20 * 1024 * 1024);
}

TEST(CaptureOutputPolicy, ScreenshotNamesCarryTheProductAndTheLocalTimeToTheSecond)
{
    using capture_policy_test::kNineThirty;
    struct Case {
        QDateTime date;
        BuildTarget target;
        QString ext;
        QString expected;
    };
    const Case cases[] = {
        {kNineThirty, BuildTarget::tulvoDirect, u"png"_qs, u"Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs},
        {kNineThirty, BuildTarget::zembraAppStore, u"png"_qs,
         u"Zembra Screenshot 2024-05-01 at 09.30.12.png"_qs},
        {kNineThirty, BuildTarget::dravoDirect, u"gif"_qs, u"Dravo Screenshot 2024-05-01 at 09.30.12.gif"_qs},
        // 24-hour clock, fractions of a second dropped.
        {QDateTime(QDate(2023, 12, 31), QTime(23, 5, 9, 999), Qt::LocalTime), BuildTarget::tulvoDirect,
         u"png"_qs, u"Tulvo Screenshot 2023-12-31 at 23.05.09.png"_qs},
        // The same moment given in another time zone is named in local time.
        {kNineThirty.toTimeZone(QTimeZone(14 * 3600)), BuildTarget::tulvoDirect, u"png"_qs,
         u"Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(CaptureOutputPolicy::screenshotFilename(c.date, c.target, c.ext), c.expected);
    }
}

class CaptureOutputPolicyDiskTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    QString defaultFolder() const { return home.filePath(u"Pictures/Tulvo"_qs); }

    TemporaryHome home;
};

TEST(CaptureOutputPolicy, ATakenNameIsNumberedBeforeItsExtension)
{
    struct Case {
        QString name;
        int number;
        QString expected;
    };
    const Case cases[] = {
        {u"Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs, 1,
         u"Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs},
        {u"Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs, 2,
         u"Tulvo Screenshot 2024-05-01 at 09.30.12 (2).png"_qs},
        {u"Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs, 12,
         u"Tulvo Screenshot 2024-05-01 at 09.30.12 (12).png"_qs},
        {u"archive.tar.gz"_qs, 2, u"archive.tar (2).gz"_qs},
        {u"noextension"_qs, 3, u"noextension (3)"_qs},
        {u".hidden"_qs, 2, u".hidden (2)"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(CaptureOutputPolicy::numberedFilename(c.name, c.number), c.expected);
    }
}

TEST_F(CaptureOutputPolicyDiskTest, WritesIntoTheProductFolderOfPicturesAndNeverReplacesASameSecondShot)
{
    using capture_policy_test::kNineThirty;
    const auto first = capture_policy_test::save("first", kNineThirty);
    const QString expectedPath = defaultFolder() + u"/Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs;
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, QUrl::fromLocalFile(expectedPath));
    EXPECT_EQ(capture_policy_test::contents(expectedPath), QByteArray("first"));

    // The same second, twice more: each shot gets a name of its own, the first keeps its bytes, and
    // no temporary file stays behind.
    const auto second = capture_policy_test::save("second", kNineThirty.addMSecs(500));
    const auto third = capture_policy_test::save("third", kNineThirty.addMSecs(900));
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(second->fileName(), u"Tulvo Screenshot 2024-05-01 at 09.30.12 (2).png"_qs);
    EXPECT_EQ(third->fileName(), u"Tulvo Screenshot 2024-05-01 at 09.30.12 (3).png"_qs);
    EXPECT_EQ(capture_policy_test::contents(expectedPath), QByteArray("first"));
    EXPECT_EQ(capture_policy_test::contents(second->toLocalFile()), QByteArray("second"));
    EXPECT_EQ(capture_policy_test::contents(third->toLocalFile()), QByteArray("third"));
    EXPECT_EQ(QDir(defaultFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{u"Tulvo Screenshot 2024-05-01 at 09.30.12 (2).png"_qs,
                           u"Tulvo Screenshot 2024-05-01 at 09.30.12 (3).png"_qs,
                           u"Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs}));
}

TEST_F(CaptureOutputPolicyDiskTest, ASavedShotHasThePermissionsOfTheUsersOtherFiles)
{
    // The umask decides, as for every file the user makes; nothing is widened beyond it.
    const std::pair<mode_t, QFile::Permissions> cases[] = {
        {022, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther},
        {077, QFile::ReadOwner | QFile::WriteOwner},
    };
    int second = 0;
    for (const auto& [mask, expected] : cases) {
        SCOPED_TRACE(mask);
        const UmaskScope umask(mask);
        const auto file =
            capture_policy_test::save("png", capture_policy_test::kNineThirty.addSecs(++second));
        ASSERT_TRUE(file.has_value());
        const QFile::Permissions unixBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(QFile::permissions(file->toLocalFile()) & unixBits, expected);
    }
}

TEST_F(CaptureOutputPolicyDiskTest, FollowsTheDesktopsPicturesFolder)
{
    ASSERT_TRUE(home.dir().mkpath(u".config"_qs));
    QFile dirs(home.filePath(u".config/user-dirs.dirs"_qs));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();

    const auto file = capture_policy_test::save("png", capture_policy_test::kNineThirty);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->toLocalFile(),
              home.filePath(u"Bilder/Tulvo/Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs));
}

TEST_F(CaptureOutputPolicyDiskTest, GivesNothingWhenTheFolderCannotBeMade)
{
    // A regular file where the capture folder should be.
    ASSERT_TRUE(home.dir().mkpath(u"Pictures"_qs));
    QFile blocker(defaultFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(capture_policy_test::save("png", capture_policy_test::kNineThirty), std::nullopt);
}

TEST_F(CaptureOutputPolicyDiskTest, GivesNothingAndKeepsTheEarlierShotWhenTheFileCannotBeWritten)
{
    using capture_policy_test::kNineThirty;
    const auto earlier = capture_policy_test::save("earlier", kNineThirty);
    ASSERT_TRUE(earlier.has_value());
    const QStringList onlyTheEarlierShot{earlier->fileName()};

    // A failing device, or a full disk that takes only part of the bytes.
    const std::pair<const char*, CaptureOutputPolicy::FileWrite> failures[] = {
        {"nothing written", [](QIODevice&, const QByteArray&) -> qint64 { return -1; }},
        {"part written", [](QIODevice& file, const QByteArray& bytes) { return file.write(bytes.left(2)); }},
    };
    for (const auto& [what, failingWrite] : failures) {
        SCOPED_TRACE(what);
        EXPECT_EQ(capture_policy_test::save("later", kNineThirty, failingWrite), std::nullopt);
        EXPECT_EQ(capture_policy_test::contents(earlier->toLocalFile()), QByteArray("earlier"));
        EXPECT_EQ(QDir(defaultFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  onlyTheEarlierShot);
    }
}

TEST_F(CaptureOutputPolicyDiskTest, AFolderOrALinkWhereTheFileGoesIsLeftAloneAndTheNextNameTaken)
{
    const QString folder = defaultFolder() + u"/Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs;
    const QString link = defaultFolder() + u"/Tulvo Screenshot 2024-05-01 at 09.30.12 (2).png"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(home.filePath(u"nowhere"_qs), link));

    const auto file = capture_policy_test::save("png", capture_policy_test::kNineThirty);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->fileName(), u"Tulvo Screenshot 2024-05-01 at 09.30.12 (3).png"_qs);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"nowhere"_qs)));
}

TEST(CaptureOutputPolicyPictures, MakesTheProductsFolderInsidePictures)
{
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    const auto folder = CaptureOutputPolicy::picturesFolder(BuildTarget::dravoDirect);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->toLocalFile(), home.filePath(u"Pictures/Dravo"_qs));
    EXPECT_TRUE(QFileInfo(folder->toLocalFile()).isDir());

    // A file in the way: the file system's reason comes back.
    QFile blocker(home.filePath(u"Pictures/Zembra"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto blocked = CaptureOutputPolicy::picturesFolder(BuildTarget::zembraDirect);
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().path, home.filePath(u"Pictures/Zembra"_qs));
    EXPECT_FALSE(blocked.error().reason.isEmpty());
}

} // namespace tulvo::testing
