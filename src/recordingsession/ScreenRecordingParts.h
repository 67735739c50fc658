#pragma once

// What a screen recording session needs beyond the capture side's parts (the overlay it picks its
// target in, the log, the toasts, the displays and window list): made once by the screen recording
// module, each part outliving the screen capture module, which makes the session over them when it
// starts.
//
// Main thread.

#include "core/Module.h"
#include "recordingsession/ScreenRecordingEngine.h"

#include <QString>

#include <functional>
#include <memory>

namespace tulvo {

class PresentationControllerAccess;
class RecordingAnnotationController;
class RecordingArming;
class RecordingCameraController;
class RecordingEffectsController;
class RecordingMedia;
class RecordingWindowFactory;

struct ScreenRecordingParts {
    // A fresh engine for each recording, and the steps that turn its movie into the delivered file.
    ScreenRecordingEngineFactory makeEngine;
    RecordingMedia* media = nullptr;
    // Countdown, border, heads-up display and export progress.
    RecordingWindowFactory* windows = nullptr;
    // The overlay's armed bar and its camera and effects previews.
    RecordingArming* arming = nullptr;
    // The one camera bubble controller; none: no camera bubble.
    RecordingCameraController* camera = nullptr;
    // One of each per session; empty: not in this build.
    std::function<std::unique_ptr<RecordingAnnotationController>()> makeAnnotationController;
    std::function<std::unique_ptr<RecordingEffectsController>()> makeEffectsController;
    // Presentation mode, whose drawing a recording keeps, found when a recording starts; none in a
    // build without it.
    Later<PresentationControllerAccess> presentation;
    // The folder the engines' movies grow in, where a movie of a run that ended mid-recording is
    // found at the next start.
    QString workingFolder;
};

} // namespace tulvo
