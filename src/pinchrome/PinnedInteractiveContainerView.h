#pragma once

// The container that lets live, interactive content (a web page, a PDF, a document preview) behave as
// a sticker on the desktop. It hosts one content widget and lays a PinnedStickerStateOverlay over it.
//
// Two states:
//   - sticker (at first): the overlay takes the clicks (drag moves the pin, a click shows the browse
//     hint, a double click browses, a right click asks for the pin's menu) and hands wheel turns on to
//     the content, so the content scrolls; Ctrl with the wheel zooms the pin (onZoomScroll);
//   - browsing: the overlay is gone, the content takes the mouse and the keyboard, the pin window
//     takes the keyboard and a border in the palette's highlight colour marks the state. Escape, or
//     the window losing the keyboard, returns to the sticker state.
// Each change of state calls onBrowsingChanged once; setting the current state again does nothing,
// so an owner may echo the state back.
//
// In both states the zones along the edges (8 points) and corners (14-point squares) resize the pin:
// the container does not change the frame itself, it tells onResizeEdge the window's frame at the
// press, the edge, and the pointer's global position at the press and now. Corners win over edges,
// top over bottom, left over right.
//
// Every press on the container lifts the pin window's key-focus gate (PinnedKeyWindow) before it
// gives the window the keyboard. Coordinates are the widget's own and global ones of Qt (y down):
// "top" is the visual top. The callbacks are read at each event. Main thread.

#include "pin/PinnedImageResizeGeometry.h"
#include "pinchrome/PinnedStickerStateOverlay.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tulvo {

namespace PinnedInteractiveContainerRanges {
inline constexpr double edgeBand = 8;
inline constexpr double cornerSize = 14;
inline constexpr double cornerRadius = 8;
inline constexpr double browseBorderWidth = 1.5;
} // namespace PinnedInteractiveContainerRanges

using PinnedInteractiveResizeHandler = std::function<void(
    const QRectF& startFrame, PinnedImageResizeEdge edge, QPointF startScreen, QPointF currentScreen)>;

class PinnedInteractiveContainerView final : public QWidget {
public:
    // Takes `content` as its child (it must not be null). `deps` as the overlay's.
    PinnedInteractiveContainerView(QWidget* content, PinnedStickerStateOverlayDeps deps,
                                   QWidget* parent = nullptr);
    ~PinnedInteractiveContainerView() override;

    QWidget* content() const { return m_content; }

    PinnedInteractiveResizeHandler onResizeEdge;
    // The pointer entered (true) or left (false) the container.
    std::function<void(bool)> onHoverChanged;
    // The pointer moved over the container without a button held.
    std::function<void()> onPointerMoved;
    std::function<void(const QMouseEvent&)> onRightClick;
    std::function<void(bool)> onBrowsingChanged;
    void setOnZoomScroll(PinnedZoomScrollHandler handler);

    bool isBrowsing() const { return m_isBrowsing; }
    void setBrowsing(bool browsing);
    // Hides or shows the content (the frame of a fully transparent pin is drawn, not its content).
    void setContentHidden(bool hidden);
    bool isContentHidden() const { return m_content->isHidden(); }

    // The edge or corner at `point` (the container's coordinates), none inside or outside.
    std::optional<PinnedImageResizeEdge> edgeAt(const QPointF& point) const;
    bool isResizing() const { return m_resizeStart.has_value(); }

    // For the owner's tests and screenshots.
    PinnedStickerStateOverlay& overlay() const { return *m_overlay; }
    // The widget that takes the presses on the resize zones.
    QWidget& edgeZones() const { return *m_edgeZones; }
    // The browse border: shown while browsing.
    QWidget& browseBorder() const { return *m_border; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PinnedInteractiveEdgeZones;
    struct ResizeStart {
        PinnedImageResizeEdge edge;
        QRectF frame;
        QPointF screen;
    };

    void installBrowseObservers();
    void removeBrowseObservers();
    // The resize zones' mouse handling; each returns whether it took the event.
    bool resizePress(const QMouseEvent& event);
    bool resizeDrag(const QMouseEvent& event);
    bool resizeRelease(const QMouseEvent& event);

    QWidget* m_content;
    PinnedStickerStateOverlay* m_overlay;
    QWidget* m_border;
    QWidget* m_edgeZones;
    bool m_isBrowsing = false;
    std::optional<ResizeStart> m_resizeStart;
    // The window watched for losing the keyboard while browsing.
    QPointer<QWidget> m_observedWindow;
    bool m_watchesKeys = false;
};

} // namespace tulvo
