#pragma once

// A module that follows settings while it runs: the application has it subscribe when it starts and
// ends the subscriptions before it stops, so no change reaches a module that is not running.
//
// Main thread.

#include "core/Subscription.h"

#include <vector>

namespace tulvo {

class SettingsService;

class SettingsFollowing {
public:
    virtual ~SettingsFollowing() = default;
    // Subscribes to the settings records the module follows while it runs.
    [[nodiscard]] virtual std::vector<Subscription> followSettings(SettingsService& settings) = 0;
};

} // namespace tulvo
