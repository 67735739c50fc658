#pragma once

// The overlay windows kept between screenshot sessions, one per display. A window made for a session
// and first drawn there costs the first draw of a whole display (its backing store is new memory);
// one kept from the last session over the same display is drawn at the cost of any later draw.
// A closed overlay's window comes back here (park) and is handed to the next session over the same
// display frame (take) once its last session has gone. The windows go with the pool, which the
// factory and every overlay it made share.
//
// Main thread only.

#include <QPointer>
#include <QRect>
#include <QRectF>

#include <span>
#include <vector>

namespace tulvo {

class ScreenshotOverlayView;

class OverlayViewPool {
public:
    OverlayViewPool() = default;
    // The windows kept go with it.
    ~OverlayViewPool();
    OverlayViewPool(const OverlayViewPool&) = delete;
    OverlayViewPool& operator=(const OverlayViewPool&) = delete;

    // A kept window over `frame` whose last session has gone, taken out of the pool; none otherwise.
    // Windows over frames no display has any more (`displays`) go.
    ScreenshotOverlayView* take(const QRect& frame, std::span<const QRectF> displays);
    // Retires the window of a closed overlay and keeps it; one more over the same frame goes.
    void park(ScreenshotOverlayView* view);

private:
    std::vector<QPointer<ScreenshotOverlayView>> m_views;
};

} // namespace tulvo
