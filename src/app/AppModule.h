#pragma once

// A feature area as the application runs it: made from the services it needs, started at its launch
// step, stopped at the end, following the settings groups it names while it runs.
//
// AppModules keeps the started modules in order: each one's settings subscriptions are made when it
// starts, and at the end the modules stop in the reverse order, each one's subscriptions ending before
// it stops, so no settings change reaches a module being taken down and no module stops before one
// started after it (which may use it).
//
// Main thread.

#include "core/Subscription.h"
#include "settings/SettingsGroup.h"

#include <vector>

namespace tulvo {

struct AppSettings;
class SettingsService;

class AppModule {
public:
    virtual ~AppModule() = default;

    // Builds what the module runs and starts it; its settings are read from the service as they are now.
    virtual void start() = 0;
    // Ends what start() began and lets go of it; the module is not used again.
    virtual void stop() = 0;

    // The settings groups the module follows while it runs.
    virtual std::vector<SettingsGroup> settingsGroups() const { return {}; }
    // A field of `group` changed; `current` is the record now in effect.
    virtual void settingsChanged(SettingsGroup group, const AppSettings& current)
    {
        (void)group;
        (void)current;
    }
};

class AppModules {
public:
    // `settings` must outlive the list.
    explicit AppModules(SettingsService& settings) : m_settings(settings) {}
    ~AppModules() { stopAll(); }

    AppModules(const AppModules&) = delete;
    AppModules& operator=(const AppModules&) = delete;

    // Starts `module` (which must outlive the list or be stopped first) and has it follow its groups.
    // A module already started is not started again.
    void start(AppModule& module);
    // Stops every started module, the last started first; the list is empty afterwards.
    void stopAll();

    bool isStarted(const AppModule& module) const;

private:
    struct Started {
        AppModule* module;
        std::vector<Subscription> subscriptions;
    };

    SettingsService& m_settings;
    std::vector<Started> m_started;
};

} // namespace tulvo
