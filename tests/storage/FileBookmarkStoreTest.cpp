#include "storage/FileBookmarkStore.h"

#include "StoreFixture.h"
#include "fakes/FakeBookmarkPlatform.h"
#include "fakes/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

namespace tulvo::testing {

namespace file_bookmark_test {

QUrl fileURL(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Puts a new file (a new inode) at the path while the old one still exists.
bool replaceFile(const QString& path)
{
    const QString fresh = path + QStringLiteral(".new");
    return writeFile(fresh, "replacement") &&
           ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace file_bookmark_test

class FileBookmarkStoreTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        platform = std::make_shared<FakeBookmarkPlatform>();
        bookmarks = std::make_unique<FileBookmarkStore>(pool, clock, platform);
    }

    std::optional<double> updatedAt(const QString& path) const
    {
        auto value = scalar("SELECT updated_at FROM file_bookmark WHERE path = ?", {path});
        if (!value) return std::nullopt;
        return std::get<double>(*value);
    }

    std::shared_ptr<FakeBookmarkPlatform> platform;
    std::unique_ptr<FileBookmarkStore> bookmarks;
};

TEST_F(FileBookmarkStoreTest, SavesOneBookmarkPerPathAndReadsThemBack)
{
    EXPECT_EQ(bookmarks->count(), 0);
    EXPECT_TRUE(bookmarks->bookmarks({}).empty());

    bookmarks->save({{"/a", "A1"}, {"/b", "B1"}}, 100.0);
    bookmarks->save({{"/a", "A2"}}, 200.0);

    EXPECT_EQ(bookmarks->count(), 2);
    EXPECT_EQ(bookmarks->bookmark("/a"), QByteArray("A2"));
    EXPECT_EQ(bookmarks->bookmark("/missing"), std::nullopt);
    EXPECT_EQ(bookmarks->bookmarks({"/b", "/missing", "/a"}),
              (FileBookmarkStore::Bookmarks{{"/a", "A2"}, {"/b", "B1"}}));
    EXPECT_EQ(updatedAt("/a"), 200.0);
    EXPECT_EQ(updatedAt("/b"), 100.0);
}

TEST_F(FileBookmarkStoreTest, AFailingSaveStoresNothingOfItsBatch)
{
    exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON file_bookmark WHEN NEW.path = '/bad'\n"
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // "/a" is written before "/bad" fails.
    bookmarks->save({{"/a", "A"}, {"/bad", "B"}}, 100.0);
    EXPECT_EQ(bookmarks->count(), 0);
}

TEST_F(FileBookmarkStoreTest, DatabaseFailuresReadAsNothingStoredAndAccessFallsBackToPlainURLs)
{
    bookmarks->save({{"/a", "fresh:/a"}}, 100.0);
    exec("ALTER TABLE file_bookmark RENAME TO file_bookmark_away");

    EXPECT_TRUE(bookmarks->bookmarks({"/a"}).empty());
    EXPECT_EQ(bookmarks->bookmark("/a"), std::nullopt);
    EXPECT_EQ(bookmarks->count(), 0);
    bookmarks->save({{"/b", "fresh:/b"}}, 100.0);
    bookmarks->pruneUnreferenced();
    const auto access = bookmarks->beginAccess({"/a"});
    EXPECT_EQ(access.entries, (std::vector<FileBookmarkStore::ScopedFileAccess::Entry>{
                                  {file_bookmark_test::fileURL("/a"), false}}));
    EXPECT_TRUE(access.started.empty());

    exec("ALTER TABLE file_bookmark_away RENAME TO file_bookmark");
    EXPECT_EQ(bookmarks->bookmarks({"/a", "/b"}), (FileBookmarkStore::Bookmarks{{"/a", "fresh:/a"}}));
}

TEST_F(FileBookmarkStoreTest, PruneKeepsRecentAndReferencedBookmarks)
{
    const double now = clock->now();
    const double day = FileBookmarkStore::kPruneAgeSeconds;
    bookmarks->save({{"/old", "x"}}, now - day - 1);
    bookmarks->save({{"/referenced", "x"}}, now - 10 * day);
    bookmarks->save({{"/recent", "x"}}, now - day + 1);
    bookmarks->save({{"/exactly-a-day", "x"}}, now - day);
    exec("INSERT INTO clip_item (kind, preview, content_hash, byte_size, created_at, updated_at, "
         "last_used_at)\n"
         "VALUES ('file', 'p', 'h', 0, 0, 0, 0)");
    exec("INSERT INTO clip_rep (item_id, uti, file_path, byte_size) VALUES (1, 'u', ?, 0)",
         {QStringLiteral("/referenced")});
    exec("INSERT INTO clip_rep (item_id, uti, inline, byte_size) VALUES (1, 'u', 'x', 1)");

    bookmarks->pruneUnreferenced();

    std::set<QString> left;
    for (const db::Row& row : rows("SELECT path FROM file_bookmark"))
        left.insert(row.text(0));
    EXPECT_EQ(left, (std::set<QString>{"/referenced", "/recent", "/exactly-a-day"}));
}

TEST_F(FileBookmarkStoreTest, SavingAnOldBookmarkAgainKeepsItFromBeingPruned)
{
    const double firstSave = clock->now();
    bookmarks->save({{"/copied-again", "first"}, {"/copied-once", "once"}}, firstSave);
    clock->advance(FileBookmarkStore::kPruneAgeSeconds - 60);
    // Copied again shortly before a day has passed: the row counts as new from now on.
    bookmarks->save({{"/copied-again", "second"}}, clock->now());
    EXPECT_EQ(updatedAt("/copied-again"), clock->now());

    clock->advance(120);
    bookmarks->pruneUnreferenced();

    EXPECT_EQ(bookmarks->bookmarks({"/copied-again", "/copied-once"}),
              (FileBookmarkStore::Bookmarks{{"/copied-again", "second"}}));
}

TEST_F(FileBookmarkStoreTest, AnEmptyPathListOpensNothing)
{
    const auto access = bookmarks->beginAccess({});
    EXPECT_TRUE(access.entries.empty());
    EXPECT_TRUE(access.started.empty());
    EXPECT_TRUE(access.urls().empty());
}

TEST_F(FileBookmarkStoreTest, EachPathGetsTheEntryItsBookmarkAllows)
{
    platform->refuseAccess({"/refused"});
    bookmarks->save(
        {{"/scoped", "fresh:/resolved/scoped"}, {"/damaged", "garbage"}, {"/refused", "stale:/refused"}},
        100.0);

    const auto access = bookmarks->beginAccess({"/plain", "/scoped", "/damaged", "/refused"});

    using Entry = FileBookmarkStore::ScopedFileAccess::Entry;
    EXPECT_EQ(access.entries, (std::vector<Entry>{{file_bookmark_test::fileURL("/plain"), false},
                                                  {file_bookmark_test::fileURL("/resolved/scoped"), true},
                                                  {file_bookmark_test::fileURL("/damaged"), false},
                                                  {file_bookmark_test::fileURL("/refused"), false}}));
    EXPECT_EQ(access.urls(), (std::vector<QUrl>{file_bookmark_test::fileURL("/plain"),
                                                file_bookmark_test::fileURL("/resolved/scoped"),
                                                file_bookmark_test::fileURL("/damaged"),
                                                file_bookmark_test::fileURL("/refused")}));
    EXPECT_EQ(access.started, std::vector<QUrl>{file_bookmark_test::fileURL("/resolved/scoped")});
    // A damaged bookmark stays; a stale one whose access did not start is not renewed.
    EXPECT_EQ(bookmarks->bookmark("/damaged"), QByteArray("garbage"));
    EXPECT_EQ(bookmarks->bookmark("/refused"), QByteArray("stale:/refused"));
    EXPECT_EQ(updatedAt("/refused"), 100.0);

    EXPECT_TRUE(platform->stops().empty());
    access.stop();
    EXPECT_EQ(platform->stops(), std::vector<QUrl>{file_bookmark_test::fileURL("/resolved/scoped")});
}

TEST_F(FileBookmarkStoreTest, APathListedTwiceIsStartedAndStoppedTwice)
{
    bookmarks->save({{"/f", "fresh:/f"}}, 100.0);

    const auto access = bookmarks->beginAccess({"/f", "/f"});

    EXPECT_EQ(access.entries.size(), 2u);
    EXPECT_EQ(access.started,
              (std::vector<QUrl>{file_bookmark_test::fileURL("/f"), file_bookmark_test::fileURL("/f")}));
    access.stop();
    EXPECT_EQ(platform->stops(),
              (std::vector<QUrl>{file_bookmark_test::fileURL("/f"), file_bookmark_test::fileURL("/f")}));
    EXPECT_EQ(platform->starts().size(), platform->stops().size());
}

TEST_F(FileBookmarkStoreTest, StaleBookmarksAreRenewedAtTheTimeOfAccess)
{
    bookmarks->save({{"/f", "stale:/f"}, {"/g", "fresh:/g"}}, 100.0);
    clock->advance(50);

    const auto access = bookmarks->beginAccess({"/f", "/g"});

    EXPECT_EQ(access.started.size(), 2u);
    EXPECT_EQ(bookmarks->bookmark("/f"), QByteArray("fresh:/f"));
    EXPECT_EQ(updatedAt("/f"), clock->now());
    EXPECT_EQ(updatedAt("/g"), 100.0);
}

TEST_F(FileBookmarkStoreTest, AStaleBookmarkThatCannotBeRenewedStillGrantsAccess)
{
    platform->refuseNewData();
    bookmarks->save({{"/f", "stale:/f"}}, 100.0);

    const auto access = bookmarks->beginAccess({"/f"});

    EXPECT_EQ(access.entries, (std::vector<FileBookmarkStore::ScopedFileAccess::Entry>{
                                  {file_bookmark_test::fileURL("/f"), true}}));
    EXPECT_EQ(bookmarks->bookmark("/f"), QByteArray("stale:/f"));
    EXPECT_EQ(updatedAt("/f"), 100.0);
}

TEST_F(FileBookmarkStoreTest, AccessOnTheCallersConnectionRenewsInsideItsTransaction)
{
    bookmarks->save({{"/f", "stale:/f"}}, 100.0);
    clock->advance(50);

    auto access = pool->write<FileBookmarkStore::ScopedFileAccess>(
        [&](db::Connection& c) -> db::Result<FileBookmarkStore::ScopedFileAccess> {
            return bookmarks->beginAccess({"/f", "/none"}, c);
        });

    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(access->entries,
              (std::vector<FileBookmarkStore::ScopedFileAccess::Entry>{
                  {file_bookmark_test::fileURL("/f"), true}, {file_bookmark_test::fileURL("/none"), false}}));
    EXPECT_EQ(bookmarks->bookmark("/f"), QByteArray("fresh:/f"));
    EXPECT_EQ(updatedAt("/f"), clock->now());
}

// MARK: - Linux bookmark data

class LinuxFileBookmarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("copied.txt"));
        ASSERT_TRUE(writeFile(path, "original"));
    }

    QTemporaryDir folder;
    QString path;
    LinuxFileBookmarks platform;
};

TEST_F(LinuxFileBookmarksTest, ABookmarkResolvesToItsFileUntilAnotherFileTakesThePath)
{
    const auto data = platform.makeBookmark(file_bookmark_test::fileURL(path));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(platform.resolve(*data),
              (FileBookmarkPlatform::Resolved{file_bookmark_test::fileURL(path), false}));

    // Rewriting the file in place keeps its identity.
    ASSERT_TRUE(writeFile(path, "edited"));
    EXPECT_EQ(platform.resolve(*data),
              (FileBookmarkPlatform::Resolved{file_bookmark_test::fileURL(path), false}));

    ASSERT_TRUE(file_bookmark_test::replaceFile(path));
    EXPECT_EQ(platform.resolve(*data),
              (FileBookmarkPlatform::Resolved{file_bookmark_test::fileURL(path), true}));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(platform.resolve(*data), std::nullopt);
}

TEST_F(LinuxFileBookmarksTest, NoBookmarkForWhatIsNotAnExistingFile)
{
    EXPECT_EQ(platform.makeBookmark(file_bookmark_test::fileURL(folder.filePath(QStringLiteral("missing")))),
              std::nullopt);
    EXPECT_EQ(platform.makeBookmark(QUrl(QStringLiteral("https://example.com/copied.txt"))), std::nullopt);
    EXPECT_FALSE(
        platform.startAccess(file_bookmark_test::fileURL(folder.filePath(QStringLiteral("missing")))));
    EXPECT_TRUE(platform.startAccess(file_bookmark_test::fileURL(path)));
}

TEST_F(LinuxFileBookmarksTest, DamagedDataDoesNotResolve)
{
    const std::string file = path.toStdString();
    const std::vector<std::string> damaged = {
        "",
        "not json",
        "[1, 2]",
        R"({"tulvoBookmark": 2, "path": ")" + file + R"(", "device": 1, "inode": 1})",
        R"({"path": ")" + file + R"(", "device": 1, "inode": 1})",
        R"({"tulvoBookmark": 1, "path": ")" + file + R"(", "device": 1})",
        R"({"tulvoBookmark": 1, "path": ")" + file + R"(", "device": -1, "inode": 1})",
        R"({"tulvoBookmark": 1, "path": "copied.txt", "device": 1, "inode": 1})",
        R"({"tulvoBookmark": 1, "path": 7, "device": 1, "inode": 1})",
    };
    for (const std::string& data : damaged)
        EXPECT_EQ(platform.resolve(QByteArray::fromStdString(data)), std::nullopt) << data;
}

TEST_F(LinuxFileBookmarksTest, TheStoreRenewsABookmarkOfAReplacedFile)
{
    QTemporaryDir databaseFolder;
    ASSERT_TRUE(databaseFolder.isValid());
    auto opened = TulvoDatabase::makePool(databaseFolder.filePath(QStringLiteral("Tulvo.sqlite")));
    ASSERT_TRUE(opened.has_value());
    ASSERT_TRUE(Migrations::migrate(**opened).has_value());
    FileBookmarkStore store(*opened, std::make_shared<ManualClock>());

    store.save({{path, *platform.makeBookmark(file_bookmark_test::fileURL(path))}}, 0);
    ASSERT_TRUE(file_bookmark_test::replaceFile(path));

    const auto access = store.beginAccess({path});

    EXPECT_EQ(access.started, std::vector<QUrl>{file_bookmark_test::fileURL(path)});
    const auto renewed = store.bookmark(path);
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(platform.resolve(*renewed),
              (FileBookmarkPlatform::Resolved{file_bookmark_test::fileURL(path), false}));
    access.stop();
}

} // namespace tulvo::testing
