#include "core/StoreFailureCause.h"

#include "StoreFixture.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::testing {

// The causes read SQLite's codes without its header; they must be SQLite's own.
static_assert(sqlite_code::permission == SQLITE_PERM);
static_assert(sqlite_code::readOnly == SQLITE_READONLY);
static_assert(sqlite_code::corrupt == SQLITE_CORRUPT);
static_assert(sqlite_code::full == SQLITE_FULL);
static_assert(sqlite_code::cannotOpen == SQLITE_CANTOPEN);
static_assert(sqlite_code::notADatabase == SQLITE_NOTADB);
static_assert((kNewerVersionCode & 0xff) == SQLITE_READONLY);

namespace store_failure_cause_test {

StoreFailure failureOf(const db::Error& error)
{
    return StoreFailure::database(error.code, error.message);
}

// A text too large for a page or two, stored inline by a store without attachments.
CapturedClip largeText(char letter)
{
    return ClipBuilder::text(QString(20000, QLatin1Char(letter))).capturedAt(1'700'000'100.0);
}

bool isRoot()
{
    return ::geteuid() == 0;
}

} // namespace store_failure_cause_test

using namespace store_failure_cause_test;

// Each failure is produced for real, on a real store, and read as the cause a person can act on.
class StoreFailureCauseTest : public StoreFixture {
protected:
    // Closes the store and the database; the write-ahead log is folded into the file.
    void close()
    {
        store.reset();
        pool.reset();
        ASSERT_FALSE(QFile::exists(databasePath() + QStringLiteral("-wal")));
    }

    // Overwrites `length` bytes from `offset` (to the end of the file when negative) with bytes
    // that are no database page.
    void overwrite(qint64 offset, qint64 length = -1)
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        if (length < 0) length = file.size() - offset;
        ASSERT_GE(file.size(), offset + length);
        ASSERT_TRUE(file.seek(offset));
        ASSERT_EQ(file.write(QByteArray(length, '\xA5')), length);
    }
};

TEST_F(StoreFailureCauseTest, AFullDatabaseIsDiskFullAndTakesTheSameClipOnceThereIsRoom)
{
    store = makeStore(nullptr);
    auto pages = pool->read<std::int64_t>([](db::Connection& c) -> db::Result<std::int64_t> {
        auto row = c.fetchOne("PRAGMA page_count");
        if (!row) return std::unexpected(row.error());
        return (*row)->int64(0);
    });
    ASSERT_TRUE(pages.has_value());
    auto limit = [&](std::int64_t maximum) {
        return pool->writeWithoutTransaction<void>([&](db::Connection& c) -> db::Result<void> {
            auto row = c.fetchOne("PRAGMA max_page_count = " + std::to_string(maximum));
            if (!row) return std::unexpected(row.error());
            return {};
        });
    };
    ASSERT_TRUE(limit(*pages).has_value());

    auto refused = store->ingest(largeText('f'));
    ASSERT_FALSE(refused.has_value());
    ASSERT_NE(refused.error().lowerLayer(), nullptr);
    EXPECT_EQ(refused.error().lowerLayer()->code & 0xff, SQLITE_FULL);
    EXPECT_EQ(causeOf(refused.error()), StoreFailureCause::diskFull);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 0);

    ASSERT_TRUE(limit(*pages * 100).has_value());
    auto stored = store->ingest(largeText('f'));
    ASSERT_TRUE(stored.has_value()) << stored.error().description().toStdString();
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item"), 1);
}

TEST_F(StoreFailureCauseTest, DamagedPagesAreDamaged)
{
    ingestText(QStringLiteral("before the damage"), kStartTime);
    const std::int64_t pageSize = scalarInt("PRAGMA page_size");
    std::vector<std::int64_t> pages;
    for (const db::Row& row :
         rows("SELECT rootpage FROM sqlite_master WHERE tbl_name = 'clip_item' AND rootpage > 0"))
        pages.push_back(row.int64(0));
    ASSERT_FALSE(pages.empty());
    close();
    // The schema stays readable; the pages of the clip table and its indexes are garbage.
    for (const std::int64_t page : pages)
        overwrite((page - 1) * pageSize, pageSize);

    auto reopened = TulvoDatabase::makePool(databasePath());
    ASSERT_TRUE(reopened.has_value()) << reopened.error().description().toStdString();
    pool = *reopened;
    store = makeStore(nullptr);
    auto refused = store->ingest(ClipBuilder::text(QStringLiteral("after the damage")));
    ASSERT_FALSE(refused.has_value());
    ASSERT_NE(refused.error().lowerLayer(), nullptr);
    EXPECT_EQ(refused.error().lowerLayer()->code & 0xff, SQLITE_CORRUPT)
        << refused.error().description().toStdString();
    EXPECT_EQ(causeOf(refused.error()), StoreFailureCause::damaged);
}

TEST_F(StoreFailureCauseTest, AFileWhoseHeaderIsGoneIsDamaged)
{
    close();
    overwrite(0);
    auto reopened = TulvoDatabase::makePool(databasePath());
    ASSERT_FALSE(reopened.has_value());
    EXPECT_EQ(reopened.error().code & 0xff, SQLITE_NOTADB);
    EXPECT_EQ(causeOf(failureOf(reopened.error())), StoreFailureCause::damaged);
}

TEST_F(StoreFailureCauseTest, AHistoryThatCannotBeWrittenIsReadOnly)
{
    if (isRoot()) {
        // Modes do not stop root; the writer connection itself is made read-only instead.
        ASSERT_TRUE(pool->writeWithoutTransaction<void>(
                            [](db::Connection& c) { return c.execute("PRAGMA query_only = 1"); })
                        .has_value());
        auto refused = store->ingest(ClipBuilder::text(QStringLiteral("not written")));
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().lowerLayer()->code & 0xff, SQLITE_READONLY);
        EXPECT_EQ(causeOf(refused.error()), StoreFailureCause::readOnly)
            << refused.error().description().toStdString();
        return;
    }
    // A read-only file in a read-only folder. (The history narrows its own file to 0600 when it
    // opens, which gives the owner write access back; the folder stays closed to new files.)
    close();
    const QByteArray folderPath = QFile::encodeName(folder.path());
    ASSERT_EQ(::chmod(QFile::encodeName(databasePath()).constData(), 0400), 0);
    ASSERT_EQ(::chmod(folderPath.constData(), 0500), 0);
    auto reopened = TulvoDatabase::makePool(databasePath());
    std::optional<StoreFailure> failure;
    if (!reopened) {
        failure = failureOf(reopened.error());
    } else {
        pool = *reopened;
        store = makeStore(nullptr);
        auto refused = store->ingest(ClipBuilder::text(QStringLiteral("not written")));
        if (!refused) failure = refused.error();
        store.reset();
        pool.reset();
    }
    ASSERT_EQ(::chmod(folderPath.constData(), 0700), 0);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(causeOf(*failure), StoreFailureCause::readOnly) << failure->description().toStdString();
}

TEST_F(StoreFailureCauseTest, AFolderThatCannotHoldTheDatabaseIsReadOnly)
{
    close();
    QString path = folder.filePath(QStringLiteral("missing/Tulvo.sqlite"));
    if (!isRoot()) {
        // A folder the user may not write: the database cannot be made in it.
        const QString locked = folder.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
        path = locked + QStringLiteral("/Tulvo.sqlite");
    }
    auto opened = TulvoDatabase::makePool(path);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().code & 0xff, SQLITE_CANTOPEN);
    EXPECT_EQ(causeOf(failureOf(opened.error())), StoreFailureCause::readOnly);
}

} // namespace tulvo::testing
