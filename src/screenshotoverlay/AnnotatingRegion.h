#pragma once

// The overlay's region while it is marked up in place: the committed rectangle, its corner radius,
// and what the pointer does to it. A press on a handle resizes it, on the corner-radius grip rounds
// it, inside it moves it; a Ctrl-press outside it either adds the window there to the capture (no
// drag) or, once the pointer travels more than 3 points, throws the region away and starts a new
// one from the press point; a remove badge (Ctrl held) takes a window out of the capture; a
// double-click finishes with copy. Arrow keys move the region, scrolling zooms it.
//
// The region changes only when a gesture ends: until then the rectangle being dragged is the
// pending region, drawn by the overlay while the canvas, chrome and toolbar are hidden (they hide
// 0.2 s after a press, or as soon as the pointer moves 2 points, and come back at the release).
// What a change does to the image and the editor is the host's (OverlayDelivery).
//
// Coordinates are the overlay's logical pixels, origin at its display's top-left corner, y down.
// Main thread only.

#include "annotation/SelectionHandles.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "screenshotoverlay/OverlayPointerRouting.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>

namespace tulvo {

class AnnotatingRegion {
public:
    using RectHandle = annotation::RectHandle;

    // Shift (a square, or proportions), Alt (from the centre) and Ctrl (windows) at an event.
    struct Modifiers {
        bool shift = false;
        bool alt = false;
        bool control = false;
    };

    // What the region asks of the overlay around it.
    class Host {
    public:
        virtual ~Host() = default;
        // The window whose remove badge lies under `point`, while such badges are offered.
        virtual std::optional<std::uint32_t> removeBadgeAt(QPointF point, bool controlHeld) const = 0;
        virtual void removeWindow(std::uint32_t id) = 0;
        // What the editor over the region is doing; none without one.
        virtual std::optional<OverlayPointerRouting::EditorState> editorState() const = 0;
        // The region was moved, resized, nudged or zoomed to `rect` (not yet snapped to pixels).
        virtual void commitRegionResize(const QRectF& rect) = 0;
        // Hides (or shows again) what lies over the region: canvas, chrome and toolbar.
        virtual void setChromeHidden(bool hidden) = 0;
        virtual void finishWithCopy() = 0;
        // A Ctrl-click outside the region without a drag: add the window at `point`, if any.
        virtual void addWindowAt(QPointF point) = 0;
        // A Ctrl-drag outside the region: drop the region and draw a new one from `anchor`.
        virtual void reselect(QPointF anchor, QPointF current, bool constrained, bool fromCenter) = 0;
        // A handle drag began: edges under the pointer are looked up afresh.
        virtual void beginSnapping() = 0;
        // The dragged point, moved onto nearby edges where snapping applies.
        virtual QPointF snappedDragPoint(QPointF point, Modifiers modifiers) = 0;
        // Scrolls over the region zoom it: the editor's select tool is on with nothing selected and
        // no text being typed.
        virtual bool scrollZoomsRegion() const = 0;
        // The keyboard goes back to the canvas after a handle drag.
        virtual void focusCanvas() = 0;
        // Something drawn changed.
        virtual void update() = 0;
    };

    // The corner radius a region starts with.
    static constexpr double initialCornerRadius = 8;
    // How far the pointer moves before a press becomes a drag of that kind.
    static constexpr double reselectDistance = 3;
    static constexpr double chromeHideDistance = 2;
    static constexpr double chromeHideDelay = 0.2;
    // Zooming never makes the shorter side smaller than this.
    static constexpr double minimumZoomSide = 24;

    AnnotatingRegion(Host& host, std::shared_ptr<MainQueue> mainQueue, QSizeF bounds, double scale);

    // Enters or leaves annotating.
    void begin(const QRectF& region);
    void end();
    bool isActive() const { return m_region.has_value(); }

    std::optional<QRectF> region() const { return m_region; }
    // The committed region changed elsewhere (a composition, a region change): no gesture runs.
    void setRegion(const QRectF& region) { m_region = region; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    // What to draw: the pending region while a gesture changes it, else the committed one.
    std::optional<QRectF> shownRegion() const { return m_pending ? m_pending : m_region; }
    std::optional<QRectF> pendingRegion() const { return m_pending; }
    // The handle drawn highlighted: the hovered one, else the dragged one.
    std::optional<RectHandle> highlightedHandle() const
    {
        return m_hoveredHandle ? m_hoveredHandle : m_activeHandle;
    }
    std::optional<RectHandle> hoveredHandle() const { return m_hoveredHandle; }
    std::optional<RectHandle> activeHandle() const { return m_activeHandle; }
    // Where the dragged handle stands now (edges snapped), while a handle drag runs.
    std::optional<QPointF> resizeGuidePoint() const { return m_resizeGuidePoint; }
    bool radiusGripHovered() const { return m_gripHovered; }
    bool isAdjustingRadius() const { return m_adjustingRadius; }
    bool isChangingRegion() const { return m_pending.has_value() || m_adjustingRadius; }
    // None: the cursor is left to the view under the pointer (the canvas).
    std::optional<Qt::CursorShape> cursor() const { return m_cursor; }

    // Pointer input; `clickCount` 2 for a double-click.
    void pressed(QPointF point, Modifiers modifiers, int clickCount);
    void dragged(QPointF point, Modifiers modifiers);
    void released(QPointF point);
    // Hover without a button: the highlighted handle or grip and the cursor.
    void hovered(QPointF point);

    // Arrow keys move the region by one device pixel, ten with Shift. Whether it moved.
    bool arrowKey(int qtKey, bool shift);
    // An arrow key during a handle drag moves the dragged handle by `delta` from where it stands
    // (`pointer` before the first move); the rest of the drag no longer snaps to edges. The point
    // the handle now stands on, where the caller moves the pointer; none without a handle drag.
    std::optional<QPointF> nudgeHandleDrag(QPointF delta, QPointF pointer);
    // Scrolls over the region zoom it (`delta` in lines, or trackpad points with `precise`) while
    // the editor's select tool has nothing selected and no text is being typed. Whether it was used.
    bool scrolled(double delta, bool precise);
    // Grows (positive) or shrinks the region about its centre, within the display and never below
    // `minimumZoomSide`; also what the canvas asks for with scrolls it does not use.
    void zoomRegion(double delta);

private:
    struct MoveBase {
        QRectF rect;
        QPointF mouse;
    };
    struct RadiusBase {
        double radius = 0;
        QPointF grip;
    };
    struct ReselectAnchor {
        QPointF point;
        bool constrained = false;
        bool fromCenter = false;
    };

    QPointF clamped(QPointF point) const;
    QRectF clampedRect(const QRectF& rect) const;
    void hideChromeNow();
    void cancelChromeHide();
    void updateCursor(QPointF point);

    Host& m_host;
    std::shared_ptr<MainQueue> m_mainQueue;
    QSizeF m_bounds;
    double m_scale = 1;

    std::optional<QRectF> m_region;
    double m_cornerRadius = initialCornerRadius;
    std::optional<QRectF> m_pending;
    std::optional<MoveBase> m_moveBase;
    std::optional<RectHandle> m_activeHandle;
    std::optional<QRectF> m_resizeBase;
    std::optional<QPointF> m_resizeGuidePoint;
    // The keys moved the dragged handle: it stays off the edges until the drag ends.
    bool m_snapSuppressed = false;
    std::optional<RectHandle> m_hoveredHandle;
    bool m_gripHovered = false;
    bool m_adjustingRadius = false;
    std::optional<RadiusBase> m_radiusBase;
    std::optional<QPointF> m_dragOrigin;
    std::optional<ReselectAnchor> m_reselect;
    std::optional<Cancellable> m_chromeHide;
    bool m_chromeHidden = false;
    std::optional<Qt::CursorShape> m_cursor;
    std::unique_ptr<Lifetime> m_lifetime = std::make_unique<Lifetime>();
};

} // namespace tulvo
