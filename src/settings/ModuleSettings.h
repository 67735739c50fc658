#pragma once

// ModuleSettings has each module that follows settings (settings/SettingsFollowing.h) follow its
// groups while it runs: the subscriptions are made when the resolver has started it and end before it
// stops, so no settings change reaches a module being taken down.
//
// Main thread.

#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "settings/SettingsFollowing.h"

#include <vector>

namespace tulvo {

class SettingsService;

class ModuleSettings final : public ModuleLifecycleObserving {
public:
    // `settings` must outlive this.
    explicit ModuleSettings(SettingsService& settings) : m_settings(settings) {}

    ModuleSettings(const ModuleSettings&) = delete;
    ModuleSettings& operator=(const ModuleSettings&) = delete;

    void moduleStarted(Module& module) override;
    void moduleStopping(Module& module) override;

private:
    struct Following {
        Module* module;
        std::vector<Subscription> subscriptions;
    };

    SettingsService& m_settings;
    std::vector<Following> m_following;
};

} // namespace tulvo
