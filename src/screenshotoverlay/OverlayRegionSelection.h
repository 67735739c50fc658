#pragma once

// The region one overlay's drag draws out: where the drag began and stands, whether Shift (a
// square) or Alt (from the centre) shapes it, whether its point may still snap to edges, the
// rectangle it shows, and how a chosen region lands on the frozen picture's pixels.
//
// Coordinates are the overlay's own: logical pixels from its display's top-left corner, y down.
// Main thread only.

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

namespace tulvo {

class OverlayRegionSelection {
public:
    // `bounds`: the display's logical size; `scale`: device pixels per logical pixel.
    OverlayRegionSelection(QSizeF bounds, double scale);

    bool isDragging() const { return m_start.has_value(); }
    // A drag begins at `local` (already inside the display); `snapping`: its point may snap to edges.
    void begin(QPointF local, bool shift, bool alt, bool snapping);
    // The drag's point moved to `local` (already snapped); the modifiers shape the region.
    void moveTo(QPointF local, bool shift, bool alt);
    // An arrow key moved the drag's point by `delta` (kept inside the display); edges are not
    // snapped to for the rest of the drag. Where the point stands now; none without a drag.
    std::optional<QPointF> nudge(QPointF delta);
    void end();

    // Snapping starts over as for a new drag (the annotated region's own drags use it too).
    void restartSnapping(bool snapping);
    // Whether the drag's point snaps to edges now: snapping is on, no nudge ended it, neither Shift
    // nor Alt is held.
    bool snapsNow(bool shift, bool alt) const;
    // Snapping was on when the drag began (a nudge may have ended it since).
    bool snappingOn() const { return m_snapping; }

    // The drag's rectangle clipped to the display; none while it is smaller than
    // ScreenshotSelectionGeometry's minimum on either side or no drag runs.
    std::optional<QRectF> live() const;

    // `local` kept inside the display.
    QPointF clamped(QPointF local) const;
    // A chosen region on whole device pixels.
    QRectF snapped(const QRectF& local) const;
    // The picture's pixels under a local rectangle: its edges pushed out to whole device pixels and
    // clipped to `picture` (the display's size in device pixels when none).
    QRect pixelRect(const QRectF& local, std::optional<QSize> picture) const;

private:
    QSizeF m_bounds;
    double m_scale;
    std::optional<QPointF> m_start;
    std::optional<QPointF> m_current;
    bool m_constrained = false;
    bool m_fromCenter = false;
    bool m_snapping = false;
    // A nudge ended snapping for the rest of this drag.
    bool m_snapSuppressed = false;
};

} // namespace tulvo
