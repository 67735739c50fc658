#include "storage/Database.h"
#include "storage/DatabaseConnection.h"
#include "storage/DatabaseRegion.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tulvo::db {
namespace {

using namespace std::chrono_literals;

constexpr auto kGenerousTimeout = 20s;

Result<void> runPragmas(Connection& connection)
{
    for (const char* pragma :
         {"PRAGMA foreign_keys = ON", "PRAGMA busy_timeout = 5000", "PRAGMA synchronous = NORMAL"}) {
        if (auto done = connection.execute(pragma); !done) return done;
    }
    return {};
}

class DatabasePoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("test.sqlite"));
    }

    std::shared_ptr<Pool> openPool(int maximumReaderCount = 4)
    {
        Configuration configuration;
        configuration.maximumReaderCount = maximumReaderCount;
        configuration.prepareConnection = [this](Connection& connection) -> Result<void> {
            ++m_preparedConnections;
            return runPragmas(connection);
        };
        auto pool = Pool::open(m_path, configuration);
        EXPECT_TRUE(pool.has_value()) << (pool ? "" : qPrintable(pool.error().description()));
        return pool ? *pool : nullptr;
    }

    static void createSchema(Pool& pool)
    {
        auto created = pool.writeWithoutTransaction<void>([](Connection& c) -> Result<void> {
            for (const char* sql : {
                     "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, body TEXT, flag "
                     "INTEGER)",
                     "CREATE TABLE part (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL REFERENCES "
                     "item(id) ON "
                     "DELETE CASCADE, data BLOB)",
                     "CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB)",
                 }) {
                if (auto done = c.execute(sql); !done) return done;
            }
            return {};
        });
        ASSERT_TRUE(created.has_value()) << qPrintable(created.error().description());
    }

    static std::int64_t count(Pool& pool, std::string_view sql)
    {
        auto value = pool.read<std::int64_t>([&](Connection& c) -> Result<std::int64_t> {
            auto row = c.fetchOne(sql);
            if (!row) return std::unexpected(row.error());
            return *row ? (*row)->int64(0) : -1;
        });
        EXPECT_TRUE(value.has_value());
        return value.value_or(-1);
    }

    QTemporaryDir m_folder;
    QString m_path;
    std::atomic<int> m_preparedConnections{0};
};

TEST_F(DatabasePoolTest, OpensInWALModeAndPreparesEveryConnection)
{
    auto pool = openPool();
    ASSERT_TRUE(pool);
    EXPECT_TRUE(QFile::exists(m_path));
    EXPECT_EQ(pool->path(), m_path);
    EXPECT_EQ(m_preparedConnections.load(), 1); // the writer; readers come on demand

    auto mode = pool->read<QString>([](Connection& c) -> Result<QString> {
        auto row = c.fetchOne("PRAGMA journal_mode");
        if (!row) return std::unexpected(row.error());
        return (*row)->text(0);
    });
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(*mode, QStringLiteral("wal"));
    EXPECT_EQ(m_preparedConnections.load(), 2);

    // The reader was prepared like the writer.
    auto settings = pool->read<std::pair<std::int64_t, std::int64_t>>(
        [](Connection& c) -> Result<std::pair<std::int64_t, std::int64_t>> {
            auto keys = c.fetchOne("PRAGMA foreign_keys");
            auto timeout = c.fetchOne("PRAGMA busy_timeout");
            if (!keys || !timeout) return std::unexpected(Error{1, QStringLiteral("pragma")});
            return std::pair{(*keys)->int64(0), (*timeout)->int64(0)};
        });
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->first, 1);
    EXPECT_EQ(settings->second, 5000);
}

TEST_F(DatabasePoolTest, FailingPreparationFailsTheOpening)
{
    Configuration configuration;
    configuration.prepareConnection = [](Connection& connection) -> Result<void> {
        return connection.execute("PRAGMA no_such_thing = nonsense garbage");
    };
    auto pool = Pool::open(m_path, configuration);
    ASSERT_FALSE(pool.has_value());
    EXPECT_EQ(pool.error().code & 0xff, SQLITE_ERROR);
}

TEST_F(DatabasePoolTest, RefusesAFileThatIsNotADatabase)
{
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    auto pool = Pool::open(m_path, {});
    ASSERT_FALSE(pool.has_value());
    EXPECT_EQ(pool.error().code & 0xff, SQLITE_NOTADB);
    // Nothing was repaired or replaced.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(4096, 'x'));
}

TEST_F(DatabasePoolTest, OpeningInAMissingFolderFails)
{
    auto pool = Pool::open(m_folder.filePath(QStringLiteral("missing/test.sqlite")), {});
    ASSERT_FALSE(pool.has_value());
    EXPECT_EQ(pool.error().code & 0xff, SQLITE_CANTOPEN);
    EXPECT_EQ(pool.error().description(),
              QStringLiteral("SQLite error %1: %2").arg(pool.error().code).arg(pool.error().message));
    EXPECT_EQ(Error::domain(), QStringLiteral("SQLite"));
}

TEST_F(DatabasePoolTest, ValuesRoundTripWithTheirTypes)
{
    auto pool = openPool();
    ASSERT_TRUE(pool);
    createSchema(*pool);

    const QString unicode = QStringLiteral("héllo 👋🏽 wörld");
    const QByteArray bytes("\x00\x01\xff", 3);
    auto inserted = pool->write<std::int64_t>([&](Connection& c) -> Result<std::int64_t> {
        const Arguments rows[] = {
            {unicode, nullptr, std::int64_t{-42}, bytes},
            {QString(), QStringLiteral(""), std::int64_t{0}, QByteArray()},
        };
        for (const auto& row : rows) {
            auto done =
                c.execute("INSERT INTO item (title, body, flag) VALUES (?, ?, ?)", {row[0], row[1], row[2]});
            if (!done) return std::unexpected(done.error());
            auto part =
                c.execute("INSERT INTO part (item_id, data) VALUES (?, ?)", {c.lastInsertRowID(), row[3]});
            if (!part) return std::unexpected(part.error());
        }
        return c.lastInsertRowID();
    });
    ASSERT_TRUE(inserted.has_value()) << qPrintable(inserted.error().description());
    EXPECT_EQ(*inserted, 2);

    auto rows = pool->read<std::vector<Row>>([](Connection& c) {
        return c.fetchAll(
            "SELECT item.title, item.body, item.flag, part.data, typeof(part.data), 2.5 AS Ratio "
            "FROM item JOIN part ON part.item_id = item.id ORDER BY item.id");
    });
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2u);
    const Row& first = rows->at(0);
    EXPECT_EQ(first.columnCount(), 6);
    EXPECT_EQ(first.text(0), unicode);
    EXPECT_TRUE(first.isNull(1));
    EXPECT_EQ(first.optionalText(1), std::nullopt);
    EXPECT_EQ(first.text(1), QString());
    EXPECT_EQ(first.int64(2), -42);
    EXPECT_EQ(first.blob(3), bytes);
    EXPECT_EQ(first.indexOf(u"ratio"), 5);
    EXPECT_EQ(first.indexOf(u"missing"), -1);
    EXPECT_EQ(first.real(5), 2.5);
    EXPECT_EQ(first.int64(5), 2);

    // Empty text and empty bytes stay values rather than turning into NULL.
    const Row& second = rows->at(1);
    EXPECT_EQ(second.optionalText(0), QString());
    EXPECT_EQ(second.optionalText(1), QString());
    EXPECT_EQ(second.optionalBlob(3), QByteArray());
    EXPECT_EQ(second.text(4), QStringLiteral("blob"));
    EXPECT_TRUE(std::holds_alternative<QByteArray>(second.value(3)));
}

TEST_F(DatabasePoolTest, ReadsAPieceOfAStoredValueInPlace)
{
    auto pool = openPool();
    ASSERT_TRUE(pool);
    createSchema(*pool);
    // Large enough to spill over many overflow pages; every byte tells its place.
    QByteArray large(300'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char('a' + i % 26);
    auto written = pool->write<void>([&](Connection& c) -> Result<void> {
        if (auto done = c.execute("INSERT INTO item (id) VALUES (1)"); !done) return done;
        for (const Arguments& part : {Arguments{std::int64_t{1}, large}, Arguments{std::int64_t{2}, nullptr},
                                      Arguments{std::int64_t{3}, QStringLiteral("héllo")}})
            if (auto done = c.execute("INSERT INTO part (id, item_id, data) VALUES (?, 1, ?)", part); !done)
                return done;
        return {};
    });
    ASSERT_TRUE(written.has_value()) << qPrintable(written.error().description());

    const struct {
        const char* name;
        std::int64_t rowID, offset, maxBytes;
        QByteArray expected;
    } cases[] = {
        {"start", 1, 0, 10, large.first(10)},
        {"middle", 1, 150'001, 5000, large.sliced(150'001, 5000)},
        {"cut at the end", 1, 299'990, 100, large.sliced(299'990)},
        {"past the end", 1, 400'000, 10, {}},
        {"nothing asked", 1, 5, 0, {}},
        {"NULL value", 2, 0, 10, {}},
        {"missing row", 9, 0, 10, {}},
        {"text as its UTF-8 bytes", 3, 1, 2, QByteArray("\xc3\xa9")},
    };
    for (const auto& c : cases) {
        auto read = pool->read<QByteArray>([&](Connection& connection) {
            return readValueRange(connection, "part", "data", c.rowID, c.offset, c.maxBytes);
        });
        ASSERT_TRUE(read.has_value()) << c.name << ": " << qPrintable(read.error().description());
        EXPECT_EQ(*read, c.expected) << c.name;
    }
}

TEST_F(DatabasePoolTest, RefusesMisusedStatements)
{
    auto pool = openPool();
    ASSERT_TRUE(pool);
    createSchema(*pool);

    struct Case {
        const char* sql;
        Arguments arguments;
    };
    const Case cases[] = {
        {"INSERT INTO item (title) VALUES (?)", {}},
        {"INSERT INTO item (title) VALUES (?)", {QStringLiteral("a"), QStringLiteral("b")}},
        {"INSERT INTO item (title) VALUES ('a'); DELETE FROM item", {}},
        {"   ", {}},
        {"SELEC nonsense", {}},
    };
    for (const auto& entry : cases) {
        auto done = pool->write<void>([&](Connection& c) { return c.execute(entry.sql, entry.arguments); });
        EXPECT_FALSE(done.has_value()) << entry.sql;
    }
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM item"), 0);

    // A trailing semicolon or comment is not a second statement.
    auto done = pool->write<void>([](Connection& c) {
        return c.execute("INSERT INTO item (title) VALUES (?); -- done\n", {QStringLiteral("a")});
    });
    EXPECT_TRUE(done.has_value());
}

TEST_F(DatabasePoolTest, WriteCommitsOrRollsBackAsAWhole)
{
    auto pool = openPool();
    ASSERT_TRUE(pool);
    createSchema(*pool);

    const Error failure{SQLITE_CONSTRAINT, QStringLiteral("refused")};
    auto failed = pool->write<int>([&](Connection& c) -> Result<int> {
        if (auto done = c.execute("INSERT INTO item (title) VALUES ('lost')"); !done)
            return std::unexpected(done.error());
        return std::unexpected(failure);
    });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), failure);
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM item"), 0);

    auto written = pool->write<int>([](Connection& c) -> Result<int> {
        if (auto done = c.execute("INSERT INTO item (title) VALUES ('kept')"); !done)
            return std::unexpected(done.error());
        if (auto done = c.execute("INSERT INTO item (title) VALUES ('kept too')"); !done) {
            return std::unexpected(done.error());
        }
        return static_cast<int>(c.changes());
    });
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, 1);
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM item"), 2);

    // The writer is free again after a failing write, and a nested write reports instead of hanging.
    auto nested = pool->write<void>([&](Connection&) -> Result<void> {
        auto inner = pool->write<void>([](Connection&) -> Result<void> { return {}; });
        EXPECT_FALSE(inner.has_value());
        return {};
    });
    EXPECT_TRUE(nested.has_value());
}

TEST_F(DatabasePoolTest, DropTableRemovesTheTableAndDeleteWithoutWhereEmptiesIt)
{
    auto pool = openPool();
    ASSERT_TRUE(pool);
    createSchema(*pool);
    auto emptied = pool->write<void>([](Connection& c) -> Result<void> {
        if (auto done = c.execute("INSERT INTO item (title) VALUES ('a'), ('b')"); !done)
            return std::unexpected(done.error());
        return c.execute("DELETE FROM item");
    });
    ASSERT_TRUE(emptied.has_value());
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM item"), 0);

    auto dropped =
        pool->write<void>([](Connection& c) -> Result<void> { return c.execute("DROP TABLE item"); });
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'item'"), 0);
}

TEST_F(DatabasePoolTest, ReadsAreReadOnlyAndSeeOneSnapshot)
{
    auto pool = openPool();
    ASSERT_TRUE(pool);
    createSchema(*pool);

    auto refused =
        pool->read<void>([](Connection& c) { return c.execute("INSERT INTO item (title) VALUES ('x')"); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code & 0xff, SQLITE_READONLY);

    auto snapshot = pool->read<std::pair<std::int64_t, std::int64_t>>(
        [&](Connection& c) -> Result<std::pair<std::int64_t, std::int64_t>> {
            auto before = c.fetchOne("SELECT COUNT(*) FROM item");
            if (!before) return std::unexpected(before.error());
            // A commit in the middle of the read does not show inside it.
            auto written = pool->write<void>(
                [](Connection& w) { return w.execute("INSERT INTO item (title) VALUES ('later')"); });
            if (!written) return std::unexpected(written.error());
            auto after = c.fetchOne("SELECT COUNT(*) FROM item");
            if (!after) return std::unexpected(after.error());
            return std::pair{(*before)->int64(0), (*after)->int64(0)};
        });
    ASSERT_TRUE(snapshot.has_value()) << qPrintable(snapshot.error().description());
    EXPECT_EQ(snapshot->first, 0);
    EXPECT_EQ(snapshot->second, 0);
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM item"), 1);
}

TEST_F(DatabasePoolTest, NestedReadReusesTheReaderItHolds)
{
    auto pool = openPool(1);
    ASSERT_TRUE(pool);
    createSchema(*pool);
    auto nested = pool->read<std::int64_t>([&](Connection&) -> Result<std::int64_t> {
        return pool->read<std::int64_t>([](Connection& c) -> Result<std::int64_t> {
            auto row = c.fetchOne("SELECT COUNT(*) FROM item");
            if (!row) return std::unexpected(row.error());
            return (*row)->int64(0);
        });
    });
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(*nested, 0);
}

TEST_F(DatabasePoolTest, WriteWithoutTransactionEndsWhatTheBodyLeftOpen)
{
    auto pool = openPool();
    ASSERT_TRUE(pool);
    createSchema(*pool);

    auto leftOpen = pool->writeWithoutTransaction<void>([](Connection& c) -> Result<void> {
        if (auto begun = c.execute("BEGIN"); !begun) return begun;
        return c.execute("INSERT INTO item (title) VALUES ('x')");
    });
    ASSERT_FALSE(leftOpen.has_value());
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM item"), 0);

    auto own = pool->writeWithoutTransaction<void>([](Connection& c) -> Result<void> {
        if (auto begun = c.execute("BEGIN IMMEDIATE"); !begun) return begun;
        if (auto done = c.execute("INSERT INTO item (title) VALUES ('x')"); !done) return done;
        return c.execute("COMMIT");
    });
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM item"), 1);
}

TEST_F(DatabasePoolTest, ConcurrentReadersNeverSeeAHalfWrittenTransactionNorBusy)
{
    constexpr int kReaderCount = 3;
    constexpr int kWrites = 150;
    auto pool = openPool(kReaderCount);
    ASSERT_TRUE(pool);
    createSchema(*pool);

    std::atomic<bool> writing{true};
    std::atomic<int> readsDone{0};
    std::atomic<int> maximumInside{0};
    std::atomic<int> inside{0};
    std::mutex failuresMutex;
    std::vector<QString> failures;

    auto readLoop = [&] {
        while (writing.load() || readsDone.load() < 50) {
            auto pair = pool->read<std::pair<std::int64_t, std::int64_t>>(
                [&](Connection& c) -> Result<std::pair<std::int64_t, std::int64_t>> {
                    const int now = ++inside;
                    int seen = maximumInside.load();
                    while (now > seen && !maximumInside.compare_exchange_weak(seen, now)) {
                    }
                    auto items = c.fetchOne("SELECT COUNT(*) FROM item");
                    auto parts = c.fetchOne("SELECT COUNT(*) FROM part");
                    --inside;
                    if (!items) return std::unexpected(items.error());
                    if (!parts) return std::unexpected(parts.error());
                    return std::pair{(*items)->int64(0), (*parts)->int64(0)};
                });
            std::lock_guard lock(failuresMutex);
            if (!pair) {
                failures.push_back(pair.error().description());
            } else if (pair->first != pair->second) {
                failures.push_back(QStringLiteral("half-written transaction seen"));
            }
            ++readsDone;
        }
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaderCount + 2; ++i)
        readers.emplace_back(readLoop);

    for (int i = 0; i < kWrites; ++i) {
        auto written = pool->write<void>([&](Connection& c) -> Result<void> {
            if (auto done = c.execute("INSERT INTO item (title) VALUES (?)", {QString::number(i)}); !done)
                return done;
            return c.execute("INSERT INTO part (item_id, data) VALUES (?, zeroblob(2048))",
                             {c.lastInsertRowID()});
        });
        ASSERT_TRUE(written.has_value()) << qPrintable(written.error().description());
    }
    writing = false;
    for (auto& reader : readers)
        reader.join();

    EXPECT_THAT(failures, ::testing::IsEmpty());
    EXPECT_LE(maximumInside.load(), kReaderCount);
    EXPECT_LE(m_preparedConnections.load(), 1 + kReaderCount);
    EXPECT_EQ(count(*pool, "SELECT COUNT(*) FROM part"), kWrites);
}

// MARK: - What statements read and change

class DatabaseRegionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString path = m_folder.filePath(QStringLiteral("regions.sqlite"));
        Configuration configuration;
        configuration.prepareConnection = runPragmas;
        auto writer = SQLiteConnection::open(path, SQLiteConnection::Role::writer, configuration);
        ASSERT_TRUE(writer.has_value());
        m_writer = std::move(*writer);
        for (const char* sql : {
                 "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, body TEXT, flag "
                 "INTEGER)",
                 "CREATE TABLE part (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL REFERENCES item(id) ON "
                 "DELETE "
                 "CASCADE, data BLOB)",
                 "CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB)",
                 "INSERT INTO item (title, body, flag) VALUES ('a', 'b', 0), ('c', 'd', 1)",
                 "INSERT INTO part (item_id, data) VALUES (1, x'00'), (2, x'01')",
             }) {
            ASSERT_TRUE(m_writer->execute(sql).has_value()) << sql;
        }
        (void)m_writer->takeCommittedChanges();
        auto reader = SQLiteConnection::open(path, SQLiteConnection::Role::reader, configuration);
        ASSERT_TRUE(reader.has_value());
        m_reader = std::move(*reader);
    }

    Region readsOf(std::string_view sql)
    {
        Region region;
        m_reader->setReadRecorder(&region);
        EXPECT_TRUE(m_reader->fetchAll(sql).has_value()) << sql;
        m_reader->setReadRecorder(nullptr);
        return region;
    }

    Region changesOf(std::initializer_list<const char*> statements)
    {
        for (const char* sql : statements)
            EXPECT_TRUE(m_writer->execute(sql).has_value()) << sql;
        return m_writer->takeCommittedChanges();
    }

    static Region tables(std::initializer_list<const char*> names)
    {
        Region region;
        for (const char* name : names)
            region.addTable(name);
        return region;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<SQLiteConnection> m_writer;
    std::unique_ptr<SQLiteConnection> m_reader;
};

TEST_F(DatabaseRegionTest, ReadsRecordTablesAndColumns)
{
    Region expected;
    expected.addColumn("item", "title");
    expected.addColumn("item", "flag");
    EXPECT_EQ(readsOf("SELECT title FROM item WHERE flag = 1"), expected);

    // A table used without reading any column counts as a whole.
    EXPECT_EQ(readsOf("SELECT COUNT(*) FROM part"), tables({"part"}));

    Region joined = readsOf("SELECT item.title FROM item JOIN part ON part.item_id = item.id");
    EXPECT_TRUE(joined.containsTable("item"));
    EXPECT_TRUE(joined.containsTable("part"));
    EXPECT_FALSE(joined.containsTable("meta"));
}

TEST_F(DatabaseRegionTest, CommittedChangesNameWhatChanged)
{
    Region titleUpdate;
    titleUpdate.addColumn("item", "title");
    EXPECT_EQ(changesOf({"UPDATE item SET title = 'z' WHERE id = 1"}), titleUpdate);

    EXPECT_EQ(changesOf({"INSERT INTO meta (key, value) VALUES ('k', x'00')"}), tables({"meta"}));
    // A delete reaches the rows its cascade removes.
    EXPECT_EQ(changesOf({"DELETE FROM item WHERE id = 1"}), tables({"item", "part"}));
    // Deleting every row at once is seen too; deleting from an empty table changes nothing.
    EXPECT_EQ(changesOf({"DELETE FROM meta"}), tables({"meta"}));
    EXPECT_TRUE(changesOf({"DELETE FROM meta"}).isEmpty());
    // A statement that changes no row changes nothing.
    EXPECT_TRUE(changesOf({"UPDATE item SET body = 'q' WHERE id = 999"}).isEmpty());
}

TEST_F(DatabaseRegionTest, RolledBackChangesAreDropped)
{
    EXPECT_TRUE(changesOf({"BEGIN", "UPDATE item SET title = 'z'", "ROLLBACK"}).isEmpty());
    // Changes wait for the commit.
    EXPECT_TRUE(changesOf({"BEGIN", "UPDATE item SET flag = 5"}).isEmpty());
    Region flag;
    flag.addColumn("item", "flag");
    EXPECT_EQ(changesOf({"COMMIT"}), flag);
}

TEST_F(DatabaseRegionTest, RegionsMeetOnSharedTablesOrColumns)
{
    Region titleRead;
    titleRead.addColumn("item", "title");
    Region bodyUpdate;
    bodyUpdate.addColumn("Item", "BODY");
    Region titleUpdate;
    titleUpdate.addColumn("ITEM", "Title");

    EXPECT_FALSE(titleRead.intersects(bodyUpdate));
    EXPECT_TRUE(titleRead.intersects(titleUpdate));
    EXPECT_TRUE(titleRead.intersects(tables({"item"})));
    EXPECT_TRUE(tables({"item"}).intersects(bodyUpdate));
    EXPECT_FALSE(titleRead.intersects(tables({"meta", "part"})));
    EXPECT_FALSE(titleRead.intersects(Region()));
}

// MARK: - Observation

template <typename T> class Deliveries {
public:
    void push(T value)
    {
        std::lock_guard lock(m_mutex);
        m_values.push_back(std::move(value));
        m_changed.notify_all();
    }

    void fail(const Error& error)
    {
        std::lock_guard lock(m_mutex);
        m_errors.push_back(error);
        m_changed.notify_all();
    }

    // Waits until `predicate` holds for the values so far.
    template <typename Predicate> bool waitUntil(Predicate predicate)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kGenerousTimeout, [&] { return predicate(m_values, m_errors); });
    }

    bool waitForCount(std::size_t count)
    {
        return waitUntil([count](const auto& values, const auto&) { return values.size() >= count; });
    }

    std::vector<T> values() const
    {
        std::lock_guard lock(m_mutex);
        return {m_values.begin(), m_values.end()};
    }

    std::size_t errorCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_errors.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_values;
    std::vector<Error> m_errors;
};

class DatabaseObservationTest : public DatabasePoolTest {
protected:
    void SetUp() override
    {
        DatabasePoolTest::SetUp();
        m_pool = openPool();
        ASSERT_TRUE(m_pool);
        createSchema(*m_pool);
        ASSERT_TRUE(write("INSERT INTO item (title, body, flag) VALUES ('first', 'body', 0)"));
    }

    bool write(std::string_view sql, const Arguments& arguments = {})
    {
        return m_pool->write<void>([&](Connection& c) { return c.execute(sql, arguments); }).has_value();
    }

    // Observes the titles of the items in id order.
    Observation observeTitles(Deliveries<QStringList>& deliveries)
    {
        return m_pool->observe<QStringList>(
            [](Connection& c) -> Result<QStringList> {
                auto rows = c.fetchAll("SELECT title FROM item ORDER BY id");
                if (!rows) return std::unexpected(rows.error());
                QStringList titles;
                for (const auto& row : *rows)
                    titles << row.text(0);
                return titles;
            },
            [&deliveries](QStringList titles) { deliveries.push(std::move(titles)); },
            [&deliveries](const Error& error) { deliveries.fail(error); });
    }

    std::shared_ptr<Pool> m_pool;
};

TEST_F(DatabaseObservationTest, DeliversTheFirstValueAndEachRelevantCommit)
{
    Deliveries<QStringList> deliveries;
    auto observation = observeTitles(deliveries);
    ASSERT_TRUE(deliveries.waitForCount(1));
    EXPECT_EQ(deliveries.values().front(), QStringList{QStringLiteral("first")});

    ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('second')"));
    ASSERT_TRUE(deliveries.waitUntil([](const auto& values, const auto&) {
        return values.back() == QStringList{"first", "second"};
    }));

    ASSERT_TRUE(write("UPDATE item SET title = 'renamed' WHERE id = 1"));
    ASSERT_TRUE(deliveries.waitUntil([](const auto& values, const auto&) {
        return values.back() == QStringList{"renamed", "second"};
    }));

    // Autocommitted writes outside a transaction count as well.
    ASSERT_TRUE(m_pool
                    ->writeWithoutTransaction<void>(
                        [](Connection& c) { return c.execute("DELETE FROM item WHERE title = 'second'"); })
                    .has_value());
    ASSERT_TRUE(deliveries.waitUntil(
        [](const auto& values, const auto&) { return values.back() == QStringList{"renamed"}; }));
    EXPECT_EQ(deliveries.errorCount(), 0u);
}

TEST_F(DatabaseObservationTest, IgnoresCommitsThatChangeNothingItReads)
{
    Deliveries<QStringList> deliveries;
    auto observation = observeTitles(deliveries);
    ASSERT_TRUE(deliveries.waitForCount(1));

    // Another table, a column the read does not use, and a rolled-back change of what it reads.
    ASSERT_TRUE(write("INSERT INTO meta (key, value) VALUES ('cursor', x'01')"));
    ASSERT_TRUE(write("UPDATE item SET body = 'other', flag = 1"));
    auto rolledBack = m_pool->write<void>([](Connection& c) -> Result<void> {
        if (auto done = c.execute("UPDATE item SET title = 'never'"); !done) return done;
        return std::unexpected(Error{SQLITE_ABORT, QStringLiteral("changed my mind")});
    });
    ASSERT_FALSE(rolledBack.has_value());

    ASSERT_TRUE(write("UPDATE item SET title = 'seen'"));
    ASSERT_TRUE(deliveries.waitUntil(
        [](const auto& values, const auto&) { return values.back() == QStringList{"seen"}; }));
    // Had any of the commits above woken it, the unchanged list would have come again first.
    EXPECT_EQ(deliveries.values(), (std::vector<QStringList>{{"first"}, {"seen"}}));
}

TEST_F(DatabaseObservationTest, UnchangedResultsAreDeliveredAgain)
{
    Deliveries<QStringList> deliveries;
    auto observation = observeTitles(deliveries);
    ASSERT_TRUE(deliveries.waitForCount(1));
    ASSERT_TRUE(write("UPDATE item SET title = 'first'"));
    ASSERT_TRUE(deliveries.waitForCount(2));
    EXPECT_EQ(deliveries.values().back(), QStringList{QStringLiteral("first")});
}

TEST_F(DatabaseObservationTest, CancelStopsDeliveries)
{
    Deliveries<QStringList> deliveries;
    auto observation = observeTitles(deliveries);
    ASSERT_TRUE(deliveries.waitForCount(1));
    observation.cancel();
    const auto delivered = deliveries.values().size();

    ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('after cancel')"));
    // A second observation proves the commit was announced; the cancelled one stays silent.
    Deliveries<QStringList> witness;
    auto other = observeTitles(witness);
    ASSERT_TRUE(witness.waitForCount(1));
    ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('later')"));
    ASSERT_TRUE(witness.waitForCount(2));
    EXPECT_EQ(deliveries.values().size(), delivered);
}

TEST_F(DatabaseObservationTest, ObservationCanEndFromItsOwnDelivery)
{
    Deliveries<int> deliveries;
    std::optional<Observation> observation;
    std::mutex observationMutex;
    {
        std::lock_guard lock(observationMutex);
        observation = m_pool->observe<int>(
            [](Connection& c) -> Result<int> {
                auto row = c.fetchOne("SELECT COUNT(*) FROM item");
                if (!row) return std::unexpected(row.error());
                return static_cast<int>((*row)->int64(0));
            },
            [&](int value) {
                deliveries.push(value);
                if (value == 2) {
                    std::lock_guard lock(observationMutex);
                    observation.reset(); // destroys the handle on the observation's own thread
                }
            },
            [](const Error&) {});
    }
    ASSERT_TRUE(deliveries.waitForCount(1));
    ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('two')"));
    ASSERT_TRUE(deliveries.waitForCount(2));
    ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('three')"));

    Deliveries<QStringList> witness;
    auto other = observeTitles(witness);
    ASSERT_TRUE(witness.waitForCount(1));
    ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('four')"));
    ASSERT_TRUE(witness.waitForCount(2));
    EXPECT_EQ(deliveries.values(), (std::vector<int>{1, 2}));
}

TEST_F(DatabaseObservationTest, FailingFetchReportsOnceAndEnds)
{
    Deliveries<int> deliveries;
    std::atomic<int> fetches{0};
    auto observation = m_pool->observe<int>(
        [&](Connection& c) -> Result<int> {
            ++fetches;
            auto row = c.fetchOne("SELECT COUNT(*) FROM item");
            if (!row) return std::unexpected(row.error());
            if ((*row)->int64(0) > 1)
                return std::unexpected(Error{SQLITE_CORRUPT, QStringLiteral("bad row")});
            return static_cast<int>((*row)->int64(0));
        },
        [&](int value) { deliveries.push(value); }, [&](const Error& error) { deliveries.fail(error); });
    ASSERT_TRUE(deliveries.waitForCount(1));
    ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('two')"));
    ASSERT_TRUE(deliveries.waitUntil([](const auto&, const auto& errors) { return !errors.empty(); }));
    ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('three')"));
    observation.cancel();
    EXPECT_EQ(fetches.load(), 2);
    EXPECT_EQ(deliveries.errorCount(), 1u);
    EXPECT_EQ(deliveries.values(), std::vector<int>{1});
}

TEST_F(DatabaseObservationTest, EveryCommitIsFollowedByAValueThatReflectsIt)
{
    Deliveries<std::int64_t> deliveries;
    auto observation = m_pool->observe<std::int64_t>(
        [](Connection& c) -> Result<std::int64_t> {
            auto row = c.fetchOne("SELECT MAX(flag) FROM item");
            if (!row) return std::unexpected(row.error());
            return (*row)->int64(0);
        },
        [&](std::int64_t value) { deliveries.push(value); },
        [&](const Error& error) { deliveries.fail(error); });

    // Writes race the observation's reads; the last value must still arrive.
    constexpr std::int64_t kLast = 200;
    for (std::int64_t i = 1; i <= kLast; ++i)
        ASSERT_TRUE(write("UPDATE item SET flag = ?", {i}));
    ASSERT_TRUE(deliveries.waitUntil(
        [](const auto& values, const auto&) { return !values.empty() && values.back() == kLast; }));
    const auto values = deliveries.values();
    EXPECT_TRUE(std::ranges::is_sorted(values));
}

TEST_F(DatabaseObservationTest, DestroyingObservationsWhileTheyReadIsSafe)
{
    for (int round = 0; round < 20; ++round) {
        Deliveries<QStringList> deliveries;
        {
            auto observation = observeTitles(deliveries);
            ASSERT_TRUE(write("INSERT INTO item (title) VALUES (?)", {QString::number(round)}));
        }
        const auto delivered = deliveries.values().size();
        EXPECT_LE(delivered, 2u);
        ASSERT_TRUE(write("INSERT INTO item (title) VALUES ('after')"));
        EXPECT_EQ(deliveries.values().size(), delivered);
    }
}

} // namespace
} // namespace tulvo::db
