#include "settings/ModuleSettings.h"

#include "settings/SettingsService.h"

#include <algorithm>

namespace tulvo {

void ModuleSettings::moduleStarted(Module& module)
{
    auto* follower = dynamic_cast<SettingsFollowing*>(&module);
    if (!follower) return;
    m_following.push_back({&module, follower->followSettings(m_settings)});
}

void ModuleSettings::moduleStopping(Module& module)
{
    // Taken out first: a module that writes settings as it stops does not hear of it.
    const auto found = std::ranges::find(m_following, &module, &Following::module);
    if (found == m_following.end()) return;
    Following following = std::move(*found);
    m_following.erase(found);
    for (Subscription& subscription : following.subscriptions)
        subscription.cancel();
}

} // namespace tulvo
