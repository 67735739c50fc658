#pragma once

// The multimedia module (MultimediaModule.h) as the application uses it: loaded by the first player,
// sound or device look asked for. Without the module there is no player and no sound, and no
// microphone or camera is found; the loader has logged why, once, and the features that need it
// answer that they are unavailable.

#include "multimedia/MultimediaModule.h"

#include <memory>
#include <mutex>

namespace tulvo {

class ModuleLoader;

namespace multimedia_module {
struct Functions;
}

class LoadedMultimedia {
public:
    explicit LoadedMultimedia(std::shared_ptr<ModuleLoader> loader);
    ~LoadedMultimedia();

    // None without the module.
    std::unique_ptr<MediaPlayer> makePlayer(std::shared_ptr<MainQueue> mainQueue,
                                            std::shared_ptr<BackgroundExecutor> executor);
    std::unique_ptr<SoundEffect> makeSound(const QUrl& source, float volume);
    // False without the module. Any thread.
    bool hasAudioInput();
    bool hasVideoInput();

private:
    const multimedia_module::Functions* functions();

    std::shared_ptr<ModuleLoader> m_loader;
    std::once_flag m_loaded;
    const multimedia_module::Functions* m_functions = nullptr;
};

} // namespace tulvo
