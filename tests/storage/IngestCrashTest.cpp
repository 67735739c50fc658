// A process that is killed in the middle of ingesting must leave a sound database that still holds
// every clip whose ingest had returned.

#include "storage/Database.h"
#include "storage/TulvoDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

struct Ingested {
    qint64 id = 0;
    QString hash;
};

// Starts the child on the folder, lets it report `successes` ingests, kills it with SIGKILL and
// returns every ingest it reported, including those still in the pipe.
std::vector<Ingested> ingestUntilKilled(const QString& folder, int successes)
{
    QProcess child;
    child.setProgram(QStringLiteral(TULVO_INGEST_CRASH_CHILD));
    child.setArguments({folder});
    child.start();
    EXPECT_TRUE(child.waitForStarted(30'000)) << qPrintable(child.errorString());

    std::vector<Ingested> ingested;
    QByteArray pending;
    const auto takeLines = [&] {
        pending += child.readAllStandardOutput();
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending.left(newline).split(' ');
            pending.remove(0, newline + 1);
            if (fields.size() == 2)
                ingested.push_back({fields[0].toLongLong(), QString::fromLatin1(fields[1])});
        }
    };
    while (static_cast<int>(ingested.size()) < successes && child.state() == QProcess::Running) {
        child.waitForReadyRead(30'000);
        takeLines();
    }
    child.kill(); // SIGKILL
    child.waitForFinished(30'000);
    takeLines();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().constData();
    return ingested;
}

} // namespace

TEST(IngestCrash, KilledWriterLosesNoReturnedClipAndLeavesASoundDatabase)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> moment(5, 150);

    std::vector<Ingested> survivors;
    for (int round = 0; round < 3; ++round) {
        const auto ingested = ingestUntilKilled(folder.path(), moment(random));
        ASSERT_FALSE(ingested.empty());
        survivors.insert(survivors.end(), ingested.begin(), ingested.end());
    }

    auto pool = tulvo::TulvoDatabase::makePool(QDir(folder.path()).filePath(QStringLiteral("Tulvo.sqlite")));
    ASSERT_TRUE(pool) << qPrintable(pool.error().description());
    auto integrity = (*pool)->read<QString>([](tulvo::db::Connection& db) -> tulvo::db::Result<QString> {
        auto row = db.fetchOne("PRAGMA integrity_check");
        if (!row) return std::unexpected(row.error());
        return *row ? (*row)->text(0) : QString();
    });
    ASSERT_TRUE(integrity);
    EXPECT_EQ(*integrity, QStringLiteral("ok"));

    for (const Ingested& clip : survivors) {
        auto found = (*pool)->read<QString>([&](tulvo::db::Connection& db) -> tulvo::db::Result<QString> {
            auto row = db.fetchOne("SELECT content_hash FROM clip_item WHERE id = ? AND deleted_at IS NULL",
                                   {tulvo::db::Value{static_cast<std::int64_t>(clip.id)}});
            if (!row) return std::unexpected(row.error());
            return *row ? (*row)->text(0) : QString();
        });
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, clip.hash) << "clip " << clip.id << " was reported stored but is gone";
    }
}
