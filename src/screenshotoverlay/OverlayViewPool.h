#pragma once

// The overlay windows kept between screenshot sessions, one per display. A window made for a session
// and first drawn there costs the first draw of a whole display (its backing store is new memory);
// one kept from the last session over the same display is drawn at the cost of any later draw.
// A closed overlay's window comes back here (park) and is handed to the next session over the same
// display frame (take) once its last session has gone. The windows go with the pool, which the
// factory and every overlay it made share.
//
// A kept window holds a backing store the size of its display while idle. Only windows up to a 4K
// display (3840x2160 device pixels, 33 MB) are kept: an 8K display's store is 133 MB, a whole frame
// held for good for some 200 ms of its first draw, so a bigger display's window goes when its
// session ends.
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
    // The device pixels of the biggest window kept.
    static constexpr qint64 kKeptPixels = qint64(3840) * 2160;

    // `keptPixels`: windows over more device pixels than this are not kept.
    explicit OverlayViewPool(qint64 keptPixels = kKeptPixels) : m_keptPixels(keptPixels) {}
    // The windows kept go with it.
    ~OverlayViewPool();
    OverlayViewPool(const OverlayViewPool&) = delete;
    OverlayViewPool& operator=(const OverlayViewPool&) = delete;

    // A kept window over `frame` whose last session has gone, taken out of the pool; none otherwise.
    // Windows over frames no display has any more (`displays`) go.
    ScreenshotOverlayView* take(const QRect& frame, std::span<const QRectF> displays);
    // Retires the window of a closed overlay and keeps it; one more over the same frame, or one over
    // more pixels than the pool keeps, goes.
    void park(ScreenshotOverlayView* view);
    // Whether `view`, parked now, would be kept: no other is kept over its frame, and it is not over
    // more pixels than the pool keeps.
    bool wouldKeep(const ScreenshotOverlayView& view) const;

private:
    qint64 m_keptPixels;
    std::vector<QPointer<ScreenshotOverlayView>> m_views;
};

} // namespace tulvo
