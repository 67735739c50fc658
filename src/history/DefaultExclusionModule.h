#pragma once

// The installed password managers joining the excluded applications once per user, as the
// application runs it: the offer (DefaultExclusionOffer) looks for them when the module starts, and
// nothing comes of an answer that is back after it stopped.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class DefaultExclusionOffer;
class InstalledApplications;
class MainQueue;
class SettingsService;

class DefaultExclusionModule final : public Module {
public:
    using Offers = ModuleTypes<DefaultExclusionModule>;
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::defaultExclusions;
    using Needs = ModuleTypes<SettingsService, std::shared_ptr<InstalledApplications>,
                              std::shared_ptr<BackgroundExecutor>, std::shared_ptr<MainQueue>>;
    // Made from the services it declares.
    static std::unique_ptr<DefaultExclusionModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        SettingsService& settings;
        std::shared_ptr<InstalledApplications> installed;
        BackgroundExecutor& executor;
        std::shared_ptr<MainQueue> mainQueue;
    };

    explicit DefaultExclusionModule(Deps deps);
    ~DefaultExclusionModule() override;
    DefaultExclusionModule(const DefaultExclusionModule&) = delete;
    DefaultExclusionModule& operator=(const DefaultExclusionModule&) = delete;

    // Looks for the password managers unless they have been offered.
    void start() override;
    // The search under way comes to nothing.
    void stop() override;

private:
    Deps m_deps;
    std::unique_ptr<DefaultExclusionOffer> m_offer;
};

} // namespace tulvo
