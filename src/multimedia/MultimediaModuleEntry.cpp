// The multimedia module's entry point (MultimediaModule.h).

#include "multimedia/MultimediaModule.h"
#include "multimedia/QtCameraSource.h"
#include "multimedia/QtMediaPlayer.h"
#include "multimedia/QtSoundEffect.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QtGlobal>

#include <type_traits>

namespace {
// Unique inner name: the module is built as a unity build.
namespace multimedia_module_entry_impl {

tulvo::MediaPlayer* makePlayer(std::shared_ptr<tulvo::MainQueue> mainQueue,
                               std::shared_ptr<tulvo::BackgroundExecutor> executor)
{
    return new tulvo::QtMediaPlayer(std::move(mainQueue), std::move(executor));
}

tulvo::SoundEffect* makeSound(const QUrl& source, float volume)
{
    return new tulvo::QtSoundEffect(source, volume);
}

bool hasAudioInput()
{
    return !QMediaDevices::audioInputs().isEmpty();
}

bool hasVideoInput()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

std::vector<tulvo::MediaInputDevice> audioInputs()
{
    std::vector<tulvo::MediaInputDevice> devices;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        devices.push_back({QString::fromUtf8(device.id()), device.description()});
    return devices;
}

std::vector<tulvo::MediaInputDevice> videoInputs()
{
    std::vector<tulvo::MediaInputDevice> devices;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        devices.push_back({QString::fromUtf8(device.id()), device.description()});
    return devices;
}

tulvo::CameraSource* makeCameraSource(std::shared_ptr<tulvo::MainQueue> mainQueue)
{
    return new tulvo::QtCameraSource(std::move(mainQueue));
}

} // namespace multimedia_module_entry_impl
} // namespace

extern "C" Q_DECL_EXPORT const tulvo::multimedia_module::Functions* tulvo_multimedia_functions()
{
    using namespace multimedia_module_entry_impl;
    static_assert(std::is_same_v<decltype(&tulvo_multimedia_functions), tulvo::multimedia_module::Entry>);
    static const tulvo::multimedia_module::Functions functions{
        &makePlayer,       &makeSound,   &hasAudioInput, &hasVideoInput,
        &makeCameraSource, &audioInputs, &videoInputs};
    return &functions;
}
