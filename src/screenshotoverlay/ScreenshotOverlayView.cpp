#include "screenshotoverlay/ScreenshotOverlayView.h"

#include "screenshotoverlay/RegionBadgeLayout.h"
#include "screenshotoverlay/RegionSizeLabel.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tulvo {

namespace screenshot_overlay_view_detail {

QFont labelFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(ScreenshotOverlayView::kLabelFontPixels);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSizeF labelSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return RegionSizeLabel::boxSize(QSizeF(metrics.horizontalAdvance(text), metrics.height()));
}

} // namespace screenshot_overlay_view_detail

ScreenshotOverlayView::ScreenshotOverlayView(std::unique_ptr<ScreenshotOverlayState> state)
    : QWidget(nullptr,
              Qt::Window | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_state(std::move(state))
{
    // It is shown only with its picture, which covers everything.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(m_state->screen().frame);
    frozenChanged();
}

ScreenshotOverlayView::~ScreenshotOverlayView() = default;

void ScreenshotOverlayView::frozenChanged()
{
    if (!m_state->hasFrozen()) {
        m_picture = QPixmap();
        return;
    }
    const QImage frozen = m_state->frozen();
    const double ratio = devicePixelRatioF();
    const QSize target(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    // Scaled here once, never while painting: a pointer move repaints only the picture as it is.
    m_picture =
        frozen.size() == target || target.isEmpty()
            ? QPixmap::fromImage(frozen)
            : QPixmap::fromImage(frozen.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_picture.setDevicePixelRatio(target.isEmpty() ? m_state->scale() : ratio);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_paintedDecoration = QRect();
    update();
}

void ScreenshotOverlayView::stateChanged()
{
    const QRect area = decorationArea();
    const QRect dirty = area.united(m_paintedDecoration);
    if (!dirty.isEmpty()) update(dirty);
    m_paintedDecoration = area;
}

QRectF ScreenshotOverlayView::labelFrame(const QString& text, const QRectF& rect) const
{
    using namespace screenshot_overlay_view_detail;
    return RegionBadgeLayout::frame(labelSize(labelFont(font()), text), rect, this->rect(),
                                    RegionBadgeLayout::Corner::topLeft, {});
}

void ScreenshotOverlayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    const QRectF area = rect();
    painter.drawPixmap(QPointF(0, 0), m_picture);

    const std::optional<QRectF> selection = m_state->liveSelection();
    const std::optional<QRectF> candidate = selection ? std::nullopt : m_state->candidate();
    const std::optional<QRectF> hole = selection ? selection : candidate;

    QPainterPath veil;
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(area);
    if (hole) veil.addRect(*hole);
    painter.fillPath(veil, QColor(0, 0, 0, kVeilAlpha));
    if (hole) drawHighlighted(painter, *hole, candidate.has_value());
}

void ScreenshotOverlayView::drawHighlighted(QPainter& painter, const QRectF& rect, bool candidate)
{
    if (candidate) painter.fillRect(rect, QColor(0, 0, 0, kCandidateVeilAlpha));
    QPen border(palette().color(QPalette::Highlight));
    border.setWidthF(1.0);
    border.setCosmetic(true);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // Inside the region's edge pixels, on the pixel grid.
    const double half = 0.5 / std::max(devicePixelRatioF(), 1.0);
    painter.drawRect(rect.adjusted(half, half, -half, -half));
    drawSizeLabel(painter, rect);
}

void ScreenshotOverlayView::drawSizeLabel(QPainter& painter, const QRectF& rect)
{
    using namespace screenshot_overlay_view_detail;
    const QString text = RegionSizeLabel::sizeText(rect, m_state->scale());
    const QRectF frame = labelFrame(text, rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, kLabelAlpha));
    painter.drawRoundedRect(frame, RegionSizeLabel::cornerRadius, RegionSizeLabel::cornerRadius);
    painter.setFont(labelFont(font()));
    painter.setPen(Qt::white);
    painter.drawText(frame, Qt::AlignCenter, text);
    painter.restore();
}

QRect ScreenshotOverlayView::decorationArea() const
{
    const std::optional<QRectF> selection = m_state->liveSelection();
    const std::optional<QRectF> hole = selection ? selection : m_state->candidate();
    if (!hole) return {};
    const QRectF label = labelFrame(RegionSizeLabel::sizeText(*hole, m_state->scale()), *hole);
    return hole->united(label).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ScreenshotOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_state->rightPressed();
    } else if (event->button() == Qt::LeftButton) {
        m_state->pressed(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
    }
    stateChanged();
}

void ScreenshotOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        m_state->dragged(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
    else
        m_state->pointerMoved(event->position());
    stateChanged();
}

void ScreenshotOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_state->released(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
    stateChanged();
}

void ScreenshotOverlayView::keyPressEvent(QKeyEvent* event)
{
    if (!m_state->keyPressed(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    stateChanged();
}

void ScreenshotOverlayView::leaveEvent(QEvent* event)
{
    m_state->pointerLeft();
    stateChanged();
    QWidget::leaveEvent(event);
}

void ScreenshotOverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    frozenChanged();
}

} // namespace tulvo
