#pragma once

// The listening side of a second connection of a sync account, for an engine on a real server.

#include "platform/postgres/PostgresCloudDatabase.h"
#include "sync/CloudSyncEngine.h"

#include <memory>

namespace tulvo {

class PostgresChangeWaiting final : public CloudChangeWaiting {
public:
    explicit PostgresChangeWaiting(std::unique_ptr<PostgresCloudDatabase> database)
        : m_database(std::move(database))
    {
    }
    CloudResult<std::vector<QString>> waitForChanges(std::stop_token stop,
                                                     std::chrono::milliseconds timeout) override
    {
        return m_database->waitForChanges(stop, timeout);
    }

private:
    std::unique_ptr<PostgresCloudDatabase> m_database;
};

} // namespace tulvo
