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

std::vector<MediaInputDevice> LoadedMultimedia::audioInputs()
{
    const auto* module = functions();
    return module ? module->audioInputs() : std::vector<MediaInputDevice>{};
}

std::vector<MediaInputDevice> LoadedMultimedia::videoInputs()
{
    const auto* module = functions();
    return module ? module->videoInputs() : std::vector<MediaInputDevice>{};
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

LoadedCameraSource::LoadedCameraSource(std::shared_ptr<LoadedMultimedia> multimedia,
                                       std::shared_ptr<MainQueue> mainQueue)
    : m_multimedia(std::move(multimedia)), m_mainQueue(std::move(mainQueue))
{
}

LoadedCameraSource::~LoadedCameraSource() = default;

CameraSource* LoadedCameraSource::source() const
{
    if (!m_made) {
        m_made = true;
        if (m_multimedia) m_source = m_multimedia->makeCameraSource(m_mainQueue);
    }
    return m_source.get();
}

std::vector<CameraDevice> LoadedCameraSource::devices() const
{
    const CameraSource* camera = source();
    return camera ? camera->devices() : std::vector<CameraDevice>{};
}

std::optional<CameraDevice> LoadedCameraSource::defaultDevice() const
{
    const CameraSource* camera = source();
    return camera ? camera->defaultDevice() : std::nullopt;
}

bool LoadedCameraSource::isAuthorized() const
{
    const CameraSource* camera = source();
    return camera && camera->isAuthorized();
}

void LoadedCameraSource::start(const std::optional<QString>& deviceID, CameraQuality quality,
                               FrameHandler onFrame, ErrorHandler onError)
{
    if (CameraSource* camera = source()) {
        camera->start(deviceID, quality, std::move(onFrame), std::move(onError));
        return;
    }
    const std::uint64_t started = ++m_starts;
    m_mainQueue->async(m_lifetime, [this, started, onError = std::move(onError)] {
        if (started == m_starts && onError) onError(CameraError::noDevice);
    });
}

void LoadedCameraSource::setQuality(CameraQuality quality)
{
    if (m_source) m_source->setQuality(quality);
}

void LoadedCameraSource::stop()
{
    ++m_starts;
    if (m_source) m_source->stop();
}

std::optional<CameraDevice> LoadedCameraSource::activeDevice() const
{
    return m_source ? m_source->activeDevice() : std::nullopt;
}

} // namespace tulvo
