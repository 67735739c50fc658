#include "history/CapturePauseModule.h"

#include "history/CapturePause.h"
#include "history/ClipboardCaptureSettings.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"

namespace tulvo {

std::unique_ptr<CapturePauseModule> CapturePauseModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<CapturePauseModule>(Deps{
        .settings = resolved.need<SettingsService>(),
        .askMinutes = resolved.need<PauseMinutesAsking>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
    });
}

CapturePauseModule::CapturePauseModule(Deps deps) : m_deps(std::move(deps)) {}

CapturePauseModule::~CapturePauseModule() = default;

void CapturePauseModule::start()
{
    if (m_pause) return;
    // The pause writes the capture group; its followers (the clipboard monitor, the tray) hear of it.
    m_pause = std::make_unique<CapturePause>(m_deps.settings, m_deps.clock, m_deps.mainQueue);
    m_pause->offerCommands(m_deps.commands, m_deps.texts, m_deps.askMinutes);
    m_pause->scheduleExpiry(m_deps.settings.current<ClipboardCaptureSettings>());
}

void CapturePauseModule::stop()
{
    m_pause.reset();
}

} // namespace tulvo
