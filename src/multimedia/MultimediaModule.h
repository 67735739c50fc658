#pragma once

// Qt Multimedia (GStreamer and the audio and video libraries under it) is a module of its own
// (core/ModuleLoader.h): the players of the previews and of Quick Look, the copy sound and the look
// for microphones and cameras map it the first time one of them is used, not at launch. The
// application reaches it through LoadedMultimedia; the tests link its implementations.
//
// The module's one entry point, `tulvo_multimedia_functions`, gives the table below.

#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class CameraSource;
class MainQueue;
class MediaPlayer;

// A short sound, played whole each time it is asked for. Main thread.
class SoundEffect {
public:
    virtual ~SoundEffect() = default;
    // Plays the sound once; nothing when it cannot be loaded or played.
    virtual void play() = 0;
};

// A microphone or a camera as the desktop lists it: the identifier that stays the same while it is
// plugged in (what the settings keep) and the name the desktop gives it.
struct MediaInputDevice {
    QString id;
    QString name;

    bool operator==(const MediaInputDevice&) const = default;
};

namespace multimedia_module {

inline constexpr char name[] = "tulvo-multimedia";
inline constexpr char entry[] = "tulvo_multimedia_functions";

struct Functions {
    // A player of one file (QtMediaPlayer.h); both services must outlive it. Main thread.
    MediaPlayer* (*makePlayer)(std::shared_ptr<MainQueue> mainQueue,
                               std::shared_ptr<BackgroundExecutor> executor);
    // The sound at `source`, at `volume` (0 to 1), loaded on its first play. Main thread.
    SoundEffect* (*makeSound)(const QUrl& source, float volume);
    // Whether a microphone, or a camera, is there.
    bool (*hasAudioInput)();
    bool (*hasVideoInput)();
    // The cameras (QtCameraSource.h), errors carried by `mainQueue`, which must outlive the source.
    // Main thread.
    CameraSource* (*makeCameraSource)(std::shared_ptr<MainQueue> mainQueue);
    // The microphones, or the cameras, in the desktop's order. Main thread.
    std::vector<MediaInputDevice> (*audioInputs)();
    std::vector<MediaInputDevice> (*videoInputs)();
};

using Entry = const Functions* (*)();

} // namespace multimedia_module
} // namespace tulvo
