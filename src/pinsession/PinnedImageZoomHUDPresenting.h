#pragma once

// The small display of a pin's zoom percentage, as the session state drives it. The chrome's zoom
// display widget implements it; it hides itself a second after the last show.

#include <QPointF>

namespace tulvo {

class PinnedImageZoomHUDPresenting {
public:
    virtual ~PinnedImageZoomHUDPresenting() = default;

    // Shows `percent` just above `anchor` (global coordinates) and restarts the automatic hide.
    virtual void show(int percent, const QPointF& anchor) = 0;
    // Hides at once and cancels a pending automatic hide.
    virtual void hide() = 0;
};

} // namespace tulvo
