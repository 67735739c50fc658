#include "capture/CaptureSaveFolder.h"

#include "capture/CaptureFileSettings.h"
#include "capture/CaptureOutputPolicy.h"
#include "diagnostics/TulvoLog.h"
#include "fakes/FakeBookmarkPlatform.h"
#include "fakes/SettingsRig.h"
#include "fakes/TemporaryHome.h"
#include "storage/FileBookmarkStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <mutex>

namespace tulvo::testing {

namespace capture_save_folder_test {

const QString kBookmarkKey = u"capture.saveFolderBookmark"_qs;
const QString kLegacyKey = u"capture.saveFolder"_qs;

} // namespace capture_save_folder_test

// A fresh home with its Pictures folder, user defaults in it, the program's real bookmarks, and the
// system log lines collected.
class CaptureSaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        TulvoLog::setSink([this](const QString& line) {
            const std::lock_guard guard(m_logLock);
            m_log.push_back(line);
        });
    }
    void TearDown() override { TulvoLog::setSink({}); }

    std::vector<QString> logLines() const
    {
        const std::lock_guard guard(m_logLock);
        return m_log;
    }

    QString defaultFolder() const { return home.filePath(u"Pictures/Tulvo"_qs); }
    QString makeFolder(const QString& name) const
    {
        EXPECT_TRUE(home.dir().mkpath(name));
        return home.filePath(name);
    }
    QByteArray bookmarkOf(const QString& path) const
    {
        return LinuxFileBookmarks().makeBookmark(QUrl::fromLocalFile(path)).value_or(QByteArray());
    }
    std::optional<QString> resolvedPath(const QByteArray& data) const
    {
        const auto resolved = LinuxFileBookmarks().resolve(data);
        if (!resolved || resolved->isStale) return std::nullopt;
        return resolved->url.toLocalFile();
    }
    // The folder a save lands in now.
    QString savedInto()
    {
        // As the capture sink does: the choice read and a renewal kept on the main thread, the file
        // written with the bookmark read.
        folder.migrateLegacyPathIfNeeded(*settings.service);
        const std::optional<QByteArray> bookmark =
            settings.service->current<CaptureFileSettings>().saveFolderBookmark;
        std::optional<QByteArray> renewed;
        const auto file =
            CaptureOutputPolicy::writePNGToDisk("png", QDateTime(QDate(2024, 5, 1), QTime(9, 30, ++m_second)),
                                                BuildTarget::tulvoDirect, folder, bookmark, {}, &renewed);
        if (renewed) CaptureSaveFolder::keepRenewed(*bookmark, *renewed, *settings.service);
        return file ? QFileInfo(file->toLocalFile()).path() : QString();
    }

    TemporaryHome home;
    settings_testing::SettingsRig settings{home.filePath(u".config/Tulvo/settings.json"_qs)};
    UserDefaults& defaults = *settings.defaults;
    CaptureSaveFolder folder = CaptureSaveFolder::captures();

private:
    mutable std::mutex m_logLock;
    std::vector<QString> m_log;
    int m_second = 0;
};

TEST_F(CaptureSaveFolderTest, TheOneInUseHasTheStoredKeysAndThePicturesDefault)
{
    // The choice is bookmark data under its key; forgetting it removes the legacy path too.
    const QString chosen = makeFolder(u"Chosen"_qs);
    ASSERT_TRUE(folder.setFolder(QUrl::fromLocalFile(chosen), *settings.service));
    EXPECT_EQ(
        resolvedPath(defaults.dataForKey(capture_save_folder_test::kBookmarkKey).value_or(QByteArray())),
        chosen);
    defaults.setString(capture_save_folder_test::kLegacyKey, chosen);
    settings.reopen();
    folder.reset(*settings.service);
    EXPECT_FALSE(defaults.persistentObjectForKey(capture_save_folder_test::kBookmarkKey));
    EXPECT_FALSE(defaults.persistentObjectForKey(capture_save_folder_test::kLegacyKey));
    // Named without being made.
    EXPECT_EQ(folder.defaultURL(), QUrl::fromLocalFile(defaultFolder()));
    EXPECT_EQ(folder.configuredURL(*settings.service), QUrl::fromLocalFile(defaultFolder()));
    EXPECT_FALSE(folder.hasCustomFolder(*settings.service));
    EXPECT_FALSE(QFileInfo::exists(defaultFolder()));
}

TEST_F(CaptureSaveFolderTest, ALegacyPathBecomesABookmarkOnTheFirstRead)
{
    using capture_save_folder_test::kBookmarkKey;
    using capture_save_folder_test::kLegacyKey;
    const QString shots = makeFolder(u"Shots"_qs);
    const QString other = makeFolder(u"Other"_qs);
    struct Case {
        const char* what;
        std::optional<QString> legacy;
        std::optional<QByteArray> bookmark;
        // After the read:
        std::optional<QString> resolvesTo;
        std::optional<QString> legacyLeft;
        std::vector<QString> log;
    };
    const Case cases[] = {
        {"a path under the home folder", u"~/Shots"_qs, std::nullopt, shots, std::nullopt, {}},
        {"an absolute path", shots, std::nullopt, shots, std::nullopt, {}},
        {"a bookmark already there wins", u"~/Shots"_qs, bookmarkOf(other), other, std::nullopt, {}},
        {"an empty path stays as it is", u""_qs, std::nullopt, std::nullopt, u""_qs, {}},
        {"a folder that is gone is dropped with a line",
         u"~/Gone"_qs,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {u"[Tulvo] could not migrate capture.saveFolderBookmark folder "_qs + home.filePath(u"Gone"_qs) +
          u" to a bookmark"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.reset(*settings.service);
        if (c.legacy) defaults.setString(kLegacyKey, *c.legacy);
        if (c.bookmark) defaults.setData(kBookmarkKey, *c.bookmark);
        // As an older version left the file.
        settings.reopen();
        const std::size_t linesBefore = logLines().size();

        EXPECT_EQ(folder.hasCustomFolder(*settings.service), c.resolvesTo.has_value());
        const std::optional<QByteArray> stored = defaults.dataForKey(kBookmarkKey);
        EXPECT_EQ(stored ? resolvedPath(*stored) : std::nullopt, c.resolvesTo);
        EXPECT_EQ(defaults.stringForKey(kLegacyKey), c.legacyLeft);
        const std::vector<QString> lines = logLines();
        EXPECT_EQ(std::vector<QString>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()),
                  c.log);
    }
}

TEST_F(CaptureSaveFolderTest, OpeningFallsBackToTheDefaultWhenTheChoiceCannotBeUsed)
{
    using capture_save_folder_test::kBookmarkKey;
    // Chosen, then deleted: the bookmark no longer resolves; quietly the default, the choice kept.
    const QString deleted = makeFolder(u"Deleted"_qs);
    ASSERT_TRUE(folder.setFolder(QUrl::fromLocalFile(deleted), *settings.service));
    const QByteArray deletedBookmark = *defaults.dataForKey(kBookmarkKey);
    ASSERT_TRUE(QDir(deleted).removeRecursively());
    EXPECT_EQ(savedInto(), defaultFolder());
    EXPECT_EQ(defaults.dataForKey(kBookmarkKey), deletedBookmark);
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(folder.configuredURL(*settings.service), QUrl::fromLocalFile(defaultFolder()));

    // Chosen, then replaced by a regular file: one line, the default, the choice kept for next time.
    const QString replaced = makeFolder(u"Replaced"_qs);
    ASSERT_TRUE(folder.setFolder(QUrl::fromLocalFile(replaced), *settings.service));
    const QByteArray replacedBookmark = *defaults.dataForKey(kBookmarkKey);
    ASSERT_TRUE(QDir(replaced).removeRecursively());
    QFile blocker(replaced);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(savedInto(), defaultFolder());
    EXPECT_EQ(defaults.dataForKey(kBookmarkKey), replacedBookmark);
    const std::vector<QString> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith(u"[Tulvo] configured folder unusable ("_qs + replaced + u"): "_qs))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(u"; falling back to the default"_qs)) << lines[0].toStdString();
}

TEST_F(CaptureSaveFolderTest, AChosenFolderIsUsedAndAStaleBookmarkRenewed)
{
    using capture_save_folder_test::kBookmarkKey;
    const QString chosen = makeFolder(u"Chosen"_qs);
    ASSERT_TRUE(folder.setFolder(QUrl::fromLocalFile(chosen), *settings.service));
    EXPECT_TRUE(folder.hasCustomFolder(*settings.service));
    EXPECT_EQ(folder.configuredURL(*settings.service), QUrl::fromLocalFile(chosen));
    EXPECT_EQ(savedInto(), chosen);

    // Another folder put in its place: the bookmark is stale but resolves; the save goes there and
    // fresh data replaces the stored one.
    const QString replacement = makeFolder(u"Replacement"_qs);
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    ASSERT_TRUE(QDir().rename(replacement, chosen));
    const QByteArray staleData = *defaults.dataForKey(kBookmarkKey);
    ASSERT_EQ(resolvedPath(staleData), std::nullopt);
    EXPECT_EQ(savedInto(), chosen);
    EXPECT_EQ(resolvedPath(*defaults.dataForKey(kBookmarkKey)), chosen);
    EXPECT_TRUE(logLines().empty());

    // Back to the default.
    folder.reset(*settings.service);
    EXPECT_FALSE(folder.hasCustomFolder(*settings.service));
    EXPECT_EQ(savedInto(), defaultFolder());
}

TEST_F(CaptureSaveFolderTest, AFolderThatCannotBeBookmarkedKeepsThePreviousChoice)
{
    const QString previous = makeFolder(u"Previous"_qs);
    ASSERT_TRUE(folder.setFolder(QUrl::fromLocalFile(previous), *settings.service));
    const QString missing = home.filePath(u"Missing"_qs);
    EXPECT_FALSE(folder.setFolder(QUrl::fromLocalFile(missing), *settings.service));
    EXPECT_EQ(logLines(),
              std::vector<QString>{u"[Tulvo] could not bookmark capture.saveFolderBookmark folder "_qs +
                                   missing + u"; keeping previous choice"_qs});
    EXPECT_EQ(savedInto(), previous);
}

TEST_F(CaptureSaveFolderTest, AccessToTheFolderEndsAfterTheBodyAndOpeningErrorsComeBack)
{
    auto platform = std::make_shared<FakeBookmarkPlatform>();
    const CaptureSaveFolder scoped = CaptureSaveFolder::captures(platform);
    const QString chosen = makeFolder(u"Chosen"_qs);
    ASSERT_TRUE(scoped.setFolder(QUrl::fromLocalFile(chosen), *settings.service));

    std::vector<QUrl> stopsDuringBody;
    const auto result = scoped.withFolder(*settings.service, [&](const QUrl& url) {
        stopsDuringBody = platform->stops();
        return url;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QUrl::fromLocalFile(chosen));
    EXPECT_TRUE(stopsDuringBody.empty());
    EXPECT_EQ(platform->starts(), std::vector<QUrl>{QUrl::fromLocalFile(chosen)});
    EXPECT_EQ(platform->stops(), std::vector<QUrl>{QUrl::fromLocalFile(chosen)});

    // Nothing chosen and the default folder blocked by a file: the body never runs.
    scoped.reset(*settings.service);
    ASSERT_TRUE(home.dir().mkpath(u"Pictures"_qs));
    QFile blocker(defaultFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool ran = false;
    const auto blocked = scoped.withFolder(*settings.service, [&](const QUrl&) { ran = true; });
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().path, defaultFolder());
    EXPECT_FALSE(ran);
}

} // namespace tulvo::testing
