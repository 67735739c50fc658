#include "pinchrome/PinnedCardInteraction.h"

#include "pinchrome/PinnedImageChromeIconButton.h"
#include "pinchrome/PinnedImageResizeCursors.h"
#include "pinsession/PinnedImageSessionController.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QRegion>

#include <cmath>

namespace tulvo {

namespace R = PinnedCardInteractionRanges;

namespace PinnedCardEdgeHitTester {

std::optional<PinnedImageResizeEdge> edge(const QRectF& bounds, const QPointF& point, double threshold,
                                          double corner)
{
    const bool inside = point.x() >= bounds.left() && point.x() <= bounds.right() &&
                        point.y() >= bounds.top() && point.y() <= bounds.bottom();
    if (!inside) return std::nullopt;
    const double left = point.x() - bounds.left();
    const double right = bounds.right() - point.x();
    const double top = point.y() - bounds.top();
    const double bottom = bounds.bottom() - point.y();
    if (top <= corner) {
        if (left <= corner) return PinnedImageResizeEdge::topLeft;
        if (right <= corner) return PinnedImageResizeEdge::topRight;
    }
    if (bottom <= corner) {
        if (left <= corner) return PinnedImageResizeEdge::bottomLeft;
        if (right <= corner) return PinnedImageResizeEdge::bottomRight;
    }
    if (left <= threshold) return PinnedImageResizeEdge::left;
    if (right <= threshold) return PinnedImageResizeEdge::right;
    if (top <= threshold) return PinnedImageResizeEdge::top;
    if (bottom <= threshold) return PinnedImageResizeEdge::bottom;
    return std::nullopt;
}

} // namespace PinnedCardEdgeHitTester

namespace PinnedCardHitPolicy {

bool yieldsToContent(const QPointF& point, const QRectF& bounds, double reservedBottom)
{
    if (!bounds.contains(point)) return false;
    if (bounds.bottom() - point.y() > reservedBottom) return false;
    return !PinnedCardEdgeHitTester::edge(bounds, point, R::edgeBand, R::cornerSize);
}

} // namespace PinnedCardHitPolicy

PinnedCardBackingView::PinnedCardBackingView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Transparent: the card shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(m_idleCursor);
}

void PinnedCardBackingView::setIdleCursor(const QCursor& cursor)
{
    m_idleCursor = cursor;
    if (!m_resizeStart && !m_moveStart) setCursor(m_idleCursor);
}

void PinnedCardBackingView::setReservedBottom(double height)
{
    if (height == m_reservedBottom) return;
    m_reservedBottom = height;
    updateMask();
}

bool PinnedCardBackingView::takesPoint(const QPointF& point) const
{
    if (isHidden() || !QRectF(rect()).contains(point)) return false;
    return !PinnedCardHitPolicy::yieldsToContent(point, QRectF(rect()), m_reservedBottom);
}

std::optional<PinnedImageResizeEdge> PinnedCardBackingView::edgeAt(const QPointF& point) const
{
    return PinnedCardEdgeHitTester::edge(QRectF(rect()), point, R::edgeBand, R::cornerSize);
}

void PinnedCardBackingView::updateMask()
{
    // Clicks where the mask leaves a hole reach the card's own controls below. The hole is the bottom
    // strip without the bands and corner squares of the resize zones.
    if (m_reservedBottom <= 0 || width() <= 0 || height() <= 0) {
        clearMask();
        return;
    }
    const int band = static_cast<int>(std::ceil(R::edgeBand)) + 1;
    const int corner = static_cast<int>(std::ceil(R::cornerSize)) + 1;
    const int stripTop = height() - static_cast<int>(std::floor(m_reservedBottom));
    QRegion hole(QRect(band, std::max(stripTop, band), width() - 2 * band,
                       height() - band - std::max(stripTop, band)));
    hole -= QRegion(0, height() - corner, corner, corner);
    hole -= QRegion(width() - corner, height() - corner, corner, corner);
    hole -= QRegion(0, 0, corner, corner);
    hole -= QRegion(width() - corner, 0, corner, corner);
    if (hole.isEmpty()) {
        clearMask();
        return;
    }
    setMask(QRegion(rect()) - hole);
}

void PinnedCardBackingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void PinnedCardBackingView::enterEvent(QEnterEvent* event)
{
    if (onHoverChanged) onHoverChanged(true);
    QWidget::enterEvent(event);
}

void PinnedCardBackingView::leaveEvent(QEvent* event)
{
    if (onHoverChanged) onHoverChanged(false);
    QWidget::leaveEvent(event);
}

void PinnedCardBackingView::mousePressEvent(QMouseEvent* event)
{
    press(*event, 1);
}

void PinnedCardBackingView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second press of a double click here.
    press(*event, 2);
}

void PinnedCardBackingView::press(QMouseEvent& event, int clickCount)
{
    if (!takesPoint(event.position())) {
        event.ignore();
        return;
    }
    event.accept();
    if (event.button() == Qt::RightButton) {
        activateForUserInteraction(window());
        if (onRightClick) onRightClick(event);
        return;
    }
    if (event.button() == Qt::LeftButton) leftPress(event, clickCount);
}

void PinnedCardBackingView::leftPress(QMouseEvent& event, int clickCount)
{
    activateForUserInteraction(window());
    m_didDrag = false;
    m_pressClickCount = clickCount;
    const QWidget* top = window();
    if (const std::optional<PinnedImageResizeEdge> edge = edgeAt(event.position())) {
        // A resize wins over a double click.
        m_resizeStart = ResizeStart{*edge, top ? QRectF(top->geometry()) : QRectF(), event.globalPosition()};
        setCursor(resizeCursor(*edge));
        return;
    }
    if (clickCount < 2) {
        m_moveStart = MoveStart{event.globalPosition(), top ? top->pos() : QPoint()};
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (onDoubleClick) onDoubleClick();
}

void PinnedCardBackingView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_resizeStart) {
        if (event->buttons() & Qt::LeftButton) {
            setCursor(resizeCursor(m_resizeStart->edge));
            if (onResizeEdge)
                onResizeEdge(m_resizeStart->frame, m_resizeStart->edge, m_resizeStart->screen,
                             event->globalPosition());
        } else if (onPointerMoved) {
            // Moving without the button while a resize runs keeps the resize cursor.
            onPointerMoved();
        }
        return;
    }
    if (m_moveStart && (event->buttons() & Qt::LeftButton)) {
        QWidget* top = window();
        if (!top) return;
        const QPointF travel = event->globalPosition() - m_moveStart->screen;
        if (std::hypot(travel.x(), travel.y()) > R::dragThreshold) m_didDrag = true;
        // The window follows from the first event on.
        top->move(m_moveStart->origin + travel.toPoint());
        return;
    }
    if (onPointerMoved) onPointerMoved();
    const std::optional<PinnedImageResizeEdge> edge = edgeAt(event->position());
    setCursor(edge ? resizeCursor(*edge) : m_idleCursor);
}

void PinnedCardBackingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const bool wasResizing = m_resizeStart.has_value();
    const bool dragged = m_didDrag;
    m_resizeStart.reset();
    m_moveStart.reset();
    setCursor(m_idleCursor);
    if (wasResizing || dragged || m_pressClickCount != 1) return;
    if (onClick) onClick();
    if (onClickAt) onClickAt(event->position());
}

PinnedCardInteractionOverlay PinnedCardInteractionOverlay::forPin(PinnedImageSessionController& session,
                                                                  std::function<void(bool)> onHoverChanged,
                                                                  std::function<void()> onPointerMoved,
                                                                  std::function<void(QPoint)> onRightClick)
{
    PinnedCardInteractionOverlay overlay;
    overlay.idleCursor = QCursor(Qt::OpenHandCursor);
    overlay.onResizeEdge = [session = &session](const QRectF& startFrame, PinnedImageResizeEdge edge,
                                                QPointF start, QPointF current) {
        session->resizeFrameFromEdge(startFrame, edge, start, current);
    };
    overlay.onHoverChanged = std::move(onHoverChanged);
    overlay.onPointerMoved = std::move(onPointerMoved);
    overlay.onRightClick = [onRightClick = std::move(onRightClick)](const QMouseEvent& event) {
        if (onRightClick) onRightClick(event.globalPosition().toPoint());
    };
    return overlay;
}

PinnedCardBackingView* PinnedCardInteractionOverlay::makeView(QWidget* card) const
{
    auto* view = new PinnedCardBackingView(card);
    apply(*view);
    return view;
}

void PinnedCardInteractionOverlay::apply(PinnedCardBackingView& view) const
{
    view.setIdleCursor(idleCursor);
    view.onResizeEdge = onResizeEdge;
    view.onHoverChanged = onHoverChanged;
    view.onPointerMoved = onPointerMoved;
    view.onRightClick = onRightClick;
    view.onClick = onClick;
    view.onClickAt = onClickAt;
    view.onDoubleClick = onDoubleClick;
    view.setReservedBottom(reservedBottom);
}

} // namespace tulvo
