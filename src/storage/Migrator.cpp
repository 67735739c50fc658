#include "storage/Migrator.h"

#include "core/StoreFailureCause.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>

namespace tulvo::db {

void Migrator::registerMigration(QString identifier, Body body)
{
    m_migrations.push_back({std::move(identifier), std::move(body)});
}

std::vector<QString> Migrator::identifiers() const
{
    std::vector<QString> out;
    out.reserve(m_migrations.size());
    for (const auto& migration : m_migrations)
        out.push_back(migration.identifier);
    return out;
}

std::vector<QString> Migrator::unknownIdentifiers(const std::vector<QString>& recorded) const
{
    std::set<QString> registered;
    for (const auto& migration : m_migrations)
        registered.insert(migration.identifier);
    std::vector<QString> out;
    std::ranges::copy_if(recorded, std::back_inserter(out),
                         [&](const QString& identifier) { return !registered.contains(identifier); });
    return out;
}

Error Migrator::newerVersion(const std::vector<QString>& unknown)
{
    const QStringList names(unknown.begin(), unknown.end());
    return Error{kNewerVersionCode, QStringLiteral("the database was written by a newer version (") +
                                        names.join(QLatin1Char(',')) +
                                        QStringLiteral(") and is not changed by this one")};
}

namespace {

Result<std::vector<QString>> recordedMigrations(Connection& connection)
{
    auto rows = connection.fetchAll("SELECT identifier FROM schema_migrations");
    if (!rows) return std::unexpected(rows.error());
    std::vector<QString> out;
    out.reserve(rows->size());
    for (const auto& row : *rows)
        out.push_back(row.text(0));
    return out;
}

} // namespace

Result<std::vector<QString>> Migrator::appliedIdentifiers(Pool& pool)
{
    return pool.read<std::vector<QString>>(
        [](Connection& connection) { return recordedMigrations(connection); });
}

Result<void> Migrator::migrate(Pool& pool, const Events& events, const QString& upTo) const
{
    if (!upTo.isEmpty() &&
        std::ranges::none_of(m_migrations, [&](const auto& m) { return m.identifier == upTo; })) {
        return std::unexpected(Error{SQLITE_MISUSE, QStringLiteral("no migration named ") + upTo});
    }
    return pool.writeWithoutTransaction<void>([&](Connection& connection) -> Result<void> {
        if (auto created = connection.execute(
                "CREATE TABLE IF NOT EXISTS schema_migrations (identifier TEXT NOT NULL PRIMARY KEY)");
            !created) {
            return created;
        }
        // Read again while holding the writer: another process may have migrated meanwhile.
        auto recorded = recordedMigrations(connection);
        if (!recorded) return std::unexpected(recorded.error());
        if (auto unknown = unknownIdentifiers(*recorded); !unknown.empty())
            return std::unexpected(newerVersion(unknown));
        const std::set<QString> applied(recorded->begin(), recorded->end());

        for (const auto& migration : m_migrations) {
            if (applied.contains(migration.identifier)) {
                if (migration.identifier == upTo) break;
                continue;
            }
            if (events.started) events.started(migration.identifier);
            const auto start = std::chrono::steady_clock::now();

            auto run = [&]() -> Result<void> {
                if (auto begun = connection.execute("BEGIN IMMEDIATE TRANSACTION"); !begun) return begun;
                auto result = migration.body(connection);
                if (result) {
                    result = connection.execute("INSERT INTO schema_migrations (identifier) VALUES (?)",
                                                {migration.identifier});
                }
                if (result) result = connection.execute("COMMIT TRANSACTION");
                if (!result) (void)connection.execute("ROLLBACK TRANSACTION");
                return result;
            };
            if (auto result = run(); !result) {
                if (events.failed) events.failed(migration.identifier, result.error());
                return result;
            }
            const std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - start;
            if (events.finished) events.finished(migration.identifier, elapsed.count());
            if (migration.identifier == upTo) break;
        }
        return {};
    });
}

} // namespace tulvo::db
