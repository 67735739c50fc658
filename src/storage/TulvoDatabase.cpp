#include "storage/TulvoDatabase.h"

#include "storage/PrivateFiles.h"
#include "storage/StorageDiagnostics.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {

struct DatabaseFileFacts {
    bool exists = false;
    qint64 size = -1;
    bool folderWritable = false;
};

DatabaseFileFacts databaseFileFacts(const QString& path)
{
    DatabaseFileFacts facts;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::stat(encoded.constData(), &status) == 0) {
        facts.exists = true;
        facts.size = static_cast<qint64>(status.st_size);
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    facts.folderWritable = ::access(folder.constData(), W_OK) == 0;
    return facts;
}

QLatin1String databaseFlag(bool value)
{
    return value ? QLatin1String("true") : QLatin1String("false");
}

} // namespace

db::Configuration TulvoDatabase::configuration()
{
    db::Configuration configuration;
    configuration.prepareConnection = [](db::Connection& connection) -> db::Result<void> {
        if (auto done = connection.execute("PRAGMA foreign_keys = ON"); !done) return done;
        // A connection that finds the database locked retries for up to five seconds.
        if (auto done = connection.execute("PRAGMA busy_timeout = 5000"); !done) return done;
        return connection.execute("PRAGMA synchronous = NORMAL");
    };
    return configuration;
}

db::Result<std::shared_ptr<db::Pool>> TulvoDatabase::makePool(const QString& path,
                                                              std::shared_ptr<BackgroundExecutor> executor)
{
    const auto facts = databaseFileFacts(path);
    StorageDiagnostics::log([&] {
        return QStringLiteral("openPool path=") + path + QStringLiteral(" exists=") +
               databaseFlag(facts.exists) + QStringLiteral(" size=") + QString::number(facts.size) +
               QStringLiteral(" writable=") + databaseFlag(facts.folderWritable);
    });

    auto fail = [](const db::Error& error) {
        StorageDiagnostics::log([&] {
            return QStringLiteral("openPool FAILED: ") + error.description() + QStringLiteral(" [domain=") +
                   db::Error::domain() + QStringLiteral(" code=") + QString::number(error.code) +
                   QStringLiteral("]");
        });
        return std::unexpected(error);
    };

    // Made before SQLite opens it: SQLite would make it 0644, and its journal and shared-memory
    // files take the mode of the database file. A failure here leaves SQLite to report its own.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:"))) {
        if (auto narrowed = PrivateFiles::databaseFiles(path); !narrowed) {
            StorageDiagnostics::log([&] {
                return QStringLiteral("openPool cannot make the database files private: errno=") +
                       QString::number(narrowed.error());
            });
        }
    }

    db::Configuration withExecutor = configuration();
    withExecutor.executor = std::move(executor);
    auto opened = db::Pool::open(path, std::move(withExecutor));
    if (!opened) return fail(opened.error());
    std::shared_ptr<db::Pool> pool = std::move(*opened);

    auto journalMode = pool->read<QString>([](db::Connection& connection) -> db::Result<QString> {
        auto row = connection.fetchOne("PRAGMA journal_mode");
        if (!row) return std::unexpected(row.error());
        return *row ? (*row)->text(0) : QStringLiteral("?");
    });
    if (!journalMode) {
        pool.reset();
        return fail(journalMode.error());
    }

    StorageDiagnostics::log([&] { return QStringLiteral("openPool ok journalMode=") + *journalMode; });
    return pool;
}

db::Result<std::shared_ptr<db::Pool>>
TulvoDatabase::makeReadOnlyPool(const QString& path, db::Error refusal,
                                std::shared_ptr<BackgroundExecutor> executor)
{
    StorageDiagnostics::log([&] {
        return QStringLiteral("openPool read-only path=") + path + QStringLiteral(" because: ") +
               refusal.message;
    });
    db::Configuration readOnly = configuration();
    readOnly.executor = std::move(executor);
    readOnly.readOnly = std::move(refusal);
    auto opened = db::Pool::open(path, std::move(readOnly));
    if (!opened) {
        StorageDiagnostics::log([&] {
            return QStringLiteral("openPool read-only FAILED: ") + opened.error().description() +
                   QStringLiteral(" [domain=") + db::Error::domain() + QStringLiteral(" code=") +
                   QString::number(opened.error().code) + QStringLiteral("]");
        });
        return std::unexpected(opened.error());
    }
    StorageDiagnostics::log([] { return QStringLiteral("openPool read-only ok"); });
    return opened;
}

} // namespace tulvo
