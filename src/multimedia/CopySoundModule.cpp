#include "multimedia/CopySoundModule.h"

#include "multimedia/CopySound.h"
#include "multimedia/SoundSettings.h"
#include "settings/SettingsService.h"

namespace tulvo {

ModuleResolver::Factory<CopySoundModule> CopySoundModule::factory(std::shared_ptr<CopySoundMaking> sounds)
{
    return [sounds](const ModuleResolver::Resolved& resolved) {
        std::function<std::unique_ptr<CopySound>()> makeSound;
        if (sounds)
            makeSound = [sounds] { return sounds->makeCopySound(); };
        else if (std::shared_ptr<LoadedMultimedia> multimedia =
                     resolved.need<std::shared_ptr<LoadedMultimedia>>())
            makeSound = [multimedia] { return ModuleCopySound::make(*multimedia); };
        return std::make_unique<CopySoundModule>(
            std::make_unique<CopySoundPlayer>(resolved.need<std::shared_ptr<const Clock>>(),
                                              std::move(makeSound)),
            resolved.need<HistoryEvents>(), resolved.need<SettingsService>());
    };
}

CopySoundModule::CopySoundModule(std::unique_ptr<CopySoundPlayer> player, HistoryEvents& history,
                                 const SettingsService& settings)
    : m_player(std::move(player)), m_history(history), m_settings(settings)
{
}

CopySoundModule::~CopySoundModule() = default;

void CopySoundModule::start()
{
    m_player->setEnabled(m_settings.current<SoundSettings>().playSoundOnCopy);
    m_player->follow(m_history);
}

void CopySoundModule::stop()
{
    m_player->stopFollowing();
}

std::vector<Subscription> CopySoundModule::followSettings(SettingsService& settings)
{
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(
        settings.subscribe<SoundSettings>([this](const SoundSettings&, const SoundSettings& current) {
            m_player->setEnabled(current.playSoundOnCopy);
        }));
    return subscriptions;
}

} // namespace tulvo
