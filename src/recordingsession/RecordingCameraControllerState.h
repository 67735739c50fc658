#pragma once

// The camera bubble controller's stored state, shared by its two source files.

#include "recordingsession/RecordingCameraController.h"
#include "recordingsession/RecordingCameraMenu.h"
#include "recordingsession/RecordingCameraOptions.h"
#include "recordingsession/RecordingCameraPreferences.h"
#include "recordingsession/RecordingCameraRenderer.h"

#include "multimedia/CameraSource.h"

namespace tulvo {

struct RecordingCameraController::State {
    explicit State(const Deps& dependencies) : deps(dependencies), preferences(dependencies.settings) {}

    // The bubble's size and place for the region, options and stored position; none when no picture
    // of 72 points fits.
    struct Geometry {
        double preferredSide = 0;
        QSizeF picture;
        // The window's frame, y up.
        QRectF frame;
    };
    std::optional<Geometry> geometry() const;

    Deps deps;
    RecordingCameraPreferences preferences;
    std::optional<std::uint32_t> overlayWindowID;
    bool available = false;
    RecordingCameraOptions options;
    std::unique_ptr<RecordingCameraBubbleWindow> panel;
    RecordingCameraStage stage = RecordingCameraStage::recording;
    // The camera runs.
    bool capturing = false;
    // Counts openings and closings of the camera: pictures and errors of an older one are dropped.
    std::uint64_t captureGeneration = 0;
    std::unique_ptr<RecordingCameraRenderer> renderer;
    std::optional<CameraDevice> activeDevice;
    std::optional<RecordingCameraQuality> openedQuality;
    // y up.
    QRectF region;
    QPointF dragStartOrigin;
    bool paused = false;
    // The bubble is the armed preview, and a recording is about to take it over.
    bool armedPreview = false;
    bool handingOff = false;
    bool menuOpen = false;
};

} // namespace tulvo
