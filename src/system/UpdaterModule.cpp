#include "system/UpdaterModule.h"

#include "diagnostics/LaunchDiagnostics.h"
#include "product/BuildTarget.h"
#include "system/UpdaterController.h"

namespace tulvo {

std::unique_ptr<UpdaterModule> UpdaterModule::make(const ModuleResolver::Resolved&)
{
    return std::make_unique<UpdaterModule>();
}

UpdaterModule::UpdaterModule() = default;

UpdaterModule::~UpdaterModule() = default;

void UpdaterModule::start()
{
    if (m_updater) return;
    m_updater = UpdaterController::makeIfSupported(std::make_shared<UnsupportedUpdaterBackend>(),
                                                   BuildTarget::current(), false,
                                                   [](const QString& line) { LaunchDiagnostics::log(line); });
}

void UpdaterModule::stop()
{
    m_updater.reset();
}

} // namespace tulvo
