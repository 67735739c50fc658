#include "screenshotoverlay/RegionInfoBadgeView.h"

#include "capture/ScreenCaptureSettings.h"
#include "capture/ScreenshotDropShadow.h"
#include "screenshotoverlay/RegionInfoBadgePainter.h"
#include "settings/SettingsService.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tulvo {

RegionInfoBadgeView::RegionInfoBadgeView(SettingsService& settings, std::optional<QString> toggleLabel,
                                         QWidget* parent)
    : QWidget(parent), m_settings(settings), m_toggleLabel(std::move(toggleLabel)),
      m_shadowOn(ScreenshotDropShadow::isEnabled(settings.current<ScreenCaptureSettings>()))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay shows a cross; over the badge the pointer is an arrow.
    setCursor(Qt::ArrowCursor);
    setGeometry(0, 0, 0, 0);
}

void RegionInfoBadgeView::setSizeText(const QString& text)
{
    if (text == m_sizeText) return;
    m_sizeText = text;
    update();
}

void RegionInfoBadgeView::setToggleHovered(bool hovered)
{
    if (hovered == m_toggleHovered) return;
    m_toggleHovered = hovered;
    update();
}

std::optional<QRectF> RegionInfoBadgeView::toggleArea() const
{
    return RegionInfoBadgePainter::toggleRect(QRectF(geometry()), m_sizeText, m_toggleLabel);
}

void RegionInfoBadgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    RegionInfoBadgePainter::paint(painter, QRectF(rect()), m_sizeText, m_toggleLabel,
                                  m_toggleLabel ? std::optional<bool>(m_shadowOn) : std::nullopt,
                                  m_toggleHovered);
}

std::optional<QPointF> RegionInfoBadgeView::inParent(const QMouseEvent& event) const
{
    if (!parentWidget()) return std::nullopt;
    return mapToParent(event.position());
}

void RegionInfoBadgeView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const auto point = inParent(*event);
    if (!point) return;
    m_dragStartPoint = point;
    m_dragStartFrame = QRectF(geometry());
    m_dragging = false;
}

void RegionInfoBadgeView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const auto point = inParent(*event);
    if (!m_dragStartPoint || !point) return;
    const QPointF offset = *point - *m_dragStartPoint;
    if (!m_dragging && std::hypot(offset.x(), offset.y()) < kDragThreshold) return;
    m_dragging = true;
    if (onDragMoved) onDragMoved(m_dragStartFrame.translated(offset));
}

void RegionInfoBadgeView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const auto point = inParent(*event);
    const bool wasDragging = m_dragging;
    const bool pressed = m_dragStartPoint.has_value();
    m_dragStartPoint.reset();
    m_dragging = false;
    if (!point || !pressed) return;
    if (wasDragging) {
        if (onDragEnded) onDragEnded(QRectF(geometry()).center());
        return;
    }
    const auto area = toggleArea();
    if (isVisible() && area && area->contains(*point)) toggle();
}

void RegionInfoBadgeView::toggle()
{
    m_shadowOn = !m_shadowOn;
    // Stored before anyone hears of it, so a capture finished right after already uses it.
    ScreenshotDropShadow::setEnabled(m_shadowOn, m_settings);
    update();
    if (onToggle) onToggle(m_shadowOn);
}

} // namespace tulvo
