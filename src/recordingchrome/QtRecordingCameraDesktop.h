#pragma once

// The camera bubble's desktop on Qt and X11: bubble windows (RecordingCameraBubbleView), the camera
// menu as a pop-up QMenu, the pointer, the screens and the beep. Rectangles and points cross this
// seam in y-up global points and are converted here (yDownRect, yUpPoint, yUpRect).
//
// Main thread.

#include "recordingsession/RecordingCameraController.h"

namespace tulvo {

class DesktopCompositing;
class PinnedStickerMagnifyEventRouter;

class QtRecordingCameraDesktop final : public RecordingCameraDesktop {
public:
    // `router` (pinches) and `compositing` may be null; both must outlive the desktop.
    QtRecordingCameraDesktop(PinnedStickerMagnifyEventRouter* router, DesktopCompositing* compositing);

    std::unique_ptr<RecordingCameraBubbleWindow>
    makeBubbleWindow(const RecordingCameraOptions& options) override;
    double menuHeight(const std::vector<RecordingCameraMenuNode>& nodes) override;
    std::optional<RecordingCameraAction> popUpMenu(const std::vector<RecordingCameraMenuNode>& nodes,
                                                   QPointF topLeft) override;
    QPointF pointerLocation() const override;
    std::vector<std::pair<QRectF, QRectF>> screens() const override;
    void beep() override;

private:
    PinnedStickerMagnifyEventRouter* m_router;
    DesktopCompositing* m_compositing;
};

} // namespace tulvo
