#include "liveoverlayview/LiveSpotlightView.h"

#include <QPaintEvent>
#include <QPainter>

namespace tulvo::liveoverlayview {

LiveSpotlightView::LiveSpotlightView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void LiveSpotlightView::rebuildHole()
{
    if (!m_center) return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    path.addEllipse(QRectF(m_center->x() - m_holeRadius, m_center->y() - m_holeRadius, 2 * m_holeRadius,
                           2 * m_holeRadius));
    m_hole = path;
}

void LiveSpotlightView::update(QPointF at, bool visible)
{
    const bool wasVisible = m_washVisible;
    const QRectF oldHole = m_center ? QRectF(m_center->x() - m_holeRadius, m_center->y() - m_holeRadius,
                                             2 * m_holeRadius, 2 * m_holeRadius)
                                    : QRectF();
    if (!visible) {
        m_washVisible = false;
    } else {
        m_washVisible = isOn;
        if (isOn) {
            m_center = at;
            m_holeRadius = radius;
            rebuildHole();
        }
    }
    if (wasVisible != m_washVisible) {
        QWidget::update();
    } else if (m_washVisible) {
        // Only the old and the new circle change.
        const QRectF newHole(m_center->x() - m_holeRadius, m_center->y() - m_holeRadius, 2 * m_holeRadius,
                             2 * m_holeRadius);
        QWidget::update(oldHole.united(newHole).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void LiveSpotlightView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rebuildHole();
}

void LiveSpotlightView::paintEvent(QPaintEvent* event)
{
    if (!m_washVisible) return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor wash = QColor::fromRgbF(0, 0, 0, static_cast<float>(kWashAlpha));
    if (m_hole.isEmpty())
        painter.fillRect(rect(), wash);
    else
        painter.fillPath(m_hole, wash);
}

} // namespace tulvo::liveoverlayview
