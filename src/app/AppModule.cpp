#include "app/AppModule.h"

#include "settings/SettingsService.h"

#include <algorithm>

namespace tulvo {

void AppModules::start(AppModule& module)
{
    if (isStarted(module)) return;
    module.start();
    Started started{&module, {}};
    for (const SettingsGroup group : module.settingsGroups())
        started.subscriptions.push_back(
            m_settings.subscribe(group, [&module, group](const AppSettings&, const AppSettings& current) {
                module.settingsChanged(group, current);
            }));
    m_started.push_back(std::move(started));
}

void AppModules::stopAll()
{
    // Taken out first: a module that stops may not reach the list again.
    std::vector<Started> started = std::exchange(m_started, {});
    for (auto it = started.rbegin(); it != started.rend(); ++it) {
        for (Subscription& subscription : it->subscriptions)
            subscription.cancel();
        it->module->stop();
    }
}

bool AppModules::isStarted(const AppModule& module) const
{
    return std::ranges::any_of(m_started, [&](const Started& started) { return started.module == &module; });
}

} // namespace tulvo
