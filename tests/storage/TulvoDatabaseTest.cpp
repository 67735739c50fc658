#include "storage/TulvoDatabase.h"

#include "DiagnosticLines.h"
#include "core/StoreFailureCause.h"
#include "fakes/ManualClock.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/StorageDiagnostics.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tulvo {
namespace {

using testing::DiagnosticLines;

class TulvoDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StorageDiagnostics::setSink(nullptr);
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("Tulvo.sqlite"));
    }
    void TearDown() override { StorageDiagnostics::setSink(nullptr); }

    QTemporaryDir m_folder;
    QString m_path;
};

TEST_F(TulvoDatabaseTest, OpeningANewFileLogsItsFactsAndTheJournalMode)
{
    DiagnosticLines log;
    auto pool = TulvoDatabase::makePool(m_path);
    ASSERT_TRUE(pool.has_value()) << qPrintable(pool.error().description());
    EXPECT_TRUE(QFile::exists(m_path));
    EXPECT_EQ(log.lines(),
              (QStringList{
                  QStringLiteral("openPool path=%1 exists=false size=-1 writable=true").arg(m_path),
                  QStringLiteral("openPool ok journalMode=wal"),
              }));
}

TEST_F(TulvoDatabaseTest, OpeningAnExistingFileLogsItsSize)
{
    {
        auto first = TulvoDatabase::makePool(m_path);
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE((*first)
                        ->write<void>([](db::Connection& c) { return c.execute("CREATE TABLE t (x BLOB)"); })
                        .has_value());
    }
    const qint64 size = QFileInfo(m_path).size();
    ASSERT_GT(size, 0);

    DiagnosticLines log;
    auto pool = TulvoDatabase::makePool(m_path);
    ASSERT_TRUE(pool.has_value());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_EQ(log.lines().front(),
              QStringLiteral("openPool path=%1 exists=true size=%2 writable=true").arg(m_path).arg(size));
}

TEST_F(TulvoDatabaseTest, FailuresAreLoggedAfterTheFactsAndReturned)
{
    struct Case {
        QString path;
        QString facts;
        int primaryCode;
    };
    const QString missing = m_folder.filePath(QStringLiteral("missing/Tulvo.sqlite"));
    const QString garbage = m_folder.filePath(QStringLiteral("garbage.sqlite"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'g'));
    file.close();

    const Case cases[] = {
        {missing, QStringLiteral("openPool path=%1 exists=false size=-1 writable=false").arg(missing),
         SQLITE_CANTOPEN},
        {garbage, QStringLiteral("openPool path=%1 exists=true size=1000 writable=true").arg(garbage),
         SQLITE_NOTADB},
    };
    for (const auto& entry : cases) {
        DiagnosticLines log;
        auto pool = TulvoDatabase::makePool(entry.path);
        ASSERT_FALSE(pool.has_value()) << qPrintable(entry.path);
        EXPECT_EQ(pool.error().code & 0xff, entry.primaryCode);
        EXPECT_EQ(log.lines(), (QStringList{
                                   entry.facts,
                                   QStringLiteral("openPool FAILED: %1 [domain=SQLite code=%2]")
                                       .arg(pool.error().description())
                                       .arg(pool.error().code),
                               }));
    }
    // The file that is not a database was left as it was.
    EXPECT_EQ(QFileInfo(garbage).size(), 1000);
}

TEST_F(TulvoDatabaseTest, EveryConnectionIsPreparedAlike)
{
    // The exact statements, in order.
    class RecordingConnection final : public db::Connection {
    public:
        db::Result<void> execute(std::string_view sql, const db::Arguments& arguments) override
        {
            EXPECT_TRUE(arguments.empty());
            statements.emplace_back(sql);
            return {};
        }
        db::Result<std::vector<db::Row>> fetchAll(std::string_view, const db::Arguments&) override
        {
            return {};
        }
        db::Result<std::optional<db::Row>> fetchOne(std::string_view, const db::Arguments&) override
        {
            return std::optional<db::Row>{};
        }
        std::int64_t lastInsertRowID() const override { return 0; }
        std::int64_t changes() const override { return 0; }
        sqlite3* handle() const override { return nullptr; }
        std::vector<std::string> statements;
    } recording;
    ASSERT_TRUE(TulvoDatabase::configuration().prepareConnection(recording).has_value());
    EXPECT_THAT(recording.statements,
                ::testing::ElementsAre("PRAGMA foreign_keys = ON", "PRAGMA busy_timeout = 5000",
                                       "PRAGMA synchronous = NORMAL"));

    // A reader opened on demand while another is busy has the same settings.
    auto pool = TulvoDatabase::makePool(m_path);
    ASSERT_TRUE(pool.has_value());
    auto settings = [](db::Connection& c) -> db::Result<std::vector<std::int64_t>> {
        std::vector<std::int64_t> values;
        for (const char* pragma : {"PRAGMA foreign_keys", "PRAGMA busy_timeout", "PRAGMA synchronous"}) {
            auto row = c.fetchOne(pragma);
            if (!row) return std::unexpected(row.error());
            values.push_back((*row)->int64(0));
        }
        return values;
    };
    const std::vector<std::int64_t> expected{1, 5000, 1};
    auto outer = (*pool)->read<std::vector<std::int64_t>>([&](db::Connection& first) {
        db::Result<std::vector<std::int64_t>> second;
        std::thread other([&] { second = (*pool)->read<std::vector<std::int64_t>>(settings); });
        other.join();
        EXPECT_TRUE(second.has_value());
        EXPECT_EQ(second.value_or(std::vector<std::int64_t>{}), expected);
        return settings(first);
    });
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(*outer, expected);
    auto writer = (*pool)->write<std::vector<std::int64_t>>(settings);
    ASSERT_TRUE(writer.has_value());
    EXPECT_EQ(*writer, expected);
}

TEST_F(TulvoDatabaseTest, WithoutASinkNothingIsBuilt)
{
    std::atomic<int> built{0};
    StorageDiagnostics::log([&] {
        ++built;
        return QStringLiteral("unused");
    });
    EXPECT_EQ(built.load(), 0);
    auto pool = TulvoDatabase::makePool(m_path);
    ASSERT_TRUE(pool.has_value());

    DiagnosticLines log;
    StorageDiagnostics::log([&] {
        ++built;
        return QStringLiteral("used");
    });
    EXPECT_EQ(built.load(), 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("used")});
}

TEST_F(TulvoDatabaseTest, SinkMayBeReplacedWhileOthersLog)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 500;
    std::atomic<int> received{0};
    std::atomic<bool> running{true};
    StorageDiagnostics::setSink([&](const QString&) { ++received; });
    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t) {
        loggers.emplace_back([&] {
            for (int i = 0; i < kLinesEach; ++i)
                StorageDiagnostics::log([] { return QStringLiteral("line"); });
        });
    }
    std::thread swapper([&] {
        while (running.load())
            StorageDiagnostics::setSink([&](const QString&) { ++received; });
    });
    for (auto& logger : loggers)
        logger.join();
    running = false;
    swapper.join();
    // Every line reached some installed sink.
    EXPECT_EQ(received.load(), kThreads * kLinesEach);
}

TEST_F(TulvoDatabaseTest, AHistoryOfANewerVersionIsOpenedReadOnlyAndNeverWritten)
{
    // A history a newer version wrote: it records a migration this version does not know.
    {
        auto pool = TulvoDatabase::makePool(m_path);
        ASSERT_TRUE(pool.has_value());
        ASSERT_TRUE(Migrations::migrate(**pool).has_value());
        ASSERT_TRUE((*pool)
                        ->write<void>([](db::Connection& c) -> db::Result<void> {
                            if (auto done = c.execute("INSERT INTO schema_migrations (identifier) VALUES "
                                                      "('v99_from_the_future')");
                                !done)
                                return done;
                            return c.execute("INSERT INTO clip_item (kind, preview, content_hash, byte_size, "
                                             "created_at, updated_at, last_used_at) VALUES ('text', 'kept', "
                                             "'h', 4, 1.0, 1.0, 1.0)");
                        })
                        .has_value());
    }
    ASSERT_FALSE(QFile::exists(m_path + QStringLiteral("-wal")));
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // As the application opens it: the migration refuses, then the history opens read-only.
    db::Error refusal;
    {
        auto pool = TulvoDatabase::makePool(m_path);
        ASSERT_TRUE(pool.has_value());
        auto migrated = Migrations::migrate(**pool);
        ASSERT_FALSE(migrated.has_value());
        refusal = migrated.error();
    }
    EXPECT_EQ(refusal.code, kNewerVersionCode);
    EXPECT_TRUE(refusal.message.contains(u"v99_from_the_future"_qs)) << qPrintable(refusal.message);

    DiagnosticLines log;
    auto readOnly = TulvoDatabase::makeReadOnlyPool(m_path, refusal);
    ASSERT_TRUE(readOnly.has_value()) << qPrintable(readOnly.error().description());
    EXPECT_EQ(
        log.lines(),
        (QStringList{QStringLiteral("openPool read-only path=%1 because: %2").arg(m_path, refusal.message),
                     QStringLiteral("openPool read-only ok")}));
    {
        std::shared_ptr<db::Pool> pool = *readOnly;
        auto preview = pool->read<QString>([](db::Connection& c) -> db::Result<QString> {
            auto row = c.fetchOne("SELECT preview FROM clip_item");
            if (!row) return std::unexpected(row.error());
            return *row ? (*row)->text(0) : QString();
        });
        ASSERT_TRUE(preview.has_value());
        EXPECT_EQ(*preview, u"kept"_qs);

        auto write = pool->write<void>([](db::Connection& c) { return c.execute("DELETE FROM clip_item"); });
        ASSERT_FALSE(write.has_value());
        EXPECT_EQ(write.error(), refusal);
        // A store on it refuses every copy for a cause that never heals, and writes no file.
        auto clock = std::make_shared<ManualClock>();
        const QString thumbs = m_folder.filePath(QStringLiteral("thumbs"));
        ClipStoreSQLite store(pool, clock, thumbs, nullptr);
        CapturedClip clip;
        clip.kind = ClipKind::image;
        clip.representations.push_back({QStringLiteral("public.png"), QByteArray(100, 'p')});
        clip.thumbnailPNG = QByteArray(10, 't');
        clip.contentHash = QStringLiteral("image");
        clip.totalBytes = 100;
        auto refused = store.ingest(clip);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(causeOf(refused.error()), StoreFailureCause::newerVersion);
        EXPECT_FALSE(mayHeal(causeOf(refused.error())));
        EXPECT_TRUE(QDir(thumbs).isEmpty());
    }
    readOnly->reset();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll() == before, true) << "the newer version's database was changed";
}

} // namespace
} // namespace tulvo
