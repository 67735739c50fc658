#pragma once

// Updating the program as the application runs it: when the module starts, the updater is made if
// this build updates itself (UpdaterController::makeIfSupported(); Linux builds have no backend that
// can, so the launch log says why not), and it goes when the module stops.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"

#include <memory>

namespace tulvo {

class UpdaterController;

class UpdaterModule final : public Module {
public:
    using Offers = ModuleTypes<UpdaterModule>;
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::updater;
    using Needs = ModuleTypes<>;
    // Made from the services it declares (none).
    static std::unique_ptr<UpdaterModule> make(const ModuleResolver::Resolved& resolved);

    UpdaterModule();
    ~UpdaterModule() override;
    UpdaterModule(const UpdaterModule&) = delete;
    UpdaterModule& operator=(const UpdaterModule&) = delete;

    void start() override;
    void stop() override;

    // Null in builds that do not update themselves, and before start and after stop.
    UpdaterController* updater() const { return m_updater.get(); }

private:
    std::unique_ptr<UpdaterController> m_updater;
};

} // namespace tulvo
