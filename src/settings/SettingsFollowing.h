#pragma once

// A module that follows settings groups while it runs: the application subscribes it to the groups it
// names when it starts and ends the subscriptions before it stops, so no change reaches a module that
// is not running.
//
// Main thread.

#include "settings/SettingsGroup.h"

#include <vector>

namespace tulvo {

struct AppSettings;

class SettingsFollowing {
public:
    virtual ~SettingsFollowing() = default;
    // The settings groups the module follows while it runs.
    virtual std::vector<SettingsGroup> settingsGroups() const = 0;
    // A field of `group` changed; `current` is the record now in effect.
    virtual void settingsChanged(SettingsGroup group, const AppSettings& current) = 0;
};

} // namespace tulvo
