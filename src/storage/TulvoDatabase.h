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
    static db::Result<std::shared_ptr<db::Pool>> makePool(const QString& path);

    // What every connection of the pool runs before it is used.
    static db::Configuration configuration();
};

} // namespace tulvo
