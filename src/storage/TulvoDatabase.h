#pragma once

// Opens the history database as the pool every store operation uses, each connection prepared the
// same way.

#include "storage/Database.h"

#include <QString>

#include <memory>

namespace tulvo {

class TulvoDatabase {
public:
    TulvoDatabase() = delete;

    // Opens (creating when missing) the database file at `path` in WAL mode. The folder must exist.
    // Observations re-read on `executor` (without one, on a worker of the pool's own).
    static db::Result<std::shared_ptr<db::Pool>>
    makePool(const QString& path, std::shared_ptr<BackgroundExecutor> executor = nullptr);

    // Opens the existing database file at `path` for reading only: nothing is created, no mode or
    // journal setting changes, and every write fails with `refusal` before it reaches the file.
    // For a history that must not be written (a newer version's).
    static db::Result<std::shared_ptr<db::Pool>>
    makeReadOnlyPool(const QString& path, db::Error refusal,
                     std::shared_ptr<BackgroundExecutor> executor = nullptr);

    // What every connection of the pool runs before it is used.
    static db::Configuration configuration();
};

} // namespace tulvo
