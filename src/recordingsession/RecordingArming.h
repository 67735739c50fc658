#pragma once

// What the selection overlay's record mode needs of the recording side once a region or window is
// armed: the armed options' model (one per overlay, made on first use), the armed bar over it, and
// the previews of the camera bubble and of the effects over the armed region, which show the user
// what the recording will look like before it starts. The previews are the program's one each: a
// recording that starts from the armed region takes the camera preview over.
//
// Rectangles are global, the desktop's logical pixels, y down; an implementation converts them for
// previews that work in other coordinates. Main thread only.

#include "recordingsession/RecordingArmedBarFactory.h"

#include <QRectF>

#include <memory>

namespace tulvo {

class RecordingArmedModel;

class RecordingArming {
public:
    virtual ~RecordingArming() = default;

    // A model over the stored options.
    virtual std::unique_ptr<RecordingArmedModel> makeModel() = 0;
    // The bar over `model`, a child of `parent` (see RecordingArmedBarFactory).
    virtual QWidget* makeBar(RecordingArmedModel& model, RecordingArmedBarActions actions, bool dark,
                             QWidget* parent) = 0;

    // On: the camera bubble's preview over `region` with the stored camera options (moved there when
    // it shows already). Off: the preview ends, unless a starting recording has taken it.
    virtual void updateCameraPreview(bool enabled, const QRectF& region) = 0;
    // Opens the camera menu by the preview's bubble; false when no bubble shows.
    virtual bool presentCameraMenu() = 0;
    // Shows, refreshes or ends the effects' preview over `region` by the stored effect switches.
    virtual void refreshEffectsPreview(const QRectF& region) = 0;
    // The armed state ended: the effects' preview ends; the camera's too, unless `recordingStarts`
    // (the recording takes it over, or ends it when it cannot start).
    virtual void endPreviews(bool recordingStarts) = 0;

protected:
    RecordingArming() = default;
    RecordingArming(const RecordingArming&) = default;
    RecordingArming& operator=(const RecordingArming&) = default;
};

} // namespace tulvo
