#pragma once

// Keeps an overlay's region badge beside the committed region: writes its size text, places it by
// RegionBadgePlacement (at once, or gliding there in 0.15 s after the user dropped it), follows the
// user's drag within the display and, when the drag ends, gives the badge to the region's nearest
// corner. The overlay's size label of later region drags reads the same corner.
//
// Made by the overlay right after the badge; the badge is the overlay's child. Main thread.

#include "screenshotoverlay/RegionBadgeLayout.h"
#include "screenshotoverlay/RegionBadgePlacement.h"
#include "ui/MotionValue.h"

#include <QPointer>
#include <QRectF>

#include <array>
#include <functional>
#include <optional>

namespace tulvo {

class RegionInfoBadgeView;

// What the badge is placed against, read from the overlay whenever it is needed.
struct RegionBadgeContext {
    // The committed region (overlay coordinates); none before one is committed.
    std::optional<QRectF> region;
    double scale = 1;
    // The toolbar's frame while it is shown.
    std::optional<QRectF> shownToolbar;
};

class RegionBadgeMotion {
public:
    static constexpr double kGlideSeconds = 0.15;

    // Wires the badge's drag callbacks to this object; they are taken away again when it goes.
    RegionBadgeMotion(RegionInfoBadgeView& badge, std::function<RegionBadgeContext()> context);
    ~RegionBadgeMotion();
    RegionBadgeMotion(const RegionBadgeMotion&) = delete;
    RegionBadgeMotion& operator=(const RegionBadgeMotion&) = delete;

    // Places the badge for the committed region: nothing without one or during a drag; the size
    // text is updated; a badge already in place is left alone.
    void layout(bool animated);

    RegionBadgeLayout::Corner corner() const { return m_placement.corner(); }
    bool isDragging() const { return m_placement.isDragging(); }
    bool isGliding() const;
    // The frame the badge has, or glides to.
    QRectF frame() const { return m_frame; }

    // Lets `seconds` of the glide pass (the animation ticker calls it; tests call it directly).
    void advance(double seconds);

private:
    void dragMoved(const QRectF& proposed);
    void dragEnded(QPointF point);
    QRectF overlayBounds() const;
    void apply(const QRectF& frame);

    QPointer<RegionInfoBadgeView> m_badge;
    std::function<RegionBadgeContext()> m_context;
    RegionBadgePlacement m_placement;
    QRectF m_frame;
    // x, y, width and height of the badge while it glides.
    std::array<MotionValue, 4> m_glide;
    MotionTicker m_ticker;
};

} // namespace tulvo
