#include "history/DefaultExclusionModule.h"

#include "history/DefaultExclusionOffer.h"

namespace tulvo {

std::unique_ptr<DefaultExclusionModule> DefaultExclusionModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<DefaultExclusionModule>(Deps{
        .settings = resolved.need<SettingsService>(),
        .installed = resolved.need<std::shared_ptr<InstalledApplications>>(),
        .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
    });
}

DefaultExclusionModule::DefaultExclusionModule(Deps deps) : m_deps(std::move(deps)) {}

DefaultExclusionModule::~DefaultExclusionModule() = default;

void DefaultExclusionModule::start()
{
    if (m_offer) return;
    m_offer = std::make_unique<DefaultExclusionOffer>(m_deps.settings, m_deps.installed, m_deps.executor,
                                                      m_deps.mainQueue);
    m_offer->start();
}

void DefaultExclusionModule::stop()
{
    m_offer.reset();
}

} // namespace tulvo
