#pragma once

// A sync server check that answers what the test sets, and records what it was asked (on whichever
// thread the check ran).

#include "sync/SyncServerProbing.h"

#include <mutex>
#include <vector>

namespace tulvo {

class FakeSyncServerProbing final : public SyncServerProbing {
public:
    struct Call {
        SyncServerSettings server;
        QString password;
    };

    SyncServerProbe probe(const SyncServerSettings& server, const QString& password) override
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back({server, password});
        return answer;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }

    // Set before the check runs.
    SyncServerProbe answer{SyncServerProbe::Outcome::reachable, {}};

private:
    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
};

} // namespace tulvo
