#pragma once

// Schema migrations by identifier. The identifiers applied are recorded in the database itself
// (table "schema_migrations"); each pending migration runs once, in registration order, in its own
// write transaction that also records it.
//
// A database that records an identifier no registered migration has was written by a newer version
// of the program, whose layout this one does not know: the migrator refuses it and writes nothing,
// so the newer version's data are never changed by an older one.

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
    // the run stops after that migration. A database recording identifiers this migrator does not
    // know fails with newerVersion() before anything runs.
    Result<void> migrate(Pool& pool, const Events& events = {}, const QString& upTo = {}) const;

    // The recorded identifiers that no registered migration has, in the order given.
    std::vector<QString> unknownIdentifiers(const std::vector<QString>& recorded) const;

    // The refusal of a database that a newer version wrote, naming what it records that this
    // version does not know; its code is kNewerVersionCode (core/StoreFailureCause.h).
    static Error newerVersion(const std::vector<QString>& unknown);

private:
    struct Migration {
        QString identifier;
        Body body;
    };
    std::vector<Migration> m_migrations;
};

} // namespace tulvo::db
