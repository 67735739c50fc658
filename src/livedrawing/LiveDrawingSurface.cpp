#include "livedrawing/LiveDrawingSurface.h"

#include "liveoverlay/LiveAnnotationCanvas.h"

namespace tulvo {

void LiveDrawingSurface::applyInteractivity(bool interactive)
{
    setIgnoresMouseEvents(!interactive);
    LiveAnnotationCanvas& live = canvas();
    live.isDrawingEnabled = interactive;
    setDrawingCursor(interactive);
    if (interactive) return;
    if (live.state().dragMode != LiveAnnotationCanvas::DragMode::none()) live.finishGesture();
    if (isKeyWindow()) resignKeyWithoutHiding();
}

} // namespace tulvo
