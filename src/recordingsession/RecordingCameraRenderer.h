#pragma once

// Turns the camera's pictures into the pictures the camera bubble shows. Pictures come in on the
// camera source's thread (frameArrived, a CameraSource::FrameHandler); on the renderer's own serial
// queue "app.tulvo.recording.camera.frames" at most 30 a second are cut to the bubble's aspect with
// the zoom and pan (RecordingCameraFraming::cropRect), mirrored if asked, scaled to the bubble's size
// in pixels and cut to the bubble's shape (transparent outside it); each finished picture reaches
// onFrame on the main queue. A picture that arrives while the queue is still busy replaces the one
// waiting, so late pictures are dropped rather than queued.
//
// Background effects: blurring or removing the background needs the person separated from it, and
// the desktop has no person segmenter; such a background renders as the plain picture (a picture
// whose mask cannot be had shows whole). The camera menu does not offer them.
//
// Hold: while the camera switches its resolution it delivers dark pictures for a moment. beginHold()
// keeps the last picture on screen until a picture at least half as bright as it (at least 0.02 mean
// luminance) arrives or the time-out passes; parameter changes draw nothing meanwhile. Otherwise a
// parameter change re-renders the last camera picture at once, so the bubble follows zoom, pan,
// mirror and size even while the camera is slow.
//
// Times are the clock's uptime. Frame gaps above 0.15 s and the hold's begin and end are written to
// the screenshot diagnostics log.
//
// update(), beginHold(), releaseHeldFrame() and sourceSize() are called on the main thread;
// frameArrived() on any one thread at a time. The renderer must outlive neither its executor nor its
// main queue; work it queued does nothing once it is gone.

#include "recordingsession/RecordingCameraOptions.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class MainQueue;
class ScreenshotDiagnostics;

class RecordingCameraRenderer {
public:
    // The label of the renderer's queue.
    static constexpr auto kQueueLabel = "app.tulvo.recording.camera.frames";
    // At most this many pictures a second.
    static constexpr double kMaximumFrameRate = 30;
    // A longer gap between pictures is logged.
    static constexpr double kLoggedFrameGap = 0.15;
    // The hold ends at a picture at least this share of the held picture's luminance...
    static constexpr double kHoldReleaseShare = 0.5;
    // ...and at least this luminance.
    static constexpr double kHoldReleaseFloor = 0.02;
    // How long the bubble's controller holds a picture while the camera switches resolution.
    static constexpr double kQualitySwitchHoldSeconds = 2.5;

    struct Parameters {
        // Size of the finished picture in pixels.
        QSizeF targetPixelSize{320, 320};
        // Height divided by width of the picture.
        double aspect = 1;
        // Used clamped to 1 ... 2.5.
        double zoom = 1;
        // Each axis -1 ... 1, 0 centred, y up.
        QPointF pan{0, 0};
        bool mirrored = true;
        RecordingCameraBackground background = RecordingCameraBackground::none;
        // The outline the picture is cut to.
        RecordingCameraShape shape = RecordingCameraShape::circle;

        bool operator==(const Parameters&) const = default;
    };

    struct Deps {
        BackgroundExecutor& executor;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        ScreenshotDiagnostics& diagnostics;
    };

    explicit RecordingCameraRenderer(Deps deps);
    // Waits for the picture being rendered, if any; nothing reaches onFrame afterwards.
    ~RecordingCameraRenderer();

    RecordingCameraRenderer(const RecordingCameraRenderer&) = delete;
    RecordingCameraRenderer& operator=(const RecordingCameraRenderer&) = delete;

    // Receives every finished picture, on the main queue. Set before the first picture arrives.
    std::function<void(const QImage&)> onFrame;

    // New parameters; unless a hold is in force, the last camera picture is rendered again with them.
    void update(const Parameters& parameters);
    Parameters parameters() const;
    // Holds the picture on screen for at most `timeout` seconds (see the top).
    void beginHold(double timeout);
    // Drops the last camera picture and the last finished one.
    void releaseHeldFrame();
    // One picture of the camera. Any one thread at a time.
    void frameArrived(const QImage& frame);
    // Size in pixels of the last camera picture rendered; empty before the first.
    QSizeF sourceSize() const;

    // One camera picture rendered with `parameters`; none when the crop is 1 pixel or less on a side
    // (an empty picture, an aspect of 0). Premultiplied ARGB, transparent outside the shape.
    static std::optional<QImage> render(const QImage& source, const Parameters& parameters);
    // The mean luminance of a picture, 0 ... 1 (0.299 R + 0.587 G + 0.114 B); none when it is
    // empty.
    static std::optional<double> meanLuminance(const QImage& image);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tulvo
