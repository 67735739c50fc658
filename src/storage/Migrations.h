#pragma once

// The layout of the history database and the migrations that bring every installed database to
// it, applied once each and in order.

#include "storage/Database.h"
#include "storage/Migrator.h"

namespace tulvo {

class Migrations {
public:
    Migrations() = delete;

    // Brings the database to the current layout, logging through the storage diagnostics. A
    // database recording migrations this build does not know (a newer version wrote it) is refused
    // with db::Migrator::newerVersion() and left unchanged.
    static db::Result<void> migrate(db::Pool& pool);

    // The migrations in order, built once per process.
    static const db::Migrator& migrator();
};

} // namespace tulvo
