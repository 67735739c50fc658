#pragma once

// The one sync engine of the process as the sync's other parts reach it: the sync module runs it,
// the settings pages and the panel's transfers act on it. Offered by the module that chooses it.
//
// Main thread.

#include <memory>

namespace tulvo {

class SyncEngine;

class SyncEngineAccess {
public:
    virtual ~SyncEngineAccess() = default;
    // Never null: an engine that says it is unavailable where this build or desktop has no sync.
    virtual std::shared_ptr<SyncEngine> syncEngine() const = 0;
};

} // namespace tulvo
