#pragma once

// The cameras of the machine and one running capture of one of them, as the camera bubble of a
// screen recording needs it: which cameras there are and which is the default, whether the camera may
// be used ("authorized": here, a camera exists; Linux asks no permission), and a capture that delivers
// every picture as a QImage.
//
// The application's source is the multimedia module's (QtCameraSource, reached through
// LoadedMultimedia::makeCameraSource: Qt Multimedia is mapped by the first camera asked for, not at
// launch); the tests feed pictures through a fake (tests/fakes/FakeCameraSource.h).
//
// Threads. devices(), defaultDevice(), isAuthorized(), start(), setQuality() and stop() are called
// on the main thread and never wait for the camera: opening, reconfiguring and closing it run on a
// thread of the source. Pictures reach the frame handler on a thread of the source, never the main
// thread, one at a time. The error handler is called through the main queue, and not after stop().

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

struct CameraDevice {
    // Stable while the camera is plugged in; what the settings keep as the chosen camera.
    QString id;
    // The name the desktop gives the camera.
    QString name;

    bool operator==(const CameraDevice&) const = default;
};

// The resolution class asked of a camera. hd1080 tries 1920×1080, then 1280×720, then the camera's
// largest format; hd720 tries 1280×720, then the largest.
enum class CameraQuality { hd720, hd1080 };

enum class CameraError {
    // No camera was found at start (none plugged in, or the chosen one went away).
    noDevice,
    // The camera could not be opened or stopped delivering (busy, unplugged, refused).
    noUsableInput,
};

class CameraSource {
public:
    // One picture of the camera, as the camera delivers it (not mirrored).
    using FrameHandler = std::function<void(const QImage& frame)>;
    using ErrorHandler = std::function<void(CameraError error)>;

    virtual ~CameraSource() = default;

    // The cameras, in the order the desktop lists them. Empty when there are none.
    virtual std::vector<CameraDevice> devices() const = 0;
    // The desktop's default camera; none when there is no camera.
    virtual std::optional<CameraDevice> defaultDevice() const = 0;
    // Whether a camera may be used: here, whether one exists.
    virtual bool isAuthorized() const = 0;

    // Opens the camera `deviceID` (the default one when none, or when no camera has that id) at
    // `quality` and hands each picture to `onFrame`; a running capture is stopped first. Without a
    // camera, `onError(noDevice)` follows and nothing is captured.
    virtual void start(const std::optional<QString>& deviceID, CameraQuality quality, FrameHandler onFrame,
                       ErrorHandler onError) = 0;
    // Asks the running capture for another resolution class; nothing without a capture. The camera
    // may deliver dark pictures for a moment while it switches.
    virtual void setQuality(CameraQuality quality) = 0;
    // Closes the camera; no picture or error reaches the handlers after it returns.
    virtual void stop() = 0;
    // The device of the running capture; none when stopped.
    virtual std::optional<CameraDevice> activeDevice() const = 0;
};

} // namespace tulvo
