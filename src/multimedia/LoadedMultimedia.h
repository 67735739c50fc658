#pragma once

// The multimedia module (MultimediaModule.h) as the application uses it: loaded by the first player,
// sound or device look asked for. Without the module there is no player and no sound, and no
// microphone or camera is found; the loader has logged why, once, and the features that need it
// answer that they are unavailable.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "media/MediaPlayer.h"
#include "multimedia/CameraSource.h"
#include "multimedia/MultimediaModule.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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
    // The microphones, or the cameras, in the desktop's order; none without the module. Main thread.
    std::vector<MediaInputDevice> audioInputs();
    std::vector<MediaInputDevice> videoInputs();
    // The cameras; none without the module. Main thread; `mainQueue` must outlive the source.
    std::unique_ptr<CameraSource> makeCameraSource(std::shared_ptr<MainQueue> mainQueue);

private:
    const multimedia_module::Functions* functions();

    std::shared_ptr<ModuleLoader> m_loader;
    std::once_flag m_loaded;
    const multimedia_module::Functions* m_functions = nullptr;
};

// The players of the loaded module, each on `mainQueue` and `executor`; none without the module (or
// without `multimedia`).
class LoadedMediaPlayers final : public MediaPlayerMaking {
public:
    LoadedMediaPlayers(std::shared_ptr<LoadedMultimedia> multimedia, std::shared_ptr<MainQueue> mainQueue,
                       std::shared_ptr<BackgroundExecutor> executor)
        : m_multimedia(std::move(multimedia)), m_mainQueue(std::move(mainQueue)),
          m_executor(std::move(executor))
    {
    }
    std::unique_ptr<MediaPlayer> makePlayer() override
    {
        return m_multimedia ? m_multimedia->makePlayer(m_mainQueue, m_executor) : nullptr;
    }

private:
    std::shared_ptr<LoadedMultimedia> m_multimedia;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<BackgroundExecutor> m_executor;
};

// The cameras of the loaded module, made the first time any of them is asked for, so the module is
// not mapped at launch. Without the module (or without `multimedia`) there is no camera: no devices,
// not authorized, and a start reports noDevice through the main queue. Main thread.
class LoadedCameraSource final : public CameraSource {
public:
    // `mainQueue` must outlive the source.
    LoadedCameraSource(std::shared_ptr<LoadedMultimedia> multimedia, std::shared_ptr<MainQueue> mainQueue);
    ~LoadedCameraSource() override;

    std::vector<CameraDevice> devices() const override;
    std::optional<CameraDevice> defaultDevice() const override;
    bool isAuthorized() const override;
    void start(const std::optional<QString>& deviceID, CameraQuality quality, FrameHandler onFrame,
               ErrorHandler onError) override;
    void setQuality(CameraQuality quality) override;
    void stop() override;
    std::optional<CameraDevice> activeDevice() const override;

private:
    // The module's source; none without the module.
    CameraSource* source() const;

    std::shared_ptr<LoadedMultimedia> m_multimedia;
    std::shared_ptr<MainQueue> m_mainQueue;
    mutable bool m_made = false;
    mutable std::unique_ptr<CameraSource> m_source;
    // Counts the starts and stops without the module, so that a stopped start reports nothing.
    std::uint64_t m_starts = 0;
    // Last: ends first, so no error of a start without a camera arrives once the source is gone.
    Lifetime m_lifetime;
};

} // namespace tulvo
