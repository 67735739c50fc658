#include "capture/CaptureOutputPolicy.h"

#include "fakes/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTimeZone>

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

TEST_F(CaptureOutputPolicyDiskTest, WritesIntoTheProductFolderOfPicturesAndReplacesASameSecondShot)
{
    using capture_policy_test::kNineThirty;
    const auto first = CaptureOutputPolicy::writePNGToDisk("first", kNineThirty, BuildTarget::tulvoDirect);
    const QString expectedPath = defaultFolder() + u"/Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs;
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, QUrl::fromLocalFile(expectedPath));
    EXPECT_EQ(capture_policy_test::contents(expectedPath), QByteArray("first"));

    // The same second: the second shot replaces the first, and no temporary file stays behind.
    const auto second =
        CaptureOutputPolicy::writePNGToDisk("second", kNineThirty.addMSecs(500), BuildTarget::tulvoDirect);
    ASSERT_EQ(second, first);
    EXPECT_EQ(capture_policy_test::contents(expectedPath), QByteArray("second"));
    EXPECT_EQ(QDir(defaultFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{u"Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs});
}

TEST_F(CaptureOutputPolicyDiskTest, FollowsTheDesktopsPicturesFolder)
{
    ASSERT_TRUE(home.dir().mkpath(u".config"_qs));
    QFile dirs(home.filePath(u".config/user-dirs.dirs"_qs));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();

    const auto file = CaptureOutputPolicy::writePNGToDisk("png", capture_policy_test::kNineThirty,
                                                          BuildTarget::tulvoDirect);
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

    EXPECT_EQ(CaptureOutputPolicy::writePNGToDisk("png", capture_policy_test::kNineThirty,
                                                  BuildTarget::tulvoDirect),
              std::nullopt);
}

TEST_F(CaptureOutputPolicyDiskTest, GivesNothingAndKeepsTheEarlierShotWhenTheFileCannotBeWritten)
{
    using capture_policy_test::kNineThirty;
    const auto earlier =
        CaptureOutputPolicy::writePNGToDisk("earlier", kNineThirty, BuildTarget::tulvoDirect);
    ASSERT_TRUE(earlier.has_value());
    const QStringList onlyTheEarlierShot{earlier->fileName()};

    // A failing device, or a full disk that takes only part of the bytes.
    const std::pair<const char*, CaptureOutputPolicy::FileWrite> failures[] = {
        {"nothing written", [](QIODevice&, const QByteArray&) -> qint64 { return -1; }},
        {"part written", [](QIODevice& file, const QByteArray& bytes) { return file.write(bytes.left(2)); }},
    };
    for (const auto& [what, failingWrite] : failures) {
        SCOPED_TRACE(what);
        EXPECT_EQ(
            CaptureOutputPolicy::writePNGToDisk("later", kNineThirty, BuildTarget::tulvoDirect, failingWrite),
            std::nullopt);
        EXPECT_EQ(capture_policy_test::contents(earlier->toLocalFile()), QByteArray("earlier"));
        EXPECT_EQ(QDir(defaultFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  onlyTheEarlierShot);
    }
}

TEST_F(CaptureOutputPolicyDiskTest, GivesNothingWhenAFolderStandsWhereTheFileGoes)
{
    const QString path = defaultFolder() + u"/Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs;
    ASSERT_TRUE(QDir().mkpath(path));

    EXPECT_EQ(CaptureOutputPolicy::writePNGToDisk("png", capture_policy_test::kNineThirty,
                                                  BuildTarget::tulvoDirect),
              std::nullopt);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace tulvo::testing
