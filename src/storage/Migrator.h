#pragma once

// Schema migrations by identifier. The identifiers applied are recorded in the database itself
// (table "schema_migrations"); each pending migration runs once, in registration order, in its own
// write transaction that also records it.

#include "storage/Database.h"

#include <QString>

#include <functional>
#include <vector>

namespace tulvo::db {

class Migrator {
public:
    using Body = std::function<Result<void>(Connection&)>;

    // Hooks around each migration that runs.
    struct Events {
        std::function<void(const QString& identifier)> started;
        std::function<void(const QString& identifier, double milliseconds)> finished;
        std::function<void(const QString& identifier, const Error& error)> failed;
    };

    void registerMigration(QString identifier, Body body);

    // Registered identifiers in registration order.
    std::vector<QString> identifiers() const;

    // The identifiers recorded as applied, in no particular order; fails when the record cannot be
    // read (for instance on a database no migrator has touched).
    static Result<std::vector<QString>> appliedIdentifiers(Pool& pool);

    // Runs every registered migration not yet recorded, holding the writer for the whole run. A
    // failing migration rolls back, is not recorded, and ends the run with its error. With `upTo`,
    // the run stops after that migration.
    Result<void> migrate(Pool& pool, const Events& events = {}, const QString& upTo = {}) const;

private:
    struct Migration {
        QString identifier;
        Body body;
    };
    std::vector<Migration> m_migrations;
};

} // namespace tulvo::db
