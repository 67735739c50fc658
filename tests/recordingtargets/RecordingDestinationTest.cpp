#include "recordingtargets/RecordingDestination.h"

#include "fakes/SettingsRig.h"
#include "fakes/TemporaryHome.h"
#include "product/BuildTarget.h"
#include "recordingtypes/RecordingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::testing {

namespace recording_destination_test {

const QDateTime kMoment(QDate(2025, 3, 3), QTime(14, 5, 9), QTimeZone::utc());

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace recording_destination_test

using namespace recording_destination_test;

TEST(RecordingFileNameTest, NamesCarryProductKindAndMomentWithTheSameDigitsEverywhere)
{
    const QTimeZone utc = QTimeZone::utc();
    const QLocale previous;
    // A user locale with other digits and a 12-hour clock changes nothing.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(RecordingDestination::fileName(kMoment, u"mp4"_qs, utc, BuildTarget::tulvoDirect),
              u"Tulvo Recording 2025-03-03 at 14.05.09.mp4"_qs);
    QLocale::setDefault(previous);
    EXPECT_EQ(RecordingDestination::audioFileName(kMoment, u"m4a"_qs, utc, BuildTarget::tulvoDirect),
              u"Tulvo Audio 2025-03-03 at 14.05.09.m4a"_qs);
    EXPECT_EQ(RecordingDestination::fileName(kMoment, u"gif"_qs, utc, BuildTarget::zembraDirect),
              u"Zembra Recording 2025-03-03 at 14.05.09.gif"_qs);
    // The time zone decides the hour (and here the day).
    EXPECT_EQ(
        RecordingDestination::fileName(kMoment, u"mov"_qs, QTimeZone("Asia/Tokyo"), BuildTarget::tulvoDirect),
        u"Tulvo Recording 2025-03-03 at 23.05.09.mov"_qs);
    EXPECT_EQ(RecordingDestination::fileName(kMoment.addSecs(12 * 3600), u"mp4"_qs, QTimeZone("Asia/Tokyo"),
                                             BuildTarget::tulvoDirect),
              u"Tulvo Recording 2025-03-04 at 11.05.09.mp4"_qs);
    // The running product's name by default.
    EXPECT_EQ(RecordingDestination::fileName(kMoment, u"mp4"_qs, utc),
              BuildTarget::current().displayName() + u" Recording 2025-03-03 at 14.05.09.mp4"_qs);
}

TEST(RecordingFileNameTest, DurationsReadAsMinutesAndSeconds)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {0.49, "0:00"},
        {59.5, "1:00"},
        {61, "1:01"},
        {3725, "62:05"},
        {-3, "0:00"},
        {-0.5, "0:00"},
        {599.4, "9:59"},
        {36000, "600:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RecordingDestination::durationString(row.seconds).toStdString(), row.text) << row.seconds;
}

// A folder to deliver into.
class RecordingFreeFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    const QString name = u"Tulvo Recording 2025-03-03 at 14.05.09.mp4"_qs;
};

TEST_F(RecordingFreeFileTest, ANewFileTakesTheNameWhenItIsFree)
{
    const auto made = RecordingDestination::createFreeFile(folder.path(), name);
    ASSERT_TRUE(made) << made.error().description().toStdString();
    EXPECT_EQ(*made, path(name));
    const QFileInfo info(*made);
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
}

TEST_F(RecordingFreeFileTest, AnExistingFileIsNeverReplacedButNumberedPast)
{
    write(path(name), "earlier recording");
    write(path(u"Tulvo Recording 2025-03-03 at 14.05.09 2.mp4"_qs), "second earlier recording");

    const auto made = RecordingDestination::createFreeFile(folder.path(), name);
    ASSERT_TRUE(made) << made.error().description().toStdString();
    EXPECT_EQ(*made, path(u"Tulvo Recording 2025-03-03 at 14.05.09 3.mp4"_qs));
    EXPECT_EQ(contentsOf(path(name)), "earlier recording");
    EXPECT_EQ(contentsOf(path(u"Tulvo Recording 2025-03-03 at 14.05.09 2.mp4"_qs)),
              "second earlier recording");

    // The next recording of the same second goes past the one just made.
    const auto next = RecordingDestination::createFreeFile(folder.path(), name);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, path(u"Tulvo Recording 2025-03-03 at 14.05.09 4.mp4"_qs));
}

TEST_F(RecordingFreeFileTest, LinksAndFoldersOfTheSameNameAreLeftAlone)
{
    // A link to a file elsewhere is not written through, and a dangling one not followed.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"target"_qs);
    write(target, "someone else's file");
    ASSERT_TRUE(QFile::link(target, path(name)));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"missing"_qs),
                            path(u"Tulvo Recording 2025-03-03 at 14.05.09 2.mp4"_qs)));
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"Tulvo Recording 2025-03-03 at 14.05.09 3.mp4"_qs));

    const auto made = RecordingDestination::createFreeFile(folder.path(), name);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, path(u"Tulvo Recording 2025-03-03 at 14.05.09 4.mp4"_qs));
    EXPECT_EQ(contentsOf(target), "someone else's file");
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(u"missing"_qs)));
}

TEST_F(RecordingFreeFileTest, BadNamesAndRefusingFoldersAreErrorsThatLeaveNothing)
{
    for (const QString& bad : {u""_qs, u"."_qs, u".."_qs, u"../escape.mp4"_qs, u"sub/name.mp4"_qs}) {
        const auto made = RecordingDestination::createFreeFile(folder.path(), bad);
        ASSERT_FALSE(made) << bad.toStdString();
        EXPECT_EQ(made.error().kind, RecordingError::Kind::writerFailed);
    }
    EXPECT_TRUE(
        QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));

    const auto missing = RecordingDestination::createFreeFile(path(u"no such folder"_qs), name);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description(), QString::fromLocal8Bit(std::strerror(ENOENT)));

    if (::geteuid() != 0) { // the superuser writes into read-only folders
        const QString readOnly = path(u"read-only"_qs);
        ASSERT_TRUE(QDir().mkdir(readOnly));
        ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0500), 0);
        const auto refused = RecordingDestination::createFreeFile(readOnly, name);
        ::chmod(QFile::encodeName(readOnly).constData(), 0700);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().description(), QString::fromLocal8Bit(std::strerror(EACCES)));
    }
}

TEST_F(RecordingFreeFileTest, WhenEveryNumberIsTakenItGivesUp)
{
    for (int number = 1; number <= RecordingDestination::kMaxNumberedNames; ++number)
        write(path(numberedFileName(name, number)), QByteArray::number(number));
    const auto made = RecordingDestination::createFreeFile(folder.path(), name);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, RecordingError::Kind::writerFailed);
    EXPECT_EQ(contentsOf(path(name)), "1");
}

// The save folder is the one screenshots use: the same keys and the same default.
class RecordingSaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    std::optional<UserDefaults::Value> stored(const char* key) const
    {
        return settings.reread().objectForKey(QString::fromLatin1(key));
    }

    TemporaryHome home;
    settings_testing::SettingsRig settings{home.filePath(u".config/Tulvo/settings.json"_qs)};
    RecordingDestination destination{CaptureSaveFolder::captures()};
};

TEST_F(RecordingSaveFolderTest, WithNothingChosenRecordingsGoToThePicturesFolder)
{
    const QString pictures = home.filePath(u"Pictures/Tulvo"_qs);
    EXPECT_FALSE(destination.hasCustomSaveFolder(*settings.service));
    EXPECT_EQ(destination.configuredSaveFolder(*settings.service).toLocalFile(), pictures);
    EXPECT_EQ(destination.defaultMoviesFolder().toLocalFile(), pictures);
    EXPECT_FALSE(QFileInfo::exists(pictures)); // none of these creates it

    const auto created = destination.defaultFolder();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->toLocalFile(), pictures);
    EXPECT_TRUE(QFileInfo(pictures).isDir());
}

TEST_F(RecordingSaveFolderTest, ALegacyPathBecomesTheChosenFolderOnFirstUse)
{
    ASSERT_TRUE(home.dir().mkpath(u"Movies/Takes"_qs));
    settings.defaults->setString(QString::fromLatin1(RecordingDestination::kSaveFolderKey),
                                 u"~/Movies/Takes"_qs);
    settings.reopen();

    EXPECT_EQ(destination.configuredSaveFolder(*settings.service).toLocalFile(),
              home.filePath(u"Movies/Takes"_qs));
    EXPECT_TRUE(destination.hasCustomSaveFolder(*settings.service));
    EXPECT_FALSE(stored(RecordingDestination::kSaveFolderKey));
    EXPECT_TRUE(stored(RecordingDestination::kSaveFolderBookmarkKey));

    // A recording delivered now lands there.
    const auto delivered = destination.withSaveFolder(*settings.service, [&](const QUrl& folder) {
        return RecordingDestination::createFreeFile(folder.toLocalFile(), u"take.mp4"_qs);
    });
    ASSERT_TRUE(delivered && *delivered);
    EXPECT_EQ(**delivered, home.filePath(u"Movies/Takes/take.mp4"_qs));
}

TEST_F(RecordingSaveFolderTest, AChoiceCanBeMadeAndForgotten)
{
    ASSERT_TRUE(home.dir().mkpath(u"Screencasts"_qs));
    const QUrl chosen = QUrl::fromLocalFile(home.filePath(u"Screencasts"_qs));
    ASSERT_TRUE(destination.setSaveFolder(chosen, *settings.service));
    EXPECT_EQ(destination.configuredSaveFolder(*settings.service), chosen);
    EXPECT_TRUE(destination.hasCustomSaveFolder(*settings.service));

    destination.resetSaveFolder(*settings.service);
    EXPECT_FALSE(destination.hasCustomSaveFolder(*settings.service));
    EXPECT_FALSE(stored(RecordingDestination::kSaveFolderBookmarkKey));
    EXPECT_FALSE(stored(RecordingDestination::kSaveFolderKey));
    EXPECT_EQ(destination.configuredSaveFolder(*settings.service).toLocalFile(),
              home.filePath(u"Pictures/Tulvo"_qs));
}

} // namespace tulvo::testing
