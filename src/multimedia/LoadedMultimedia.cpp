#include "multimedia/LoadedMultimedia.h"

#include "core/ModuleLoader.h"
#include "media/MediaPlayer.h"

namespace tulvo {

LoadedMultimedia::LoadedMultimedia(std::shared_ptr<ModuleLoader> loader) : m_loader(std::move(loader)) {}

LoadedMultimedia::~LoadedMultimedia() = default;

const multimedia_module::Functions* LoadedMultimedia::functions()
{
    std::call_once(m_loaded, [this] {
        const auto entry = m_loader->resolveAs<multimedia_module::Entry>(
            QString::fromLatin1(multimedia_module::name), multimedia_module::entry);
        if (entry) m_functions = (*entry)();
    });
    return m_functions;
}

std::unique_ptr<MediaPlayer> LoadedMultimedia::makePlayer(std::shared_ptr<MainQueue> mainQueue,
                                                          std::shared_ptr<BackgroundExecutor> executor)
{
    const auto* module = functions();
    if (!module) return nullptr;
    return std::unique_ptr<MediaPlayer>(module->makePlayer(std::move(mainQueue), std::move(executor)));
}

std::unique_ptr<SoundEffect> LoadedMultimedia::makeSound(const QUrl& source, float volume)
{
    const auto* module = functions();
    if (!module) return nullptr;
    return std::unique_ptr<SoundEffect>(module->makeSound(source, volume));
}

bool LoadedMultimedia::hasAudioInput()
{
    const auto* module = functions();
    return module && module->hasAudioInput();
}

std::unique_ptr<CameraSource> LoadedMultimedia::makeCameraSource(std::shared_ptr<MainQueue> mainQueue)
{
    const auto* module = functions();
    if (!module) return nullptr;
    return std::unique_ptr<CameraSource>(module->makeCameraSource(std::move(mainQueue)));
}

bool LoadedMultimedia::hasVideoInput()
{
    const auto* module = functions();
    return module && module->hasVideoInput();
}

} // namespace tulvo
