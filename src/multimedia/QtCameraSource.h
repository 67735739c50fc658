#pragma once

// The multimedia module's CameraSource: Qt Multimedia's camera (GStreamer's v4l2 source underneath).
// The camera, its capture session and video sink live on a thread of the source's own, which opens,
// reconfigures and closes the camera, so the main thread never waits for it; pictures are turned
// into QImages off the main thread and handed to the frame handler there. Errors reach the error
// handler through the main queue.
//
// Resolution: hd1080 picks the camera's 1920×1080 format, else its 1280×720 one, else its largest;
// hd720 its 1280×720 format, else its largest. Among formats of one resolution the highest frame
// rate wins.

#include "multimedia/CameraSource.h"

#include <memory>

namespace tulvo {

class MainQueue;

class QtCameraSource final : public CameraSource {
public:
    // `mainQueue` carries errors to the main thread.
    explicit QtCameraSource(std::shared_ptr<MainQueue> mainQueue);
    // Closes the camera and waits for the camera thread to end.
    ~QtCameraSource() override;

    QtCameraSource(const QtCameraSource&) = delete;
    QtCameraSource& operator=(const QtCameraSource&) = delete;

    std::vector<CameraDevice> devices() const override;
    std::optional<CameraDevice> defaultDevice() const override;
    bool isAuthorized() const override;
    void start(const std::optional<QString>& deviceID, CameraQuality quality, FrameHandler onFrame,
               ErrorHandler onError) override;
    void setQuality(CameraQuality quality) override;
    void stop() override;
    std::optional<CameraDevice> activeDevice() const override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace tulvo
