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

    // What every connection of the pool runs before it is used.
    static db::Configuration configuration();
};

} // namespace tulvo
