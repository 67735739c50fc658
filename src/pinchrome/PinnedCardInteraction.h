#pragma once

// The mouse handling of card pins (audio, colour and file pins): one transparent widget laid over the
// whole card turns raw mouse events into the pin's gestures.
//
//   - Dragging anywhere moves the pin window; a press that travels 2 points or less is still a click.
//   - Pressing within 8 points of an edge, or within a 14-point square of a corner, starts a resize:
//     the owner is told the start frame, the edge, the start and the current pointer location (all
//     global) and applies the new frame itself. Corners win over the bands; top corners over bottom
//     ones, left over right.
//   - Hover, pointer movement, single click (with its location), double click and right click go to
//     the owner's callbacks. A double click on a resize zone starts a resize instead.
//   - A strip along the bottom, `reservedBottom` high, is left to the card's own controls: there the
//     widget lets clicks through to them, except on the resize zones.
//
// Coordinates are the widget's own, y down: "top" is the visual top. Main thread.

#include "pin/PinnedImageResizeGeometry.h"

#include <QCursor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QMouseEvent;
class QPoint;

namespace tulvo {

class PinnedImageSessionController;

namespace PinnedCardInteractionRanges {
inline constexpr double edgeBand = 8;
inline constexpr double cornerSize = 14;
// Travel past which a press becomes a drag rather than a click.
inline constexpr double dragThreshold = 2;
} // namespace PinnedCardInteractionRanges

namespace PinnedCardEdgeHitTester {
// The edge or corner under `point` for bands `threshold` wide and corner squares of side `corner`
// (every comparison inclusive); none outside `bounds` or away from the edges.
std::optional<PinnedImageResizeEdge> edge(const QRectF& bounds, const QPointF& point, double threshold,
                                          double corner);
} // namespace PinnedCardEdgeHitTester

namespace PinnedCardHitPolicy {
// Whether a click at `point` belongs to the card's own controls: inside the bounds, within the bottom
// strip `reservedBottom` high, and off every resize zone.
bool yieldsToContent(const QPointF& point, const QRectF& bounds, double reservedBottom);
} // namespace PinnedCardHitPolicy

using PinnedCardResizeHandler = std::function<void(const QRectF& startFrame, PinnedImageResizeEdge edge,
                                                   QPointF startScreen, QPointF currentScreen)>;

class PinnedCardBackingView final : public QWidget {
public:
    explicit PinnedCardBackingView(QWidget* parent = nullptr);

    // Read at each event, so changing them takes effect at the next one.
    PinnedCardResizeHandler onResizeEdge;
    std::function<void(bool)> onHoverChanged;
    std::function<void()> onPointerMoved;
    std::function<void(const QMouseEvent&)> onRightClick;
    std::function<void()> onClick;
    std::function<void(QPointF)> onClickAt;
    std::function<void()> onDoubleClick;

    const QCursor& idleCursor() const { return m_idleCursor; }
    void setIdleCursor(const QCursor& cursor);
    double reservedBottom() const { return m_reservedBottom; }
    void setReservedBottom(double height);

    // Whether the widget takes a click at `point` (its coordinates) rather than letting it through.
    bool takesPoint(const QPointF& point) const;
    bool isResizing() const { return m_resizeStart.has_value(); }
    bool isMoving() const { return m_moveStart.has_value(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ResizeStart {
        PinnedImageResizeEdge edge;
        QRectF frame;
        QPointF screen;
    };
    struct MoveStart {
        QPointF screen;
        QPoint origin;
    };

    std::optional<PinnedImageResizeEdge> edgeAt(const QPointF& point) const;
    // A press of the `clickCount`th click: outside the card's own area it passes through.
    void press(QMouseEvent& event, int clickCount);
    void leftPress(QMouseEvent& event, int clickCount);
    void updateMask();

    QCursor m_idleCursor{Qt::OpenHandCursor};
    double m_reservedBottom = 0;
    std::optional<ResizeStart> m_resizeStart;
    std::optional<MoveStart> m_moveStart;
    bool m_didDrag = false;
    int m_pressClickCount = 0;
};

// What a card gives its backing view; apply() sets every field on it, each time the card changes.
struct PinnedCardInteractionOverlay {
    QCursor idleCursor{Qt::OpenHandCursor};
    PinnedCardResizeHandler onResizeEdge;
    std::function<void(bool)> onHoverChanged;
    std::function<void()> onPointerMoved;
    std::function<void(const QMouseEvent&)> onRightClick;
    std::function<void()> onClick;
    std::function<void(QPointF)> onClickAt;
    std::function<void()> onDoubleClick;
    double reservedBottom = 0;

    // A new backing view over `card` (filling it is the card's layout's business), fields applied.
    PinnedCardBackingView* makeView(QWidget* card) const;
    void apply(PinnedCardBackingView& view) const;

    // The overlay of a card pin of `session`: an open hand, the edges resize the pin, and hover,
    // pointer moves and right clicks (at their global point) go to the pin window's callbacks.
    static PinnedCardInteractionOverlay forPin(PinnedImageSessionController& session,
                                               std::function<void(bool)> onHoverChanged,
                                               std::function<void()> onPointerMoved,
                                               std::function<void(QPoint)> onRightClick);
};

} // namespace tulvo
